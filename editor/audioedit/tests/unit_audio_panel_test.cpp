// A person edits a unit's sound effects in the main window's audio panel:
// on a unit of an ffmpeg-made FLV whose left channel is a 300 Hz tone and
// whose right channel a 5000 Hz tone, one effect of every kind is added
// through the panel's buttons and menus, its dialog's sliders dragged and
// its filter designed (the response graph drawn), previewed through the
// recording sound card and confirmed. The unit's records are checked
// against what the dialogs showed, and the unit's sound rendered through
// each record is measured: gain in dB, the fade envelope, the filters'
// attenuation at the two tones, the channel swap. Effects are changed,
// moved and deleted; a project holding a filter of the nominal tap count
// (as earlier versions stored it) loads and plays.
#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "app/main_dialog.h"
#include "shared/resource.h"
#include "audioedit/audio_edit_dlg.h"
#include "audioedit/audio_filter_dlg.h"
#include "audioedit/fir_design.h"
#include "audioedit/unit_audio_panel.h"
#include "audioedit/volume_dlg.h"
#include "effects/audio_effects.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/project_file.h"

#include "../../app/tests/main_window_test.h"
#include "../../engine/tests/playback_fixture.h"

#include "platform/commctrl.h"
#include "platform/mmsystem.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string tones_flv;

constexpr int RATE = 22050;
// Rows of the volume button's menu and of the filter button's.
constexpr int VOLUME_MENU_VOLUME = 0, VOLUME_MENU_FADE_IN = 1, VOLUME_MENU_FADE_OUT = 2, VOLUME_MENU_BALANCE = 3,
              VOLUME_MENU_SWAP = 4, VOLUME_MENU_MIX = 5;
constexpr int FILTER_MENU_HIGH = 0, FILTER_MENU_LOW = 1, FILTER_MENU_BAND_PASS = 2, FILTER_MENU_BAND_STOP = 3;
// Rows of the list's context menu.
constexpr int CONTEXT_MENU_PREVIEW = 11;
// The sound effects library's window and its confirm button (display mode 1).
constexpr const char* SOUND_FX_CAPTION = "Quvel音效器  V4.10";
constexpr int SOUND_FX_CONFIRM = 3089;
constexpr const char* SOUND_FX_CONFIRM_TEXT = "确认";

// The window below `parent`, at any depth, with that id and text; null when there is none.
HWND find_descendant(HWND parent, int id, const char* text) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id && platform_window_text(child) == text) return child;
    if (HWND below = find_descendant(child, id, text)) return below;
  }
  return nullptr;
}

using samples = std::vector<short>;

samples to_samples(const std::string& pcm) {
  samples s(pcm.size() / 2);
  std::memcpy(s.data(), pcm.data(), s.size() * 2);
  return s;
}

// The RMS level in dB (full scale 32768) of one channel of stereo samples in frames [from, to).
double level_db(const samples& s, int channel, std::size_t from, std::size_t to) {
  double sum = 0.0;
  std::size_t n = 0;
  for (std::size_t f = from; f < to && 2 * f + 1 < s.size(); ++f, ++n)
    sum += double(s[2 * f + channel]) * s[2 * f + channel];
  return n == 0 ? -300.0 : 10.0 * std::log10(sum / n / (32768.0 * 32768.0) + 1e-30);
}

// The audio editing window that the panel opens: `user` acts in it as soon
// as it is the active window.
std::function<void(Caudioeditdlg&)> edit_window_user;
int edit_windows_seen = 0;
void CALLBACK edit_window_tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto* window = dynamic_cast<Caudioeditdlg*>(CWnd::FromHandlePermanent(GetActiveWindow()));
  if (window == nullptr || !edit_window_user || !IsWindowVisible(window->m_hWnd)) return;
  KillTimer(nullptr, id);
  ++edit_windows_seen;
  auto user = std::move(edit_window_user);
  edit_window_user = nullptr;
  user(*window);
}
void in_next_edit_window(std::function<void(Caudioeditdlg&)> user) {
  edit_window_user = std::move(user);
  SetTimer(nullptr, 0, 10, edit_window_tick);
}

