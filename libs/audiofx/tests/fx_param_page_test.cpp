// The three parameter pages as a person uses them: every slider dragged to
// a place, and the engine's configuration holding the value that place
// stands for; the default buttons, the echo delay that is taken when the
// thumb is let go, the waveform box and the tone filter switch.
#include "fx_host.h"
#include "resource.h"

#include "zarvtest/ui_test.h"

#include "platform/commctrl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fx_test;

// Zero-based places in the tab control, as click_tab takes them; place 0, the page with the effect
// check boxes, is written as a plain 0 in the tests.
constexpr int DELAY_TAB = 2, DYNAMICS_TAB = 3, FILTER_TAB = 4;

// Starts a 44100 Hz stereo stream before each test. The rate matters: sweep speeds and noise gate
// times are stored in units that depend on it, so a test that needs another rate calls init again
// before it opens a page.
class ParameterPages : public host_test {
protected:
  void SetUp() override {
    host_test::SetUp();
    fx.init(44100, 2, 1);
  }
  // The page is looked up only after the click, because the lookup finds a page only while it
  // shows. Leaving a page and opening it again is also how the tests make sliders reload from the
  // engine.
  HWND open_page(int tab, int id) {
    click_tab(window, tab);
    return shown_page_with(window, id);
  }
  int position(HWND page, int id) { return int(SendDlgItemMessageA(page, id, TBM_GETPOS, 0, 0)); }
};

// One slider, the place it is dragged to and the record field to read afterwards. Places are often
// scaled on the way: flanger feedback 40 becomes 40 * 256 / 100 = 102 with the fraction dropped,
// pitch 14 becomes (14 - 10) / 10 = 0.4, and a gate hold of 5 ms becomes 5 * 44100 * 2 / 1000 =
// 441 samples over both channels.
struct slider_case {
  int tab;
  UINT slider;
  int position;
  // Counted in bytes from the start of the record; a wrong offset reads a neighbouring field
  // without any error.
  int offset;  // of the record field
  // Chooses between get_f32 and get_i32, since the record's bytes carry no type of their own.
  bool is_float;
  double expected;  // the field's value
};

