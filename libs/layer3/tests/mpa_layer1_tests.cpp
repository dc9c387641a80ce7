// Layer I: no encoder at hand writes it, so the tests build frames bit by
// bit (random allocations, scale factors and samples) and decode them with
// libmpg123 and with our library. Same tolerance as the other layers.
#include "layer3/mp3_exports.h"
#include "mpa_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace mpa_test;

namespace {

class bit_writer {
public:
  explicit bit_writer(size_t bytes) : data_(bytes, 0) {}
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i, ++pos_)
      if (value >> i & 1) data_[pos_ >> 3] |= uint8_t(0x80 >> (pos_ & 7));
  }
  std::vector<unsigned char> data_;

private:
  size_t pos_ = 0;
};

struct layer1_frame_spec {
  bool mpeg2;          // 22050 Hz at 256 kbit/s, else 44100 Hz at 384 kbit/s
  int mode;            // 0 stereo, 1 joint, 2 dual, 3 single channel
  int mode_extension;  // joint stereo bound 4 (ext + 1)
  int alloc[2][32];    // 0: none, 1-14: alloc + 1 bits per sample, 15: not allowed
};

// Frame sizes without padding: (12 x 384000 / 44100) x 4 and (12 x 256000 / 22050) x 4.
int frame_bytes(const layer1_frame_spec& spec) { return spec.mpeg2 ? 556 : 416; }

std::vector<unsigned char> build_frame(const layer1_frame_spec& spec, std::mt19937& rng, bool zero_samples_from = false,
                                       int zero_from_sb = 32) {
  bit_writer w(size_t(frame_bytes(spec)));
  w.put(spec.mpeg2 ? 0xFFF7 : 0xFFFF, 16);  // sync, version, Layer I, no CRC
  w.put(spec.mpeg2 ? 0xE0 : 0xC0, 8);       // bit rate, sample rate, no padding
  w.put(uint32_t(spec.mode << 6 | spec.mode_extension << 4), 8);
  const int channels = spec.mode == 3 ? 1 : 2;
  const int bound = channels == 1 ? 32 : spec.mode == 1 ? 4 * (spec.mode_extension + 1) : 32;
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) w.put(uint32_t(spec.alloc[ch][sb]), 4);
  auto alloc_of = [&](int ch, int sb) { return sb < bound ? spec.alloc[ch][sb] : spec.alloc[0][sb]; };
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < channels; ++ch) {
      int a = alloc_of(ch, sb);
      if (a != 0 && a != 15) w.put(uint32_t(10 + rng() % 30), 6);
    }
  for (int blk = 0; blk < 12; ++blk)
    for (int sb = 0; sb < 32; ++sb)
      for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
        int a = alloc_of(ch, sb);
        if (a == 0 || a == 15) continue;
        const int bits = a + 1;
        // All ones is not a valid code; the midpoint codes zero.
        uint32_t code = uint32_t(rng() % ((1u << bits) - 1));
        if (zero_samples_from && sb >= zero_from_sb) code = (1u << (bits - 1)) - 1;
        w.put(code, bits);
      }
  return w.data_;
}

std::vector<int16_t> decode_frames(const std::vector<std::vector<unsigned char>>& frames) {
  std::vector<mp3_frame_rec> recs(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    std::memset(&recs[i], 0, sizeof recs[i]);
    std::memcpy(recs[i].frame, frames[i].data(), frames[i].size());
    recs[i].length = int32_t(frames[i].size());
  }
  std::vector<int16_t> pcm(frames.size() * 768 + 1);
  mp3_init(0);
  EXPECT_EQ(mp3_open(0, &recs[0]), 0);
  int n = mp3_play(0, recs.data(), int(recs.size()), reinterpret_cast<unsigned char*>(pcm.data()), int(pcm.size() * 2));
  mp3_close(0);
  EXPECT_GE(n, 0);
  pcm.resize(size_t(std::max(n, 0)) / 2);
  return pcm;
}

layer1_frame_spec random_spec(bool mpeg2, int mode, int mode_extension, std::mt19937& rng) {
  layer1_frame_spec s{mpeg2, mode, mode_extension, {}};
  for (int ch = 0; ch < 2; ++ch)
    for (int sb = 0; sb < 24; ++sb)
      if (rng() % 3 == 0) s.alloc[ch][sb] = 1 + int(rng() % 9);
  return s;
}

struct layer1_case {
  const char* name;
  int mode, mode_extension, channels;
  bool mpeg2 = false;
};

void PrintTo(const layer1_case& c, std::ostream* os) { *os << c.name; }

class layer1_against_reference : public testing::TestWithParam<layer1_case> {};

TEST_P(layer1_against_reference, matches_libmpg123) {
  const layer1_case& c = GetParam();
  std::mt19937 rng(1234);
  std::vector<std::vector<unsigned char>> frames;
  std::vector<unsigned char> file;
  for (int i = 0; i < 24; ++i) {
    frames.push_back(build_frame(random_spec(c.mpeg2, c.mode, c.mode_extension, rng), rng));
    file.insert(file.end(), frames.back().begin(), frames.back().end());
  }
  pcm_stream ours;
  ours.samples = decode_frames(frames);
  ours.channels = c.channels;
  const pcm_stream ref = reference_decode(file);
  ASSERT_EQ(ref.channels, c.channels);
  ASSERT_EQ(ours.samples.size(), size_t(24 * 384 * c.channels));
  EXPECT_EQ(ref.samples.size(), ours.samples.size());
  const difference d = compare(ours, ref);
  EXPECT_LE(d.max_abs, 2.0) << "rms " << d.rms;
  EXPECT_LE(d.rms, 0.75);
}

const layer1_case LAYER1_CASES[] = {
    {"stereo", 0, 0, 2},
    {"joint_bound_12", 1, 2, 2},
    {"joint_bound_4", 1, 0, 2},
    {"dual_channel", 2, 0, 2},
    {"single_channel", 3, 0, 1},
    {"mpeg2_stereo", 0, 0, 2, true},
    {"mpeg2_single_channel", 3, 0, 1, true},
};

INSTANTIATE_TEST_SUITE_P(frames, layer1_against_reference, testing::ValuesIn(LAYER1_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(layer1, allocation_15_is_silent) {
  std::mt19937 rng(7);
  layer1_frame_spec s{false, 0, 0, {}};
  s.alloc[0][5] = 15;
  s.alloc[1][9] = 15;
  auto pcm = decode_frames({build_frame(s, rng), build_frame(s, rng)});
  ASSERT_EQ(pcm.size(), 2u * 384 * 2);
  for (int16_t v : pcm) ASSERT_EQ(v, 0);
}

TEST(layer1, subband_31_carries_no_signal) {
  layer1_frame_spec s{false, 0, 0, {}};
  s.alloc[0][3] = s.alloc[1][3] = 7;
  s.alloc[0][31] = s.alloc[1][31] = 9;
  std::mt19937 a(99), b(99);
  auto with_top = decode_frames({build_frame(s, a), build_frame(s, a)});
  auto silent_top = decode_frames({build_frame(s, b, true, 31), build_frame(s, b, true, 31)});
  EXPECT_EQ(with_top, silent_top);
}

}  // namespace
