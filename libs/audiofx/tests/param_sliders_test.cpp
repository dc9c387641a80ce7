// The parameter pages' slider tables: conversions whose rounding the pages
// rely on, the places that come back where they were moved, the floors
// that keep a division away from zero, and the defaults of each effect.
#include "param_sliders.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace audiofx;

// Drives the slider tables through their own functions: moved stores a place in a mix_params, and
// shown turns the stored setting back into a place. Both take the stream's shape, because times
// are kept as samples counted over all channels. The tables are checked as a whole first, then
// single conversions, limits and defaults are pinned to exact numbers. This shape has 88.2 samples
// a millisecond, so lost fractions show in it.
constexpr stream_shape CD{44100, 2};

// Ids have to be unique within a page only: the set is emptied for each page, so an id may recur
// on another one.
TEST(ParamSliders, EverySliderIsOnePageOnceAndEditsOneEffect) {
  std::set<UINT> seen_on_page;
  for (auto page : {delay_page_sliders(), dynamic_page_sliders(), filter_page_sliders()}) {
    seen_on_page.clear();
    for (const param_slider& s : page) {
      EXPECT_TRUE(seen_on_page.insert(s.id).second) << s.id;
      EXPECT_LT(s.low, s.high) << s.id;
      EXPECT_GE(s.effect, 1);
      EXPECT_LE(s.effect, 16);
      // The range must fit the track bar's 16-bit range message.
      EXPECT_LE(s.high, 32767) << s.id;
    }
  }
}

// Moved to a place and shown again, these sliders stand where they were
// put, at a rate whose milliseconds are whole samples.
TEST(ParamSliders, PlacesComeBackWhereTheyWereMoved) {
  // 96 samples a millisecond over both channels, so whole milliseconds convert both ways without a
  // remainder.
  const stream_shape s{48000, 2};
  // Settings whose 1/256 levels, half depths, reciprocal speeds and
  // single-precision shifts lose places on the way.
  const std::set<UINT> lossy = {IDC_DELAY_FLANGER_FEEDBACK, IDC_DELAY_FLANGER_DEPTH,  IDC_DELAY_FLANGER_RATE,
                                IDC_DELAY_FLANGER_WET,      IDC_DELAY_FLANGER_DRY,    IDC_DELAY_CHORUS_FEEDBACK,
                                IDC_DELAY_CHORUS_DEPTH,     IDC_DELAY_CHORUS_RATE,    IDC_DELAY_CHORUS_WET,
                                IDC_DELAY_CHORUS_DRY,       IDC_DELAY_PITCH_FREQUENCY};
  for (auto page : {delay_page_sliders(), dynamic_page_sliders(), filter_page_sliders()})
    for (const param_slider& slider : page) {
      if (slider.moved == nullptr || lossy.count(slider.id) != 0) continue;
      // Ranges narrower than 194 places are tried place by place. Wider ones are sampled, a span
      // of 15000 in steps of 154, so their top place may be passed over.
      for (int at = slider.low; at <= slider.high; at += std::max(1, (slider.high - slider.low) / 97)) {
        mix_params p;
        slider.moved(p, at, s);
        ASSERT_EQ(slider.shown(p, s), at) << slider.id;
      }
    }
}

// A place may come back as itself or one lower, and the exact set that drops is pinned: 4 comes
// back as 3, while 5 stays 5. A change of precision or rounding in either direction of the
// conversion alters the set.
TEST(ParamSliders, ThePitchPlaceIsTakenFromTheSinglePrecisionShift) {
  const param_slider* freq = find_param_slider(delay_page_sliders(), IDC_DELAY_PITCH_FREQUENCY);
  ASSERT_NE(freq, nullptr);
  std::set<int> one_lower;
  for (int at = 3; at <= 19; ++at) {
    mix_params p;
    freq->moved(p, at, CD);
    const int shown = freq->shown(p, CD);
    ASSERT_TRUE(shown == at || shown == at - 1) << at;
    if (shown != at) one_lower.insert(at);
  }
  EXPECT_EQ(one_lower, (std::set<int>{4, 6, 7, 8, 9, 17, 19}));
}

// The place is stored directly as the oversampling and also picks the frame: 1024 at place 1, 2048
// up to 4, 4096 from 5. Entry 0 only pads the array so that it can be indexed by place.
TEST(ParamSliders, PitchDepthChoosesTheFrameSize) {
  const param_slider* depth = find_param_slider(delay_page_sliders(), IDC_DELAY_PITCH_DEPTH);
  const int frames[9] = {0, 1024, 2048, 2048, 2048, 4096, 4096, 4096, 4096};
  for (int at = 1; at <= 8; ++at) {
    mix_params p;
    depth->moved(p, at, CD);
    EXPECT_EQ(p.pitch_oversampling, at);
    EXPECT_EQ(p.pitch_frame, frames[at]) << at;
  }
}

TEST(ParamSliders, SweepSpeedsNeverReachZero) {
  // The numbers fit a place of 7938 divided by the speed at this rate: 7938 / 5 is 1587.6, cut to
  // 1587, and 7938 / 1587 is just over 5, cut to 5 again.
  EXPECT_EQ(sweep_speed_position(5, CD), 1587);
  EXPECT_EQ(sweep_speed_of(1587, CD), 5);
  const stream_shape low{11025, 2};
  EXPECT_EQ(sweep_speed_of(1984, low), 1);
  EXPECT_EQ(sweep_speed_of(1985, low), 1);  // 0.99..: the slowest sweep that moves
  EXPECT_EQ(sweep_speed_of(3500, low), 1);
  // Speeds of zero and below are shown at the place of speed 1, which is 1984 at 11025 Hz and 7938
  // at 44100 Hz.
  EXPECT_EQ(sweep_speed_position(0, low), 1984);
  EXPECT_EQ(sweep_speed_position(-3, CD), 7938);
  EXPECT_GT(sweep_speed_of(0, CD), 0);
}