// Each slider's place and the value the record holds then (44100 Hz stereo).
const slider_case SLIDER_CASES[] = {
    {DELAY_TAB, IDC_DELAY_ECHO_GAIN, 7, 216, true, 0.7},
    {DELAY_TAB, IDC_DELAY_PITCH_FREQUENCY, 14, 224, true, 0.4},
    {DELAY_TAB, IDC_DELAY_PITCH_DEPTH, 6, 232, false, 6},
    {DELAY_TAB, IDC_DELAY_FLANGER_FEEDBACK, 40, 240, false, 102},
    {DELAY_TAB, IDC_DELAY_FLANGER_DEPTH, 31, 244, false, 15},
    {DELAY_TAB, IDC_DELAY_FLANGER_RATE, 1587, 256, false, 5},
    {DELAY_TAB, IDC_DELAY_FLANGER_WET, 50, 248, false, 128},
    {DELAY_TAB, IDC_DELAY_FLANGER_DRY, 30, 252, false, 76},
    {DELAY_TAB, IDC_DELAY_CHORUS_FEEDBACK, 80, 280, false, 204},
    {DELAY_TAB, IDC_DELAY_CHORUS_DEPTH, 100, 264, false, 50},
    {DELAY_TAB, IDC_DELAY_CHORUS_RATE, 700, 268, false, 11},
    {DELAY_TAB, IDC_DELAY_CHORUS_WET, 10, 272, false, 25},
    {DELAY_TAB, IDC_DELAY_CHORUS_DRY, 99, 276, false, 253},
    {DELAY_TAB, IDC_DELAY_PHASER_LOW, 300, 288, true, 300},
    {DELAY_TAB, IDC_DELAY_PHASER_HIGH, 2000, 292, true, 2000},
    {DELAY_TAB, IDC_DELAY_PHASER_RATE, 25, 296, true, 25},
    {DELAY_TAB, IDC_DELAY_PHASER_GAIN, 7, 304, true, 7},
    {DELAY_TAB, IDC_DELAY_PHASER_FEEDBACK, 40, 300, true, 40},
    {DELAY_TAB, IDC_DELAY_MODULATION_GAIN, 50, 312, false, -50},
    {DELAY_TAB, IDC_DELAY_MODULATION_DEPTH, 60, 316, false, 60},
    {DELAY_TAB, IDC_DELAY_MODULATION_RATE, 250, 320, false, 250},
    {DYNAMICS_TAB, IDC_DYNAMICS_COMPRESSOR_THRESHOLD, 30, 336, false, -30},
    {DYNAMICS_TAB, IDC_DYNAMICS_COMPRESSOR_RATIO, 8, 340, false, 8},
    {DYNAMICS_TAB, IDC_DYNAMICS_COMPRESSOR_ATTACK, 20, 344, false, 20},
    {DYNAMICS_TAB, IDC_DYNAMICS_COMPRESSOR_RELEASE, 300, 348, false, 300},
    {DYNAMICS_TAB, IDC_DYNAMICS_REVERB_GAIN, 6, 380, false, -6},
    {DYNAMICS_TAB, IDC_DYNAMICS_REVERB_FEEDBACK, 20, 376, false, -20},
    {DYNAMICS_TAB, IDC_DYNAMICS_REVERB_DEPTH, 40, 356, false, 40},
    {DYNAMICS_TAB, IDC_DYNAMICS_REVERB_PREDELAY, 100, 368, false, 100},
    {DYNAMICS_TAB, IDC_DYNAMICS_REVERB_FEEDBACK_TIME, 55, 372, false, 55},
    {DYNAMICS_TAB, IDC_DYNAMICS_REVERB_DECAY, 7, 364, false, 7},
    {DYNAMICS_TAB, IDC_DYNAMICS_OVERDRIVE_SENSITIVITY, 2000, 388, false, 2000},
    {DYNAMICS_TAB, IDC_DYNAMICS_OVERDRIVE_LOW_PASS, 1200, 392, false, 1200},
    {DYNAMICS_TAB, IDC_DYNAMICS_DISTORTION_SENSITIVITY, 33, 404, false, 9900},
    {DYNAMICS_TAB, IDC_DYNAMICS_DISTORTION_STRENGTH, 100, 408, false, 100},
    {DYNAMICS_TAB, IDC_DYNAMICS_DISTORTION_DRIVE, 300, 412, false, 300},
    {DYNAMICS_TAB, IDC_DYNAMICS_DISTORTION_LOW_PASS, 1000, 416, false, 1000},
    {DYNAMICS_TAB, IDC_DYNAMICS_DISTORTION_NOISE, 5000, 420, false, 5000},
    {DYNAMICS_TAB, IDC_DYNAMICS_GATE_THRESHOLD, 60, 428, false, 600},
    {DYNAMICS_TAB, IDC_DYNAMICS_GATE_HYSTERESIS, 30, 444, false, 300},
    {DYNAMICS_TAB, IDC_DYNAMICS_GATE_ATTACK, 1, 440, false, 88},
    {DYNAMICS_TAB, IDC_DYNAMICS_GATE_HOLD, 5, 432, false, 441},
    {DYNAMICS_TAB, IDC_DYNAMICS_GATE_RELEASE, 100, 436, false, 8820},
    {FILTER_TAB, IDC_FILTER_WAH_RATE, 30, 452, false, 30},
    {FILTER_TAB, IDC_FILTER_WAH_OFFSET, 55, 456, false, 55},
    {FILTER_TAB, IDC_FILTER_WAH_DEPTH, 40, 460, false, 40},
    {FILTER_TAB, IDC_FILTER_WAH_FEEDBACK, 12, 464, false, 12},
    {FILTER_TAB, IDC_FILTER_BASS_FREQUENCY, 150, 472, false, 150},
    {FILTER_TAB, IDC_FILTER_BASS_GAIN, 20, 476, false, 20},
    {FILTER_TAB, IDC_FILTER_VIBRATO_RATE, 50, 484, false, 50},
    {FILTER_TAB, IDC_FILTER_VIBRATO_GAIN, 40, 488, false, 40},
};

// The cases share one stream and nothing is reset between them, so earlier sliders keep their
// moved values and each case checks its own field alone.
TEST_F(ParameterPages, EverySliderWritesTheValueItsPlaceStandsFor) {
  for (const slider_case& c : SLIDER_CASES) {
    SCOPED_TRACE(c.slider);
    HWND page = open_page(c.tab, int(c.slider));
    ASSERT_NE(page, nullptr);
    HWND slider = GetDlgItem(page, int(c.slider));
    drag_slider(slider, c.position);
    // The exact place has to be reached before the field means anything. A miss here ends the
    // whole test, leaving the later cases unrun.
    ASSERT_EQ(position(page, int(c.slider)), c.position);
    const zarvmix_param_rec r = fx.record();
    if (c.is_float)
      EXPECT_FLOAT_EQ(get_f32(r, c.offset), float(c.expected));
    else
      EXPECT_EQ(get_i32(r, c.offset), int(c.expected));
  }
}

