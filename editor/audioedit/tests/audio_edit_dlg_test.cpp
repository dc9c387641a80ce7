// The audio editing window as the user meets it: opened on a unit of an
// ffmpeg-made FLV with sound and three audio effects, its timeline zoomed,
// effects added, moved, deleted and re-ranged through the range strips and
// the timeline's menu, one previewed through the recording sound card, and
// the window confirmed or cancelled; the unit's records are checked
// afterwards. Screenshots: audio_edit_dlg.png, audio_edit_zoomed.png and
// fx_range_dlg.png in the run's artefacts.
#include "audioedit/audio_edit_dlg.h"

#include "../../engine/tests/playback_fixture.h"
#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "shared/resource.h"
#include "audioedit/audio_filter_dlg.h"
#include "audioedit/fir_design.h"
#include "audioedit/volume_dlg.h"
#include "engine/index_cache.h"
#include "project/edit_slots.h"
#include "project/settings_file.h"

#include "controls/skin_colour.h"
#include "controls/window_skin.h"

#include "platform/commctrl.h"
#include "platform/mmsystem.h"
#include "platform/msgbox.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace playback_test;

namespace {

aeffect_rec effect(int kind, int p1, std::uint32_t first, std::uint32_t end, const aidx_entry_rec* entries) {
  aeffect_rec e{};
  e.kind = kind;
  e.p1 = e.p2 = p1;
  e.start_entry = first;
  e.end_entry = end;
  e.start_byte = entries[first].pcm_start;
  e.end_byte = entries[end - 1].pcm_end;
  return e;
}

// The peak of the left channel over a run of 16-bit stereo PCM.
int peak(const std::string& pcm) {
  int p = 0;
  for (std::size_t i = 0; i + 3 < pcm.size(); i += 4)
    p = std::max(p, std::abs(int(std::int16_t(std::uint8_t(pcm[i]) | (std::uint8_t(pcm[i + 1]) << 8)))));
  return p;
}

class AudioEditWindow : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    editor_register_resources();
    skin_load();
    skin_set_ui_colour(g_ui_color);
    msgbox_record::clear();
    ASSERT_TRUE(make_flv("audio_edit.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 2", 160, 120, 25, 2.0, clip));
    u = add_unit(clip, 0, 0, 50);
    g_unit_table[u].audio_end_ms = clip.audio.entries.back().time_ms;
    fill_slot();
    // The unit's effects: -6 dB everywhere, a fade-out over the last
    // quarter, a channel swap over ten packets.
    unit_rec& unit = g_unit_table[u];
    const aidx_entry_rec* a = g_slot_windows[0].audio.view.audio.data();
    const int first = unit.audio_start, end = unit.audio_end;
    unit.aeffects = static_cast<aeffect_rec*>(std::calloc(3, sizeof(aeffect_rec)));
    unit.aeffects[0] = effect(AEFFECT_VOLUME, 14, std::uint32_t(first), std::uint32_t(end), a);
    unit.aeffects[1] = effect(AEFFECT_FADE_OUT, 0, std::uint32_t(first), std::uint32_t(end), a);
    const int len = unit.aeffects[1].end_byte - unit.aeffects[1].start_byte;
    unit.aeffects[1].p1 = len - len / 4;
    unit.aeffects[1].p2 = 0;
    unit.aeffects[2] = effect(AEFFECT_SWAP, 0, std::uint32_t(first + 5), std::uint32_t(first + 15), a);
    unit.aeffect_count = 3;
    before.assign(unit.aeffects, unit.aeffects + 3);
  }
  void TearDown() override {
    g_slot_windows[0].video.view.release_video();
    g_slot_windows[0].audio.view.release_audio();
    g_slot_table[0].state = 0;
    g_slot_table[0].in_use = 0;
    g_slot_count = 0;
    msgbox_record::clear();
    playback_environment::TearDown();
  }
  // The slot's windows' data as the source windows hold it after the
  // analysis: thumbnails of every fifth frame, each packet's PCM cached.
  void fill_slot() {
    g_slot_count = 1;
    g_slot_table[0].state = 1;
    g_slot_table[0].in_use = 1;
    range_view_data& video = g_slot_windows[0].video.view;
    range_view_data& audio = g_slot_windows[0].audio.view;
    for (std::size_t f = 0; f < clip.video.entries.size(); ++f) {
      vidx_entry_rec v = clip.video.entries[f];
      v.thumb = nullptr;
      v.thumb_len = 0;
      if (f % 5 == 0) {
        Crgbimage picture(160, 120, 0);
        img_fill_rect(picture, RGB(BYTE(40 * (f / 5)), 90, 200), 0, 0, 160, 120);
        img_fill_rect(picture, RGB(250, 250, 40), 20, 20, 80, 60);
        thumb_store(v, picture);
      }
      video.video.push_back(v);
    }
    const slot_views views = views_of(u, clip);
    const int n = int(clip.audio.entries.size());
    const std::vector<std::string> pcm = packet_pcm(g_unit_table[u], clip, views.audio, 0, n);
    int at = 0;
    for (int i = 0; i < n; ++i) {
      aidx_entry_rec e = clip.audio.entries[std::size_t(i)];
      e.data = nullptr;
      e.data_len = 0;
      e.levels_left = e.levels_right = nullptr;
      e.level_count = 0;
      const std::string& block = i < int(pcm.size()) ? pcm[std::size_t(i)] : std::string();
      e.pcm_start = at;
      at += int(block.size());
      e.pcm_end = at;
      if (!block.empty()) pcm_cache_store(e, reinterpret_cast<const std::uint8_t*>(block.data()), int(block.size()));
      audio.audio.push_back(e);
    }
    video.select(0, 50);
    audio.select(g_unit_table[u].audio_start, g_unit_table[u].audio_end);
  }
  void open(Caudioeditdlg& w) {
    w.slot_index = 0;
    w.unit_index = u;
    w.row_number = 3;
    w.video_file_index = clip.file;
    w.sound_file_index = clip.file;
    w.sample_rate = 22050;
    w.channels = 2;
  }
  // Right click on effect row k of the timeline, inside the unit's range, and a menu row chosen.
  static void timeline_menu(Caudioeditdlg& w, int k, int item) {
    const CPoint at = w.view->GetScrollPosition();
    const int y = AUDIO_ROW_HEIGHT * k + 230 - at.y;
    ui_test::act_in_menu({[item] { ui_test::click_menu_item(item); }});
    ::SendMessageA(w.view->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(40, y));
    ui_test::pump();
  }
  static HWND strip_button(Caudioeditdlg& w, int row, int id) {
    return ::GetDlgItem(w.rows[std::size_t(row) + 2].strip->m_hWnd, id);
  }
  static void click_strip(Caudioeditdlg& w, int row, int id) {
    ui_test::click_control(w.rows[std::size_t(row) + 2].strip->m_hWnd, id);
    ui_test::pump();
  }
  // A double click on effect row `row` of the timeline at content x.
  static void double_click(Caudioeditdlg& w, int row, int content_x) {
    const CPoint at = w.view->GetScrollPosition();
    ::SendMessageA(w.view->m_hWnd, WM_LBUTTONDBLCLK, 0,
                   MAKELPARAM(content_x - at.x, AUDIO_ROW_HEIGHT * row + 230 - at.y));
  }

  source_file clip;
  int u = -1;
  std::vector<aeffect_rec> before;
};

