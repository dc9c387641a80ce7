// Each effect on fixed input: the first samples against the effect's
// formulas, at every supported rate and at one and two channels.
#include "engine_fixture.h"

#include <cmath>

namespace audiofx::test {
namespace {

constexpr double PI_D = 3.14159265358979323846;

// Starts a stream in the test's format before each test. Tests that go through the engine use that
// stream; those that build an effect object themselves need just the rate and channel count.
class EffectSamples : public testing::TestWithParam<stream_format> {
protected:
  int rate() const { return GetParam().rate; }
  int channels() const { return GetParam().channels; }
  void SetUp() override { start_stream(rate(), channels()); }
  // Runs the record's configuration over `mono` spread to every channel and
  // returns channel 0 (and checks that every channel came out the same).
  std::vector<std::int16_t> run_same_on_channels(const zarvmix_param_rec& rec, const std::vector<std::int16_t>& mono) {
    engine_set(engine(), rec);
    const auto out = run(spread(mono, channels()));
    const auto first = channel_of(out, channels(), 0);
    for (int c = 1; c < channels(); ++c) EXPECT_EQ(channel_of(out, channels(), c), first) << "channel " << c;
    return first;
  }
};

std::vector<std::int16_t> ramp(int n, int start, int step) {
  std::vector<std::int16_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>(start + step * i);
  return v;
}

TEST_P(EffectSamples, InvertNegatesAndMapsTheLowestToTheHighest) {
  auto rec = solo_record(ZARVMIX_INVERT, 492);
  const auto out = run_same_on_channels(rec, {1000, -32768, 32767, 0, -5});
  EXPECT_EQ(out, (std::vector<std::int16_t>{-1000, 32767, -32767, 0, 5}));
}

TEST_P(EffectSamples, EchoRepeatsTheOutputAfterTheDelayWithGainLTimesQ) {
  auto rec = solo_record(ZARVMIX_ECHO, 208);
  put_f32(rec, 212, 0.1f);
  put_f32(rec, 216, 0.5f);
  engine_set(engine(), rec);
  // The delay counts interleaved samples, so it includes the channel factor: 44100 Hz stereo gives
  // 8820. One sample of the input is set, so each repeat falls on a multiple of d1.
  const int d1 = static_cast<int>(static_cast<float>(rate() * channels()) * 0.1f);  // in samples
  // Ends with the frame that holds the third repeat, so j / d1 stays within the four expected
  // values.
  const int total = 3 * d1 + channels();
  std::vector<std::int16_t> in(total, 0), out;
  in[0] = 10000;
  // Blocks of 4096 frames: longer than the delay at the lower rates.
  const int block_samples = 4096 * channels();
  for (int done = 0; done < total; done += block_samples) {
    std::vector<std::int16_t> block(in.begin() + done, in.begin() + std::min(total, done + block_samples));
    const auto processed = run(block);
    out.insert(out.end(), processed.begin(), processed.end());
  }
  // With level 0.5, q is 1.125 / 1.65, about 0.68, and the impulse gives about 7500, then 2556,
  // 871 and 296. Each value is cut to 16 bits before the next is computed, since the line repeats
  // the output and not the exact product.
  const float level = 0.5f, q = (0.25f * level + 1) / (1.3f * level + 1);
  const auto first = static_cast<std::int16_t>(q * ((1 + 0.2f * level) * 10000));
  const auto second = static_cast<std::int16_t>(q * (level * first));
  const auto third = static_cast<std::int16_t>(q * (level * second));
  const auto fourth = static_cast<std::int16_t>(q * (level * third));
  const std::int16_t expected[] = {first, second, third, fourth};
  int others = 0;
  for (int j = 0; j < total; ++j) {
    if (j % d1 == 0)
      EXPECT_EQ(out[j], expected[j / d1]) << "echo " << j / d1;
    else if (out[j] != 0)
      ++others;
  }
  EXPECT_EQ(others, 0);
}

// At level 0 the formula above has q = 1 / 1 and an input gain of 1, so the output must match
// exactly.
TEST_P(EffectSamples, EchoWithLevelZeroPassesTheBlock) {
  auto rec = solo_record(ZARVMIX_ECHO, 208);
  put_f32(rec, 216, 0.0f);
  const auto in = ramp(500, -25000, 100);
  EXPECT_EQ(run_same_on_channels(rec, in), in);
}

struct sweep_case {
  int effect, enable, depth_offset, depth, wet_offset, dry_offset, speed_offset, feedback_offset, delay;
};

TEST_P(EffectSamples, FlangerAndChorusReadTheLineAtTheDepthsDelay) {
  // Speed 0 keeps the sweep at table entry 0 (value 0): the flanger's delay
  // is 8 x depth / 2, the chorus's 64 x depth samples.
  const sweep_case cases[] = {{ZARVMIX_FLANGER, 236, 244, 10, 248, 252, 256, 240, 40},
                              {ZARVMIX_CHORUS, 260, 264, 1, 272, 276, 268, 280, 64}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.effect);
    start_stream(rate(), channels());
    auto rec = solo_record(k.effect, k.enable);
    put_i32(rec, k.depth_offset, k.depth);
    // Wet 256 and dry 0 leave just the delayed signal, at gain 256 / 256, and feedback 128 halves
    // each repeat. The overall factor 0.85 remains.
    put_i32(rec, k.wet_offset, 256);
    put_i32(rec, k.dry_offset, 0);
    put_i32(rec, k.speed_offset, 0);
    put_i32(rec, k.feedback_offset, 128);
    std::vector<std::int16_t> in(400, 0);
    in[0] = 1000;
    const auto out = run_same_on_channels(rec, in);
    for (int i = 0; i < 400; ++i) {
      // y = read(D) before the push: the value pushed D + 1 samples ago;
      // the line is fed x + feedback x y / 256, so each repeat halves.
      std::int16_t expected = 0;
      // For the flanger the first repeats fall on samples 41, 82 and 123 with 850, 425 and 212;
      // 212.5 loses its fraction in the conversion.
      if (i > 0 && i % (k.delay + 1) == 0)
        expected = static_cast<std::int16_t>(0.85f * (1000.0f / float(1 << (i / (k.delay + 1) - 1))));
      EXPECT_EQ(out[i], expected) << "sample " << i;
    }
  }
}

// Dry 256 is a gain of 1. With the wet part and the feedback at 0 the depth no longer matters, so
// the record's own value stays.
TEST_P(EffectSamples, FlangerWithoutWetOrFeedbackScalesByPoint85) {
  auto rec = solo_record(ZARVMIX_FLANGER, 236);
  put_i32(rec, 240, 0);
  put_i32(rec, 248, 0);
  put_i32(rec, 252, 256);
  const auto in = ramp(300, -30000, 200);
  const auto out = run_same_on_channels(rec, in);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], static_cast<std::int16_t>(0.85f * float(in[i])));
}