class UnitAudioPanel : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    // Three seconds of a test picture at 25 frames a second; the sound a
    // quarter-scale 300 Hz tone on the left and 5000 Hz on the right.
    tones_flv =
        zarvtest::ffmpeg_make("两个声道.flv",
                              "-f lavfi -i testsrc=size=160x120:rate=25 "
                              "-f lavfi -i 'aevalsrc=0.25*sin(2*PI*300*t)|0.25*sin(2*PI*5000*t):s=22050:c=stereo' -t 3 "
                              "-c:v flv -g 10 -c:a libmp3lame -ar 22050 -ac 2 -b:a 128k -f flv");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(tones_flv.empty());
    start_clean();
    waveout_test::use_recording_sink(true, 4.0);
  }

  void TearDown() override {
    waveout_test::use_recording_sink(false);
    end_clean();
  }

  // The FLV's windows in slot 0 and a unit of frames [5, 55) with its own
  // sound, checked in the unit list; the audio panel's page shown.
  static void make_the_unit(Cmaindialog& d) {
    cut_a_unit(d, tones_flv, 5, 55);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(d.cur_unit, 0);
    d.unit_tabs.set_active_page(2);
    ui_test::pump();
  }

  // Opens a row of the menu under one of the panel's add buttons.
  static void add_from_menu(Cunitaudiopanel& p, UINT button, int row) {
    ui_test::act_in_menu({[row] { ui_test::click_menu_item(row); }});
    ui_test::click_control(p.m_hWnd, int(button));
    ui_test::pump();
  }

  // Drags the slider's thumb to `fraction` of its channel and lets go; the position it shows.
  static int drag(Cskinslider& slider, double fraction) {
    RECT thumb{}, channel{};
    ::SendMessageA(slider.m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    ::SendMessageA(slider.m_hWnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int y = (thumb.top + thumb.bottom) / 2;
    const int to = channel.left + int(fraction * (channel.right - channel.left));
    ::SendMessageA(slider.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((thumb.left + thumb.right) / 2, y));
    ::SendMessageA(slider.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
    ::SendMessageA(slider.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to, y));
    ui_test::pump();
    return int(::SendMessageA(slider.m_hWnd, TBM_GETPOS, 0, 0));
  }

  // Moves a slider by keys (the arrow keys step one).
  static int step(Cskinslider& slider, int steps) {
    ::SetFocus(slider.m_hWnd);
    for (int i = 0; i < std::abs(steps); ++i) ui_test::press_key(slider.m_hWnd, steps > 0 ? VK_RIGHT : VK_LEFT);
    return int(::SendMessageA(slider.m_hWnd, TBM_GETPOS, 0, 0));
  }

  // The panel's preview has ended and its thread is done.
  static bool preview_ended(Cunitaudiopanel& p) {
    return ui_test::pump_until([&] { return g_playing == 0 && p.busy == 0; }, 60000);
  }

  // The unit's decoded sound as the playback feeds it, packet by packet.
  static std::vector<std::string> unit_packets(int u) {
    const unit_rec& unit = g_unit_table[u];
    slot_views views;
    if (!slot_views_from_data(unit.slot, views)) return {};
    playback_test::source_file sound;
    sound.file = unit.file_index;
    sound.path = g_infile_table[unit.file_index].path;
    const int end = playback_test::sound_end(unit, views.video, views.audio, unit.video_end);
    std::vector<std::string> pcm = playback_test::packet_pcm(unit, sound, views.audio, unit.audio_start, end);
    sound.file = -1;
    return pcm;
  }

  // The packets through one record as a player applies it: 4096-byte
  // pieces (the last up to 8191), the position growing from the record's start.
  static std::string rendered(const std::vector<std::string>& packets, const aeffect_rec& e, int range) {
    std::vector<double> taps;
    if (e.extra != nullptr && e.kind >= 20 && e.kind <= 29) {
      const auto* t = static_cast<const double*>(e.extra);
      taps.assign(t, t + std::min(e.fx_index, e.extra_len / 8));
    }
    std::vector<double> left(taps.size()), right(taps.size());
    std::string out;
    int position = 0;
    voice_filter_reset();
    for (std::string p : packets) {
      for (int off = 0; off < int(p.size());) {
        const int rest = int(p.size()) - off;
        const int piece = rest - 4096 > 4096 ? 4096 : rest;
        aeffect_apply(e, reinterpret_cast<short*>(p.data() + off), piece, position, range, taps.data(),
                      int(taps.size()), left.data(), right.data(), RATE, 2);
        position += piece;
        off += piece;
      }
      out += p;
    }
    return out;
  }

  static std::string effect_list_text(Cunitaudiopanel& p, int row, int column) {
    return p.effect_list.GetItemText(row, column).c_str();
  }

  // Runs `steps` in the main window once make_the_unit has made the unit.
  void on_the_unit(const std::function<void(Cmaindialog&, Cunitaudiopanel&)>& steps) {
    Cmaindialog dialog;
    in_main_window(dialog, [&] {
      make_the_unit(dialog);
      if (HasFatalFailure()) return;
      steps(dialog, dialog.unit_audio_panel);
    });
  }

  static std::string joined(const std::vector<std::string>& packets) {
    std::string all;
    for (const std::string& p : packets) all += p;
    return all;
  }
};

TEST_F(UnitAudioPanel, VolumeKindsAddedThroughTheDialogStoreWhatItShowedAndSoundSo) {
  on_the_unit([&](Cmaindialog& d, Cunitaudiopanel& p) {
    unit_rec& unit = g_unit_table[0];
    const std::vector<std::string> packets = unit_packets(0);
    ASSERT_GT(packets.size(), 30u);
    const std::string plain = joined(packets);
    const samples in = to_samples(plain);
    const std::size_t frames = in.size() / 2;
    ASSERT_GT(frames, std::size_t(RATE * 3 / 2));

    // Volume: the left channel 6 steps up, the right 6 down.
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_VOLUME);
    ASSERT_NE(p.volume_dlg, nullptr);
    Cvolumedlg& v = *p.volume_dlg;
    EXPECT_TRUE(IsWindowVisible(v.m_hWnd));
    EXPECT_EQ(platform_window_text(v.m_hWnd), "添加声音大小调整功能");
    EXPECT_EQ(platform_window_text(v.first_value.m_hWnd), "00");
    EXPECT_EQ(step(v.first_slider, 6), 26);
    EXPECT_EQ(step(v.second_slider, -6), 14);
    EXPECT_EQ(platform_window_text(v.first_value.m_hWnd), "6");
    EXPECT_EQ(platform_window_text(v.second_value.m_hWnd), "-6");
    EXPECT_GT(v.waveform.chunk_count(), 30);
    EXPECT_TRUE(ui_test::render_to_png(v.m_hWnd, "volume_dlg.png"));

    // Previewed: the recording sound card hears the unit's sound through the effect.
    ui_test::click_control(v.m_hWnd, IDC_VOLUME_PLAY);
    EXPECT_TRUE(ui_test::pump_until([&] { return !IsWindowEnabled(v.confirm_button.m_hWnd); }, 10000))
        << "no confirm while it plays";
    EXPECT_EQ(g_unit_table[0].aeffect_count, 0) << "a preview stores nothing";
    ASSERT_TRUE(preview_ended(p));
    EXPECT_TRUE(IsWindowEnabled(v.confirm_button.m_hWnd));
    aeffect_rec volume{};
    volume.kind = AEFFECT_VOLUME;
    volume.p1 = 26;
    volume.p2 = 14;
    const std::string expected = rendered(packets, volume, int(plain.size()));
    EXPECT_TRUE(waveout_test::played() == expected)
        << "heard " << waveout_test::played().size() << " bytes of " << expected.size();

    ui_test::click_control(v.m_hWnd, IDC_VOLUME_CONFIRM);
    EXPECT_EQ(p.volume_dlg, nullptr) << "the confirm closes the dialog";
    ASSERT_EQ(unit.aeffect_count, 1);
    EXPECT_EQ(unit.aeffects[0].kind, AEFFECT_VOLUME);
    EXPECT_EQ(unit.aeffects[0].p1, 26);
    EXPECT_EQ(unit.aeffects[0].p2, 14);
    EXPECT_EQ(unit.aeffects[0].start_entry, std::uint32_t(unit.audio_start));
    EXPECT_EQ(unit.aeffects[0].end_entry, std::uint32_t(unit.audio_end));
    EXPECT_EQ(g_dirty, 1);
    const samples loud = to_samples(rendered(packets, unit.aeffects[0], int(plain.size())));
    EXPECT_NEAR(level_db(loud, 0, 0, frames) - level_db(in, 0, 0, frames), 6.0, 0.1);
    EXPECT_NEAR(level_db(loud, 1, 0, frames) - level_db(in, 1, 0, frames), -6.0, 0.1);
    EXPECT_EQ(effect_list_text(p, 0, 5), "左声道6 右声道-6");

    // A second volume effect is refused with its message.
    msgbox_record::clear();
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_VOLUME);
    EXPECT_EQ(p.volume_dlg, nullptr);
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    EXPECT_EQ(msgbox_record::shown()[0].text, "在音频效果列表中已存在音量大小调整，不能增加，请选择修改");

    // Fade in with its default length (the whole of a unit under 5 s).
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_FADE_IN);
    ASSERT_NE(p.volume_dlg, nullptr);
    const int range = unit.aeffects[0].end_byte - unit.aeffects[0].start_byte;
    EXPECT_EQ(int(::SendMessageA(p.volume_dlg->first_slider.m_hWnd, TBM_GETPOS, 0, 0)), range);
    const int fade_in = drag(p.volume_dlg->first_slider, 0.5);
    EXPECT_GT(fade_in, range / 3);
    EXPECT_LT(fade_in, range * 2 / 3);
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 2);
    EXPECT_EQ(unit.aeffects[1].p1, fade_in);
    const samples faded = to_samples(rendered(packets, unit.aeffects[1], range));
    const std::size_t fade_frames = std::size_t(fade_in) / 4;
    // The envelope rises over the fade: each quarter louder than the last, then the sound as it was.
    double previous = -300.0;
    for (int q = 0; q < 4; ++q) {
      const double db = level_db(faded, 0, fade_frames * q / 4, fade_frames * (q + 1) / 4);
      EXPECT_GT(db, previous + 1.0) << "quarter " << q;
      previous = db;
    }
    EXPECT_NEAR(level_db(faded, 0, fade_frames + 100, frames), level_db(in, 0, fade_frames + 100, frames), 0.01);
    EXPECT_LT(level_db(faded, 0, 0, fade_frames / 8), level_db(in, 0, 0, fade_frames / 8) - 15.0);

    // Fade out: its default start is 0 on a unit under 5 s.
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_FADE_OUT);
    ASSERT_NE(p.volume_dlg, nullptr);
    EXPECT_EQ(int(::SendMessageA(p.volume_dlg->first_slider.m_hWnd, TBM_GETPOS, 0, 0)), 0);
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 3);
    const samples out = to_samples(rendered(packets, unit.aeffects[2], range));
    EXPECT_GT(level_db(out, 1, 0, frames / 8), level_db(out, 1, frames * 5 / 8, frames * 6 / 8) + 3.0);
    EXPECT_LT(level_db(out, 1, frames * 7 / 8, frames * 15 / 16), level_db(in, 1, 0, frames) - 15.0);

    // Swap, mix and balance, each once.
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_SWAP);
    ASSERT_NE(p.volume_dlg, nullptr);
    EXPECT_EQ(platform_window_text(p.volume_dlg->second_caption.m_hWnd), "左右声道互换功能");
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 4);
    const samples swapped = to_samples(rendered(packets, unit.aeffects[3], range));
    bool crossed = swapped.size() == in.size();
    for (std::size_t f = 0; crossed && f < frames; ++f)
      crossed = swapped[2 * f] == in[2 * f + 1] && swapped[2 * f + 1] == in[2 * f];
    EXPECT_TRUE(crossed) << "left and right exchanged, every sample";

    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_BALANCE);
    ASSERT_NE(p.volume_dlg, nullptr);
    EXPECT_EQ(step(p.volume_dlg->first_slider, -10), 10);
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 5);
    EXPECT_EQ(unit.aeffects[4].kind, AEFFECT_BALANCE);
    EXPECT_EQ(unit.aeffects[4].p1, 10);
    const samples balanced = to_samples(rendered(packets, unit.aeffects[4], range));
    EXPECT_NEAR(level_db(balanced, 0, 0, frames) - level_db(in, 0, 0, frames), -10.0, 0.1);
    EXPECT_NEAR(level_db(balanced, 1, 0, frames) - level_db(in, 1, 0, frames), 10.0, 0.1);

    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_MIX);
    ASSERT_NE(p.volume_dlg, nullptr);
    EXPECT_EQ(step(p.volume_dlg->first_slider, 4), 24);
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 6);
    EXPECT_EQ(unit.aeffects[5].kind, AEFFECT_MIX);
    EXPECT_EQ(unit.aeffects[5].p1, 24);

    // The voice filter from its own button, its strength slider shown as it is.
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_ADD_VOICE_FILTER);
    ASSERT_NE(p.volume_dlg, nullptr);
    EXPECT_EQ(platform_window_text(p.volume_dlg->second_value.m_hWnd), "6");
    EXPECT_EQ(step(p.volume_dlg->second_slider, 3), 9);
    EXPECT_EQ(platform_window_text(p.volume_dlg->second_value.m_hWnd), "9");
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 7);
    EXPECT_EQ(unit.aeffects[6].kind, AEFFECT_VOICE_FILTER);
    EXPECT_EQ(unit.aeffects[6].p1, 200);
    EXPECT_EQ(unit.aeffects[6].p2, 9);
    EXPECT_EQ(p.effect_list.GetItemCount(), 7);
    EXPECT_TRUE(ui_test::render_to_png(p.m_hWnd, "unit_audio_panel.png"));
  });
}

