// Layer III streams built frame by frame (mpa_frame_writer): random
// spectra, scale factors, tables and region splits in every block-type
// sequence, mixed blocks, mid/side and intensity stereo of MPEG-1, MPEG-2
// and MPEG-2.5, decoded by our library and by libmpg123 (by ffmpeg where
// libmpg123 departs from the standard: the intensity stereo corners, mixed
// blocks of MPEG-2.5, mixed blocks with intensity stereo). ffmpeg in turn
// departs where pure short blocks follow a mixed one and in the intensity
// stereo of 24000 Hz, which its rows therefore leave out (24000 Hz is
// checked against libmpg123). The largest position of an MPEG-2 intensity
// band, which by the standard marks the band as not intensity coded, is a
// position to both references: no row sends it.
//
// The spectra stop below line 550 so that no reference decodes anything in
// the highest subband (which our decoder leaves silent, and into which the
// antialias butterflies move the top eight lines of the subband below):
// apart from that the only difference is our truncation of each sample
// toward zero, so about half the samples are one step off and none more.
#include "mpa_frame_writer.h"
#include "mpa_layer3_tables.h"
#include "mpa_test_support.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace mpa_test;

namespace {

constexpr int FRAMES = 40;
// Lines at and above it stay empty (see above).
constexpr int TOP_LINE = 550;

struct stream_case {
  const char* name;
  int version;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  int samplerate_index;
  int mode;  // 0 stereo, 1 joint, 2 dual, 3 single channel
  int mode_extension;
  bool switching = true;  // start, short and stop blocks between normal ones
  bool mixed = false;     // short blocks are mixed half of the time
  bool crc = false;
  // Checked against ffmpeg's decoder instead of libmpg123 (see above):
  // intensity stereo with second channels without any data, short windows
  // whose second channel has data in the last band and MPEG-2 position 7
  // (which libmpg123 takes for the largest one); mixed blocks that no pure
  // short block follows.
  bool is_corners = false;
  int first_line = 0;  // lines below it stay empty too
};

void PrintTo(const stream_case& c, std::ostream* os) { *os << c.name; }

// Random frames of one stream. Each frame starts from spectra of a few
// steps per line with rare large values (for the linbits tables); when the
// coded frame does not fit, the spectra shrink and the frame is drawn again.
class random_stream {
public:
  random_stream(const stream_case& c, unsigned seed) : c_(c), rng_(seed) {
    lb_ = mpa_detail::long_band_bounds(c.version, c.samplerate_index);
    sb_ = mpa_detail::short_band_bounds(c.version, c.samplerate_index);
  }

  std::vector<unsigned char> next() {
    for (double amplitude = 4.0;; amplitude *= 0.8) {
      const int saved[2] = {prev_type_[0], prev_type_[1]};
      const bool saved_mixed[2] = {prev_mixed_[0], prev_mixed_[1]};
      l3_frame f = frame(amplitude);
      auto bytes = write_l3_frame(f, rng_);
      if (!bytes.empty()) return bytes;
      prev_type_[0] = saved[0];
      prev_type_[1] = saved[1];
      prev_mixed_[0] = saved_mixed[0];
      prev_mixed_[1] = saved_mixed[1];
    }
  }

private:
  int pick(int n) { return int(rng_() % unsigned(n)); }
  int channels() const { return c_.mode == 3 ? 1 : 2; }
  bool intensity() const { return c_.mode == 1 && (c_.mode_extension & 1); }

  // The block types an encoder may write after `prev`.
  int next_type(int prev) {
    if (!c_.switching) return 0;
    switch (prev) {
      case 0:
      case 3: return pick(3) == 0 ? 1 : 0;
      case 1: return 2;
      default: return pick(2) ? 2 : 3;
    }
  }

  // Scale factor widths: any for the plain channels; for the intensity
  // positions of MPEG-2 only the first table, with every partition sent,
  // because the references do not agree on the others.
  void choose_widths(l3_granule& g, bool positions) {
    if (c_.version == 1) {
      g.scalefac_compress = pick(16);
      return;
    }
    static const int RANGE[4][4] = {{5, 5, 4, 4}, {5, 5, 4, 1}, {4, 3, 1, 1}, {5, 6, 6, 1}};
    g.sf_table = positions ? 3 : pick(3);
    for (int k = 0; k < 4; ++k) g.slen[k] = positions && k < 3 ? 1 + pick(RANGE[3][k] - 1) : pick(RANGE[g.sf_table][k]);
    g.is_scale = pick(2);
  }

