// Interpolation in its plain order as the reference for the faster
// arrangement the stream uses. In the plain order each output is the dot
// products of the two neighbouring sub-filters, each summed in extended
// precision and rounded to float, then blended linearly by the fraction.
// The stream blends the two sub-filters once per phase and sums in vectors
// (with fused multiply-adds where the machine has them): the same
// arithmetic in another order, so only the rounding may differ. Every 16-bit
// output must stay within one step of the reference, and the float values
// well within a fraction of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "pcm_test_util.h"
#include "phase_table.h"
#include "zarvresample/zarvpcmchange.h"

namespace {

// ---- The plain order ----------------------------------------------------

// sum of h[j] * x[-j] for j < n, in extended precision.
float dot_backwards(const float* x, const float* h, int n) {
  long double sum = 0.0L;
  for (int j = 0; j < n; ++j) sum += static_cast<long double>(h[j]) * static_cast<long double>(x[-j]);
  return static_cast<float>(sum);
}

// The output at time t; x points at the channel's current input sample.
float plain_order_output(const Fpoly_T& p, const float* x, const Tval_T& t) {
  const auto conv = [&](int j) { return dot_backwards(x - p.skips[j], p.coefs[j], p.lengths[j]); };
  const double d = (t.phase + t.fraction) / t.phases * p.subfilter_count;
  const int j = static_cast<int>(d);
  const double f = d - j;
  if (f <= 1e-10) return conv(j);
  if (f >= 0.9999999999) return conv(j + 1);
  return static_cast<float>(conv(j + 1) * f + conv(j) * (1.0 - f));
}

// A 16-bit output sample: truncated toward zero, held in the sample range.
int to_sample16(float y) { return static_cast<int>(std::clamp(static_cast<double>(y), -32768.0, 32767.0)); }

// One channel of interleaved samples as floats.
std::vector<float> channel_of(const std::vector<int>& interleaved, int channels, int ch) {
  std::vector<float> x(interleaved.size() / channels);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(interleaved[i * channels + ch]);
  return x;
}

// The first `frames` output frames the stream s, set up with start time t,
// must give for the interleaved input. The stream's window puts input frame
// 0 at the position last tap frames before its start sample. (The time
// advances by the stream's own routine: it is not what is compared here.)
std::vector<int> plain_order_stream(Czarvpcmchange& s, Tval_T t, const std::vector<int>& input, int channels,
                                    std::size_t frames) {
  const Fpoly_T& p = s.poly;
  std::vector<std::vector<float>> x;
  for (int ch = 0; ch < channels; ++ch) x.push_back(channel_of(input, channels, ch));
  const int origin = t.sample - (p.max_length - 1);
  std::vector<int> out;
  for (std::size_t m = 0; m < frames; ++m) {
    for (int ch = 0; ch < channels; ++ch)
      out.push_back(to_sample16(plain_order_output(p, x[ch].data() + (t.sample - origin), t)));
    s.RSincTime(&t, s.step);
  }
  return out;
}

// ---- Material -----------------------------------------------------------

constexpr int SEGMENT_FRAMES = 6000;

enum class material { sine, noise, square };

// One channel: a loud sine, full-scale white noise and a full-scale square
// wave one after the other, in the order given.
std::vector<int> segments(const std::vector<material>& order, double rate, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> full_scale(-32768, 32767);
  std::vector<int> v;
  for (const material m : order) {
    for (int i = 0; i < SEGMENT_FRAMES; ++i) {
      switch (m) {
        case material::sine:
          v.push_back(static_cast<int>(std::lround(30000 * std::sin(2 * std::numbers::pi * 997.0 * i / rate))));
          break;
        case material::noise: v.push_back(full_scale(rng)); break;
        case material::square: v.push_back((i / 37) % 2 ? 32767 : -32768); break;
      }
    }
  }
  return v;
}

// Mono: sine, noise, square. Stereo: the right channel runs through the
// same kinds in another order, so that the channels always differ.
std::vector<int> material_for(int channels, double rate) {
  const std::vector<int> left = segments({material::sine, material::noise, material::square}, rate, 1);
  if (channels == 1) return left;
  const std::vector<int> right = segments({material::noise, material::square, material::sine}, rate, 2);
  std::vector<int> v;
  for (std::size_t i = 0; i < left.size(); ++i) {
    v.push_back(left[i]);
    v.push_back(right[i]);
  }
  return v;
}

// ---- The stream against the plain order ---------------------------------

struct ratio_case {
  double in_rate, out_rate;
  bool blended;  // whether the stream takes the rows blended per phase
};

struct stream_case {
  ratio_case ratio;
  int channels;
  int chunk_bytes;
};

std::string case_name(const stream_case& c) {
  return std::to_string(static_cast<int>(c.ratio.in_rate)) + "_to_" +
         std::to_string(static_cast<int>(c.ratio.out_rate)) + (c.channels == 1 ? "_mono" : "_stereo") + "_chunks_of_" +
         std::to_string(c.chunk_bytes);
}

void PrintTo(const stream_case& c, std::ostream* os) { *os << case_name(c); }

class PlainOrder : public ::testing::TestWithParam<stream_case> {};

TEST_P(PlainOrder, EveryOutputWithinOneStep) {
  const stream_case& c = GetParam();
  const std::vector<int> input = material_for(c.channels, c.ratio.in_rate);
  Czarvpcmchange s;
  const int block = s.pcm_init(c.ratio.out_rate / c.ratio.in_rate, 0, c.channels, 16);
  ASSERT_GT(block, 0);
  EXPECT_EQ(s.phase_table != nullptr, c.ratio.blended);
  const Tval_T start = s.time;
  const std::vector<int> ours =
      pcmtest::from_bytes16(pcmtest::convert_all(s, pcmtest::to_bytes16(input), block, c.chunk_bytes));
  // All but the last partial blocks of the input come out.
  const std::size_t frames = ours.size() / c.channels;
  ASSERT_GT(frames, static_cast<std::size_t>(3 * SEGMENT_FRAMES * c.ratio.out_rate / c.ratio.in_rate) / 2);
  const std::vector<int> expected = plain_order_stream(s, start, input, c.channels, frames);
  int differing = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    ASSERT_LE(std::abs(ours[i] - expected[i]), 1) << "sample " << i << " of " << ours.size();
    differing += ours[i] != expected[i];
  }
  // One step apart only where the reference lies within rounding of a whole
  // number: a handful of samples, not a bias.
  EXPECT_LT(differing, static_cast<int>(ours.size() / 100 + 1));
  s.pcm_close();
}