TEST_F(AudioEditWindow, OpensWithTheUnitsRowsZoomsAndCancelsWithoutTouchingTheUnit) {
  Caudioeditdlg w;
  open(w);
  const INT_PTR result = ui_test::run_modal(w, [&] {
    ASSERT_NE(w.view, nullptr);
    // The rows: picture, sound, and one per effect with its kind's name.
    ASSERT_EQ(w.rows.size(), 5u);
    const char* names[] = {"音频大小调节", "音频声音淡出", "音频左右互换"};
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(platform_window_text(w.rows[std::size_t(r) + 2].strip->caption_label.m_hWnd), names[r]);
    EXPECT_EQ(platform_window_text(w.rows[0].strip->caption_label.m_hWnd), "视频显示窗口");
    EXPECT_EQ(platform_window_text(w.rows[1].strip->caption_label.m_hWnd), "原始音频波形显示");
    EXPECT_NE(platform_window_text(w.m_hWnd).find("FLV编辑单元3 放大[0]倍 音频编辑"), std::string::npos);

    // The levels: the unprocessed sound, then -6 dB on the volume row; the swap row copies where it does not act.
    const audio_level_store& lv = w.view->levels;
    ASSERT_EQ(lv.stage_count(), 4);
    const int c = 20;
    ASSERT_EQ(lv.stages[0][c].count, 1);
    EXPECT_GT(lv.stages[0][c].left[0], 1000);
    EXPECT_NEAR(lv.stages[1][c].left[0], lv.stages[0][c].left[0] / 2, lv.stages[0][c].left[0] / 20);
    EXPECT_EQ(lv.stages[3][c].left, lv.stages[2][c].left);
    EXPECT_TRUE(ui_test::render_to_png(w.m_hWnd, "audio_edit_dlg.png"));
    EXPECT_TRUE(ui_test::render_to_png(w.rows[3].strip->m_hWnd, "fx_range_dlg.png"));

    // Zoom: two columns per chunk, the title says so; out twice stops at 1.
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_ZOOM_IN);
    EXPECT_EQ(w.view->zoom, 2);
    EXPECT_EQ(w.view->levels.stages[2][c].count, 2);
    EXPECT_NE(platform_window_text(w.m_hWnd).find("放大[1]倍"), std::string::npos);
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_ZOOM_IN);
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_ZOOM_IN);
    EXPECT_TRUE(ui_test::render_to_png(w.m_hWnd, "audio_edit_zoomed.png"));
    for (int i = 0; i < 4; ++i) ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_ZOOM_OUT);
    EXPECT_EQ(w.view->zoom, 1);
    EXPECT_NE(platform_window_text(w.m_hWnd).find("正常大小显示"), std::string::npos);

    // A change, then cancel: the unit stays as it was.
    msgbox_record::queue_answer(IDYES);
    click_strip(w, 0, IDC_FX_RANGE_DELETE);
    EXPECT_EQ(w.view->effects.count(), 2);
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_CANCEL);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(w.changed, 0);
  const unit_rec& unit = g_unit_table[u];
  ASSERT_EQ(unit.aeffect_count, 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(std::memcmp(&unit.aeffects[r], &before[std::size_t(r)], 36), 0) << r;
}