TEST_F(UnitAudioPanel, EachFilterKindIsDesignedGraphedStoredWithAllItsTapsAndFilters) {
  on_the_unit([&](Cmaindialog& d, Cunitaudiopanel& p) {
    unit_rec& unit = g_unit_table[0];
    const std::vector<std::string> packets = unit_packets(0);
    const samples in = to_samples(joined(packets));
    const std::size_t frames = in.size() / 2;
    // Skip the filters' start-up when measuring.
    const std::size_t from = 2000;

    struct filter_case {
      int menu_row, kind;
      double left_db, right_db;  // the least attenuation at 300 Hz (left), and at 5000 Hz (right)
      bool left_passes, right_passes;
    };
    const filter_case cases[] = {
        {FILTER_MENU_LOW, AEFFECT_LOW_PASS, 0, 0, true, false},
        {FILTER_MENU_HIGH, AEFFECT_HIGH_PASS, 0, 0, false, true},
        {FILTER_MENU_BAND_PASS, AEFFECT_BAND_PASS, 0, 0, false, true},
        {FILTER_MENU_BAND_STOP, AEFFECT_BAND_STOP, 0, 0, true, false},
    };
    for (const filter_case& c : cases) {
      SCOPED_TRACE(c.kind);
      add_from_menu(p, IDC_UNIT_AUDIO_ADD_FILTER, c.menu_row);
      ASSERT_NE(p.filter_dlg, nullptr);
      Caudiofilterdlg& f = *p.filter_dlg;
      EXPECT_TRUE(IsWindowVisible(f.m_hWnd));
      // Low-pass at about 2000 Hz, high-pass at about 2500, band-pass
      // about 2000-7000, band-stop about 1800-8600 (64 taps).
      if (c.kind == AEFFECT_LOW_PASS) drag(f.high_slider, 0.0);
      if (c.kind == AEFFECT_HIGH_PASS) drag(f.low_slider, 0.33);
      if (c.kind == AEFFECT_BAND_PASS) drag(f.low_slider, 0.66), drag(f.high_slider, 0.2);
      if (c.kind == AEFFECT_BAND_STOP) drag(f.low_slider, 0.22), drag(f.high_slider, 0.05);
      f.taps_combo.SetCurSel(4);
      ::SendMessageA(f.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AUDIO_FILTER_TAPS, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(f.taps_combo.m_hWnd));
      EXPECT_EQ(f.designed_count, 65);
      ASSERT_EQ(f.graph.response_count, Cresponsegraph::POINTS) << "the graph shows the design";
      if (c.kind == AEFFECT_BAND_STOP) EXPECT_TRUE(ui_test::render_to_png(f.m_hWnd, "audio_filter_dlg.png"));
      if (c.kind == AEFFECT_LOW_PASS) {
        // Previewed: the sound card hears the unit through every designed tap.
        const std::size_t before = waveout_test::played().size();
        ui_test::click_control(f.m_hWnd, IDC_AUDIO_FILTER_PLAY);
        EXPECT_TRUE(ui_test::pump_until([&] { return !IsWindowEnabled(f.low_slider.m_hWnd); }, 10000)) << "sliders off";
        EXPECT_TRUE(IsWindowEnabled(f.stop_button.m_hWnd));
        ASSERT_TRUE(preview_ended(p));
        aeffect_rec design{};
        design.kind = c.kind;
        design.fx_index = 65;
        design.extra = f.taps.data();
        design.extra_len = 65 * 8;
        EXPECT_TRUE(waveout_test::played().substr(before) == rendered(packets, design, int(joined(packets).size())));
        EXPECT_TRUE(IsWindowEnabled(f.low_slider.m_hWnd)) << "on again at the end";
      }
      const int low = f.low_position(), high = f.high_position();
      ui_test::click_control(f.m_hWnd, IDC_AUDIO_FILTER_CONFIRM);
      EXPECT_EQ(p.filter_dlg, nullptr);
      ASSERT_EQ(unit.aeffect_count, 1);
      const aeffect_rec& r = unit.aeffects[0];
      EXPECT_EQ(r.kind, c.kind);
      EXPECT_EQ(r.p1, low);
      EXPECT_EQ(r.p2, high);
      EXPECT_EQ(r.p3, 4);
      // Every one of the 65 designed taps is kept and counted.
      EXPECT_EQ(r.fx_index, 65);
      ASSERT_EQ(r.extra_len, 65 * 8);
      std::vector<double> designed;
      const fir_edges e = fir_edges_of(c.kind, low, high, RATE);
      design_fir(designed, 64, e.fl, e.fh, c.kind);
      EXPECT_EQ(std::memcmp(r.extra, designed.data(), 65 * 8), 0);

      const samples out = to_samples(rendered(packets, r, r.end_byte - r.start_byte));
      const double left = level_db(out, 0, from, frames) - level_db(in, 0, from, frames);
      const double right = level_db(out, 1, from, frames) - level_db(in, 1, from, frames);
      if (c.left_passes)
        EXPECT_GT(left, -1.5) << "300 Hz passes";
      else
        EXPECT_LT(left, -20.0) << "300 Hz is stopped";
      if (c.right_passes)
        EXPECT_GT(right, -1.5) << "5000 Hz passes";
      else
        EXPECT_LT(right, -20.0) << "5000 Hz is stopped";
      EXPECT_TRUE(effect_list_text(p, 0, 5).find("精度[64]") != std::string::npos);

      // One filter at a time: another kind is refused.
      msgbox_record::clear();
      add_from_menu(p, IDC_UNIT_AUDIO_ADD_FILTER, c.kind == AEFFECT_LOW_PASS ? FILTER_MENU_BAND_STOP : FILTER_MENU_LOW);
      EXPECT_EQ(p.filter_dlg, nullptr);
      EXPECT_EQ(msgbox_record::shown().size(), 1u);
      // Deleted (the question answered yes) for the next kind.
      msgbox_record::queue_answer(IDYES);
      click_row(p.effect_list, 0);
      ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_DELETE);
      ASSERT_EQ(unit.aeffect_count, 0);
      EXPECT_EQ(unit.aeffects, nullptr);
      EXPECT_EQ(p.effect_list.GetItemCount(), 0);
    }
  });
}