  // Scale factors below their widths. Intensity positions: MPEG-1 0-7;
  // MPEG-2 neither its largest value (not intensity coded by the standard,
  // a position to libmpg123 and ffmpeg) nor, against libmpg123, 7 (the
  // reverse for it), and below 16 for ffmpeg, which codes nothing above.
  void fill_scale_factors(const l3_frame& f, int gr, int ch, l3_granule& g, bool positions) {
    const std::vector<int> widths = scalefac_widths(f, gr, ch);
    for (size_t i = 0; i < widths.size(); ++i) {
      int v = pick(1 << widths[i]);
      if (positions && c_.version == 1) v &= 7;
      if (positions && c_.version != 1) {
        v %= std::min((1 << widths[i]) - 1, c_.is_corners ? 16 : 32);
        if (v == 7 && !c_.is_corners) v = 6;
      }
      g.scalefac[i] = v;
    }
  }

  // Where the second channel's data stops: the first empty long band, and
  // the first empty short band of each window.
  struct intensity_split {
    int long_band;
    int short_band[3];
  };

  intensity_split draw_split(const l3_granule& g) {
    intensity_split s;
    s.long_band = pick(22);
    const int last_short = c_.is_corners ? 14 : 13;
    for (int& b : s.short_band) b = pick(last_short);
    // Half of the mixed blocks carry nothing in their short part, which
    // makes their long part intensity coded too.
    if (g.mixed && pick(2))
      for (int& b : s.short_band) b = 0;
    return s;
  }

  bool is_short_line(const l3_granule& g, int line) const {
    return g.block_type == 2 && !(g.mixed && line < 3 * sb_[3]);
  }

  // Whether the second channel of an intensity stream holds this line.
  bool inside_split(const l3_granule& g, const intensity_split& s, int line) const {
    if (!is_short_line(g, line)) return line < lb_[s.long_band];
    int sfb = 0;
    while (3 * sb_[sfb + 1] <= line) ++sfb;
    return sfb < s.short_band[(line - 3 * sb_[sfb]) % 3];
  }

  void fill_spectrum(const l3_frame& f, l3_granule& g, double amplitude, const intensity_split* split) {
    std::normal_distribution<double> gauss;
    for (int line = 0; line < 576; ++line) {
      const double a = amplitude * (1.0 - 0.7 * line / 576.0);
      int v = int(std::lround(gauss(rng_) * a));
      if (pick(300) == 0) v = (pick(2) ? 1 : -1) * pick(400);
      if (line >= TOP_LINE || line < c_.first_line) v = 0;
      if (split && !inside_split(g, *split, line)) v = 0;
      g.values[stream_index(f, g, line)] = v;
    }
    if (!split) return;
    // A second channel without any data at all: libmpg123 does not decode
    // it the standard's way, so only the corner streams have it.
    if (c_.is_corners && pick(4) == 0)
      std::fill(g.values, g.values + 576, 0);
    else if (std::all_of(g.values, g.values + 576, [](int v) { return v == 0; }))
      g.values[0] = 1;
  }