TEST_F(AudioEditWindow, EffectsAddedMovedDeletedAndReRangedReachTheUnitOnConfirm) {
  Caudioeditdlg w;
  open(w);
  const unit_rec& unit = g_unit_table[u];
  const aidx_entry_rec* a = g_slot_windows[0].audio.view.audio.data();
  const int first = unit.audio_start;
  ui_test::run_modal(w, [&] {
    // A second swap is refused with its text; the list stays.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(4); }});  // "左右声道互换"
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_ADD_VOLUME);
    ui_test::pump();
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, "在音频效果列表中已存在音量左右互换调整，不能增加，请选择修改");
    EXPECT_EQ(msgbox_record::shown().back().caption, "QuvelFLV编辑器 音频单元效果调整");
    EXPECT_EQ(w.view->effects.count(), 3);

    // Delete the swap (answered No first: nothing happens), then add it
    // again from the timeline's menu: it comes last, over the whole range.
    msgbox_record::queue_answer(IDNO);
    click_strip(w, 2, IDC_FX_RANGE_DELETE);
    EXPECT_EQ(w.view->effects.count(), 3);
    msgbox_record::queue_answer(IDYES);
    click_strip(w, 2, IDC_FX_RANGE_DELETE);
    ASSERT_EQ(w.view->effects.count(), 2);
    EXPECT_EQ(w.rows.size(), 4u);
    ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }, [] { ui_test::click_menu_item(4); }});
    ::SendMessageA(w.view->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(40, 230));
    ui_test::pump();
    ASSERT_NE(w.volume_dlg, nullptr);  // the swap's dialog, confirmed as it stands
    EXPECT_EQ(w.volume_dlg->kind, AEFFECT_SWAP);
    ui_test::click_control(w.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ui_test::pump();
    EXPECT_EQ(w.volume_dlg, nullptr);
    ASSERT_EQ(w.view->effects.count(), 3);
    EXPECT_EQ(w.view->effects[2].kind, AEFFECT_SWAP);
    EXPECT_EQ(int(w.view->effects[2].start_entry), first);
    ASSERT_EQ(w.rows.size(), 5u);
    EXPECT_EQ(platform_window_text(w.rows[4].strip->caption_label.m_hWnd), "音频左右互换");

    // Move it up to the top through the menu of its row; row 0 up does nothing.
    timeline_menu(w, 2, 5);  // "音频效果上移"
    timeline_menu(w, 1, 5);
    timeline_menu(w, 0, 5);
    EXPECT_EQ(w.view->effects[0].kind, AEFFECT_SWAP);
    EXPECT_EQ(w.view->effects[1].kind, AEFFECT_VOLUME);
    EXPECT_EQ(w.view->effects[2].kind, AEFFECT_FADE_OUT);
    EXPECT_EQ(platform_window_text(w.rows[2].strip->caption_label.m_hWnd), "音频左右互换");

    // The fade-out's range: edit, place the start by double click, switch
    // to the end, place it, confirm. The fade keeps its length.
    const int old_len = w.view->effects[2].end_byte - w.view->effects[2].start_byte;
    const int fade = old_len - w.view->effects[2].p1;
    click_strip(w, 2, IDC_FX_RANGE_EDIT);
    EXPECT_EQ(w.view->range_edit, 1);
    EXPECT_EQ(w.view->edited_row, 2);
    EXPECT_FALSE(::IsWindowEnabled(strip_button(w, 0, IDC_FX_RANGE_DELETE)));  // the other rows locked
    const audio_timeline_geometry g = w.view->geometry();
    double_click(w, 2, g.x_of_frame(first + 10));
    EXPECT_EQ(w.view->sel_start, first + 10);
    click_strip(w, 2, IDC_FX_RANGE_END);
    EXPECT_EQ(w.view->end_marker, 1);
    double_click(w, 2, g.x_of_frame(first + 40));
    EXPECT_EQ(w.view->sel_end, first + 40);
    EXPECT_TRUE(ui_test::render_to_png(w.m_hWnd, "audio_edit_range.png"));
    msgbox_record::queue_answer(IDYES);
    click_strip(w, 2, IDC_FX_RANGE_CONFIRM);
    const aeffect_rec& f = w.view->effects[2];
    EXPECT_EQ(int(f.start_entry), first + 10);
    EXPECT_EQ(int(f.end_entry), first + 40);
    EXPECT_EQ(f.start_byte, a[first + 10].pcm_start);
    EXPECT_EQ(f.end_byte, a[first + 40].pcm_end);
    EXPECT_EQ((f.end_byte - f.start_byte) - f.p1, fade);
    EXPECT_EQ(w.view->range_edit, 0);
    EXPECT_TRUE(::IsWindowEnabled(strip_button(w, 0, IDC_FX_RANGE_DELETE)));

    // The fade's stage now copies the stage above before its new start.
    EXPECT_EQ(w.view->levels.stages[3][5].left, w.view->levels.stages[2][5].left);

    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_CONFIRM);
  });
  EXPECT_EQ(w.changed, 1);
  ASSERT_EQ(unit.aeffect_count, 3);
  EXPECT_EQ(unit.aeffects[0].kind, AEFFECT_SWAP);
  EXPECT_EQ(unit.aeffects[1].kind, AEFFECT_VOLUME);
  EXPECT_EQ(unit.aeffects[1].p1, 14);
  EXPECT_EQ(unit.aeffects[2].kind, AEFFECT_FADE_OUT);
  EXPECT_EQ(int(unit.aeffects[2].start_entry), first + 10);
  EXPECT_EQ(int(unit.aeffects[2].end_entry), first + 40);
}

