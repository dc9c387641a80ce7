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

struct layer1_frame_spec {
  bool mpeg2;          // 22050 Hz at 256 kbit/s, else 384 kbit/s
  int mode;            // 0 stereo, 1 joint, 2 dual, 3 single channel
  int mode_extension;  // joint stereo bound 4 (ext + 1)
  int alloc[2][32];    // 0: none, 1-14: alloc + 1 bits per sample, 15: not allowed
  bool crc = false;
  bool padding = false;
  int loudest_scale = 10;    // smallest scale factor index (0 is full scale)
  int samplerate_index = 0;  // of MPEG-1: 44100, 48000, 32000 Hz
};

// Frame sizes without padding: (12 x 384000 / R) x 4 (416, 384 and 576 bytes) and
// (12 x 256000 / 22050) x 4.
int frame_bytes(const layer1_frame_spec& spec) {
  static const int MPEG1_BYTES[3] = {416, 384, 576};
  return (spec.mpeg2 ? 556 : MPEG1_BYTES[spec.samplerate_index]) + (spec.padding ? 4 : 0);
}

int channels_of(const layer1_frame_spec& spec) { return spec.mode == 3 ? 1 : 2; }
int bound_of(const layer1_frame_spec& spec) {
  return channels_of(spec) == 1 ? 32 : spec.mode == 1 ? 4 * (spec.mode_extension + 1) : 32;
}
int alloc_of(const layer1_frame_spec& spec, int ch, int sb) {
  return sb < bound_of(spec) ? spec.alloc[ch][sb] : spec.alloc[0][sb];
}
bool allocated(int a) { return a != 0 && a != 15; }

// The bits the frame's header, allocations, scale factors and samples take.
int frame_bits(const layer1_frame_spec& spec) {
  int bits = 32 + (spec.crc ? 16 : 0);
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < channels_of(spec); ++ch) {
      const int a = alloc_of(spec, ch, sb);
      if (ch == 0 || sb < bound_of(spec)) bits += 4 + (allocated(a) ? 12 * (a + 1) : 0);
      if (allocated(a)) bits += 6;
    }
  return bits;
}

std::vector<unsigned char> build_frame(const layer1_frame_spec& spec, std::mt19937& rng, bool zero_samples_from = false,
                                       int zero_from_sb = 32) {
  bit_writer w(size_t(frame_bytes(spec)));
  w.put(spec.mpeg2 ? 0x7FFB : 0x7FFF, 15);  // sync, version, Layer I
  w.put(!spec.crc, 1);
  w.put(spec.mpeg2 ? 14 : 12, 4);  // bit rate
  w.put(uint32_t(spec.samplerate_index), 2);
  w.put(spec.padding, 1);
  w.put(0, 1);
  w.put(uint32_t(spec.mode << 6 | spec.mode_extension << 4), 8);
  if (spec.crc) w.put(0, 16);
  const int channels = channels_of(spec);
  const int bound = bound_of(spec);
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) w.put(uint32_t(spec.alloc[ch][sb]), 4);
  // The check word covers the allocations.
  const int alloc_bits = int(w.position()) - (spec.crc ? 48 : 32);
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < channels; ++ch)
      if (allocated(alloc_of(spec, ch, sb)))
        w.put(uint32_t(spec.loudest_scale + rng() % uint32_t(63 - spec.loudest_scale)), 6);
  for (int blk = 0; blk < 12; ++blk)
    for (int sb = 0; sb < 32; ++sb)
      for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
        int a = alloc_of(spec, ch, sb);
        if (!allocated(a)) continue;
        const int bits = a + 1;
        // All ones is not a valid code; the midpoint codes zero.
        uint32_t code = uint32_t(rng() % ((1u << bits) - 1));
        if (zero_samples_from && sb >= zero_from_sb) code = (1u << (bits - 1)) - 1;
        w.put(code, bits);
      }
  std::vector<unsigned char> frame = w.data();
  if (spec.crc) {
    const uint16_t crc = frame_crc(frame, alloc_bits);
    frame[4] = uint8_t(crc >> 8);
    frame[5] = uint8_t(crc);
  }
  return frame;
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

struct layer1_case {
  const char* name;
  int mode, mode_extension, channels;
  bool mpeg2 = false;
  // Every allocation (up to 15-bit samples) and scale factor in subbands
  // 0-30, CRC, and the padding of every other frame that 44100 Hz needs.
  bool full_range = false;
  int samplerate_index = 0;
};

layer1_frame_spec random_spec(const layer1_case& c, bool padding, std::mt19937& rng) {
  for (;;) {
    layer1_frame_spec s{c.mpeg2, c.mode, c.mode_extension, {}};
    s.samplerate_index = c.samplerate_index;
    const int subbands = c.full_range ? 31 : 24;
    for (int ch = 0; ch < 2; ++ch)
      for (int sb = 0; sb < subbands; ++sb)
        if (rng() % 3 == 0) s.alloc[ch][sb] = 1 + int(rng() % (c.full_range ? 14 : 9));
    s.crc = c.full_range;
    s.padding = padding;
    s.loudest_scale = c.full_range ? 0 : 10;
    if (frame_bits(s) <= 8 * frame_bytes(s)) return s;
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
    frames.push_back(build_frame(random_spec(c, padding, rng), rng));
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