TEST_F(UnitAudioPanel, SoundEffectsEntryComesFromTheLibraryWindowAndChangesKeepTheirPlace) {
  on_the_unit([&](Cmaindialog& d, Cunitaudiopanel& p) {
    unit_rec& unit = g_unit_table[0];

    // A volume effect and a swap to change and move.
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_VOLUME);
    ASSERT_NE(p.volume_dlg, nullptr);
    step(p.volume_dlg->first_slider, 6);
    step(p.volume_dlg->second_slider, -6);
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_SWAP);
    ASSERT_NE(p.volume_dlg, nullptr);
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 2);

    // Kind 30: the library's own window, confirmed there.
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_ADD_SOUND_EFFECT);
    HWND fx = FindWindowA(nullptr, SOUND_FX_CAPTION);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(IsWindowVisible(fx));
    HWND confirm = find_descendant(fx, SOUND_FX_CONFIRM, SOUND_FX_CONFIRM_TEXT);
    ASSERT_NE(confirm, nullptr);
    ui_test::click_control(GetParent(confirm), SOUND_FX_CONFIRM);
    ui_test::pump();
    ASSERT_EQ(unit.aeffect_count, 3);
    const aeffect_rec& sound_fx = unit.aeffects[2];
    EXPECT_EQ(sound_fx.kind, AEFFECT_SOUND_FX);
    EXPECT_EQ(sound_fx.extra_len, 528);
    ASSERT_NE(sound_fx.extra, nullptr);
    EXPECT_EQ(sound_fx.p1, 0) << "the sound file's index";
    EXPECT_EQ(sound_fx.fx_index, 0);
    EXPECT_EQ(effect_list_text(p, 2, 5), "Quvel音频音效调整[0]");
    if (zarvaudiofx_binding.zarvmix_setdisp) zarvaudiofx_binding.zarvmix_setdisp(0);

    // The volume effect changed: the dialog shows the stored levels, the range stays.
    click_row(p.effect_list, 0);
    const aeffect_rec before = unit.aeffects[0];
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_MODIFY);
    ASSERT_NE(p.volume_dlg, nullptr);
    Cvolumedlg& v = *p.volume_dlg;
    EXPECT_EQ(platform_window_text(v.m_hWnd), "修改声音大小调整功能");
    EXPECT_EQ(platform_window_text(v.first_value.m_hWnd), "6");
    EXPECT_EQ(platform_window_text(v.second_value.m_hWnd), "-6");
    EXPECT_EQ(platform_window_text(v.confirm_button.m_hWnd), "修改");
    EXPECT_EQ(step(v.first_slider, -10), 16);
    g_dirty = 0;
    ui_test::click_control(v.m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(unit.aeffect_count, 3);
    EXPECT_EQ(unit.aeffects[0].p1, 16);
    EXPECT_EQ(unit.aeffects[0].p2, 14);
    EXPECT_EQ(unit.aeffects[0].start_byte, before.start_byte);
    EXPECT_EQ(unit.aeffects[0].end_entry, before.end_entry);
    EXPECT_EQ(g_dirty, 1);

    // Moved: row 0 down, then the top row up (nothing), the last row down (nothing).
    click_row(p.effect_list, 0);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_DOWN);
    EXPECT_EQ(unit.aeffects[0].kind, AEFFECT_SWAP);
    EXPECT_EQ(unit.aeffects[1].kind, AEFFECT_VOLUME);
    EXPECT_TRUE(p.effect_list.GetCheck(1)) << "the moved row stays checked";
    g_dirty = 0;
    click_row(p.effect_list, 0);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_UP);
    click_row(p.effect_list, 2);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_DOWN);
    EXPECT_EQ(g_dirty, 0) << "moves that change nothing leave the project as it was";
    EXPECT_EQ(unit.aeffects[2].kind, AEFFECT_SOUND_FX);

    // Changing the library entry keeps its block at its row.
    click_row(p.effect_list, 2);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_MODIFY);
    fx = FindWindowA(nullptr, SOUND_FX_CAPTION);
    ASSERT_NE(fx, nullptr);
    ui_test::click_control(GetParent(find_descendant(fx, SOUND_FX_CONFIRM, SOUND_FX_CONFIRM_TEXT)), SOUND_FX_CONFIRM);
    ui_test::pump();
    ASSERT_EQ(unit.aeffect_count, 3);
    EXPECT_EQ(unit.aeffects[2].kind, AEFFECT_SOUND_FX);
    EXPECT_EQ(unit.aeffects[2].extra_len, 528);
    EXPECT_EQ(effect_list_text(p, 2, 5), "Quvel音频音效调整[2]");
    if (zarvaudiofx_binding.zarvmix_setdisp) zarvaudiofx_binding.zarvmix_setdisp(0);

    // Deleted with the question answered no, then yes.
    click_row(p.effect_list, 1);
    msgbox_record::clear();
    msgbox_record::queue_answer(IDNO);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_DELETE);
    EXPECT_EQ(unit.aeffect_count, 3);
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    EXPECT_EQ(msgbox_record::shown()[0].caption, "删除FLV编辑单元音频调整");
    EXPECT_NE(msgbox_record::shown()[0].text.find("音频调整序号[1] 类型[音频大小调节]"), std::string::npos);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_DELETE);
    ASSERT_EQ(unit.aeffect_count, 2);
    EXPECT_EQ(unit.aeffects[0].kind, AEFFECT_SWAP);
    EXPECT_EQ(unit.aeffects[1].kind, AEFFECT_SOUND_FX);
  });
}