  l3_frame frame(double amplitude) {
    l3_frame f;
    f.version = c_.version;
    f.samplerate_index = c_.samplerate_index;
    f.mode = c_.mode;
    f.mode_extension = c_.mode_extension;
    f.crc = c_.crc;
    const int granules = c_.version == 1 ? 2 : 1;
    for (int gr = 0; gr < granules; ++gr) {
      // Joint stereo channels switch blocks together.
      const int joint_type = next_type(prev_type_[0]);
      const bool joint_mixed = c_.mixed && pick(2);
      for (int ch = 0; ch < channels(); ++ch) {
        l3_granule& g = f.gr[gr][ch];
        const bool joint = c_.mode == 1;
        g.block_type = joint || ch == 0 ? joint_type : next_type(prev_type_[ch]);
        g.mixed = g.block_type == 2 && (joint ? joint_mixed : c_.mixed && pick(2));
        // ffmpeg departs from the standard where pure short blocks follow
        // a mixed one: its streams keep mixing until the stop block.
        if (c_.is_corners && g.block_type == 2 && prev_mixed_[joint ? 0 : ch]) g.mixed = true;
        prev_type_[ch] = g.block_type;
        prev_mixed_[ch] = g.mixed;
        g.global_gain = 146 + pick(9);
        g.scalefac_scale = pick(2);
        g.preflag = c_.version == 1 ? pick(2) : 0;
        if (g.block_type == 2)
          for (int& s : g.subblock_gain) s = pick(8);
        g.count1_table = pick(2);
        choose_widths(g, intensity() && ch == 1);
      }
      // Granule 1 may reuse granule 0's scale factors of long blocks.
      if (gr == 1)
        for (int ch = 0; ch < channels(); ++ch)
          if (f.gr[0][ch].block_type != 2 && f.gr[1][ch].block_type != 2)
            for (int& s : f.scfsi[ch]) s = pick(2);
      const intensity_split split = draw_split(f.gr[gr][1]);
      for (int ch = 0; ch < channels(); ++ch) {
        const bool positions = intensity() && ch == 1;
        fill_scale_factors(f, gr, ch, f.gr[gr][ch], positions);
        fill_spectrum(f, f.gr[gr][ch], amplitude, positions ? &split : nullptr);
      }
    }
    return f;
  }

