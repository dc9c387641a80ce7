// A person opens the video editing window from the unit video-effect page
// of the main window, on a unit of an ffmpeg-made FLV that holds several
// effects: the rows, thumbnails, result strips and sound levels are shown,
// zoomed and scrolled, the display shows one frame with the effects; a
// preview plays the unit with its sound into the recording sound card;
// confirm and cancel end the window with the unit's records as they should
// be, also while the background worker or a playback runs.
//
// The source windows' extraction jobs are stood in for: the slot's frames
// get thumbnails of ffmpeg's own pictures and its sound packets the PCM
// ffmpeg decodes, as those jobs leave them.
#include "videoedit/video_edit_dlg.h"

#include "shared/command_codes.h"
#include "effects/veffect_render.h"
#include "engine/index_cache.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"
#include "videoedit/effect_list_ops.h"
#include "videoedit/my_pic_scroll_view.h"
#include "videoedit/unit_video_panel.h"
#include "videoedit/video_edit_display.h"
#include "videoedit/video_edit_out_view.h"

#include "../../app/tests/main_window_test.h"
#include "../../engine/tests/playback_fixture.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 160, HEIGHT = 120;
// 420 frames: long enough for a unit that the background worker renders.
constexpr int FRAMES = 420;

std::string g_flv, g_raw, g_pcm;

// The window the unit panel opens, handed to the test's user once it is up.
std::function<void(Cvideoeditdlg&)> g_user;
bool g_user_ran = false;

void CALLBACK look_for_window(HWND, UINT, UINT_PTR id, DWORD) {
  auto* w = dynamic_cast<Cvideoeditdlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
  if (w == nullptr || !::IsWindowVisible(w->m_hWnd) || !g_user) return;
  ::KillTimer(nullptr, id);
  std::function<void(Cvideoeditdlg&)> user = std::move(g_user);
  g_user = nullptr;
  g_user_ran = true;
  // However the steps end, the window ends: a failed step leaves through cancel.
  struct leave {
    Cvideoeditdlg& w;
    ~leave() {
      if (w.m_hWnd != nullptr && ::IsWindowVisible(w.m_hWnd)) ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
    }
  } const at_end{*w};
  user(*w);
}

// One veffect_rec over frames [start, end) of the whole picture.
veffect_rec effect_over(int kind, int start, int end) {
  veffect_rec e{};
  e.kind = kind;
  e.x = 0, e.y = 0, e.w = WIDTH, e.h = HEIGHT;
  e.pv_w = 192, e.pv_h = 128;  // as the dialogs store it
  e.start_frame = start;
  e.end_frame = end;
  return e;
}

// The bytes of a unit's effect records, extra blocks included.
std::string effects_bytes(const unit_rec& u) {
  std::string out;
  for (int i = 0; i < u.veffect_count; ++i) {
    veffect_rec r = u.veffects[i];
    r.extra = nullptr;
    out.append(reinterpret_cast<const char*>(&r), sizeof r);
    if (u.veffects[i].extra != nullptr && u.veffects[i].extra_len > 0)
      out.append(static_cast<const char*>(u.veffects[i].extra), std::size_t(u.veffects[i].extra_len));
  }
  return out;
}