TEST_F(UnitAudioPanel, AProjectWithAFilterOfTheNominalTapCountLoadsAndPlaysWithIt) {
  const std::string project = folder.path() + "/八抽头.zrj";
  std::vector<double> designed;
  std::vector<std::string> packets;
  {
    on_the_unit([&](Cmaindialog&, Cunitaudiopanel&) {
      // A low-pass at 2000 Hz as earlier versions stored it: 64 taps
      // counted and held, the first 64 of the 65 designed.
      const fir_edges e = fir_edges_of(AEFFECT_LOW_PASS, 300, 2000, RATE);
      ASSERT_EQ(design_fir(designed, 64, e.fl, e.fh, AEFFECT_LOW_PASS), 65);
      designed.resize(64);
      aeffect_rec r{};
      r.kind = AEFFECT_LOW_PASS;
      r.p1 = 300;
      r.p2 = 2000;
      r.p3 = 4;
      r.fx_index = 64;
      r.extra = designed.data();
      r.extra_len = 64 * 8;
      unit_rec& unit = g_unit_table[0];
      unit.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
      unit.aeffects[0] = r;
      unit.aeffects[0].extra = std::malloc(64 * 8);
      std::memcpy(unit.aeffects[0].extra, designed.data(), 64 * 8);
      unit.aeffects[0].start_entry = std::uint32_t(unit.audio_start);
      unit.aeffects[0].end_entry = std::uint32_t(unit.audio_end);
      unit.aeffect_count = 1;
      ASSERT_EQ(project_write(project.c_str()), 0);
    });
  }
  ASSERT_FALSE(HasFatalFailure());
  reset_tables();
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    add_file(d, tones_flv);
    ui_test::queue_file_answer(project);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_OPEN);
    ui_test::pump();
    ASSERT_EQ(g_unit_count, 1);
    const aeffect_rec& r = g_unit_table[0].aeffects[0];
    ASSERT_EQ(r.fx_index, 64);
    ASSERT_EQ(r.extra_len, 64 * 8);
    EXPECT_EQ(std::memcmp(r.extra, designed.data(), 64 * 8), 0);
    click_row(d.unit_list_panel.unit_list, 0);
    d.unit_tabs.set_active_page(2);
    Cunitaudiopanel& p = d.unit_audio_panel;
    ASSERT_EQ(p.effect_list.GetItemCount(), 1);
    EXPECT_EQ(effect_list_text(p, 0, 5), "音频低通滤波 截止频率[2000 Hz],精度[64]");
    packets = unit_packets(0);
    ASSERT_GT(packets.size(), 30u);

    // Played from the list's menu: the sound card hears it through its 64 taps.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(CONTEXT_MENU_PREVIEW); }});
    click_row(p.effect_list, 0, WM_RBUTTONDOWN);
    ui_test::pump();
    ASSERT_TRUE(ui_test::pump_until([&] { return !d.job.running() && g_playing == 0; }, 60000));
    const std::string expected = rendered(packets, r, r.end_byte - r.start_byte);
    EXPECT_TRUE(waveout_test::played() == expected)
        << "heard " << waveout_test::played().size() << " bytes of " << expected.size();
    const samples heard = to_samples(waveout_test::played()), in = to_samples(joined(packets));
    EXPECT_LT(level_db(heard, 1, 2000, heard.size() / 2) - level_db(in, 1, 2000, in.size() / 2), -20.0)
        << "the 5000 Hz channel is filtered";
  });
}