const ratio_case RATIOS[] = {
    {44100, 48000, true},
    {48000, 44100, true},
    {22050, 44100, true},
    {8000, 44100, true},
    {11025, 48000, true},
    // So many phases that a table per phase does not pay: the sub-filters
    // are blended per output instead.
    {44100, 47999, false},
};

std::vector<stream_case> stream_cases() {
  std::vector<stream_case> v;
  for (const ratio_case& r : RATIOS) {
    for (int channels : {1, 2}) {
      // Small chunks refill the window from a nearly empty FIFO; the editor's
      // chunks bring several blocks at once.
      for (int chunk : {1000, 184320}) v.push_back({r, channels, chunk});
    }
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Material, PlainOrder, ::testing::ValuesIn(stream_cases()),
                         [](const auto& info) { return case_name(info.param); });

// ---- Each vector build against the plain order, in floats ---------------

struct kernel_case {
  double in_rate, out_rate;
  int channels;
};

class BlendedRows : public ::testing::TestWithParam<kernel_case> {};

// Full-scale noise in the window maximises the rounding of the sums. The
// bound is far below one step of a 16-bit sample.
constexpr float FLOAT_BOUND = 1.0f / 64;

TEST_P(BlendedRows, EveryVectorBuildMatchesThePlainOrder) {
  const kernel_case& c = GetParam();
  Czarvpcmchange s;
  ASSERT_GT(s.pcm_init(c.out_rate / c.in_rate, 0, c.channels, 16), 0);
  phase_table_rec* table = pcm::make_phase_table(s.poly, s.time, s.step, c.channels);
  ASSERT_NE(table, nullptr);

  constexpr int FRAMES = 3000;
  const int window_frames = static_cast<int>(FRAMES * s.step / s.phases) + s.poly.max_length + 2;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> full_scale(-32768, 32767);
  std::vector<int> noise(static_cast<std::size_t>(window_frames) * c.channels);
  for (int& v : noise) v = full_scale(rng);
  std::vector<float> window(noise.begin(), noise.end());
  window.resize(window.size() + pcm::phase_table_overread(*table), 0.0f);

  std::vector<std::vector<float>> x;
  for (int ch = 0; ch < c.channels; ++ch) x.push_back(channel_of(noise, c.channels, ch));

  std::vector<pcm::simd_level> levels{pcm::simd_level::sse2};
  if (pcm::machine_simd_level() == pcm::simd_level::avx2_fma) levels.push_back(pcm::simd_level::avx2_fma);
  for (const pcm::simd_level level : levels) {
    std::vector<float> ours(static_cast<std::size_t>(FRAMES) * c.channels);
    const int current = s.poly.max_length - 1;
    pcm::phase_table_interp(*table, window.data(), current, s.time, FRAMES, ours.data(), level);
    Tval_T t = s.time;
    t.sample = current;
    float worst = 0.0f;
    for (int m = 0; m < FRAMES; ++m) {
      for (int ch = 0; ch < c.channels; ++ch) {
        const float ref = plain_order_output(s.poly, x[ch].data() + t.sample, t);
        worst = std::max(worst, std::fabs(ours[static_cast<std::size_t>(m) * c.channels + ch] - ref));
      }
      s.RSincTime(&t, s.step);
    }
    EXPECT_LT(worst, FLOAT_BOUND) << (level == pcm::simd_level::sse2 ? "SSE2" : "AVX2");
  }
  pcm::free_phase_table(table);
  s.pcm_close();
}

INSTANTIATE_TEST_SUITE_P(Ratios, BlendedRows,
                         ::testing::Values(kernel_case{44100, 48000, 1}, kernel_case{44100, 48000, 2},
                                           kernel_case{48000, 44100, 2}, kernel_case{8000, 44100, 1},
                                           kernel_case{11025, 48000, 2}, kernel_case{44100, 22050, 2},
                                           kernel_case{44100, 44100, 2}),
                         [](const auto& info) {
                           const kernel_case& c = info.param;
                           return std::to_string(static_cast<int>(c.in_rate)) + "_to_" +
                                  std::to_string(static_cast<int>(c.out_rate)) + "_" + std::to_string(c.channels) +
                                  "_channels";
                         });

}  // namespace