TEST_F(AudioEditWindow, ParameterDialogsAddAndChangeEffectsWithTheirValues) {
  Caudioeditdlg w;
  open(w);
  const unit_rec& unit = g_unit_table[u];
  ui_test::run_modal(w, [&] {
    // A low-pass filter from the filter button's menu, confirmed in its dialog.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(1); }});  // "增加低通滤波"
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_ADD_FILTER);
    ui_test::pump();
    ASSERT_NE(w.filter_dlg, nullptr);
    EXPECT_EQ(w.filter_dlg->kind, AEFFECT_LOW_PASS);
    EXPECT_TRUE(ui_test::render_to_png(w.filter_dlg->m_hWnd, "audio_edit_filter_dlg.png"));
    const int low = w.filter_dlg->low_position(), high = w.filter_dlg->high_position();
    const int index = w.filter_dlg->taps_index();
    ui_test::click_control(w.filter_dlg->m_hWnd, IDC_AUDIO_FILTER_CONFIRM);
    ui_test::pump();
    EXPECT_EQ(w.filter_dlg, nullptr);
    ASSERT_EQ(w.view->effects.count(), 4);
    const aeffect_rec& f = w.view->effects[3];
    EXPECT_EQ(f.kind, AEFFECT_LOW_PASS);
    EXPECT_EQ(f.p1, low);
    EXPECT_EQ(f.p2, high);
    EXPECT_EQ(f.p3, index);
    // Every designed tap stored, the count in the fifth word.
    EXPECT_EQ(f.fx_index, fir_nominal_taps(index) + 1);
    EXPECT_EQ(f.extra_len, f.fx_index * 8);
    EXPECT_EQ(int(f.start_entry), unit.audio_start);
    EXPECT_EQ(int(f.end_entry), unit.audio_end);
    // A second filter of any kind is refused.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(3); }});  // "增加带止滤波"
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_ADD_FILTER);
    ui_test::pump();
    EXPECT_EQ(w.filter_dlg, nullptr);
    EXPECT_EQ(msgbox_record::shown().back().text, "在音频效果列表中已存在带止滤波调整，不能增加，请选择修改");

    // The volume row changed through its dialog: the slider moved, confirmed.
    click_strip(w, 0, IDC_FX_RANGE_CHANGE);
    ASSERT_NE(w.volume_dlg, nullptr);
    EXPECT_EQ(w.volume_dlg->change_mode, 1);
    EXPECT_EQ(w.volume_dlg->param1, 14);
    ui_test::send_to_control(w.volume_dlg->m_hWnd, IDC_VOLUME_FIRST, TBM_SETPOS, TRUE, 26);
    ui_test::click_control(w.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ui_test::pump();
    EXPECT_EQ(w.view->effects[0].kind, AEFFECT_VOLUME);
    EXPECT_EQ(w.view->effects[0].p1, 26);
    EXPECT_EQ(w.view->effects[0].start_entry, before[0].start_entry);  // the range stays
    // The volume row's levels now show +6 dB over the sound.
    const audio_level_store& lv = w.view->levels;
    EXPECT_NEAR(lv.stages[1][20].left[0], 2 * lv.stages[0][20].left[0], lv.stages[0][20].left[0] / 10);

    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_CONFIRM);
  });
  ASSERT_EQ(unit.aeffect_count, 4);
  EXPECT_EQ(unit.aeffects[0].p1, 26);
  EXPECT_EQ(unit.aeffects[3].kind, AEFFECT_LOW_PASS);
  ASSERT_NE(unit.aeffects[3].extra, nullptr);
  EXPECT_EQ(unit.aeffects[3].extra_len, unit.aeffects[3].fx_index * 8);
}