class VideoEditWindow : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    g_flv =
        zarvtest::ffmpeg_make("视频编辑.flv",
                              // A tone that swells and fades twice a second, so that the level bars vary.
                              "-f lavfi -i testsrc=size=160x120:rate=50 -f lavfi "
                              "-i 'aevalsrc=0.8*sin(2*PI*440*t)*(0.15+0.85*abs(sin(2*PI*t))):s=22050' -frames:v 420 "
                              "-t 8.4 -c:v flv -g 10 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
    if (g_flv.empty()) return;
    g_raw = zarvtest::ffmpeg_make("视频编辑.bgr", "-i " + g_flv + " -f rawvideo -pix_fmt bgr24");
    g_pcm = zarvtest::ffmpeg_make("视频编辑.pcm", "-i " + g_flv + " -vn -f s16le -ac 1 -ar 22050");
  }
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(g_flv.empty());
    ASSERT_FALSE(g_raw.empty());
    ASSERT_FALSE(g_pcm.empty());
    start_clean();
    waveout_test::use_recording_sink(true, 4.0);
    g_user = nullptr;
    g_user_ran = false;
  }
  void TearDown() override {
    g_playing = 0;
    waveout_test::use_recording_sink(false);
    end_clean();
  }

  // The FLV added, its windows opened, the source windows' jobs done, and a
  // unit of frames [start, end) with `effects` checked on the unit
  // video-effect page.
  void make_the_unit(Cmaindialog& d, int start, int end, const std::vector<veffect_rec>& effects) {
    add_file(d, g_flv);
    ASSERT_EQ(g_infile_count, 1);
    click_row(d.file_manager->file_list, 0);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
    ASSERT_EQ(g_slot_count, 1);
    fill_the_slot();
    if (HasFatalFailure()) return;
    g_slot_windows[0].video.view.sel_start = start;
    g_slot_windows[0].video.view.sel_end = end;
    ::SendMessageA(d.m_hWnd, WM_EDITCMD, CMD_MAIN_UNIT_ADD_RANGE, 0);
    ASSERT_EQ(g_unit_count, 1);
    for (const veffect_rec& e : effects) ASSERT_GE(unit_effect_append(g_unit_table[0], e), 0);
    click_row(d.unit_list_panel.unit_list, 0);
    RECT tab{};
    ::SendMessageA(d.unit_tabs.m_hWnd, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    ui_test::click(d.unit_tabs.m_hWnd, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    ui_test::pump();
    ASSERT_EQ(d.unit_tabs.active_page(), 1);
  }

  // Thumbnails of ffmpeg's pictures behind the frames, ffmpeg's PCM behind
  // the sound packets (spread evenly over them).
  static void fill_the_slot() {
    range_view_data& view = g_slot_windows[0].video.view;
    const zarvtest::bytes raw = zarvtest::read_file(g_raw);
    const std::size_t frame_bytes = std::size_t(WIDTH) * HEIGHT * 3;
    ASSERT_GE(raw.size() / frame_bytes, std::size_t(FRAMES));
    ASSERT_GE(view.video.size(), std::size_t(FRAMES));
    for (std::size_t i = 0; i < view.video.size() && i < raw.size() / frame_bytes; ++i) {
      Crgbimage picture(WIDTH, HEIGHT);
      for (int y = 0; y < HEIGHT; ++y)
        std::memcpy(picture.row(y), raw.data() + frame_bytes * i + std::size_t(y) * WIDTH * 3, std::size_t(WIDTH) * 3);
      ASSERT_TRUE(thumb_store(view.video[i], picture));
    }
    range_view_data& sound = g_slot_windows[0].audio.view;
    const zarvtest::bytes pcm = zarvtest::read_file(g_pcm);
    ASSERT_GT(sound.audio.size(), 10u);
    const std::size_t per_packet = (pcm.size() / sound.audio.size()) & ~std::size_t(1);
    ASSERT_GT(per_packet, 100u);
    for (std::size_t a = 0; a < sound.audio.size(); ++a) {
      aidx_entry_rec& e = sound.audio[a];
      std::vector<unsigned char> packed(per_packet + 1024);
      unsigned long len = packed.size();
      ASSERT_EQ(zirezo_binding.compress(packed.data(), &len, pcm.data() + per_packet * a, per_packet), 0);
      delete[] e.data;
      e.data = new std::uint8_t[len];
      std::memcpy(e.data, packed.data(), len);
      e.data_len = std::int32_t(len);
    }
  }

  // The unit panel's edit button; `user` acts in the window it opens and ends it.
  static void in_edit_window(Cmaindialog& d, std::function<void(Cvideoeditdlg&)> user) {
    g_user = std::move(user);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, look_for_window);
    ui_test::click_control(d.unit_video_panel.m_hWnd, IDC_UNIT_VIDEO_EDIT);
    ::KillTimer(nullptr, timer);
    g_user = nullptr;
  }

  static int row_top(const Cvideoeditdlg& w, int r) {
    RECT rc{};
    ::GetWindowRect(w.rows[std::size_t(r)].dialog->m_hWnd, &rc);
    POINT p{rc.left, rc.top};
    ::ScreenToClient(w.row_panel->m_hWnd, &p);
    return p.y;
  }
  static std::string text_of(HWND h) {
    char buffer[512] = {};
    ::GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
  }
};