// Covers the opposite direction to the slider table: from the engine's values to the thumbs, first
// with defaults, then with a value that loses a step on the way, then with a record set from
// outside.
TEST_F(ParameterPages, SlidersShowTheEnginesValuesWhenThePageShows) {
  HWND page = open_page(DELAY_TAB, IDC_DELAY_FLANGER_RATE);
  // The default sweep speed 5 at 44100 Hz stereo.
  EXPECT_EQ(position(page, IDC_DELAY_FLANGER_RATE), 1587);
  EXPECT_EQ(position(page, IDC_DELAY_FLANGER_FEEDBACK), 39);
  EXPECT_EQ(position(page, IDC_DELAY_MODULATION_GAIN), 80);  // -10 dB, held at the slider's end
  // A pitch shift of 4 comes back one place lower: the shift is a single-precision value.
  drag_slider(GetDlgItem(page, IDC_DELAY_PITCH_FREQUENCY), 4);
  // (4 - 10) / 10 = -0.6. The nearest float lies slightly below that, so scaling it back gives
  // just under 4, and dropping the fraction leaves 3.
  EXPECT_FLOAT_EQ(get_f32(fx.record(), 224), -0.6f);
  click_tab(window, 0);
  page = open_page(DELAY_TAB, IDC_DELAY_PITCH_FREQUENCY);
  EXPECT_EQ(position(page, IDC_DELAY_PITCH_FREQUENCY), 3);
  // A stored configuration moves the sliders.
  zarvmix_param_rec rec = fx.record();
  rec.bytes[493] = 1;
  const std::int32_t reverb_level = -35;
  // Writes the level as four bytes, lowest first: -35 is 0xFFFFFFDD, so byte 380 gets DD and the
  // next three get FF. The unsigned cast keeps the shifts free of the sign.
  for (int i = 0; i < 4; ++i) rec.bytes[380 + i] = BYTE(std::uint32_t(reverb_level) >> (8 * i));
  fx.set(rec);
  page = open_page(DYNAMICS_TAB, IDC_DYNAMICS_REVERB_GAIN);
  EXPECT_EQ(position(page, IDC_DYNAMICS_REVERB_GAIN), 35);
  EXPECT_TRUE(ui_test::render_to_png(window, "fx_param_page_dynamics_moved.png"));
}

// Uses mouse_drag_slider rather than drag_slider, whose closing arrow key steps would move the
// thumb after the release that this test is about.
TEST_F(ParameterPages, TheEchoDelayIsTakenWhenTheThumbIsLetGoAndOnlyWhileTheEchoIsOn) {
  HWND page = open_page(DELAY_TAB, IDC_DELAY_ECHO_DELAY);
  HWND slider = GetDlgItem(page, IDC_DELAY_ECHO_DELAY);
  mouse_drag_slider(slider, 12);
  // The echo is still off, so the stored 0.6 stays although the thumb was dragged towards 12,
  // which would stand for 1.2.
  EXPECT_FLOAT_EQ(get_f32(fx.record(), 212), 0.6f);
  // Shown again, the slider stands at the stored delay.
  click_tab(window, 0);
  ui_test::click_control(shown_page_with(window, IDC_FX_CONTROL_LIST), IDC_FX_CHECK_ECHO);
  page = open_page(DELAY_TAB, IDC_DELAY_ECHO_DELAY);
  slider = GetDlgItem(page, IDC_DELAY_ECHO_DELAY);
  EXPECT_EQ(position(page, IDC_DELAY_ECHO_DELAY), 6);
  mouse_drag_slider(slider, 12);
  // A mouse drag lands only near its target, so the place is read back and the expected delay
  // worked out from it, a tenth for each step.
  const int at = position(page, IDC_DELAY_ECHO_DELAY);
  // Without this check a drag that moved nothing would pass, as place 6 matches the old delay of
  // 0.6.
  EXPECT_NE(at, 6);
  EXPECT_FLOAT_EQ(get_f32(fx.record(), 212), float(at * 0.1));
}