// Without taps the sum is the input itself, and level 0 dB is a factor of 1, so the output is
// twice the input. 10000 gives 19999, as the input is divided by 32768 and the output multiplied
// by 32767; 20000 and -32768 reach the limits and give 32767 and -32767.
TEST_P(EffectSamples, ReverbWithoutTapsAtFullLevelDoublesTheInput) {
  auto rec = solo_record(ZARVMIX_REVERB, 352);
  put_i32(rec, 356, 0);
  put_i32(rec, 380, 0);
  const std::vector<std::int16_t> in = {10000, -10000, 20000, 1, 0, -32768};
  const auto out = run_same_on_channels(rec, in);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const float x = in[i] / 32768.0f;
    const float limited = std::fmin(std::fmax(x + 1.0f * x, -1.0f), 1.0f);
    EXPECT_EQ(out[i], static_cast<std::int16_t>(limited * 32767)) << i;
  }
}

TEST_P(EffectSamples, ReverbTapsFollowTheSeededGenerator) {
  reverb_settings s;
  s.taps = 5;
  // Seeding must come before make, which takes its draws from the generator. The lambda next
  // repeats that generator from the same seed, and the loop draws in make's order: delay, then
  // gain.
  fx_srand(77);
  reverb_rec reverb;
  reverb.make(s, rate());
  const auto n = [&](int metres) { return static_cast<std::int64_t>(metres * double(rate()) * double(1.0f / 330.0f)); };
  const auto spread = static_cast<std::uint16_t>(2 * n(20)), offset = static_cast<std::uint16_t>(n(5));
  const auto decay = static_cast<std::uint16_t>(2 * n(10));
  std::uint32_t state = 77;
  const auto next = [&] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  for (int k = 0; k < 5; ++k) {
    const float x = static_cast<float>(next()) / 32767 * spread;
    EXPECT_EQ(reverb.tap_delay(k), static_cast<std::int16_t>(static_cast<std::int64_t>(offset + x)));
    const int r2 = next();
    EXPECT_FLOAT_EQ(reverb.tap_gain(k), static_cast<float>((2.0 * r2 - 1) / 32767 * std::exp(-x / decay)));
  }
  EXPECT_EQ(reverb.feedback_delay(), static_cast<std::int16_t>(2 * n(20)));
}