TEST_F(VideoEditWindow, OpensFromThePanelWithRowsStripsAndLevelsZoomsScrollsAndShowsAFrame) {
  Cmaindialog d;
  std::string unit_before;
  in_main_window(d, [&] {
    make_the_unit(d, 5, 60,
                  {effect_over(VEFFECT_INVERT, 10, 30), effect_over(VEFFECT_MIRROR, 20, 50),
                   effect_over(VEFFECT_BLUR, 5, 25), effect_over(VEFFECT_FLIP, 40, 60)});
    if (HasFatalFailure()) return;
    unit_before = effects_bytes(g_unit_table[0]);
    in_edit_window(d, [&](Cvideoeditdlg& w) {
      ASSERT_NE(w.timeline, nullptr);
      EXPECT_EQ(w.data.frame_count, 55);
      EXPECT_FALSE(w.worker_running()) << "a short unit is rendered before the window shows";
      // Two fixed rows, one per effect, titled by kind; nothing beyond.
      ASSERT_TRUE(w.rows[0].dialog && w.rows[1].dialog);
      EXPECT_EQ(text_of(w.rows[0].dialog->caption_label.m_hWnd), "原始视频显示窗口");
      EXPECT_EQ(text_of(w.rows[1].dialog->caption_label.m_hWnd), "原始音频波形显示");
      const int kinds[] = {VEFFECT_INVERT, VEFFECT_MIRROR, VEFFECT_BLUR, VEFFECT_FLIP};
      for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(w.rows[std::size_t(k) + 2].dialog) << k;
        EXPECT_EQ(text_of(w.rows[std::size_t(k) + 2].dialog->caption_label.m_hWnd), veffect_kind_name(kinds[k]));
        EXPECT_EQ(row_top(w, k + 2), 194 + 98 * k);
      }
      EXPECT_FALSE(w.rows[6].dialog);
      // Every strip holds every frame; the invert's strip differs from the
      // source inside its range (frame 10 is entry 5) and equals it before.
      for (int s = 0; s <= 4; ++s)
        for (int f = 0; f < 55; ++f) ASSERT_TRUE(w.data.strips.has(s, f)) << s << " " << f;
      EXPECT_NE(w.data.strips.get(1, 5), w.data.strips.get(0, 5));
      EXPECT_EQ(w.data.strips.get(1, 4), w.data.strips.get(0, 4));
      // The levels follow the tone's swell: loud and quiet packets both.
      int loud = 0, quiet = 0;
      for (const timeline_chunk& c : w.data.chunks) {
        ASSERT_EQ(c.columns(), 1);
        if (c.left[0] > 9000) ++loud;
        if (c.left[0] > 100 && c.left[0] < 6000) ++quiet;
      }
      EXPECT_GT(loud, 3);
      EXPECT_GT(quiet, 3);
      EXPECT_EQ(text_of(w.m_hWnd).rfind("FLV编辑单元0 正常大小显示 视频编辑", 0), 0u);
      EXPECT_TRUE(ui_test::render_to_png(w.m_hWnd, "video_edit_window_zoom1.png"));

      // Zoom in three times: the enlarged text, and 4 level columns per packet.
      for (int i = 0; i < 3; ++i) ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_ZOOM_IN);
      EXPECT_EQ(w.timeline->zoom, 4);
      EXPECT_NE(text_of(w.m_hWnd).find("放大[3]倍"), std::string::npos);
      EXPECT_EQ(text_of(w.status_label.m_hWnd), text_of(w.m_hWnd));
      EXPECT_EQ(w.data.chunks[3].columns(), 4);
      EXPECT_TRUE(ui_test::render_to_png(w.m_hWnd, "video_edit_window_zoom4.png"));
      for (int i = 0; i < 6; ++i) ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_ZOOM_IN);
      EXPECT_EQ(w.timeline->zoom, 8);
      for (int i = 0; i < 9; ++i) ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_ZOOM_OUT);
      EXPECT_EQ(w.timeline->zoom, 1);
      EXPECT_NE(text_of(w.m_hWnd).find("正常大小显示"), std::string::npos);
      EXPECT_EQ(w.data.chunks[3].columns(), 1);

      // Scrolling the timeline down moves the rows with it.
      ::SendMessageA(w.timeline->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 120), 0);
      ::SendMessageA(w.timeline->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120), 0);
      ui_test::pump();
      const int s = w.timeline->GetScrollPosition().y;
      EXPECT_GT(s, 0);
      EXPECT_EQ(row_top(w, 2), 194 - s);
      EXPECT_EQ(row_top(w, 0), 28 - s);

      // The display: shown by its button, one frame with the effects, hidden by its close box.
      ASSERT_NE(w.display, nullptr);
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_DISPLAY);
      EXPECT_EQ(w.display->shown, 1);
      EXPECT_TRUE(::IsWindowVisible(w.display->m_hWnd));
      w.display->SetWindowPos(nullptr, 0, 0, 360, 300, SWP_NOMOVE | SWP_NOZORDER);
      w.show_frame(0, 10);
      ASSERT_NE(w.display->picture_view->frame_picture, nullptr);
      EXPECT_EQ(w.display->picture_view->frame_picture->width, WIDTH);
      EXPECT_EQ(text_of(w.display->m_hWnd).rfind(std::string(veffect_kind_name(VEFFECT_INVERT)) + " [10] [0.20]", 0),
                0u);
      // The inverted frame 15 (entry 10): a dark source pixel became light.
      Crgbimage source(192, 128);
      ASSERT_TRUE(thumb_load(g_slot_windows[0].video.view.video[15], source));
      img_resize(source, WIDTH, HEIGHT);
      const BYTE* was = source.pixel(80, 60);
      const BYTE* now = w.display->picture_view->frame_picture->pixel(80, 60);
      EXPECT_NEAR(int(now[1]), 255 - int(was[1]), 2);
      ui_test::pump();
      EXPECT_TRUE(ui_test::render_to_png(w.display->m_hWnd, "video_edit_window_display.png"));
      w.show_frame(0, 55);  // outside the unit: nothing
      EXPECT_EQ(text_of(w.display->m_hWnd).rfind(std::string(veffect_kind_name(VEFFECT_INVERT)) + " [10]", 0), 0u);
      RECT frame{};
      ::GetWindowRect(w.display->m_hWnd, &frame);
      const int close_x = frame.right - frame.left - 14;
      bool hidden = false;
      for (int x = close_x - 24; x <= close_x + 8 && !hidden; x += 4) {
        if (ui_test::hit_test_at(w.display->m_hWnd, x, 10) != HTCLOSE) continue;
        ::SendMessageA(w.display->m_hWnd, WM_NCLBUTTONDOWN, HTCLOSE, 0);
        ::SendMessageA(w.display->m_hWnd, WM_NCLBUTTONUP, HTCLOSE, 0);
        hidden = true;
      }
      EXPECT_TRUE(hidden) << "the display has a close box";
      EXPECT_EQ(w.display->shown, 0);
      EXPECT_FALSE(::IsWindowVisible(w.display->m_hWnd));
      EXPECT_TRUE(::IsWindow(w.display->m_hWnd)) << "the close box only hides it";
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_DISPLAY);
      EXPECT_EQ(w.display->shown, 1);

      // Cancel: the window ends, the unit is as it was.
      w.data.working.erase(0);
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
    });
    EXPECT_TRUE(g_user_ran);
    EXPECT_EQ(effects_bytes(g_unit_table[0]), unit_before);
  });
}

