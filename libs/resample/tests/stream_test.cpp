// The conversion stream: block sizes, the output formats, the FIFO and the
// refusals of bad arguments.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "pcm_test_util.h"
#include "zarvresample/zarvpcmchange.h"

using pcmtest::from_bytes16;
using pcmtest::to_bytes16;

namespace {

// A sawtooth in steps of 7 from -modulo / 2. As 7 shares no factor with 20000 or 65535, the values
// repeat only after modulo samples, so a lost, doubled or shifted block shows up in a comparison
// with the input.
std::vector<int> ramp(int samples, int modulo = 20000) {
  std::vector<int> v(samples);
  for (int i = 0; i < samples; ++i) v[i] = (i * 7) % modulo - modulo / 2;
  return v;
}

// One call asking for full blocks, with the size of out as the capacity. The return value is the
// number of bytes written; out itself is not shrunk.
int change(Czarvpcmchange& s, std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
  return s.pcm_change(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), true);
}

TEST(Stream, FirstBlockWaitsForOneWindowOfInput) {
  // 44100 -> 48000 stereo: need = 3958 frames, 15832 bytes.
  Czarvpcmchange s;
  const int block = s.pcm_init(48000.0 / 44100.0, 0, 2, 16);
  // Room for eight blocks, so that only missing input can hold the output back.
  std::vector<unsigned char> out(8 * block);
  std::vector<unsigned char> in = to_bytes16(ramp(3958 * 2));
  EXPECT_EQ(s.pcm_change(in.data(), 15830, out.data(), static_cast<int>(out.size()), true), 0);
  // fifo_fill counts samples, not bytes: 15830 / 2 = 7915, one sample short of the 3958 * 2
  // needed. The 2 bytes of the next call complete the last frame and release the block.
  EXPECT_EQ(s.fifo_fill, 7915);
  EXPECT_EQ(s.pcm_change(in.data() + 15830, 2, out.data(), static_cast<int>(out.size()), true), block);
  EXPECT_EQ(s.fifo_fill, 0);
  // The next block needs new input beyond the window.
  EXPECT_EQ(s.pcm_change(nullptr, 0, out.data(), static_cast<int>(out.size()), true), 0);
  s.pcm_close();
}

TEST(Stream, RatioOneCopiesTheInput) {
  Czarvpcmchange s;
  const int block = s.pcm_init(1.0, 0, 2, 16);
  // 4095 frames of two 16-bit channels: 4095 * 4 = 16380 bytes.
  ASSERT_EQ(block, 16380);
  // With modulo 65535 the ramp covers -32767..32767, and its 60000 samples end before the pattern
  // repeats.
  const std::vector<int> in = ramp(2 * 30000, 65535);
  const auto out = from_bytes16(pcmtest::convert_all(s, to_bytes16(in), block));
  ASSERT_GT(out.size(), 2u * 4095 * 5);
  EXPECT_EQ(out.size() % (2 * 4095), 0u);
  // The comparison starts at the first sample of both sides, so the stream must add no leading
  // delay.
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
  s.pcm_close();
}

struct format_case {
  // Also the suffix of the test name, so it must be unique in its suite and made of letters,
  // digits and underscores.
  const char* name;
  int in_channels, in_bits, out_channels, out_bits;
  std::vector<int> in;        // one frame, repeated
  std::vector<int> expected;  // the output of that frame
};

// 8-bit samples are unsigned with silence at 128, so they go into bytes as they are; wider ones
// are packed as signed 16-bit pairs.
std::vector<unsigned char> frames_of(const format_case& c, int frames) {
  std::vector<int> v;
  for (int i = 0; i < frames; ++i) v.insert(v.end(), c.in.begin(), c.in.end());
  if (c.in_bits > 8) return to_bytes16(v);
  return std::vector<unsigned char>(v.begin(), v.end());
}

// gtest calls this to show the parameter in its messages; otherwise it would print the raw bytes
// of the struct.
void PrintTo(const format_case& c, std::ostream* os) { *os << c.name; }

class OutputFormat : public ::testing::TestWithParam<format_case> {};