// The speed of 10 is a period of 10 ms: at 44100 Hz one sine takes 441 values. One object serves
// the channels in turn, so the second pass starts 64 values further into the sine, which phase
// follows.
TEST_P(EffectSamples, AmplitudeModulationFollowsTheSineAcrossChannelPasses) {
  amplitude_modulation am;
  am.set(50, 10, false);
  const int n = 64;
  const double w = 2 * PI_D * 1000 / (10.0 * rate());
  float phase = 0;
  for (int c = 0; c < channels(); ++c) {
    std::vector<float> v(n, 20000.0f);
    am.process(v.data(), n, rate());
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(v[i], 20000 * (1 + 0.5 * std::sin(i * w + phase)), 0.05) << "channel " << c << " value " << i;
    phase = static_cast<float>(std::fmod(phase + n * w, 2 * PI_D));
  }
}

// Full depth may bring the sound down to nothing but not above the input. The bound of 300, 1 % of
// the input, shows that the modulation acts at all; a constant output would pass the other two
// checks.
TEST_P(EffectSamples, TriangleModulationAtFullDepthNeverGains) {
  amplitude_modulation am;
  am.set(100, 5, true);
  std::vector<float> v(4096, 30000.0f);
  am.process(v.data(), 4096, rate());
  float lowest = 30000;
  for (float x : v) {
    EXPECT_LE(x, 30000.0f);
    EXPECT_GE(x, 0.0f);
    lowest = std::min(lowest, x);
  }
  EXPECT_LT(lowest, 300.0f);
}

// The envelope follows the squared signal, so the threshold, 3 dB below the configured -20, is
// squared and the exponent halved. The envelope moves with the attack factor ca; the gain falls
// with ca and recovers with cr.
TEST_P(EffectSamples, CompressorFollowsItsEnvelopeAndGain) {
  compressor comp;
  comp.configure(-20, 5, 1, 10, rate());
  const double t2 = std::pow(std::pow(10.0, -23 / 20.0), 2);
  const double ca = 1 - 1 / (1 * rate() * 0.001), cr = 1 - 1 / (10 * rate() * 0.001);
  double envelope = 0, gain = 1;
  for (int c = 0; c < channels(); ++c) {
    std::vector<float> v(32, 16000.0f);
    comp.process(v.data(), 32);
    // At 44100 Hz the first envelope value is 0.238 / 44.1, about 0.0054, already above t2 at
    // about 0.0050, so the gain starts to fall at once.
    for (int i = 0; i < 32; ++i) {  // the state runs on into the next channel's pass
      const double s = 16000 / 32768.0;
      envelope = (1 - ca) * s * s + ca * envelope;
      const double target = envelope < t2 ? 1 : std::pow(envelope / t2, (0.5 - 1) / 2);
      gain = target < gain ? (1 - ca) * target + ca * gain : (1 - cr) * target + cr * gain;
      EXPECT_NEAR(v[i], s * gain * 32768, 0.01) << "channel " << c << " value " << i;
    }
  }
}

TEST_P(EffectSamples, CompressorAtZeroDbAndSlopeOnePassesTheInput) {
  auto rec = solo_record(ZARVMIX_COMPRESSOR, 332);
  put_i32(rec, 336, 0);
  // The slope is in tenths, so 10 is slope 1: the exponent becomes 0 and the gain stays 1.
  put_i32(rec, 340, 10);
  const auto in = ramp(1000, -32000, 64);
  const auto out = run_same_on_channels(rec, in);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i], 1) << i;
}

