// Round trips through the sound stand-ins, checked against ffprobe, and
// the zirezo compress contract.
#include "codecs/codec_api.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>

using namespace codec_test;

namespace {

int frame_length(const std::uint8_t* p, std::size_t n) {
  // Layer III frame length, MPEG-1 and MPEG-2, enough to walk our output.
  if (n < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return -1;
  static const int kbps1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kbps2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  const bool mpeg1 = (p[1] >> 3 & 3) == 3;
  const int rates[] = {44100, 48000, 32000};
  const int rate = rates[(p[2] >> 2) & 3] / (mpeg1 ? 1 : 2);
  const int kbps = (mpeg1 ? kbps1 : kbps2)[p[2] >> 4];
  return (mpeg1 ? 144 : 72) * kbps * 1000 / rate + ((p[2] >> 1) & 1);
}

struct mp3_case {
  const char* name;
  int kind;  // 0 CBR, 1 VBR, 2 ABR
  int rate, channels;
};

}  // namespace

class WaveEnmp3 : public ::testing::TestWithParam<mp3_case> {};

TEST_P(WaveEnmp3, GivesWholeFramesThatFfprobeReadsAsTheTone) {
  const mp3_case c = GetParam();
  library lib("wave_enmp3");
  ASSERT_TRUE(lib.loaded());
  int samples = 0, capacity = 0, r = -1;
  switch (c.kind) {
    case 0: r = lib.get<wave_enmp3init_new_fn>("wave_enmp3init_new")(&samples, &capacity, c.rate, 128, c.channels, 1); break;
    case 1:
      r = lib.get<wave_enmp3init_vbr_fn>("wave_enmp3init_vbr")(&samples, &capacity, c.rate, 128, c.channels, 1, 4, 32, 256);
      break;
    case 2: r = lib.get<wave_enmp3init_abr_fn>("wave_enmp3init_abr")(&samples, &capacity, c.rate, 128, c.channels, 1, 96); break;
  }
  ASSERT_EQ(r, 0);
  ASSERT_GT(samples, 0);
  ASSERT_GT(capacity, 0);
  auto code = lib.get<wave_enmp3code_fn>("wave_enmp3code");
  auto end = lib.get<wave_enmp3end_fn>("wave_enmp3end");
  const auto tone = make_tone(c.rate, c.channels, 2.0);
  std::vector<std::uint8_t> file, out(capacity);
  auto take = [&](int n) {
    ASSERT_LE(n, capacity);
    if (n <= 0) return;
    ASSERT_EQ(out[0], 0xFF);
    // The output is a run of complete frames.
    int pos = 0;
    while (pos < n) {
      const int len = frame_length(&out[pos], n - pos);
      ASSERT_GT(len, 0);
      pos += len;
    }
    ASSERT_EQ(pos, n);
    file.insert(file.end(), out.begin(), out.begin() + n);
  };
  for (std::size_t at = 0; at + samples <= tone.size(); at += samples) take(code(&tone[at], samples, out.data()));
  take(end(out.data()));

  temp_dir dir;
  write_file(dir.file("out.mp3"), file);
  const auto fields = probe(dir.file("out.mp3"), "a:0");
  EXPECT_EQ(fields.at("codec_name"), "mp3");
  EXPECT_EQ(fields.at("sample_rate"), std::to_string(c.rate));
  EXPECT_EQ(fields.at("channels"), std::to_string(c.channels));
  EXPECT_NEAR(decoded_audio_seconds(dir.file("out.mp3")), 2.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Modes, WaveEnmp3,
                         ::testing::Values(mp3_case{"cbr_stereo", 0, 44100, 2}, mp3_case{"vbr_stereo", 1, 44100, 2},
                                           mp3_case{"abr_mono", 2, 22050, 1}, mp3_case{"cbr_mono", 0, 32000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Zirezo, UncompressGivesBackExactlyWhatCompressTook) {
  library lib("zirezo");
  auto compress_fn = lib.get<zirezo_compress_fn>("compress");
  auto uncompress_fn = lib.get<zirezo_uncompress_fn>("uncompress");
  ASSERT_TRUE(compress_fn && uncompress_fn);
  const auto picture = make_picture(192, 128, 3, false);
  std::vector<std::uint8_t> packed(8192 + picture.size()), back(picture.size());
  unsigned long packed_len = packed.size();
  ASSERT_EQ(compress_fn(packed.data(), &packed_len, picture.data(), picture.size()), Z_OK);
  EXPECT_LT(packed_len, picture.size());
  unsigned long back_len = back.size();
  ASSERT_EQ(uncompress_fn(back.data(), &back_len, packed.data(), packed_len), Z_OK);
  EXPECT_EQ(back_len, picture.size());
  EXPECT_EQ(back, picture);
}

TEST(Zirezo, TooSmallOutputAndBrokenDataAreFailures) {
  library lib("zirezo");
  auto compress_fn = lib.get<zirezo_compress_fn>("compress");
  auto uncompress_fn = lib.get<zirezo_uncompress_fn>("uncompress");
  const auto picture = make_picture(64, 64, 0, false);
  std::vector<std::uint8_t> tiny(16);
  unsigned long len = tiny.size();
  EXPECT_LT(compress_fn(tiny.data(), &len, picture.data(), picture.size()), 0);

  std::vector<std::uint8_t> packed(picture.size() + 1024);
  unsigned long packed_len = packed.size();
  ASSERT_EQ(compress_fn(packed.data(), &packed_len, picture.data(), picture.size()), Z_OK);
  std::vector<std::uint8_t> back(picture.size());
  unsigned long back_len = back.size();
  // Truncated stream.
  EXPECT_LT(uncompress_fn(back.data(), &back_len, packed.data(), packed_len / 2), 0);
  // Corrupted body.
  for (unsigned long i = 2; i < packed_len; i += 7) packed[i] ^= 0x5A;
  back_len = back.size();
  EXPECT_LT(uncompress_fn(back.data(), &back_len, packed.data(), packed_len), 0);
  // Output capacity smaller than the data.
  packed_len = packed.size();
  compress_fn(packed.data(), &packed_len, picture.data(), picture.size());
  back_len = 100;
  EXPECT_LT(uncompress_fn(back.data(), &back_len, packed.data(), packed_len), 0);
}
