// Layer I: no encoder at hand writes it, so the tests build frames bit by
// bit (random allocations, scale factors and samples) and decode them with
// libmpg123 and with our library: every sample within one step (our
// truncation toward zero), at every joint stereo bound and sample rate.
#include "layer3/mp3_exports.h"
#include "mpa_frame_writer.h"
#include "mpa_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace mpa_test;

namespace {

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

struct layer1_case {
  const char* name;
  int mode, mode_extension, channels;
  bool mpeg2 = false;
  // Every allocation (up to 15-bit samples) and scale factor in subbands
  // 0-30, CRC, and the padding of every other frame that 44100 Hz needs.
  bool full_range = false;
  int samplerate_index = 0;
};

l1_frame random_spec(const layer1_case& c, bool padding, std::mt19937& rng) {
  for (;;) {
    l1_frame s{c.mpeg2, c.mode, c.mode_extension, {}};
    s.samplerate_index = c.samplerate_index;
    const int subbands = c.full_range ? 31 : 24;
    for (int ch = 0; ch < 2; ++ch)
      for (int sb = 0; sb < subbands; ++sb)
        if (rng() % 3 == 0) s.alloc[ch][sb] = 1 + int(rng() % (c.full_range ? 14 : 9));
    s.crc = c.full_range;
    s.padding = padding;
    s.loudest_scale = c.full_range ? 0 : 10;
    if (l1_frame_fits(s)) return s;
  }
}

void PrintTo(const layer1_case& c, std::ostream* os) { *os << c.name; }

class layer1_against_reference : public testing::TestWithParam<layer1_case> {};

TEST_P(layer1_against_reference, matches_libmpg123) {
  const layer1_case& c = GetParam();
  std::mt19937 rng(1234);
  std::vector<std::vector<unsigned char>> frames;
  std::vector<unsigned char> file;
  int slots = 0;  // padding: 44100 Hz frames of 104.49 four-byte slots
  for (int i = 0; i < 24; ++i) {
    slots += 12 * 384000 % 44100;
    const bool padding = c.full_range && c.samplerate_index == 0 && slots >= 44100;
    if (padding) slots -= 44100;
    frames.push_back(write_l1_frame(random_spec(c, padding, rng), rng));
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
  EXPECT_LE(d.max_abs, 1.0) << "rms " << d.rms;
  EXPECT_LE(d.rms, 0.75);
  // Truncation alone, on signals some 70 dB (full range: 88 dB) above it.
  EXPECT_GE(d.snr_db, c.full_range ? 80.0 : 65.0) << "max " << d.max_abs << " rms " << d.rms;
}

const layer1_case LAYER1_CASES[] = {
    {"stereo", 0, 0, 2},
    {"joint_bound_12", 1, 2, 2},
    {"joint_bound_4", 1, 0, 2},
    {"dual_channel", 2, 0, 2},
    {"single_channel", 3, 0, 1},
    {"mpeg2_stereo", 0, 0, 2, true},
    {"mpeg2_single_channel", 3, 0, 1, true},
    {"stereo_crc_padded", 0, 0, 2, false, true},
    {"joint_crc_padded", 1, 1, 2, false, true},
    {"joint_bound_16", 1, 3, 2, false, true},
    {"joint_bound_4_full", 1, 0, 2, false, true},
    {"joint_bound_12_full", 1, 2, 2, false, true},
    {"joint_bound_8_48k", 1, 1, 2, false, true, 1},
    {"joint_bound_16_32k", 1, 3, 2, false, true, 2},
    {"joint_bound_4_32k", 1, 0, 2, false, false, 2},
};

INSTANTIATE_TEST_SUITE_P(frames, layer1_against_reference, testing::ValuesIn(LAYER1_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(layer1, allocation_15_is_silent) {
  std::mt19937 rng(7);
  l1_frame s{false, 0, 0, {}};
  s.alloc[0][5] = 15;
  s.alloc[1][9] = 15;
  auto pcm = decode_frames({write_l1_frame(s, rng), write_l1_frame(s, rng)});
  ASSERT_EQ(pcm.size(), 2u * 384 * 2);
  for (int16_t v : pcm) ASSERT_EQ(v, 0);
}

TEST(layer1, subband_31_carries_no_signal) {
  l1_frame s{false, 0, 0, {}};
  s.alloc[0][3] = s.alloc[1][3] = 7;
  s.alloc[0][31] = s.alloc[1][31] = 9;
  std::mt19937 a(99), b(99);
  auto with_top = decode_frames({write_l1_frame(s, a), write_l1_frame(s, a)});
  auto silent_top = decode_frames({write_l1_frame(s, b, 31), write_l1_frame(s, b, 31)});
  EXPECT_EQ(with_top, silent_top);
}

}  // namespace