// A unit loaded from a project may hold more effects than a window of fixed
// rows would: every one gets its row, its strip and its stage.
TEST_F(AudioEditWindow, AUnitWithManyEffectsOpensWithARowForEach) {
  unit_rec& unit = g_unit_table[u];
  unit_release_effects(unit);
  const aidx_entry_rec* a = g_slot_windows[0].audio.view.audio.data();
  constexpr int COUNT = 40;
  unit.aeffects = static_cast<aeffect_rec*>(std::calloc(COUNT, sizeof(aeffect_rec)));
  for (int k = 0; k < COUNT; ++k)
    unit.aeffects[k] = effect(AEFFECT_INVERT, 0, std::uint32_t(unit.audio_start), std::uint32_t(unit.audio_end), a);
  unit.aeffect_count = COUNT;
  Caudioeditdlg w;
  open(w);
  ui_test::run_modal(w, [&] {
    EXPECT_EQ(w.rows.size(), std::size_t(COUNT) + 2);
    EXPECT_EQ(w.view->levels.stage_count(), COUNT + 1);
    EXPECT_EQ(w.view->geometry().scroll_height(), COUNT * 98 + 284);
    // The last row works like the first: its strip deletes it.
    msgbox_record::queue_answer(IDYES);
    click_strip(w, COUNT - 1, IDC_FX_RANGE_DELETE);
    EXPECT_EQ(w.view->effects.count(), COUNT - 1);
    EXPECT_EQ(w.rows.size(), std::size_t(COUNT) + 1);
    // The caption's close box gives up the changes as the cancel button does.
    const POINT close = skin_caption_button_point(w.m_hWnd, SKIN_BUTTON_CLOSE);
    ui_test::click(w.m_hWnd, close.x, close.y);
    EXPECT_TRUE(w.rows.empty());  // the strips went with the window's end
  });
  EXPECT_EQ(w.changed, 0);
  EXPECT_EQ(unit.aeffect_count, COUNT);
}