TEST_F(VideoEditWindow, ConfirmWritesTheWorkingListBackOnlyWhenAnsweredYes) {
  Cmaindialog d;
  in_main_window(d, [&] {
    make_the_unit(d, 5, 60, {effect_over(VEFFECT_INVERT, 10, 30), effect_over(VEFFECT_MIRROR, 20, 50)});
    if (HasFatalFailure()) return;
    const std::string before = effects_bytes(g_unit_table[0]);
    // Confirmed without a change: the unit is identical, the panel refilled.
    g_dirty = 0;
    msgbox_record::queue_answer(IDYES);
    in_edit_window(d, [&](Cvideoeditdlg& w) { ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CONFIRM); });
    EXPECT_TRUE(g_user_ran);
    EXPECT_EQ(effects_bytes(g_unit_table[0]), before);
    EXPECT_EQ(g_dirty, 1);
    EXPECT_EQ(d.unit_video_panel.effect_list.GetItemCount(), 2);

    // A change answered No keeps the window and the unit; answered Yes it is written.
    g_user_ran = false;
    g_dirty = 0;
    in_edit_window(d, [&](Cvideoeditdlg& w) {
      w.data.working.erase(0);
      w.data.preview.erase(0);
      msgbox_record::clear();
      msgbox_record::queue_answer(IDNO);
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CONFIRM);
      ASSERT_EQ(msgbox_record::shown().size(), 1u);
      EXPECT_EQ(msgbox_record::shown()[0].text, "确认采用视频编辑的效果(Y/N");
      EXPECT_EQ(msgbox_record::shown()[0].caption, "视频效果编辑");
      EXPECT_TRUE(::IsWindowVisible(w.m_hWnd));
      EXPECT_EQ(effects_bytes(g_unit_table[0]), before);
      msgbox_record::queue_answer(IDYES);
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CONFIRM);
    });
    EXPECT_TRUE(g_user_ran);
    ASSERT_EQ(g_unit_table[0].veffect_count, 1);
    EXPECT_EQ(g_unit_table[0].veffects[0].kind, VEFFECT_MIRROR);
    EXPECT_EQ(g_dirty, 1);
    EXPECT_EQ(d.unit_video_panel.effect_list.GetItemCount(), 1);
  });
}

