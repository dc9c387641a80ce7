// Round trips through the sound stand-ins, checked against ffprobe, and
// the zirezo compress contract.
#include "codecs/codec_api.h"
#include "zarvtest/codec_test.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>

using namespace codec_test;
using namespace zarvtest;

namespace {

// Runs a generated tone through the MP3, AAC and AMR encoder libraries and a picture through the
// zirezo pair. What an encoder returns is gathered into a playable file: bare MP3 frames, AAC
// frames behind ADTS headers, AMR frames behind the format's opening line. The file then goes to
// ffprobe for its codec, and its decoded length is compared with the sound that went in. AAC and
// AMR frames also pass through their own decoder library. The frame walker here serves the MP3
// test, which wants whole frames from each call.
int frame_length(const std::uint8_t* p, std::size_t n) {
  // Layer III frame length, MPEG-1 and MPEG-2, enough to walk our output.
  if (n < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return -1;
  static const int kbps1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kbps2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  const bool mpeg1 = (p[1] >> 3 & 3) == 3;
  const int rates[] = {44100, 48000, 32000};
  // MPEG-2 runs at half the MPEG-1 sampling rates, so one table serves both: 44100 / 2 is the
  // 22050 Hz of the mono ABR case.
  const int rate = rates[(p[2] >> 2) & 3] / (mpeg1 ? 1 : 2);
  const int kbps = (mpeg1 ? kbps1 : kbps2)[p[2] >> 4];
  // A frame holds 1152 samples in MPEG-1 and 576 in MPEG-2, an eighth of which gives the 144 and
  // 72. At 128 kbit/s and 44100 Hz that is 18432000 / 44100 = 417 bytes, or 418 with the padding
  // bit set.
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
  program_library lib("wave_enmp3");
  ASSERT_TRUE(lib.loaded());
  // r starts as a failure, so a kind the switch does not know stops at the assertion after it.
  int samples = 0, capacity = 0, r = -1;
  switch (c.kind) {
    case 0:
      r = lib.get<wave_enmp3init_new_fn>("wave_enmp3init_new")(&samples, &capacity, c.rate, 128, c.channels, 1);
      break;
    case 1:
      r = lib.get<wave_enmp3init_vbr_fn>("wave_enmp3init_vbr")(&samples, &capacity, c.rate, 128, c.channels, 1, 4, 32,
                                                               256);
      break;
    case 2:
      r = lib.get<wave_enmp3init_abr_fn>("wave_enmp3init_abr")(&samples, &capacity, c.rate, 128, c.channels, 1, 96);
      break;
  }
  ASSERT_EQ(r, 0);
  ASSERT_GT(samples, 0);
  ASSERT_GT(capacity, 0);
  auto code = lib.get<wave_enmp3code_fn>("wave_enmp3code");
  auto end = lib.get<wave_enmp3end_fn>("wave_enmp3end");
  const auto tone = make_tone(c.rate, c.channels, 2.0);
  std::vector<std::uint8_t> file, out(capacity);
  // A failed ASSERT in here returns from the lambda only; the test itself carries on with the next
  // block.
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
    // Landing exactly on n proves that no frame was split between two calls.
    ASSERT_EQ(pos, n);
    file.insert(file.end(), out.begin(), out.begin() + n);
  };
  // Only whole blocks are coded. A rest shorter than one block is dropped, which the tolerance on
  // the decoded length has to absorb.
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

// The 22050 Hz case is the one that takes the MPEG-2 branch of frame_length; the other rates
// belong to MPEG-1.
INSTANTIATE_TEST_SUITE_P(Modes, WaveEnmp3,
                         ::testing::Values(mp3_case{"cbr_stereo", 0, 44100, 2}, mp3_case{"vbr_stereo", 1, 44100, 2},
                                           mp3_case{"abr_mono", 2, 22050, 1}, mp3_case{"cbr_mono", 0, 32000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Zirezo, UncompressGivesBackExactlyWhatCompressTook) {
  program_library lib("zirezo");
  auto compress_fn = lib.get<zirezo_compress_fn>("compress");
  auto uncompress_fn = lib.get<zirezo_uncompress_fn>("uncompress");
  ASSERT_TRUE(compress_fn && uncompress_fn);
  const auto picture = make_picture(192, 128, 3, false);
  std::vector<std::uint8_t> packed(8192 + picture.size()), back(picture.size());
  // The length argument carries the capacity in and the written length out, so it must be set
  // afresh before each call.
  unsigned long packed_len = packed.size();
  ASSERT_EQ(compress_fn(packed.data(), &packed_len, picture.data(), picture.size()), Z_OK);
  EXPECT_LT(packed_len, picture.size());
  unsigned long back_len = back.size();
  ASSERT_EQ(uncompress_fn(back.data(), &back_len, packed.data(), packed_len), Z_OK);
  EXPECT_EQ(back_len, picture.size());
  EXPECT_EQ(back, picture);
}

TEST(Zirezo, TooSmallOutputAndBrokenDataAreFailures) {
  program_library lib("zirezo");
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
  // The failed call may have changed the length, so the full capacity is put back; otherwise the
  // next failure could come from a short buffer instead of the damage.
  back_len = back.size();
  EXPECT_LT(uncompress_fn(back.data(), &back_len, packed.data(), packed_len), 0);
  // Output capacity smaller than the data.
  packed_len = packed.size();
  // Compressing again replaces the damaged bytes, which leaves the 100-byte capacity as the only
  // reason to fail.
  compress_fn(packed.data(), &packed_len, picture.data(), picture.size());
  back_len = 100;
  EXPECT_LT(uncompress_fn(back.data(), &back_len, packed.data(), packed_len), 0);
}

namespace {

// An ADTS header for one raw AAC-LC frame, from the AudioSpecificConfig.
std::vector<std::uint8_t> adts(const std::uint8_t* asc, const std::vector<std::uint8_t>& frame) {
  // The config packs five bits of object type, four of rate index and four of channels, and ADTS
  // stores the object type less one. Bytes 0x12 0x10 give profile 1, rate index 4 (44100 Hz) and 2
  // channels.
  const int profile = (asc[0] >> 3) - 1;
  const int rate_index = ((asc[0] & 7) << 1) | (asc[1] >> 7);
  const int channels = (asc[1] >> 3) & 0x0F;
  // The ADTS length counts its own seven header bytes and is spread over three bytes as 2, 8 and 3
  // bits. A 398-byte frame gives 405, stored as 0, 50 and 5.
  const std::size_t len = frame.size() + 7;
  std::vector<std::uint8_t> out = {0xFF,
                                   0xF1,
                                   std::uint8_t((profile << 6) | (rate_index << 2) | (channels >> 2)),
                                   std::uint8_t(((channels & 3) << 6) | (len >> 11)),
                                   std::uint8_t((len >> 3) & 0xFF),
                                   std::uint8_t(((len & 7) << 5) | 0x1F),
                                   0xFC};
  out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

}  // namespace

TEST(Aac, EncodedFramesAreAacForFfprobeAndDecodeBack) {
  program_library en("zarvaac_encode"), de("zarvaac_decode");
  ASSERT_TRUE(en.loaded() && de.loaded());
  std::uint8_t asc[64] = {};
  int asc_len = 0;
  const int samples = en.get<aacbuf_init_fn>("aacbuf_init")(44100, 2, 128, 6, 2, "123", asc, &asc_len);
  // 1024 samples for each of two channels; the loop steps through the tone by this count and
  // passes twice as many bytes.
  ASSERT_EQ(samples, 2048);
  ASSERT_GE(asc_len, 2);
  auto encode = en.get<aacbuf_encode_fn>("aacbuf_encode");
  const auto tone = make_tone(44100, 2, 2.0);
  std::vector<std::uint8_t> out(2 * samples), adts_file;
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::size_t at = 0; at + samples <= tone.size(); at += samples) {
    int duration = -1, second = -1;
    const int n = encode(&tone[at], 2 * samples, out.data(), int(out.size()), &duration, &second);
    ASSERT_GE(n, 0);
    // An empty result is allowed, as the encoder may hold input back. The expected duration is
    // therefore worked out from the frames received, not from the tone.
    if (n == 0) continue;
    EXPECT_EQ(duration, 1024);
    frames.emplace_back(out.begin(), out.begin() + n);
    const auto framed = adts(asc, frames.back());
    adts_file.insert(adts_file.end(), framed.begin(), framed.end());
  }
  en.get<aacbuf_close_fn>("aacbuf_close")();
  // Two seconds hold 86 whole blocks of 1024 samples, so a few may stay in the encoder without
  // failing this.
  ASSERT_GT(frames.size(), 80u);

  temp_dir dir;
  write_file(dir.file("out.aac"), adts_file);
  const auto fields = probe(dir.file("out.aac"), "a:0");
  EXPECT_EQ(fields.at("codec_name"), "aac");
  EXPECT_EQ(fields.at("sample_rate"), "44100");
  EXPECT_EQ(fields.at("channels"), "2");
  EXPECT_NEAR(decoded_audio_seconds(dir.file("out.aac")), 1024.0 * frames.size() / 44100, 0.05);

  int rate = 0, channels = 0;
  ASSERT_EQ(de.get<aacdecodebuf_init_fn>("aacdecodebuf_init")(asc, asc_len, 1000, 44100, &rate, &channels), 0);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);
  auto decode = de.get<aacbuf_decode_fn>("aacbuf_decode");
  std::vector<short> pcm(30000 / 2);
  double energy = 0;
  for (const auto& f : frames) {
    const int n = decode(f.data(), int(f.size()), 2048, pcm.data());
    ASSERT_EQ(n, 4096);
    for (int i = 0; i < n / 2; ++i) energy += double(pcm[i]) * pcm[i];
  }
  // The mean square of the samples, so the limit stands for an RMS level of 1000.
  EXPECT_GT(energy / (frames.size() * 2048.0), 1e6);  // the tone came back, not silence
  de.get<aacdecodebuf_close_fn>("aacdecodebuf_close")();
}

class AmrMode : public ::testing::TestWithParam<int> {};

TEST_P(AmrMode, FramesAreAmrNbForFfprobeAndDecodeBack) {
  program_library en("zarvamr_encode"), de("zarvamr_decode");
  ASSERT_TRUE(en.loaded() && de.loaded());
  void* state = nullptr;
  ASSERT_EQ(en.get<amrbuf_init_fn>("amrbuf_init")(GetParam(), &state), 0);
  EXPECT_NE(state, nullptr);
  auto encode = en.get<amrbuf_encode_fn>("amrbuf_encode");
  const auto tone = make_tone(8000, 1, 1.6);  // ten blocks of 1280 samples
  std::vector<std::uint8_t> file = {'#', '!', 'A', 'M', 'R', '\n'}, out(2048);
  // 1280 samples at 8000 Hz are 160 ms, which is eight AMR frames of 20 ms; the byte count passed
  // is twice the sample count.
  for (std::size_t at = 0; at + 1280 <= tone.size(); at += 1280) {
    int frames = 0;
    const int n = encode(&tone[at], 2560, out.data(), 2048, &frames);
    ASSERT_GT(n, 0);
    EXPECT_EQ(frames, 8);
    file.insert(file.end(), out.begin(), out.begin() + n);
  }
  en.get<amrbuf_close_fn>("amrbuf_close")();
  temp_dir dir;
  write_file(dir.file("out.amr"), file);
  EXPECT_EQ(probe(dir.file("out.amr"), "a:0").at("codec_name"), "amr_nb");
  EXPECT_NEAR(decoded_audio_seconds(dir.file("out.amr")), 1.6, 0.03);

  auto decode = de.get<amr_decode_fn>("amr_decode");
  ASSERT_EQ(de.get<amrdecode_init_fn>("amrdecode_init")(), 0);
  short pcm[160];
  int frames = 0;
  for (std::size_t at = 6; at < file.size();) {
    // Bits 3 to 5 of a frame's first byte select its mode, and the sizes include that byte. Type 7
    // carries 244 bits, 31 bytes, so 32 in all.
    const int size = (const int[]){13, 14, 16, 18, 20, 21, 27, 32}[(file[at] >> 3) & 7];
    ASSERT_EQ(decode(&file[at], size, pcm), 320);
    at += size;
    ++frames;
  }
  EXPECT_EQ(frames, 80);
  de.get<amrdecode_close_fn>("amrdecode_close")();
}

INSTANTIATE_TEST_SUITE_P(AllEightModes, AmrMode, ::testing::Values(475, 515, 59, 67, 74, 795, 102, 122));

TEST(Amr, UnknownModeValueIsRefused) {
  program_library en("zarvamr_encode");
  void* state = nullptr;
  // 123 sits right beside the valid 122, so a library that settled for the nearest mode would fail
  // here.
  EXPECT_LT(en.get<amrbuf_init_fn>("amrbuf_init")(123, &state), 0);
}