// Sound not yet decoded shows no waveform; when the source audio window
// reports its extraction done, the window takes the new payloads.
TEST_F(AudioEditWindow, ChunksWithoutSoundFillInWhenTheExtractionIsDone) {
  auto& audio = g_slot_windows[0].audio.view.audio;
  const int first = g_unit_table[u].audio_start;
  std::vector<aidx_entry_rec> kept;
  for (int i = first; i < first + 5; ++i) {
    kept.push_back(audio[std::size_t(i)]);
    audio[std::size_t(i)].data = nullptr;
    audio[std::size_t(i)].data_len = 0;
  }
  Caudioeditdlg w;
  open(w);
  ui_test::run_modal(w, [&] {
    const auto& stage0 = w.view->levels.stages[0];
    for (int c = 0; c < 5; ++c) EXPECT_EQ(stage0[std::size_t(c)].count, 0) << c;
    EXPECT_EQ(stage0[5].count, 1);
    for (int i = 0; i < 5; ++i) audio[std::size_t(first + i)] = kept[std::size_t(i)];
    ::SendMessageA(w.m_hWnd, WM_EDITCMD, CMD_EDIT_SLOT_DATA_DONE, 0);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(w.view->levels.stages[0][std::size_t(c)].count, 1) << c;
    EXPECT_EQ(w.view->levels.stages[1][2].count, 1);
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_CANCEL);
  });
}

TEST_F(AudioEditWindow, APreviewPlaysTheRowsEffectAndIsWaitedForWhenTheWindowCloses) {
  Caudioeditdlg w;
  open(w);
  ui_test::run_modal(w, [&] {
    // The volume row previewed from its menu: the sound comes out 6 dB down.
    timeline_menu(w, 0, 12);  // "试听当前音频效果"
    EXPECT_TRUE(ui_test::pump_until([] { return g_playing == 0 && !waveout_test::played().empty(); }, 30000));
    w.join_preview();
    const std::string heard = waveout_test::played();
    const slot_views v = views_of(u, clip);
    const std::string plain =
        expected_pcm(g_unit_table[u], clip, v.audio, g_unit_table[u].audio_start, g_unit_table[u].audio_start + 20);
    ASSERT_GT(heard.size(), plain.size());
    EXPECT_NEAR(peak(heard.substr(0, plain.size())), peak(plain) / 2, peak(plain) / 10);

    // A second preview, and the window cancelled while it plays: the
    // window waits for the thread before it goes.
    timeline_menu(w, 1, 12);
    ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_CANCEL);
  });
  EXPECT_FALSE(w.preview_running());
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(g_unit_table[u].aeffect_count, 3);
}

}  // namespace