// At ratio 1 the interpolated value is the input sample itself, so each
// output format shows its conversion rule exactly.
TEST_P(OutputFormat, ConvertsEveryFrame) {
  const format_case& c = GetParam();
  Czarvpcmchange s;
  const int block = s.pcm_init(1.0, 0, c.in_channels, c.in_bits);
  // pcm_init takes the input format alone; the output side is set afterwards, before the first
  // data goes in.
  s.pcm_setch(c.out_channels);
  s.pcm_setbit(c.out_bits);
  const auto out = pcmtest::convert_all(s, frames_of(c, 9000), block);
  std::vector<int> values;
  if (c.out_bits > 8)
    values = from_bytes16(out);
  else
    values.assign(out.begin(), out.end());
  const std::size_t per_frame = c.expected.size();
  // 9000 input frames give two blocks of 4095; the other 810 are too few for a third and stay in
  // the stream.
  ASSERT_EQ(values.size(), 2 * 4095 * per_frame);
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], c.expected[i % per_frame]) << "sample " << i;
  s.pcm_close();
}

// The mixed cases also pin the order of the steps. Mixing comes before narrowing: 1970 / 256 + 128
// = 135, where narrowing first would give 3 + 3 + 128 = 134. Widening comes before mixing: 138
// becomes 2560, and 2560 + 2560 - 200 = 4920. Samples of opposite sign mix too: 200 and 100 are 72
// and -28 around silence, and 44 + 15 + 128 = 187.
INSTANTIATE_TEST_SUITE_P(Rules, OutputFormat,
                         ::testing::Values(format_case{"mix_positive", 2, 16, 1, 16, {1000, 1000}, {1970}},
                                           format_case{"mix_negative", 2, 16, 1, 16, {-1000, -1000}, {-1970}},
                                           format_case{
                                               "mix_full_scale_saturates", 2, 16, 1, 16, {32767, 32767}, {32767}},
                                           format_case{"mono_to_stereo", 1, 16, 2, 16, {-1234}, {-1234, -1234}},
                                           format_case{"to_8_bit", 2, 16, 2, 8, {-32768, 32767}, {0, 255}},
                                           format_case{"to_8_bit_mono_to_stereo", 1, 16, 2, 8, {1000}, {131, 131}},
                                           format_case{"to_8_bit_mixed", 2, 16, 1, 8, {1000, 1000}, {135}},
                                           format_case{"8_to_16_bit", 1, 8, 1, 16, {0}, {-32768}},
                                           format_case{"8_to_16_bit_top", 1, 8, 1, 16, {255}, {32512}},
                                           format_case{"8_to_16_bit_stereo", 1, 8, 2, 16, {200}, {18432, 18432}},
                                           format_case{"8_to_16_bit_mixed", 2, 8, 1, 16, {138, 138}, {4920}},
                                           format_case{"8_bit_copy", 2, 8, 2, 8, {7, 250}, {7, 250}},
                                           format_case{"8_bit_mixed", 2, 8, 1, 8, {200, 100}, {187}},
                                           format_case{"8_bit_silence_mixed", 2, 8, 1, 8, {128, 128}, {128}},
                                           format_case{"8_bit_loud_mixed", 2, 8, 1, 8, {255, 250}, {255}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An interpolated value past the sample range (the overshoot of a full-scale
// step) saturates: the output crosses the middle once, where a wrapped sample
// would cross it again.
struct step_case {
  const char* name;
  int in_bits, out_bits;
};

void PrintTo(const step_case& c, std::ostream* os) { *os << c.name; }

class Saturation : public ::testing::TestWithParam<step_case> {};

// Feeds 12000 samples at the lowest value, then 28000 at the highest, through a ratio other than
// 1, so that output samples fall between input samples and the filter overshoots at the step.
TEST_P(Saturation, FullScaleStepCrossesOnce) {
  const step_case& c = GetParam();
  const int low = c.in_bits > 8 ? -32768 : 0;
  const int high = c.in_bits > 8 ? 32767 : 255;
  std::vector<int> in(40000, high);
  std::fill(in.begin(), in.begin() + 12000, low);
  std::vector<unsigned char> bytes;
  if (c.in_bits > 8)
    bytes = to_bytes16(in);
  else
    bytes.assign(in.begin(), in.end());
  Czarvpcmchange s;
  const int block = s.pcm_init(48000.0 / 44100.0, 0, 1, c.in_bits);
  s.pcm_setbit(c.out_bits);
  const auto out = pcmtest::convert_all(s, bytes, block);
  std::vector<int> values;
  if (c.out_bits > 8)
    values = from_bytes16(out);
  else
    values.assign(out.begin(), out.end());
  // The step comes out near sample 12000 * 48000 / 44100, about 13061, so this length makes sure
  // that it is part of the output.
  ASSERT_GT(values.size(), 20000u);
  const int middle = c.out_bits > 8 ? 0 : 128;
  int crossings = 0;
  // Counts the changes of side around the middle. An overshoot that wrapped from the top to the
  // bottom would add two crossings, one down and one back.
  for (std::size_t i = 1; i < values.size(); ++i) crossings += (values[i - 1] < middle) != (values[i] < middle);
  EXPECT_EQ(crossings, 1);
  EXPECT_EQ(*std::max_element(values.begin(), values.end()), c.out_bits > 8 ? 32767 : 255);
  EXPECT_EQ(*std::min_element(values.begin(), values.end()), c.out_bits > 8 ? -32768 : 0);
  s.pcm_close();
}

INSTANTIATE_TEST_SUITE_P(Widths, Saturation,
                         ::testing::Values(step_case{"from16_to16", 16, 16}, step_case{"from16_to8", 16, 8},
                                           step_case{"from8_to16", 8, 16}, step_case{"from8_to8", 8, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stream, OneCallAndManySmallCallsGiveTheSameOutput) {
  const std::vector<unsigned char> in = to_bytes16(pcmtest::sine16(997.0, 44100, 20000, 30000, 2));
  Czarvpcmchange whole;
  const int block = whole.pcm_init(48000.0 / 44100.0, 0, 2, 16);
  const auto a = pcmtest::convert_all(whole, in, block);
  Czarvpcmchange pieces;
  pieces.pcm_init(48000.0 / 44100.0, 0, 2, 16);
  // 1236 bytes are 309 stereo frames, far less than one block needs, so most calls return nothing
  // and the FIFO has to join the pieces.
  const auto b = pcmtest::convert_all(pieces, in, block, 1236);
  ASSERT_FALSE(b.empty());
  // The small calls may hold the last block back until more input comes.
  ASSERT_LE(b.size(), a.size());
  EXPECT_LE(a.size() - b.size(), static_cast<std::size_t>(block));
  // b is the shorter or equal one, so it bounds the comparison: it must be a prefix of a.
  EXPECT_TRUE(std::equal(b.begin(), b.end(), a.begin()));
}

TEST(Stream, LongStreamsKeepTheirPositionsInRange) {
  // A stream placed some hours in: its positions are far along, and the
  // output is the same as at the start.
  const std::vector<unsigned char> in = to_bytes16(pcmtest::sine16(997.0, 44100, 20000, 60000, 2));
  Czarvpcmchange early, late;
  const int block = early.pcm_init(48000.0 / 44100.0, 0, 2, 16);
  late.pcm_init(48000.0 / 44100.0, 0, 2, 16);
  // Set after pcm_init, just 5000 below 2^30, which is about 6.8 hours at 44100 Hz. The run is
  // much longer than 5000 frames.
  late.time.sample = (1 << 30) - 5000;
  const auto a = pcmtest::convert_all(early, in, block);
  const auto b = pcmtest::convert_all(late, in, block);
  EXPECT_EQ(a, b);
  // The stream started far above 2^24, so ending below it means that the position was brought back
  // during the run; the equal outputs show that this left no trace in the samples.
  EXPECT_LT(late.time.sample, 1 << 24);
  // Guards against two empty outputs comparing equal: 200000 bytes are 50000 stereo frames.
  EXPECT_GT(a.size(), 200000u);
}

TEST(Stream, HalfBlocksWhenNotAskedForFullBlocks) {
  Czarvpcmchange s;
  const int block = s.pcm_init(1.0, 0, 1, 16);
  std::vector<unsigned char> in = to_bytes16(ramp(20000));
  std::vector<unsigned char> out(8 * block);
  // Each block halves: 2047, 1023, 511, ... frames, until it is empty.
  const int got = s.pcm_change(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), false);
  // The halved blocks add up to 4083 frames, or 8166 bytes of mono output.
  EXPECT_EQ(got, 2 * (2047 + 1023 + 511 + 255 + 127 + 63 + 31 + 15 + 7 + 3 + 1));
  const auto values = from_bytes16(std::vector<unsigned char>(out.begin(), out.begin() + got));
  const auto expected = ramp(20000);
  EXPECT_TRUE(std::equal(values.begin(), values.end(), expected.begin()));
  // The next call with full blocks goes on where it stopped, with whole blocks.
  const int next = change(s, in, out);
  EXPECT_EQ(next % (2 * 4095), 0);
  s.pcm_close();
}

TEST(Stream, ReinitialisingStartsANewStream) {
  Czarvpcmchange s;
  std::vector<unsigned char> in = to_bytes16(ramp(6000));
  std::vector<unsigned char> out(8 * 16380);
  for (int round = 0; round < 3; ++round) {
    // No pcm_close in between: the earlier stream's buffers go first.
    ASSERT_EQ(s.pcm_init(1.0, 0, 1, 16), 16380);
    EXPECT_EQ(s.fifo_fill, 0);
    // Only 4095 of the 6000 samples come out, so each round leaves input behind. If any of it
    // survived the next pcm_init, fifo_fill or the start of the output would show it.
    EXPECT_EQ(change(s, in, out), 2 * 4095);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2 * 4095, in.begin()));
  }
  // Destroyed without pcm_close: the destructor releases what is left.
}

TEST(Stream, NeverInitialisedObjectDoesNothing) {
  Czarvpcmchange s;
  std::vector<unsigned char> in(20000, 1);
  // The 0xAA fill makes a stray write visible: the count below must still find all 1000 bytes.
  std::vector<unsigned char> out(1000, 0xAA);
  EXPECT_EQ(change(s, in, out), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0xAA), 1000);
  // Closing is harmless without a stream and may be repeated.
  EXPECT_EQ(s.pcm_close(), 0);
  EXPECT_EQ(s.pcm_close(), 0);
  EXPECT_EQ(change(s, in, out), 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// With its address space nearly used up the stream cannot get its buffers:
// pcm_init reports 0 and the object converts nothing. (Not under
// AddressSanitizer, whose shadow memory needs the address space.)
// Exits with 0 when the stream refuses cleanly.
[[noreturn]] void init_with_little_address_space() {
  Czarvpcmchange s;
  // Allocated before the limit is set, as these vectors would not fit under it either.
  std::vector<unsigned char> in(100000, 1), out(100000);
  long pages = 0;
  // The first number in statm is the total size of the address space in pages, the quantity that
  // RLIMIT_AS bounds.
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  // 64 KiB of headroom is far below the 276000 bytes that 138000 samples of 16 bits, the fill seen
  // in a full FIFO, take up.
  const rlimit limit{now + 64 * 1024, now + 64 * 1024};
  setrlimit(RLIMIT_AS, &limit);
  const int result = s.pcm_init(48000.0 / 44100.0, 0, 2, 16);
  const int got = s.pcm_change(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), true);
  // Leaves at once, without destructors or exit handlers that might need memory. The exit code is
  // the only report to the parent.
  std::_Exit(result == 0 && got == 0 ? 0 : 1);
}

TEST(StreamDeathTest, AllocationFailureLeavesTheObjectUnusable) {
  // The statement runs in a child process, so the lowered limit does not reach the other tests.
  EXPECT_EXIT(init_with_little_address_space(), ::testing::ExitedWithCode(0), "");
}
#endif

struct refused_case {
  const char* name;
  double ratio;
  int channels;
};

void PrintTo(const refused_case& c, std::ostream* os) { *os << c.name; }

class Refused : public ::testing::TestWithParam<refused_case> {};

TEST_P(Refused, LeavesTheObjectUnusable) {
  const refused_case& c = GetParam();
  Czarvpcmchange s;
  // 0 is the refusal; a good set-up returns a positive size.
  EXPECT_EQ(s.pcm_init(c.ratio, 0, c.channels, 16), 0);
  std::vector<unsigned char> in(100000, 3);
  std::vector<unsigned char> out(100000, 0xAA);
  EXPECT_EQ(change(s, in, out), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0xAA), 100000);
  // A refused set-up does not spoil the object for a good one.
  EXPECT_EQ(s.pcm_init(1.0, 0, 2, 16), 16380);
}

// NaN has its own case because each ordered comparison with it is false, so a test like ratio <= 0
// would let it pass. With 40 channels even 4095 frames are 163800 samples, more than the 138000
// that fit the FIFO. At ratio 0.0005 one output frame spans 2000 input frames, so a full FIFO
// would cover only 69 of them.
INSTANTIATE_TEST_SUITE_P(Arguments, Refused,
                         ::testing::Values(refused_case{"zero_ratio", 0.0, 2}, refused_case{"negative_ratio", -1.5, 2},
                                           refused_case{"nan_ratio", NAN, 2}, refused_case{"no_channels", 1.0, 0},
                                           refused_case{"negative_channels", 1.0, -2},
                                           refused_case{"window_beyond_fifo", 1.0, 40},
                                           refused_case{"tiny_ratio", 0.0005, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadInput, ZeroAndNegativeLengthsAddNothing) {
  Czarvpcmchange s;
  const int block = s.pcm_init(1.0, 0, 1, 16);
  std::vector<unsigned char> in(100, 0);
  std::vector<unsigned char> out(8 * block);
  EXPECT_EQ(s.pcm_change(in.data(), 0, out.data(), static_cast<int>(out.size()), true), 0);
  EXPECT_EQ(s.pcm_change(in.data(), -50, out.data(), static_cast<int>(out.size()), true), 0);
  // A null input with a positive length counts as no input.
  EXPECT_EQ(s.pcm_change(nullptr, 50, out.data(), static_cast<int>(out.size()), true), 0);
  EXPECT_EQ(s.fifo_fill, 0);
}

TEST(BadInput, OddByteCountDropsTheLastByte) {
  Czarvpcmchange s;
  const int block = s.pcm_init(1.0, 0, 1, 16);
  // At ratio 1 the first block uses up exactly these 4097 samples, so the FIFO is empty afterwards
  // and a leftover byte would not go unnoticed.
  const std::vector<int> samples = ramp(4097);
  std::vector<unsigned char> in = to_bytes16(samples);
  in.push_back(0x7F);
  std::vector<unsigned char> out(8 * block);
  EXPECT_EQ(change(s, in, out), 2 * 4095);
  EXPECT_EQ(s.fifo_fill, 0);
  const auto values = from_bytes16(std::vector<unsigned char>(out.begin(), out.begin() + 2 * 4095));
  EXPECT_TRUE(std::equal(values.begin(), values.end(), samples.begin()));
}

TEST(BadInput, ChunkLargerThanTheFreeFifoIsCut) {
  Czarvpcmchange s;
  const int block = s.pcm_init(1.0, 0, 1, 16);
  const std::vector<int> first = ramp(200000);
  std::vector<unsigned char> a = to_bytes16(first);
  // No out room: nothing is converted and the FIFO takes what fits.
  EXPECT_EQ(s.pcm_change(a.data(), static_cast<int>(a.size()), nullptr, 0, true), 0);
  // Of the 200000 samples offered, 138000 fit; the other 62000 are dropped, not kept for later.
  EXPECT_EQ(s.fifo_fill, 138000);
  std::vector<unsigned char> b = to_bytes16(std::vector<int>(20000, -5));
  std::vector<unsigned char> out(200000 * 2);
  const int cap = static_cast<int>(out.size());
  // Draining first makes room, so that the second input fits whole.
  int got = s.pcm_change(nullptr, 0, out.data(), cap, true);
  got += s.pcm_change(b.data(), static_cast<int>(b.size()), out.data() + got, cap - got, true);
  const auto values = from_bytes16(std::vector<unsigned char>(out.begin(), out.begin() + got));
  ASSERT_GT(values.size(), 140000u);
  // The constant -5 must follow directly after sample 138000: nothing of the cut part appears, and
  // no gap is left at the seam.
  EXPECT_TRUE(std::equal(values.begin(), values.begin() + 138000, first.begin()));
  EXPECT_TRUE(std::all_of(values.begin() + 138000, values.end(), [](int v) { return v == -5; }));
  (void)block;
}

TEST(BadInput, OutCapacityBelowOneBlockKeepsTheInput) {
  Czarvpcmchange s;
  const int block = s.pcm_init(1.0, 0, 1, 16);
  const std::vector<int> samples = ramp(9000);
  std::vector<unsigned char> in = to_bytes16(samples);
  std::vector<unsigned char> out(8 * block);
  // One byte short of a block gives no output at all, not a part of one. A negative capacity in
  // the next call counts as no room.
  EXPECT_EQ(s.pcm_change(in.data(), static_cast<int>(in.size()), out.data(), 2 * 4095 - 1, true), 0);
  EXPECT_EQ(s.pcm_change(nullptr, 0, out.data(), -7, true), 0);
  // Nothing was lost: with room the same samples come out.
  const int got = s.pcm_change(nullptr, 0, out.data(), static_cast<int>(out.size()), true);
  // 9000 samples hold two blocks of 4095 mono frames of 2 bytes each.
  EXPECT_EQ(got, 2 * 2 * 4095);
  const auto values = from_bytes16(std::vector<unsigned char>(out.begin(), out.begin() + got));
  EXPECT_TRUE(std::equal(values.begin(), values.end(), samples.begin()));
  // Exactly one block of room holds one block.
  std::vector<unsigned char> more = to_bytes16(ramp(9000));
  // With the samples left over from before there is input for two blocks, so here the capacity
  // alone stops the call after one.
  EXPECT_EQ(s.pcm_change(more.data(), static_cast<int>(more.size()), out.data(), 2 * 4095, true), 2 * 4095);
}

}  // namespace