// A unit of 399 frames is rendered while the window opens; from 400 frames
// on the background worker renders it, and the window shows its progress.
TEST_F(VideoEditWindow, LongUnitsRenderInTheBackgroundAndCancelJoinsTheWorker) {
  Cmaindialog d;
  in_main_window(d, [&] {
    make_the_unit(d, 0, 399, {effect_over(VEFFECT_INVERT, 0, 399), effect_over(VEFFECT_BLUR, 100, 300)});
    if (HasFatalFailure()) return;
    in_edit_window(d, [&](Cvideoeditdlg& w) {
      EXPECT_FALSE(w.worker_running());
      EXPECT_TRUE(w.data.strips.has(2, 398));
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
    });
    EXPECT_TRUE(g_user_ran);
    // The same unit one frame longer.
    g_slot_windows[0].video.view.sel_start = 0;
    g_slot_windows[0].video.view.sel_end = 400;
    g_unit_table[0].video_end = 400;
    const std::string before = effects_bytes(g_unit_table[0]);
    g_user_ran = false;
    in_edit_window(d, [&](Cvideoeditdlg& w) {
      EXPECT_TRUE(w.worker_running());
      // Its progress reaches label 1040 while the window is in use.
      ASSERT_TRUE(
          ui_test::pump_until([&] { return text_of(w.progress_label.m_hWnd).rfind("后台进度:", 0) == 0; }, 60000));
      EXPECT_TRUE(ui_test::pump_until([&] { return w.data.strips.has(2, 20); }, 60000));
      w.request_refresh(0);  // and once more from the first effect: cancel meets a pass that runs
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
      EXPECT_FALSE(w.worker_running());
    });
    EXPECT_TRUE(g_user_ran);
    EXPECT_EQ(effects_bytes(g_unit_table[0]), before);
  });
}

TEST_F(VideoEditWindow, APreviewPlaysTheUnitWithSoundAndStopsOnRequestOrWithTheWindow) {
  Cmaindialog d;
  in_main_window(d, [&] {
    make_the_unit(d, 5, 200, {effect_over(VEFFECT_INVERT, 10, 30)});
    if (HasFatalFailure()) return;
    in_edit_window(d, [&](Cvideoeditdlg& w) {
      playback_test::position_window dialog_window, range_view;
      HWND page =
          ui_test::make_window("zvideoeditpage", DefWindowProcA, WS_POPUP | WS_VISIBLE, RECT{0, 0, WIDTH, HEIGHT});
      w.preview_effect = effect_over(VEFFECT_INVERT, 5, 200);
      w.preview_surface = page;
      w.position_target = range_view.hwnd();
      w.state_target = dialog_window.hwnd();
      ASSERT_TRUE(w.start_playback());
      EXPECT_FALSE(w.start_playback()) << "one preview at a time";
      ASSERT_TRUE(ui_test::pump_until([&] { return range_view.positions().size() >= 10; }, 60000));
      EXPECT_EQ(dialog_window.playback_events(1), 1);
      // The page shows the test picture, drawn by the window from the playback's frames.
      const ui_test::picture shown = ui_test::capture(page);
      std::set<COLORREF> seen;
      for (int y = 10; y < shown.height; y += 6)
        for (int x = 10; x < shown.width; x += 6) seen.insert(shown.at(x, y));
      EXPECT_GE(seen.size(), 4u);
      w.stop_playback();
      EXPECT_FALSE(w.playback_running());
      EXPECT_EQ(g_playing, 0);
      EXPECT_EQ(dialog_window.playback_events(2), 1);
      EXPECT_FALSE(wave_out_is_open());
      EXPECT_GT(waveout_test::played().size(), 0u);
      EXPECT_LT(range_view.positions().size(), 195u) << "stopped before the unit's end";

      // Playing again, the window is cancelled: the run ends and is joined first.
      ASSERT_TRUE(w.start_playback());
      ASSERT_TRUE(ui_test::pump_until([] { return g_playing == 1; }, 60000));
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
      EXPECT_FALSE(w.playback_running());
      EXPECT_EQ(g_playing, 0);
      EXPECT_EQ(dialog_window.playback_events(2), 2);
      EXPECT_FALSE(wave_out_is_open());
      ::DestroyWindow(page);
    });
    EXPECT_TRUE(g_user_ran);
    EXPECT_EQ(g_unit_table[0].veffect_count, 1);
  });
}

}  // namespace

