// Every effect fed silence and full-scale square waves in blocks of 1 and of
// 4096 frames at every format, settings at the edges of their ranges, and
// records made of arbitrary bytes: nothing leaves its buffers or the 16-bit
// range (the sanitizer build checks the rest).
#include "engine_fixture.h"

#include <cmath>
#include <random>

namespace audiofx::test {
namespace {

class EveryEffect : public testing::TestWithParam<stream_format> {};

std::vector<std::int16_t> square(int frames, int channels, int half_period) {
  std::vector<std::int16_t> v(std::size_t(frames) * channels);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = (i / channels / half_period) % 2 ? -32768 : 32767;
  return v;
}

TEST_P(EveryEffect, SilenceStaysQuietAndSquaresStayBounded) {
  const auto [rate, channels] = GetParam();
  for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect) {
    SCOPED_TRACE(effect);
    start_stream(rate, channels);
    engine_set(engine(), solo_record(effect, enable_offset(effect)));
    // Silence comes out as silence (the equaliser's dither stays below a
    // step) once what earlier sound left in the states has died away.
    std::vector<std::int16_t> out;
    for (int k = 0; k < 3; ++k) out = run(std::vector<std::int16_t>(std::size_t(4096) * channels, 0));
    for (std::size_t i = out.size() / 2; i < out.size(); ++i) ASSERT_LE(std::abs(int(out[i])), 2) << i;
    for (int k = 0; k < 3; ++k) run(square(4096, channels, 37));
    for (int k = 0; k < 100; ++k) run(square(1, channels, 1));
    for (int k = 0; k < 100; ++k) run(std::vector<std::int16_t>(channels, 0));
    for (int k = 0; k < 100; ++k) run(square(1, channels, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, EveryEffect, testing::ValuesIn(supported_formats()), format_name);

TEST(Robustness, EchoLinesHoldTheLongestDelayBelow11025Hz) {
  for (int rate : {8000, 1000, 1}) {
    for (int channels : {1, 2}) {
      start_stream(rate, channels);
      engine().params.echo_on = 1;
      engine().params.echo_delay = 1.6f;
      engine().echo.set_delay(1.6f, rate, channels);
      for (int k = 0; k < 4; ++k) run(square(4096, channels, 11));
    }
  }
}

TEST(Robustness, DelayLinesAndTablesAtLowRates) {
  // The chorus's deepest sweep is longer than a second at 1000 Hz, the
  // vibrato's depth longer than a third of its buffer.
  start_stream(1000, 2);
  auto& p = engine().params;
  p.chorus_on = p.flanger_on = p.vibrato_on = p.phaser_on = p.reverb_on = 1;
  engine().vib.set(100, 100, 1000, 2);
  for (int k = 0; k < 4; ++k) run(square(4096, 2, 5));
}

TEST(Robustness, VibratoTableIndexAtTheLongestPeriod) {
  // A period of 100 hundredths at 48000 Hz stereo counts 96000 steps: the
  // table index N x j reaches 4.6e9.
  start_stream(48000, 2);
  auto rec = solo_record(ZARVMIX_VIBRATO, 480);
  put_i32(rec, 484, 100);
  put_i32(rec, 488, 100);
  engine_set(engine(), rec);
  for (int k = 0; k < 14; ++k) run(square(4096, 2, 50));
}

TEST(Robustness, WahAtResonanceZeroStaysFinite) {
  start_stream(44100, 2);
  auto rec = solo_record(ZARVMIX_WAH_WAH, 448);
  put_i32(rec, 464, 0);
  engine_set(engine(), rec);
  std::vector<std::int16_t> in(std::size_t(4096) * 2);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::int16_t>(10000 * std::sin(0.05 * double(i)));
  const auto out = run(in);
  int loud = 0;
  for (std::int16_t s : out) loud += std::abs(int(s)) > 100;
  EXPECT_GT(loud, 100);
}

TEST(Robustness, PitchShifterRefusesFramesItCannotHold) {
  start_stream(44100, 1);
  auto rec = solo_record(ZARVMIX_PITCH_SHIFTER, 220);
  put_i32(rec, 228, 16384);
  put_i32(rec, 232, 0);
  engine_set(engine(), rec);
  EXPECT_EQ(engine().params.pitch_frame, 2048);
  EXPECT_EQ(engine().params.pitch_oversampling, 1);
  put_i32(rec, 228, 3000);
  put_i32(rec, 232, 100000);
  engine_set(engine(), rec);
  EXPECT_EQ(engine().params.pitch_frame, 2048);
  EXPECT_EQ(engine().params.pitch_oversampling, 32);
  run(square(4096, 1, 20));
}

TEST(Robustness, RecordsOfArbitraryBytes) {
  std::mt19937 random(12345);
  for (int round = 0; round < 150; ++round) {
    const auto& f = supported_formats()[round % supported_formats().size()];
    start_stream(f.rate, f.channels, static_cast<std::uint32_t>(round));
    zarvmix_param_rec rec;
    for (auto& b : rec.bytes) b = static_cast<BYTE>(random());
    // Half the rounds with every effect on, in a random order.
    if (round % 2 == 0)
      for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect) rec.bytes[enable_offset(effect)] = 1;
    for (int i = 0; i < 16; ++i) rec.bytes[493 + i] = static_cast<BYTE>(random() % 20);
    engine_set(engine(), rec);
    std::vector<std::int16_t> block(std::size_t(1024) * f.channels);
    for (int k = 0; k < 3; ++k) {
      for (auto& s : block) s = static_cast<std::int16_t>(random());
      block = run(block);
    }
  }
}

}  // namespace
}  // namespace audiofx::test
