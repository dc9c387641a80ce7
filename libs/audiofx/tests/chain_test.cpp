// The chain: the order of the effect list, the block's frame of work and the
// level strip's data.
#include "engine_fixture.h"

#include "platform/kernel.h"
#include "zarvtest/bytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace audiofx::test {
namespace {

// The index counts interleaved samples, so neighbouring channels hold different values. The two
// sines sum to at most 25000, inside the 16-bit range.
std::vector<std::int16_t> tone(int frames, int channels) {
  std::vector<std::int16_t> v(std::size_t(frames) * channels);
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<std::int16_t>(20000 * std::sin(0.013 * double(i)) + 5000 * std::sin(0.21 * double(i)));
  return v;
}

// A record with the given effects on, in the given order.
zarvmix_param_rec ordered_record(const std::vector<int>& rows) {
  zarvmix_param_rec r = current_record();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    put_u8(r, enable_offset(rows[i]), 1);
    r.bytes[493 + i] = static_cast<BYTE>(rows[i]);
  }
  return r;
}

// Starts a stream on every call, so nested calls run the first effect over the whole block before
// the second sees it.
std::vector<std::int16_t> through(const std::vector<int>& rows, std::vector<std::int16_t> block) {
  start_stream(44100, 2);
  engine_set(engine(), ordered_record(rows));
  return run(std::move(block));
}

TEST(Chain, EverythingOffLeavesTheBlock) {
  start_stream(44100, 2);
  const auto in = tone(4096, 2);
  EXPECT_EQ(run(in), in);
}

TEST(Chain, RunsTheEffectsInTheListsOrder) {
  // The overdrive clips, the echo adds: each order is the one effect's
  // output fed to the other's, and the two orders differ.
  const auto in = tone(4096, 2);
  const auto drive_then_echo = through({ZARVMIX_OVERDRIVE, ZARVMIX_ECHO}, in);
  const auto echo_then_drive = through({ZARVMIX_ECHO, ZARVMIX_OVERDRIVE}, in);
  EXPECT_EQ(drive_then_echo, through({ZARVMIX_ECHO}, through({ZARVMIX_OVERDRIVE}, in)));
  EXPECT_EQ(echo_then_drive, through({ZARVMIX_OVERDRIVE}, through({ZARVMIX_ECHO}, in)));
  EXPECT_NE(drive_then_echo, echo_then_drive);
}

// The lowest sample shows two passes: -32768 becomes 32767 and then -32767, while a single pass
// would leave 32767.
TEST(Chain, AnEffectInTwoRowsRunsTwice) {
  const std::vector<std::int16_t> in = {-32768, 100, -200, 32767};
  EXPECT_EQ(through({ZARVMIX_INVERT, ZARVMIX_INVERT}, in), (std::vector<std::int16_t>{-32767, 100, -200, 32767}));
}

TEST(Chain, OrderBytesOutsideTheEffectsAddNoRow) {
  start_stream(44100, 1);
  auto rec = current_record();
  const BYTE order[16] = {3, 0, 7, 17, 255, 5, 5};
  // All 16 bytes are overwritten, the unlisted ones with 0, so nothing of the current order is
  // left. The bytes 0, 17 and 255 add no row and the repeated 5 keeps both its rows, which leaves
  // 3, 7, 5, 5.
  std::memcpy(rec.bytes + 493, order, 16);
  engine_set(engine(), rec);
  ASSERT_EQ(engine().order.count, 4);
  EXPECT_EQ(engine().order.rows[0], 3);
  EXPECT_EQ(engine().order.rows[1], 7);
  EXPECT_EQ(engine().order.rows[2], 5);
  EXPECT_EQ(engine().order.rows[3], 5);
}

TEST(Chain, AnEnableOfTwoKeepsTheEffectOff) {
  start_stream(44100, 1);
  auto rec = solo_record(ZARVMIX_INVERT, 492);
  // Overwrites the enable with 2. If the engine took every nonzero value as on, the block would
  // come out inverted.
  put_u8(rec, 492, 2);
  engine_set(engine(), rec);
  const std::vector<std::int16_t> in = {1, 2, 3};
  EXPECT_EQ(run(in), in);
}