// Each probe moves one slider on fresh settings and compares the field it should reach. Level
// places become 1/256 steps with the fraction cut: 80 gives 204.8, stored as 204.
TEST(ParamSliders, TheSlidersConvertAsTheirLabelsSay) {
  struct probe {
    std::span<const param_slider> page;
    UINT id;
    int position;
    std::int32_t mix_params::*field;
    std::int32_t value;
  };
  const probe probes[] = {
      {delay_page_sliders(), IDC_DELAY_FLANGER_FEEDBACK, 80, &mix_params::flanger_feedback, 204},
      {delay_page_sliders(), IDC_DELAY_CHORUS_WET, 100, &mix_params::chorus_wet, 256},
      {delay_page_sliders(), IDC_DELAY_MODULATION_GAIN, 0, &mix_params::am_level, -100},
      {dynamic_page_sliders(), IDC_DYNAMICS_COMPRESSOR_THRESHOLD, 60, &mix_params::comp_threshold, -60},
      {dynamic_page_sliders(), IDC_DYNAMICS_REVERB_FEEDBACK, 100, &mix_params::reverb_feedback_gain, -100},
      {dynamic_page_sliders(), IDC_DYNAMICS_REVERB_PREDELAY, 300, &mix_params::reverb_decay, 300},
      {dynamic_page_sliders(), IDC_DYNAMICS_REVERB_DECAY, 30, &mix_params::reverb_offset, 30},
      {dynamic_page_sliders(), IDC_DYNAMICS_DISTORTION_SENSITIVITY, 33, &mix_params::dist_slew, 9900},
      {dynamic_page_sliders(), IDC_DYNAMICS_GATE_THRESHOLD, 101, &mix_params::gate_open, 1010},
      {dynamic_page_sliders(), IDC_DYNAMICS_GATE_RELEASE, 15001, &mix_params::gate_release, 44100 * 2 * 15001 / 1000},
  };
  for (const probe& pr : probes) {
    const param_slider* s = find_param_slider(pr.page, pr.id);
    ASSERT_NE(s, nullptr) << pr.id;
    mix_params p;
    s->moved(p, pr.position, CD);
    EXPECT_EQ(p.*pr.field, pr.value) << pr.id;
  }
  // Shown: the distortion's default slew limit, the gate's default hold at 44100 Hz.
  mix_params d;
  EXPECT_EQ(find_param_slider(dynamic_page_sliders(), IDC_DYNAMICS_DISTORTION_SENSITIVITY)->shown(d, CD), 33);
  // Two milliseconds are 176.4 samples, stored as 176. That is 1.995 milliseconds on the way back,
  // so the slider shows 1.
  d.gate_hold = per_stream_samples(2, CD);
  EXPECT_EQ(d.gate_hold, 176);
  EXPECT_EQ(find_param_slider(dynamic_page_sliders(), IDC_DYNAMICS_GATE_HOLD)->shown(d, CD), 1);
  // The echo's tenths, shown as stored in single precision.
  d.echo_level = 0.7f;
  // 0.7f lies slightly below 0.7, so cutting its exact tenfold to a whole number would give 6.
  EXPECT_EQ(find_param_slider(delay_page_sliders(), IDC_DELAY_ECHO_GAIN)->shown(d, CD), 7);
}

TEST(ParamSliders, TheEchoDelayIsTakenOnlyWhileTheEchoIsOn) {
  mix_params p;
  EXPECT_FALSE(take_echo_delay(p, 12));
  EXPECT_FLOAT_EQ(p.echo_delay, 0.6f);
  p.echo_on = 2;  // any other byte than 1 is off
  EXPECT_FALSE(take_echo_delay(p, 12));
  p.echo_on = 1;
  EXPECT_TRUE(take_echo_delay(p, 12));
  EXPECT_FLOAT_EQ(p.echo_delay, 1.2f);
}

// Spoils settings of several effects, then restores them one effect at a time. The flanger's depth
// of 3 is the bystander that has to survive, as effects 6, 10 and 9 reset only the am, gate and
// phaser fields.
TEST(ParamSliders, DefaultsRestoreOneEffectsSettingsOfANewStream) {
  const mix_params fresh;
  const stream_shape s{48000, 2};
  mix_params p;
  p.am_depth = 90;
  p.am_waveform = 1;
  p.am_level = -40;
  p.flanger_depth = 3;
  p.gate_hold = 1;
  p.gate_release = 2;
  p.gate_open = 7;
  p.phaser_feedback = 12;
  restore_defaults(p, 6, s);
  EXPECT_EQ(p.am_depth, fresh.am_depth);
  EXPECT_EQ(p.am_waveform, 0);
  EXPECT_EQ(p.am_level, -10);
  EXPECT_EQ(p.flanger_depth, 3);
  restore_defaults(p, 10, s);
  // Gate times depend on the stream: at 96 samples a millisecond, 192 is 2 milliseconds and 48000
  // is 500.
  EXPECT_EQ(p.gate_hold, 192);
  EXPECT_EQ(p.gate_release, 48000);
  EXPECT_EQ(p.gate_open, 500);
  restore_defaults(p, 9, s);
  EXPECT_FLOAT_EQ(p.phaser_feedback, 69);
  EXPECT_EQ(p.flanger_depth, 3);
}

}  // namespace