TEST_F(UnitAudioPanel, TheEditButtonOpensTheAudioEditingWindowOnTheUnitAndItsConfirmRefillsTheList) {
  on_the_unit([&](Cmaindialog& d, Cunitaudiopanel& p) {
    add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_SWAP);
    ASSERT_NE(p.volume_dlg, nullptr);
    ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
    ASSERT_EQ(g_unit_table[0].aeffect_count, 1);

    // Given up: nothing changes.
    edit_windows_seen = 0;
    g_dirty = 0;
    int unit_seen = -1, sound_seen = -1, rate_seen = 0;
    in_next_edit_window([&](Caudioeditdlg& w) {
      unit_seen = w.unit_index;
      sound_seen = w.sound_file_index;
      rate_seen = w.sample_rate;
      ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_CANCEL);
    });
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_EDIT);
    EXPECT_EQ(edit_windows_seen, 1);
    EXPECT_EQ(unit_seen, 0);
    EXPECT_EQ(sound_seen, 0);
    EXPECT_EQ(rate_seen, RATE);
    EXPECT_EQ(g_dirty, 0);

    // Confirmed (and the question answered yes): the panel lists the unit anew.
    in_next_edit_window([&](Caudioeditdlg& w) {
      msgbox_record::queue_answer(IDYES);
      ui_test::click_control(w.m_hWnd, IDC_AUDIO_EDIT_CONFIRM);
    });
    ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_EDIT);
    EXPECT_EQ(edit_windows_seen, 2);
    EXPECT_EQ(g_dirty, 1);
    ASSERT_EQ(p.effect_list.GetItemCount(), g_unit_table[0].aeffect_count);
    EXPECT_EQ(effect_list_text(p, 0, 2), "音频左右互换");
  });
}