// Slope 2 makes the exponent positive, so the gain of a loud sound rises above 1 and the output
// must limit instead of wrapping to the other sign. The two flags demand that both limits are
// reached; an output that never got loud enough would pass the sign checks.
TEST_P(EffectSamples, ExpandingCompressorSaturatesWithTheRightSign) {
  auto rec = solo_record(ZARVMIX_COMPRESSOR, 332);
  put_i32(rec, 340, 20);
  std::vector<std::int16_t> in(4096);
  for (int i = 0; i < 4096; ++i) in[i] = (i / 50) % 2 ? -32768 : 32767;
  engine_set(engine(), rec);
  const auto out = run(spread(in, channels()));
  bool top = false, bottom = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::int16_t x = in[i / channels()];
    if (x > 0) {
      EXPECT_GE(out[i], 0) << i;
    } else {
      EXPECT_LE(out[i], 0) << i;
    }
    top |= out[i] == 32767;
    bottom |= out[i] == -32768;
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
}

TEST_P(EffectSamples, NoiseGateOpensClosesAndRamps) {
  struct gate_case {
    const char* name;
    gate_settings settings;
    std::vector<float> in, out;
  };
  // The settings are, in order, the opening and closing thresholds, hold, release and attack. A
  // release of 4 lowers the gain by a quarter per value, so 100 becomes 75, 50, 25 and 0. Quarters
  // are exact in binary, which allows an exact comparison.
  const gate_case cases[] = {
      {"closes at once without hold or release", {500, 410, 0, 0, 0}, {600, 100, 100}, {600, 0, 0}},
      {"an open gate stays open between the thresholds", {500, 410, 0, 0, 0}, {600, 450, 450}, {600, 450, 450}},
      {"a closed gate stays closed between them", {500, 410, 0, 0, 0}, {0, 450, 450}, {0, 0, 0}},
      {"release ramps down", {500, 410, 0, 4, 0}, {1000, 100, 100, 100, 100, 100}, {1000, 75, 50, 25, 0, 0}},
      {"attack ramps up after a close",
       {500, 410, 0, 0, 4},
       {0, 1000, 1000, 1000, 1000, 1000},
       {0, 250, 500, 750, 1000, 1000}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    noise_gate gate;
    gate.set(k.settings);
    // One gate serves all passes. The first value of each case opens or closes it at once, so the
    // state left by the previous pass does not show.
    for (int c = 0; c < channels(); ++c) {
      std::vector<float> v = k.in;
      gate.process(v.data(), static_cast<int>(v.size()));
      EXPECT_EQ(v, k.out) << "channel " << c;
    }
  }
}

TEST_P(EffectSamples, DistortionFirstSampleThroughPreEmphasisSlewAndResonator) {
  distortion_settings s;  // slew 10000, level 20, drive 555, corners 350 and 3000
  distortion dist;
  dist.configure(s, rate(), channels());
  for (int c = 0; c < channels(); ++c) {
    std::vector<float> v = {1000, 0};
    dist.process(v.data(), 1, c, rate(), channels());
    // Four high-pass sections of a first value pass it x 1.5 each; the drive
    // then exceeds the slew limit; the resonator's first output is 500 G x.
    const double pre = 1000 * 1.5 * 1.5 * 1.5 * 1.5;
    // pre is 5062.5 and the drive gives 555 x 5062.5 / 16, about 175600, so the slew limit of
    // 10000 decides. At 44100 Hz mono the result is 500 x 781.25 / 2205, cut to 177.
    const double slewed = std::min(555 * pre / 16, 10000.0);
    const double g = 1 / (0.05 * rate() * channels());
    EXPECT_EQ(v[0], std::trunc(500 * g * (20 * slewed / 256))) << "channel " << c;
  }
}

TEST_P(EffectSamples, OverdriveLeavesSilenceAndClipsLoudSound) {
  overdrive od;
  od.reset({}, rate(), channels());
  for (int c = 0; c < channels(); ++c) {
    std::vector<float> silence(100, 0.0f);
    od.process(silence.data(), 100, c);
    EXPECT_EQ(silence, std::vector<float>(100, 0.0f));
  }
  // A sine ten times louder comes out far less than ten times louder.
  const auto peak_of = [&](float amplitude) {
    // A new object for each amplitude, so the quiet run leaves no state for the loud one. The peak
    // is taken from the second half, after the start-up.
    overdrive fresh;
    fresh.reset({}, rate(), channels());
    std::vector<float> v(4096);
    for (int i = 0; i < 4096; ++i) v[i] = amplitude * static_cast<float>(std::sin(2 * PI_D * 200 * i / rate()));
    fresh.process(v.data(), 4096, 0);
    float peak = 0;
    for (int i = 2048; i < 4096; ++i) peak = std::max(peak, std::fabs(v[i]));
    return peak;
  };
  const float quiet = peak_of(3000), loud = peak_of(30000);
  EXPECT_GT(quiet, 0);
  EXPECT_LT(loud, 3 * quiet);
}

// The stereo path runs both channels' clippers side by side; it must give
// what the channels give one after the other, the left block's state flowing
// into the right one's: loud and clipped blocks, a quiet one, blocks silent
// at the sampled positions in either channel (which reset the clippers),
// blocks shorter and longer than the path's rounds, the tone filter on and
// off, and a resistance that takes many Newton steps.
TEST(Overdrive, StereoBlocksGiveTheChannelByChannelResults) {
  for (const overdrive_settings settings : {overdrive_settings{}, overdrive_settings{50, 2000, 1}}) {
    // Both objects get the same blocks and are not reset between them, so state carried from block
    // to block is compared too.
    overdrive pair, apart;
    pair.reset(settings, 44100, 2);
    apart.reset(settings, 44100, 2);
    std::uint32_t seed = 11;
    auto noise = [&] {
      return static_cast<float>(static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 17) - 16384);
    };
    int t = 0;
    for (const int n : {700, 1, 256, 257, 1024, 90, 4096, 513}) {
      std::vector<float> left(n), right(n);
      // The block length also picks the content: 90 silences the left channel, 1024 the right, and
      // 257 makes the right quiet, within 256 either way. t runs on across blocks, so the tone
      // keeps its phase.
      for (int i = 0; i < n; ++i, ++t) {
        const float tone = static_cast<float>(30000 * std::sin(0.031 * t));
        left[i] = n == 90 ? 0.0f : tone + noise();
        right[i] = n == 1024 ? 0.0f : n == 257 ? noise() / 64 : -tone / 2 + noise();
      }
      if (n == 90) left[40] = 20000;  // silent at the sampled positions only
      std::vector<float> left_apart = left, right_apart = right;
      pair.process_pair(left.data(), right.data(), n);
      apart.process(left_apart.data(), n, 0);
      apart.process(right_apart.data(), n, 1);
      // Stops at the first difference, since the state behind it would carry into the later
      // blocks.
      ASSERT_EQ(left, left_apart) << "left, block of " << n << ", resistance " << settings.resistance;
      ASSERT_EQ(right, right_apart) << "right, block of " << n << ", resistance " << settings.resistance;
    }
  }
}

