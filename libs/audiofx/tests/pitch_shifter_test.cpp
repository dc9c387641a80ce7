// The pitch shifter: its measured frequency shift, its latency, and the two
// channels kept apart.
#include "engine_fixture.h"

#include <cmath>

namespace audiofx::test {
namespace {

constexpr double PI_D = 3.14159265358979323846;

// Frequency from the upward zero crossings of channel c from `from` on.
double frequency_of(const std::vector<std::int16_t>& v, int channels, int c, std::size_t from, int rate) {
  std::size_t first = 0, last = 0;
  int crossings = 0;
  for (std::size_t i = from + 1; i * channels + c < v.size(); ++i) {
    if (v[(i - 1) * channels + c] < 0 && v[i * channels + c] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : (crossings - 1) * double(rate) / double(last - first);
}

std::vector<std::int16_t> run_pitch(int rate, int channels, float shift, const std::vector<double>& hz, int frames) {
  start_stream(rate, channels);
  auto rec = solo_record(ZARVMIX_PITCH_SHIFTER, 220);
  put_f32(rec, 224, shift);
  engine_set(engine(), rec);
  std::vector<std::int16_t> v(std::size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[std::size_t(i) * channels + c] = static_cast<std::int16_t>(8000 * std::sin(2 * PI_D * hz[c] * i / rate));
  for (int done = 0; done < frames; done += 1024)
    engine_change(engine(), v.data() + std::size_t(done) * channels, std::min(1024, frames - done) * channels * 2);
  return v;
}

TEST(PitchShifter, OneOctaveUpDoublesTheFrequency) {
  for (const auto& f : supported_formats()) {
    SCOPED_TRACE(std::to_string(f.rate) + "/" + std::to_string(f.channels));
    const auto out = run_pitch(f.rate, f.channels, 1.0f, {440, 440}, f.rate / 2);
    for (int c = 0; c < f.channels; ++c) EXPECT_NEAR(frequency_of(out, f.channels, c, 4096, f.rate), 880, 8);
  }
}

TEST(PitchShifter, ShiftsDownByTheFactor) {
  const auto out = run_pitch(44100, 1, -0.5f, {880}, 22050);
  EXPECT_NEAR(frequency_of(out, 1, 0, 4096, 44100), 880 / std::sqrt(2.0), 8);
}

// Without a shift the sine comes back at its frequency and level once the
// first frame (the latency of a frame minus a hop) has gone through; the
// resynthesis keeps no absolute phase.
TEST(PitchShifter, NoShiftKeepsFrequencyAndLevelAfterTheLatency) {
  const int frames = 16384, latency = 2048 - 512;
  const auto out = run_pitch(44100, 1, 0.0f, {440}, frames);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(out[i], 0) << "before the first frame, sample " << i;
  for (int i = 512; i < latency; ++i) ASSERT_LT(std::abs(int(out[i])), 800) << "in the latency, sample " << i;
  EXPECT_NEAR(frequency_of(out, 1, 0, 4096, 44100), 440, 2);
  int peak = 0;
  for (int i = 4096; i < frames; ++i) peak = std::max(peak, std::abs(int(out[i])));
  // Every bin of the sine's window lobe is resynthesised in phase, so the
  // level comes back between once and twice the input's.
  EXPECT_GT(peak, 8000);
  EXPECT_LT(peak, 16000);
}

TEST(PitchShifter, KeepsTheChannelsApart) {
  const auto out = run_pitch(48000, 2, 0.0f, {440, 1000}, 24000);
  EXPECT_NEAR(frequency_of(out, 2, 0, 4096, 48000), 440, 4);
  EXPECT_NEAR(frequency_of(out, 2, 1, 4096, 48000), 1000, 4);
}

}  // namespace
}  // namespace audiofx::test
