// The stateless routines: channel pick, channel change, width change, mixing.
#include <gtest/gtest.h>

#include "pcm_test_util.h"
#include "zarvresample/zarvpcmchange.h"

using pcmtest::from_bytes16;
using pcmtest::to_bytes16;

namespace {

TEST(GetChannel, PicksOneChannel) {
  Czarvpcmchange s;
  auto src = to_bytes16({1, -1, 2, -2, 3, -3});
  std::vector<unsigned char> dst(12);
  // Channels count from 0, so 1 picks the second sample of each pair, and 12 stereo bytes shrink
  // to 6.
  EXPECT_EQ(s.pcm_getch(src.data(), dst.data(), 12, 2, 1, 16), 6);
  dst.resize(6);
  EXPECT_EQ(from_bytes16(dst), (std::vector<int>{-1, -2, -3}));
  std::vector<unsigned char> bytes = {10, 20, 30, 11, 21, 31};
  std::vector<unsigned char> one(2);
  EXPECT_EQ(s.pcm_getch(bytes.data(), one.data(), 6, 3, 2, 8), 2);
  EXPECT_EQ(one, (std::vector<unsigned char>{30, 31}));
}

TEST(GetChannel, RefusesChannelsItDoesNotHave) {
  Czarvpcmchange s;
  unsigned char buf[8] = {};
  // Index 2 is one past the last of two channels. Bad channel arguments give -1, while a negative
  // length counts as empty input and gives 0.
  EXPECT_EQ(s.pcm_getch(buf, buf, 8, 2, 2, 16), -1);
  EXPECT_EQ(s.pcm_getch(buf, buf, 8, 2, -1, 16), -1);
  EXPECT_EQ(s.pcm_getch(buf, buf, 8, 0, 0, 16), -1);
  EXPECT_EQ(s.pcm_getch(buf, buf, -8, 2, 0, 16), 0);
}

TEST(ChannelChange, MonoToStereoDoublesEverySample) {
  Czarvpcmchange s;
  auto src = to_bytes16({5, -7, 32767});
  std::vector<unsigned char> dst(12);
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), 6, 1, 2, 16), 12);
  EXPECT_EQ(from_bytes16(dst), (std::vector<int>{5, 5, -7, -7, 32767, 32767}));
  // In place works too.
  std::vector<unsigned char> buf = {1, 2, 3, 0, 0, 0};
  // The buffer already has room for the doubled result. Going from front to back would overwrite
  // the 2 with a copy of the 1 before it was read, so the order of the writes matters here.
  EXPECT_EQ(s.pcm_chchange(buf.data(), buf.data(), 3, 1, 2, 8), 6);
  EXPECT_EQ(buf, (std::vector<unsigned char>{1, 1, 2, 2, 3, 3}));
}

TEST(ChannelChange, StereoToMonoMixes) {
  Czarvpcmchange s;
  // Mixing is not a plain sum or average: for samples of the same sign the sum is reduced by about
  // their product over full scale. 1000 and 1000 give 2000 - 1000 * 1000 / 32768, about 1970. Two
  // samples of -32768 end at -32767.
  auto src = to_bytes16({1000, 1000, -1000, -1000, 32767, 32767, -32768, -32768});
  std::vector<unsigned char> dst(8);
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), 16, 2, 1, 16), 8);
  // The full-scale pair saturates instead of wrapping to -32768.
  EXPECT_EQ(from_bytes16(dst), (std::vector<int>{1970, -1970, 32767, -32767}));
  std::vector<unsigned char> bytes = {128, 128, 255, 255, 0, 0};
  std::vector<unsigned char> mono(3);
  EXPECT_EQ(s.pcm_chchange(bytes.data(), mono.data(), 6, 2, 1, 8), 3);
  // 8-bit samples mix around the silence value: two loud samples stay loud.
  EXPECT_EQ(mono, (std::vector<unsigned char>{128, 255, 1}));
}

TEST(ChannelChange, RefusalsAndOddLengths) {
  Czarvpcmchange s;
  std::vector<unsigned char> src(16), dst(32);
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), 16, 2, 3, 16), -1);
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), 16, 0, 1, 16), -1);
  // Equal channel counts are no refusal: the result is the input length.
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), 16, 2, 2, 16), 16);
  // Only whole samples and frames are converted, and counted.
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), 7, 1, 2, 16), 12);
  // Six bytes hold one stereo frame of 4 and half of another, so one mono sample of 2 bytes comes
  // out.
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), 6, 2, 1, 16), 2);
  EXPECT_EQ(s.pcm_chchange(src.data(), dst.data(), -4, 1, 2, 16), 0);
}

TEST(WidthChange, EightAndSixteenBits) {
  Czarvpcmchange s;
  std::vector<unsigned char> bytes = {0, 128, 255};
  std::vector<unsigned char> wide(6);
  EXPECT_EQ(s.pcm_bitchange(bytes.data(), wide.data(), 3, 8, 16), 6);
  EXPECT_EQ(from_bytes16(wide), (std::vector<int>{-32768, 0, 32512}));
  // Narrowing divides by 256 towards zero and adds 128. So -1 and 255 both land on the silence
  // value 128, and -257 gives -1 + 128 = 127; an arithmetic shift would turn -1 into 127 instead.
  auto src = to_bytes16({-32768, 32767, -1, 255, -257});
  std::vector<unsigned char> narrow(5);
  EXPECT_EQ(s.pcm_bitchange(src.data(), narrow.data(), 10, 16, 8), 5);
  EXPECT_EQ(narrow, (std::vector<unsigned char>{0, 255, 128, 128, 127}));
  EXPECT_EQ(s.pcm_bitchange(bytes.data(), wide.data(), 3, 8, 8), 3);
  // Widths other than 8 and 16 are refused on either side.
  EXPECT_EQ(s.pcm_bitchange(bytes.data(), wide.data(), 3, 8, 12), -1);
  EXPECT_EQ(s.pcm_bitchange(bytes.data(), wide.data(), 3, 24, 16), -1);
}

TEST(Combine, MixesIntoTheFirstBuffer) {
  Czarvpcmchange s;
  // The result replaces the samples in a, by the same mixing rule as the stereo to mono change:
  // 1000 with 1000 gives 1970, and 0 with 500 leaves 500.
  auto a = to_bytes16({1000, -1000, 0, 32767});
  auto b = to_bytes16({1000, -1000, 500, 32767});
  EXPECT_EQ(s.pcm_combine(a.data(), b.data(), 8, 16), 8);
  EXPECT_EQ(from_bytes16(a), (std::vector<int>{1970, -1970, 500, 32767}));
  std::vector<unsigned char> x = {128, 0, 200}, y = {128, 0, 255};
  EXPECT_EQ(s.pcm_combine(x.data(), y.data(), 3, 8), 3);
  EXPECT_EQ(x, (std::vector<unsigned char>{128, 1, 255}));
  EXPECT_EQ(s.pcm_combine(x.data(), y.data(), 3, 12), -1);
  // Seven bytes hold three whole samples, so 6 bytes are counted.
  EXPECT_EQ(s.pcm_combine(a.data(), b.data(), 7, 16), 6);
}

}  // namespace
