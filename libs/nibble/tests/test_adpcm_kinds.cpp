// The WAVE-tag ADPCM kinds and the IMA block decoder against libavcodec:
// streams that ffmpeg encodes where it has an encoder, random blocks with
// valid headers where it has only a decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "adpcm_reference.h"
#include "ima_block.h"
#include "zarvnibble.h"
#include "zarvtest/tools.h"

namespace {

std::vector<bytes> split_blocks(const bytes& data, int block_align) {
  std::vector<bytes> blocks;
  for (std::size_t pos = 0; pos < data.size(); pos += static_cast<std::size_t>(block_align)) {
    const std::size_t end = std::min(data.size(), pos + static_cast<std::size_t>(block_align));
    blocks.emplace_back(data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(end));
  }
  return blocks;
}

// Decodes the blocks through the exported interface, one call per block.
samples decode_blocks(int mode, int channels, const std::vector<bytes>& blocks) {
  zarv_adpcm_init(mode);
  samples out;
  std::vector<short> buf;
  for (const bytes& b : blocks) {
    buf.assign(b.size() * 4 + 64, 0);
    const int n = zarv_adpcm_decode(b.data(), static_cast<int>(b.size()), buf.data(), 0, 16, channels);
    EXPECT_GE(n, 0);
    if (n > 0) out.insert(out.end(), buf.begin(), buf.begin() + n / 2);
  }
  return out;
}

// Two different signals so that a channel mix-up shows.
std::string stereo_source(int rate) {
  return "-f lavfi -i \"aevalsrc=exprs=0.6*sin(2*PI*440*t)+0.2*sin(2*PI*5000*t)|0.5*sin(2*PI*1234*t)*sin(2*PI*3*t):s=" +
         std::to_string(rate) + ":d=0.5\"";
}

class encoded_adpcm : public ::testing::Test {
protected:
  void SetUp() override {
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_FALSE(dir_.path().empty());
  }

  // Encodes a test signal with the codec into WAV and decodes it with
  // ffmpeg to the reference samples.
  void make(const std::string& codec, int channels, wav_file& wav, samples& ref) {
    const std::string wav_path = dir_.file("in.wav"), raw_path = dir_.file("ref.raw");
    ASSERT_TRUE(zarvtest::run_ffmpeg(stereo_source(22050) + " -ac " + std::to_string(channels) + " -c:a " + codec +
                                     " " + wav_path));
    ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + wav_path + " -f s16le -c:a pcm_s16le " + raw_path));
    ASSERT_TRUE(read_wav(wav_path, wav));
    ref = read_s16le(raw_path);
    ASSERT_FALSE(ref.empty());
  }
  zarvtest::temp_dir dir_;
};

struct encoded_case {
  const char* codec;
  int tag;
  int channels;
};

// Microsoft and Yamaha ADPCM decode exactly as libavcodec does.
TEST_F(encoded_adpcm, microsoft_and_yamaha_match_libavcodec_exactly) {
  const encoded_case cases[] = {
      {"adpcm_ms", 2, 1}, {"adpcm_ms", 2, 2}, {"adpcm_yamaha", 32, 1}, {"adpcm_yamaha", 32, 2}};
  for (const encoded_case& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " channels " + std::to_string(c.channels));
    wav_file wav;
    samples ref;
    make(c.codec, c.channels, wav, ref);
    ASSERT_EQ(wav.format_tag, c.tag);
    const samples ours = decode_blocks(c.tag, c.channels, split_blocks(wav.data, wav.block_align));
    ASSERT_EQ(ours.size(), ref.size());
    EXPECT_EQ(ours, ref);
  }
}

// IMA ADPCM (tag 17): the header's predictor is each block's first sample,
// as libavcodec outputs it.
TEST_F(encoded_adpcm, ima_wav_matches_libavcodec_exactly) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    wav_file wav;
    samples ref;
    make("adpcm_ima_wav", channels, wav, ref);
    ASSERT_EQ(wav.format_tag, 17);
    const samples ours = decode_blocks(17, channels, split_blocks(wav.data, wav.block_align));
    ASSERT_EQ(ours.size(), ref.size());
    EXPECT_EQ(ours, ref);
  }
}

// Random nibbles behind a valid header: every code path of the kinds that
// only libavcodec's decoder knows.
bytes random_block(std::mt19937& rng, std::size_t size) {
  bytes b(size);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  return b;
}

void put16(bytes& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xff);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
}

TEST(random_blocks, dk4_matches_libavcodec_exactly) {
  std::mt19937 rng(4);
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<bytes> blocks;
    for (int i = 0; i < 20; ++i) {
      bytes b = random_block(rng, 512);
      for (int c = 0; c < channels; ++c) {
        b[4 * c + 2] = static_cast<std::uint8_t>(rng() % 89);
        b[4 * c + 3] = 0;  // libavcodec reads the index as 16 bits
      }
      blocks.push_back(b);
    }
    const samples ref = reference_decode(AV_CODEC_ID_ADPCM_IMA_DK4, channels, 22050, 512, blocks);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(decode_blocks(97, channels, blocks), ref);
  }
}