TEST_F(ParameterPages, DefaultButtonsBringBackTheirEffectsSettingsOnly) {
  HWND page = open_page(DELAY_TAB, IDC_DELAY_MODULATION_WAVE);
  HWND wave = GetDlgItem(page, IDC_DELAY_MODULATION_WAVE);
  choose_in_combo(wave, 1);  // "三角波调制"
  EXPECT_EQ(get_i32(fx.record(), 328), 1);
  drag_slider(GetDlgItem(page, IDC_DELAY_MODULATION_DEPTH), 70);
  drag_slider(GetDlgItem(page, IDC_DELAY_FLANGER_DEPTH), 20);
  ui_test::click_control(page, IDC_DELAY_MODULATION_DEFAULTS);
  // Taken after the click, so this one copy shows both the modulation fields put back and the
  // flanger field left alone.
  const zarvmix_param_rec r = fx.record();
  EXPECT_EQ(get_i32(r, 328), 0);
  EXPECT_EQ(get_i32(r, 316), 20);
  EXPECT_EQ(get_i32(r, 320), 1000);
  EXPECT_EQ(get_i32(r, 312), -10);
  EXPECT_EQ(SendMessageA(wave, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(position(page, IDC_DELAY_MODULATION_DEPTH), 20);
  // The flanger was dragged to place 20, and its depth is stored as half the place.
  EXPECT_EQ(get_i32(r, 244), 10);  // the flanger keeps its depth

  page = open_page(DYNAMICS_TAB, IDC_DYNAMICS_OVERDRIVE_TONE);
  ui_test::click_control(page, IDC_DYNAMICS_OVERDRIVE_TONE);
  EXPECT_EQ(get_i32(fx.record(), 396), 1);
  ui_test::click_control(page, IDC_DYNAMICS_OVERDRIVE_DEFAULTS);
  EXPECT_EQ(get_i32(fx.record(), 396), 0);
  EXPECT_FALSE(ticked(page, IDC_DYNAMICS_OVERDRIVE_TONE));
}

// At 48000 Hz stereo a millisecond is 48000 * 2 / 1000 = 96 samples, so the default hold of 192
// shows as place 2 and the default release of 48000 as place 500.
TEST_F(ParameterPages, TheNoiseGateDefaultsCountSamplesOfTheStream) {
  fx.init(48000, 2, 1);
  HWND page = open_page(DYNAMICS_TAB, IDC_DYNAMICS_GATE_DEFAULTS);
  // Moves the hold away from its default first, so that the button has something to bring back.
  drag_slider(GetDlgItem(page, IDC_DYNAMICS_GATE_HOLD), 100);
  ui_test::click_control(page, IDC_DYNAMICS_GATE_DEFAULTS);
  const zarvmix_param_rec r = fx.record();
  EXPECT_EQ(get_i32(r, 432), 192);
  EXPECT_EQ(get_i32(r, 436), 48000);
  EXPECT_EQ(position(page, IDC_DYNAMICS_GATE_HOLD), 2);
  EXPECT_EQ(position(page, IDC_DYNAMICS_GATE_RELEASE), 500);
  EXPECT_EQ(position(page, IDC_DYNAMICS_GATE_HYSTERESIS), 41);
}

TEST_F(ParameterPages, AFastSweepAtALowRateKeepsTheSlowestSweepThatMoves) {
  fx.init(11025, 2, 1);
  HWND page = open_page(DELAY_TAB, IDC_DELAY_FLANGER_RATE);
  // 11025 * 360 / (2 * 3500 * 1000) is about 0.57, which would drop to a speed of 0; the stored
  // speed is held at 1 instead.
  drag_slider(GetDlgItem(page, IDC_DELAY_FLANGER_RATE), 3500);
  EXPECT_EQ(get_i32(fx.record(), 256), 1);
  // Shown again, the place is that of the speed it keeps.
  click_tab(window, 0);
  page = open_page(DELAY_TAB, IDC_DELAY_FLANGER_RATE);
  // The same relation solved for the place: speed 1 gives 1984, so the thumb comes back well below
  // the 3500 it was dragged to.
  EXPECT_EQ(position(page, IDC_DELAY_FLANGER_RATE), 11025 * 360 / (2 * 1 * 1000));
  // The flanger runs with it.
  click_tab(window, 0);
  ui_test::click_control(shown_page_with(window, IDC_FX_CONTROL_LIST), IDC_FX_CHECK_FLANGER);
  const std::vector<short> out = fx.process(sine(2048, 11025, 500));
  // Of all 16-bit samples only -32768 fails this bound, so the loop mainly shows that the flanger
  // runs through a whole block at the lowest speed.
  for (short s : out) ASSERT_LE(std::abs(int(s)), 32767);
}

}  // namespace