// A first value meets empty stages and no feedback, so each of the six stages just multiplies by
// a. The sweep starts midway between the corners, which are fractions of half the rate. At 44100
// Hz a is about 0.912, its sixth power 0.574 and the output about 14164.
TEST_P(EffectSamples, PhaserFirstSampleThroughSixStages) {
  phaser_settings s;  // 440 to 1600 Hz, feedback 69 %, wet 10 tenths
  phaser_rec ph;
  ph.set(s, rate());
  std::vector<float> v = {10000};
  ph.process(v.data(), 1);
  const double low = 440 / (rate() / 2.0), high = 1600 / (rate() / 2.0);
  const double sweep = low + (high - low) * 0.5;
  const double a = (1 - sweep) / (1 + sweep);
  EXPECT_NEAR(v[0], 0.9 * (10000 + 1.0 * std::pow(a, 6) * 10000), 0.05);
}

TEST_P(EffectSamples, WahFirstSamplesFromTheCookbookLowPass) {
  const double step = 2 * PI_D * 2.5 / rate();
  // The two starts put the oscillator near its ends: o is almost 1 from 0 and almost 0 from pi, so
  // both a high and a low cutoff are tried.
  for (double start : {0.0, PI_D}) {
    wah_rec wah;
    wah.reset(static_cast<float>(step), 0.7f, 3.0f, static_cast<float>(start));
    std::vector<float> v = {16000, 8000};
    wah.process(v.data(), 2);
    const double o = (std::cos(step + start) + 1) / 2;
    const double w0 = PI_D * std::exp(6 * (0.3 + 0.7 * 0.7 * o - 1));
    const double c = std::cos(w0), alpha = std::sin(w0) / (2 * 3.0);
    const double b0 = (1 - c) / 2, b1 = 1 - c, a0 = 1 + alpha, a1 = -2 * c;
    const double x0 = 16000 / 32767.0, x1 = 8000 / 32767.0;
    const double y0 = b0 * x0 / a0, y1 = (b0 * x1 + b1 * x0 - a1 * y0) / a0;
    EXPECT_NEAR(v[0], y0 * 32767, 0.05);
    EXPECT_NEAR(v[1], y1 * 32767, 0.05);
  }
}