TEST(random_blocks, ima_wav_matches_libavcodec_exactly) {
  std::mt19937 rng(17);
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<bytes> blocks;
    for (int i = 0; i < 20; ++i) {
      bytes b = random_block(rng, 256);
      for (int c = 0; c < channels; ++c) {
        b[4 * c + 2] = static_cast<std::uint8_t>(rng() % 89);
        b[4 * c + 3] = 0;
      }
      blocks.push_back(b);
    }
    const samples ref = reference_decode(AV_CODEC_ID_ADPCM_IMA_WAV, channels, 22050, 256, blocks);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(decode_blocks(17, channels, blocks), ref);
  }
}

// DK3 takes a byte only while another one follows, so the block's last byte
// (and the round it would start) is left out where libavcodec decodes it;
// frames beyond 16 bits saturate where libavcodec keeps the low 16 bits.
TEST(random_blocks, dk3_matches_libavcodec_up_to_its_last_byte) {
  std::mt19937 rng(3);
  for (int i = 0; i < 20; ++i) {
    bytes b = random_block(rng, 1024);
    b[14] = static_cast<std::uint8_t>(rng() % 89);
    b[15] = static_cast<std::uint8_t>(rng() % 89);
    zarv_adpcm_init(98);
    std::vector<short> ours(8192);
    const int n = zarv_adpcm_decode(b.data(), 1024, ours.data(), 0, 16, 2) / 2;
    const samples ref = reference_decode(AV_CODEC_ID_ADPCM_IMA_DK3, 2, 22050, 1024, {b});
    // 1008 bytes of nibbles, 2016 nibbles, 3 per two frames; the last
    // byte's two nibbles are not taken.
    EXPECT_EQ(n, (2014 / 3) * 2 * 2 + (2014 % 3 == 2 ? 2 : 0));
    ASSERT_LE(static_cast<std::size_t>(n), ref.size());
    for (int k = 0; k < n; ++k) {
      if (ours[k] == 32767 || ours[k] == -32768) continue;
      ASSERT_EQ(ours[k], ref[k]) << "block " << i << " value " << k;
    }
  }
}

TEST(random_blocks, creative_matches_libavcodec_exactly_across_blocks) {
  std::mt19937 rng(5);
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<bytes> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(random_block(rng, 300));
    EXPECT_EQ(zarv_adpcm_init(512), 511);
    const samples ref = reference_decode(AV_CODEC_ID_ADPCM_CT, channels, 22050, 300, blocks);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(decode_blocks(512, channels, blocks), ref);
  }
}

// AMV sound: the 8-byte header holds the sample count where the decoder
// skips it; the step index is read as 16 bits and limited.
TEST(random_blocks, ima_blocks_match_libavcodec_amv_exactly) {
  std::mt19937 rng(6);
  std::vector<bytes> blocks;
  for (int i = 0; i < 20; ++i) {
    const std::size_t len = 9 + rng() % 700;
    bytes b = random_block(rng, len);
    put16(b, 2, static_cast<int>(rng() % 89));
    const std::uint32_t count = static_cast<std::uint32_t>(2 * (len - 8));
    for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<std::uint8_t>(count >> (8 * k));
    blocks.push_back(b);
  }
  const samples ref = reference_decode(AV_CODEC_ID_ADPCM_IMA_AMV, 1, 22050, 0, blocks);
  ASSERT_FALSE(ref.empty());
  EXPECT_EQ(decode_blocks(99980, 1, blocks), ref);
}

TEST(block_sizes, whole_blocks_give_the_expected_sample_counts) {
  struct size_case {
    int mode, channels, len, bytes_out;
  };
  const size_case cases[] = {
      {2, 1, 2048, 8168},     // 2 header samples + 2 x 2041
      {17, 2, 1024, 4068},    // 2 header samples + 2 x 8 x (1024 - 8) / 8
      {99980, 1, 264, 1024},  // 512 samples
      {97, 2, 108, 4 + 400},  // header predictors + 2 per byte
      {32, 2, 100, 400},
  };
  std::mt19937 rng(7);
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.mode);
    bytes b = random_block(rng, static_cast<std::size_t>(c.len));
    if (c.mode == 2) b[0] = 3;
    zarv_adpcm_init(c.mode);
    std::vector<short> out(static_cast<std::size_t>(c.len) * 4);
    EXPECT_EQ(zarv_adpcm_decode(b.data(), c.len, out.data(), 0, 16, c.channels), c.bytes_out);
  }
  std::vector<short> out(1024);
  bytes b = random_block(rng, 264);
  EXPECT_EQ(ima_block_decode(b.data(), 264, 0, out.data()), 512);
  EXPECT_EQ(ima_block_decode(b.data(), 8, 0, out.data()), 0);
}

// Header step indexes from the stream are limited before they index the
// step table, whatever the header holds.
TEST(block_headers, out_of_range_step_indexes_are_limited) {
  bytes b(64, 0x77);
  std::vector<short> out(256), ref_out(256);
  put16(b, 2, 0x7fff);
  ima_block_decode(b.data(), 64, 0, out.data());
  put16(b, 2, 88);
  ima_block_decode(b.data(), 64, 0, ref_out.data());
  EXPECT_EQ(out, ref_out);
  put16(b, 2, -5);
  ima_block_decode(b.data(), 64, 0, out.data());
  put16(b, 2, 0);
  ima_block_decode(b.data(), 64, 0, ref_out.data());
  EXPECT_EQ(out, ref_out);
}

}  // namespace