namespace {

RECT client_place(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ::ScreenToClient(parent, &tl);
  ::ScreenToClient(parent, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(VideoEditWindow, TheMaximiseCellLaysTheWindowOutFullScreenAndBack) {
  Cmaindialog d;
  in_main_window(d, [&] {
    make_the_unit(d, 5, 60, {effect_over(VEFFECT_INVERT, 10, 30)});
    if (HasFatalFailure()) return;
    in_edit_window(d, [&](Cvideoeditdlg& w) {
      const auto places = [&w] {
        std::vector<RECT> r;
        for (HWND h : {w.timeline->m_hWnd, w.row_panel->m_hWnd, w.status_label.m_hWnd, w.progress_label.m_hWnd,
                       w.frame_label.m_hWnd, w.confirm_button.m_hWnd, w.cancel_button.m_hWnd})
          r.push_back(client_place(w.m_hWnd, h));
        return r;
      };
      const std::vector<RECT> before = places();
      ::SendMessageA(w.m_hWnd, WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
      ui_test::pump();
      EXPECT_EQ(w.maximised, 1);
      const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
      const RECT t = client_place(w.m_hWnd, w.timeline->m_hWnd);
      EXPECT_EQ(t.right, sw - 12);
      EXPECT_EQ(t.bottom, sh - 48);
      const RECT cancel = client_place(w.m_hWnd, w.cancel_button.m_hWnd);
      EXPECT_EQ(cancel.right, sw - 16);
      EXPECT_EQ(row_top(w, 2), 194) << "the rows keep their places in the column";
      ::SendMessageA(w.m_hWnd, WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
      ui_test::pump();
      EXPECT_EQ(w.maximised, 0);
      const std::vector<RECT> after = places();
      for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(same(before[i], after[i])) << "control " << i;
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
    });
    EXPECT_TRUE(g_user_ran);
  });
}

// More effects than the window's strip table holds: refused with a message, the unit untouched.
TEST_F(VideoEditWindow, AUnitWithMoreEffectsThanTheWindowHoldsIsRefusedWithAMessage) {
  Cmaindialog d;
  in_main_window(d, [&] {
    std::vector<veffect_rec> many;
    for (int i = 0; i < TIMELINE_MAX_EFFECTS + 1; ++i) many.push_back(effect_over(VEFFECT_INVERT + i % 5, 5, 60));
    make_the_unit(d, 5, 60, many);
    if (HasFatalFailure()) return;
    const std::string before = effects_bytes(g_unit_table[0]);
    msgbox_record::clear();
    in_edit_window(d, [&](Cvideoeditdlg&) { ADD_FAILURE() << "the window opened"; });
    EXPECT_FALSE(g_user_ran);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, video_edit_open_message(VIDEO_EDIT_TOO_MANY));
    EXPECT_EQ(effects_bytes(g_unit_table[0]), before);
    EXPECT_EQ(d.unit_video_panel.effect_list.GetItemCount(), TIMELINE_MAX_EFFECTS + 1);
  });
}

}  // namespace