TEST_P(EffectSamples, SuperBassAtZeroDbPassesAndBoostsLowsOtherwise) {
  auto rec = solo_record(ZARVMIX_SUPER_BASS, 468);
  put_i32(rec, 472, 200);
  put_i32(rec, 476, 0);
  const auto in = ramp(800, -20000, 50);
  const auto flat = run_same_on_channels(rec, in);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(flat[i], in[i], 1) << i;

  // The second half designs the shelf directly at 12 dB. With an empty history the first output is
  // the input times b0 / a0, so one value checks that ratio.
  shelf_rec shelf;
  shelf.design(200, 12, rate());
  std::vector<float> v = {3000};
  shelf.process(v.data(), 1);
  const double w = 2 * PI_D * 200 / rate(), a = std::pow(10.0, 12 / 40.0);
  // The root simplifies to the square root of 2a.
  const double beta = std::sqrt((a * a + 1) - (a - 1) * (a - 1));
  const double b0 = a * ((a + 1) - (a - 1) * std::cos(w) + beta * std::sin(w));
  const double a0 = (a + 1) + (a - 1) * std::cos(w) + beta * std::sin(w);
  EXPECT_NEAR(v[0], b0 / a0 * (3000 / 32767.0) * 32767, 0.05);
}

TEST_P(EffectSamples, VibratoReadsTheSweptDelay) {
  vibrato vib;
  vib.reset(rate());  // depth 25, a period of rate / 10 samples
  const int n = 600, period = static_cast<int>(rate() * 0.1);
  for (int c = 0; c < channels(); ++c) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<float>(i);
    vib.process(v.data(), n, c);
    for (int i = 0; i < n; ++i) {
      // Channel 1 starts 600 steps further on, with j = 601 before the modulo, although its own
      // line is still empty.
      const std::int64_t j = (std::int64_t(c) * n + i + 1) % period;  // the oscillator runs on across passes
      const std::int64_t index = std::int64_t(rate()) * j / period;
      // Each input value equals its index, so an output value tells which position was read. The
      // read lies 50 values behind the newest, moved by up to 25 either way, at whole positions
      // without interpolation; positions before the start give 0.
      int r = static_cast<int>((i + 1) - 2 * 25 - 25 * std::sin(2 * PI_D * double(index) / rate()));
      if (r < 0) r = 0;
      ASSERT_EQ(v[i], static_cast<float>(r)) << "channel " << c << " value " << i;
    }
  }
}

// The TEST_P bodies above get their formats here; without this line they would not run.
INSTANTIATE_TEST_SUITE_P(AllFormats, EffectSamples, testing::ValuesIn(supported_formats()), format_name);

// 11 m at 44100 Hz is exactly 1470 samples, but the rounded-down reciprocal gives 1469. 1000 m at
// 48000 Hz gives 145454; doubled that is 290908, and less 4 x 65536 it is 28764.
TEST(ReverbDistances, RoundDownAtExactMultiplesAndWrapTo16Bits) {
  EXPECT_EQ(reverb_distance_samples(11, 44100), 1469);
  EXPECT_EQ(static_cast<std::uint16_t>(2 * reverb_distance_samples(1000, 48000)), 28764);
  EXPECT_EQ(2 * reverb_distance_samples(1000, 48000), 290908);
}

}  // namespace
}  // namespace audiofx::test