// Each report of the volume dialog, sent while it is open to change the
// unit's volume effect (its left level moved from 26 to 16): what the
// panel then does. A row swapped or dropped in the panel's report table
// gives another outcome.
TEST_F(UnitAudioPanel, EachDialogReportDoesItsOwnStep) {
  struct report_case {
    LPARAM act;
    const char* name;
    bool still_open;  // the dialog stays
    int count;        // the unit's effects afterwards
    int level;        // the first effect's left level afterwards
    bool previews;    // a preview ran
  };
  const report_case CASES[] = {
      {EDITACT_PLAY, "play", true, 1, 26, true},     {EDITACT_STOP, "stop", true, 1, 26, false},
      {EDITACT_ADD, "add", false, 2, 26, false},     {EDITACT_MODIFY, "modify", false, 1, 16, false},
      {EDITACT_CLOSE, "close", false, 1, 26, false},
  };
  for (const report_case& c : CASES) {
    SCOPED_TRACE(c.name);
    on_the_unit([&](Cmaindialog&, Cunitaudiopanel& p) {
      unit_rec& unit = g_unit_table[0];
      add_from_menu(p, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_MENU_VOLUME);
      ASSERT_NE(p.volume_dlg, nullptr);
      step(p.volume_dlg->first_slider, 6);
      ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CONFIRM);
      ASSERT_EQ(unit.aeffect_count, 1);
      ASSERT_EQ(unit.aeffects[0].p1, 26);
      click_row(p.effect_list, 0);
      ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_MODIFY);
      ASSERT_NE(p.volume_dlg, nullptr);
      EXPECT_EQ(step(p.volume_dlg->first_slider, -10), 16);
      const std::size_t heard = waveout_test::played().size();
      // As the dialog's confirm leaves it: its values taken, ready to store.
      p.volume_dlg->param1 = 16;
      p.volume_dlg->ready = 1;
      // A stop ends a preview: one is marked running for it to end.
      if (c.act == EDITACT_STOP) g_playing = 1;

      ::SendMessageA(p.m_hWnd, WM_EDITCMD, CMD_EDIT_SHAPE_DIALOG, c.act);
      if (c.act == EDITACT_STOP) EXPECT_EQ(g_playing, 0);
      if (c.previews) EXPECT_TRUE(ui_test::pump_until([&] { return waveout_test::played().size() > heard; }, 60000));
      ASSERT_TRUE(preview_ended(p));
      EXPECT_EQ(p.volume_dlg != nullptr, c.still_open);
      ASSERT_EQ(unit.aeffect_count, c.count);
      EXPECT_EQ(unit.aeffects[0].p1, c.level);
      EXPECT_EQ(waveout_test::played().size() > heard, c.previews);
      if (p.volume_dlg != nullptr) ::SendMessageA(p.m_hWnd, WM_EDITCMD, CMD_EDIT_SHAPE_DIALOG, EDITACT_CLOSE);
      EXPECT_EQ(p.volume_dlg, nullptr);
    });
  }
}

}  // namespace