// The length is in bytes: 2 bytes are half a stereo frame, and 5 bytes are one frame of 4 plus one
// byte. Just the whole frame is inverted, so the third sample keeps 3000.
TEST(Chain, PartialFramesAndOddBytesStayAsTheyWere) {
  start_stream(44100, 2);
  engine_set(engine(), solo_record(ZARVMIX_INVERT, 492));
  std::vector<std::int16_t> block = {1000, 2000, 3000};
  engine_change(engine(), block.data(), 2);  // less than one stereo frame
  EXPECT_EQ(block, (std::vector<std::int16_t>{1000, 2000, 3000}));
  engine_change(engine(), block.data(), 5);  // one frame and a stray byte
  EXPECT_EQ(block, (std::vector<std::int16_t>{-1000, -2000, 3000}));
}

TEST(Chain, BlocksLongerThanTheWorkBufferAreProcessedWhole) {
  start_stream(44100, 2);
  engine_set(engine(), solo_record(ZARVMIX_INVERT, 492));
  const auto in = tone(10000, 2);
  const auto out = run(in);
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i] == -32768 ? 32767 : -in[i]) << i;
}

TEST(Chain, StreamsOfMoreThanTwoChannelsPassUnchanged) {
  start_stream(44100, 6);
  // With no effect on, an unchanged block would show nothing about the channel count.
  engine().params.invert_on = 1;
  const auto in = tone(1000, 6);
  EXPECT_EQ(run(in), in);
}

TEST(Chain, NothingRunsBeforeAnyStream) {
  engine_state fresh_state;
  std::vector<std::int16_t> in = {5, 6, 7, 8};
  auto block = in;
  engine_change(fresh_state, block.data(), 8);
  EXPECT_EQ(block, in);
}

// Counts the painter's calls. It outlives a test, so a test that uses it sets it to 0 first.
int paints = 0;
void count_paint(const level_strip&) { ++paints; }

// The overdrive's output, pinned: about four seconds of a tone with hiss
// that swells, with a silent last second, in blocks of 1024 frames, hashed.
// The figures are those of the plain one-channel-at-a-time solver that came
// first; any change to the order of its arithmetic shows here.
TEST(Chain, OverdriveOutputIsKept) {
  struct golden {
    int rate, channels, resistance, tone_on;
    std::uint64_t hash;
  };
  for (const golden g :
       {golden{44100, 2, 520, 0, 0x7d4a29573ee6f6ddu}, golden{44100, 2, 50, 1, 0xb03c6210ffdad235u},
        golden{22050, 2, 5000, 1, 0x1fa62dc6a5247409u}, golden{22050, 1, 5000, 0, 0x3297184065bf415fu}}) {
    start_stream(g.rate, g.channels);
    zarvmix_param_rec rec = solo_record(ZARVMIX_OVERDRIVE, enable_offset(ZARVMIX_OVERDRIVE));
    put_i32(rec, 388, g.resistance);
    put_i32(rec, 396, g.tone_on);
    engine_set(engine(), rec);
    // Whole blocks only: whether a block is silent depends on its last sample.
    const std::size_t frames = static_cast<std::size_t>(g.rate) * 4 / 1024 * 1024;
    std::vector<std::int16_t> pcm(frames * g.channels);
    // Restarted for each case, so the hiss, and with it the hash, does not depend on the cases
    // before.
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < frames; ++i) {
      const double t = double(i) / g.rate;
      // The amplitude swells from 1 to almost 3 and drops to 0 in the fourth second. Near the top
      // the tone can go beyond 16 bits, up to 3 x 13000, so the clamp below is needed before the
      // conversion.
      const double amp = (i / g.rate) % 4 == 3 ? 0 : 1.0 + 2.0 * std::sin(t * 0.7);
      const double tone =
          amp * (9000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 1760 * t * (1 + 0.1 * std::sin(t))));
      // Unsigned arithmetic wraps modulo 2^32. The top 12 bits give 0 to 4095, so the centred and
      // halved hiss lies between -1024 and 1023.5 before the amplitude.
      noise = noise * 1664525u + 1013904223u;
      const double hiss = amp * (static_cast<int>(noise >> 20) - 2048) * 0.5;
      for (int c = 0; c < g.channels; ++c)
        pcm[i * g.channels + c] =
            static_cast<std::int16_t>(std::clamp(c ? 0.8 * tone - hiss : tone + hiss, -32768.0, 32767.0));
    }
    const std::size_t step = 1024 * static_cast<std::size_t>(g.channels);
    for (std::size_t done = 0; done < pcm.size(); done += step)
      engine_change(engine(), pcm.data() + done, static_cast<int>(std::min(step, pcm.size() - done) * 2));
    EXPECT_EQ(zarvtest::fnv1a(pcm.data(), pcm.size() * sizeof(pcm[0])), g.hash)
        << g.rate << " Hz, " << g.channels << " channels, resistance " << g.resistance << ", tone " << g.tone_on;
  }
}