  const stream_case c_;
  std::mt19937 rng_;
  const int* lb_;
  const int* sb_;
  int prev_type_[2] = {0, 0};
  bool prev_mixed_[2] = {false, false};
};

struct built_stream {
  std::vector<std::vector<unsigned char>> frames;
  std::vector<unsigned char> file;
};

built_stream build_stream(const stream_case& c) {
  built_stream s;
  random_stream gen(c, 20240601u + unsigned(c.version * 100 + c.mode * 10 + c.mode_extension));
  for (int i = 0; i < FRAMES; ++i) {
    s.frames.push_back(gen.next());
    s.file.insert(s.file.end(), s.frames.back().begin(), s.frames.back().end());
  }
  return s;
}

class built_frames : public testing::TestWithParam<stream_case> {};

TEST_P(built_frames, match_the_reference_but_for_truncation) {
  const stream_case& c = GetParam();
  const built_stream s = build_stream(c);
  const pcm_stream ours = library_decode(s.frames);
  const int samples = FRAMES * (c.version == 1 ? 1152 : 576) * (c.mode == 3 ? 1 : 2);
  ASSERT_EQ(ours.samples.size(), size_t(samples));
  difference d;
  if (c.is_corners) {
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    const std::vector<double> ref = ffmpeg_decode(s.file);
    ASSERT_EQ(ref.size(), size_t(samples));
    d = compare(ours, ref);
  } else {
    const pcm_stream ref = reference_decode(s.file);
    ASSERT_EQ(ref.samples.size(), size_t(samples));
    d = compare(ours, ref);
  }
  // The floating-point reference is off by less than one step.
  EXPECT_LE(d.max_abs, c.is_corners ? 1.5 : 1.0) << "rms " << d.rms << " snr " << d.snr_db;
  EXPECT_LE(d.rms, 0.75) << "max " << d.max_abs << " snr " << d.snr_db;
  EXPECT_GE(d.snr_db, c.first_line ? 50.0 : 55.0) << "max " << d.max_abs << " rms " << d.rms;
}

const stream_case STREAMS[] = {
    // MPEG-1
    {"mpeg1_44k_mono_long", 1, 0, 3, 0, false},
    {"mpeg1_44k_mono_switching", 1, 0, 3, 0},
    {"mpeg1_44k_mono_mixed", 1, 0, 3, 0, true, true},
    {"mpeg1_48k_stereo_crc", 1, 1, 0, 0, true, true, true},
    {"mpeg1_32k_dual", 1, 2, 2, 0, true, true},
    {"mpeg1_44k_mid_side", 1, 0, 1, 2, true, true},
    {"mpeg1_44k_intensity", 1, 0, 1, 1, true, true},
    {"mpeg1_44k_intensity_mid_side", 1, 0, 1, 3, true, true},
    {"mpeg1_44k_intensity_long", 1, 0, 1, 1, false},
    {"mpeg1_32k_intensity_mid_side", 1, 2, 1, 3, true, true},
    // The short blocks' third window reaches far up the stream order.
    {"mpeg1_44k_mono_top_band", 1, 0, 3, 0, true, true, false, false, 400},
    // MPEG-2
    {"mpeg2_22k_stereo", 2, 0, 0, 0, true, true},
    {"mpeg2_22k_mid_side", 2, 0, 1, 2, true, true},
    {"mpeg2_22k_intensity", 2, 0, 1, 1},
    {"mpeg2_22k_intensity_mid_side", 2, 0, 1, 3},
    {"mpeg2_24k_mono_crc", 2, 1, 3, 0, true, true, true},
    {"mpeg2_16k_intensity_mid_side", 2, 2, 1, 3},
    {"mpeg2_24k_intensity_mid_side", 2, 1, 1, 3},
    {"mpeg2_24k_intensity_long", 2, 1, 1, 1, false},
    // Long band 21 (from 10 kHz at 22050 Hz) carries sound too.
    {"mpeg2_22k_top_band", 2, 0, 1, 2, true, true, false, false, 500},
    // MPEG-2.5
    {"mpeg25_11k_mono", 3, 0, 3, 0},
    {"mpeg25_12k_intensity", 3, 1, 1, 1},
    {"mpeg25_8k_stereo", 3, 2, 0, 0},
    // Mixed blocks at every rate; those of MPEG-2.5 against ffmpeg, since
    // libmpg123 departs from the other decoders there.
    {"mpeg2_16k_stereo_mixed", 2, 2, 0, 0, true, true},
    {"mpeg1_32k_mono_mixed", 1, 2, 3, 0, true, true},
    {"mpeg25_11k_mono_mixed", 3, 0, 3, 0, true, true, false, true},
    {"mpeg25_12k_mid_side_mixed", 3, 1, 1, 2, true, true, false, true},
    // At 8000 Hz the long bands of a mixed block reach line 72.
    {"mpeg25_8k_stereo_mixed", 3, 2, 0, 0, true, true, false, true},
    // Intensity corners, against ffmpeg
    {"mpeg1_44k_intensity_corners", 1, 0, 1, 1, true, false, false, true},
    {"mpeg2_22k_intensity_corners", 2, 0, 1, 3, true, false, false, true},
    {"mpeg2_22k_intensity_corners_mixed", 2, 0, 1, 1, true, true, false, true},
    {"mpeg2_22k_intensity_corners_mid_side_mixed", 2, 0, 1, 3, true, true, false, true},
    {"mpeg2_16k_intensity_corners_mid_side_mixed", 2, 2, 1, 3, true, true, false, true},
    {"mpeg2_16k_intensity_corners_long", 2, 2, 1, 1, false, false, false, true},
    {"mpeg1_44k_intensity_corners_mid_side_mixed", 1, 0, 1, 3, true, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(streams, built_frames, testing::ValuesIn(STREAMS),
                         [](const auto& info) { return std::string(info.param.name); });

// The highest subband stays silent: lines 558-575 of long blocks never
// reach the output.
TEST(layer3_band_limit, highest_subband_is_silent) {
  std::mt19937 rng(5);
  std::vector<std::vector<unsigned char>> frames;
  for (int i = 0; i < 6; ++i) {
    l3_frame f;
    f.mode = 3;
    for (auto& g : f.gr)
      for (int line = 558; line < 576; ++line) g[0].values[line] = line % 2 ? 7 : -5;
    frames.push_back(write_l3_frame(f, rng));
    ASSERT_FALSE(frames.back().empty());
  }
  const pcm_stream ours = library_decode(frames);
  ASSERT_EQ(ours.samples.size(), 6u * 1152);
  EXPECT_TRUE(std::all_of(ours.samples.begin(), ours.samples.end(), [](int16_t v) { return v == 0; }));
}

}  // namespace