// A level is the sample's magnitude divided by 256 and rounded down: 32768 gives 128, 511 gives 1,
// 255 gives 0. The mono update at the end must also clear the right level, which was 1.
TEST(LevelStrip, LevelsOfTheFirstTwoChannels) {
  level_strip strip;
  const std::int16_t block[] = {-32768, 256, 32767, -511, 255, 0};
  strip.update(block, 3, 2);
  EXPECT_EQ(strip.left[0], 128);
  EXPECT_EQ(strip.right[0], 1);
  EXPECT_EQ(strip.left[1], 127);
  EXPECT_EQ(strip.right[1], 1);
  EXPECT_EQ(strip.left[2], 0);
  strip.update(block, 6, 1);
  EXPECT_EQ(strip.right[0], 0);
}

// 100 frames are too few for 200 columns, so nothing is painted; 400 frames give two per column.
// Frames 0 and 1 hold 25600 on the left, so column 0 averages 25600 / 256 = 100.
TEST(LevelStrip, DrawsOnlyWithAFramePerColumn) {
  level_strip strip;
  strip.width = 200;
  strip.painter = count_paint;
  paints = 0;
  std::vector<std::int16_t> block(std::size_t(400) * 2, 0);
  strip.update(block.data(), 100, 2);
  EXPECT_EQ(paints, 0);
  for (int i = 0; i < 400; ++i) block[std::size_t(i) * 2] = static_cast<std::int16_t>(i < 2 ? 25600 : 0);
  strip.update(block.data(), 400, 2);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(strip.left_average[0], 100);  // frames 0 and 1 of column 0
  EXPECT_EQ(strip.left_average[1], 0);
}

TEST(LevelStrip, FollowsTheChainOnlyWhileShown) {
  start_stream(44100, 1);
  // Clears what an earlier block may have left, so the 0 expected after the first run shows that
  // the chain did not write to the hidden strip.
  engine().strip.left[0] = 0;
  std::vector<std::int16_t> block = {-32768, 0};
  run(block);
  EXPECT_EQ(engine().strip.left[0], 0);
  engine().disp_status = 1;
  run(block);
  engine().disp_status = 0;
  EXPECT_EQ(engine().strip.left[0], 128);
}

}  // namespace
}  // namespace audiofx::test

namespace audiofx::test {
namespace {

TEST(Begin, SetsTheEqualiserFor44100BeforeAnyStream) {
  auto state = std::make_unique<engine_state>();
  engine_begin(*state);
  EXPECT_EQ(state->rate, 44100);
  EXPECT_TRUE(state->window_open);
  EXPECT_EQ(state->eq_preset_path, platform_program_dir() + "/zarveqset.eq");
}

// The second engine_begin must not put back the 44100 that the first one set.
TEST(Begin, AgainDuringAStreamKeepsItsRate) {
  auto state = std::make_unique<engine_state>();
  engine_begin(*state);
  engine_init(*state, 22050, 2, 0);
  engine_begin(*state);
  EXPECT_EQ(state->rate, 22050);
  // The echo still fits its lines at the stream's own rate.
  state->params.echo_on = 1;
  std::vector<std::int16_t> block(std::size_t(4096) * 2, 1000);
  // Eight blocks of 4096 frames, about 1.5 seconds at 22050 Hz. Nothing is asserted about the
  // output; the loop has to run through with the echo on.
  for (int k = 0; k < 8; ++k) engine_change(*state, block.data(), static_cast<int>(block.size() * 2));
}

}  // namespace
}  // namespace audiofx::test
