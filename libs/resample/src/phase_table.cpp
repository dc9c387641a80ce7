#include "phase_table.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <numeric>

#include "machine.h"
#include "time_advance.h"

namespace {

// A row's coefficients come in groups of this many floats: four vectors of
// eight (AVX2) or eight of four (SSE2), spread over four independent sums so
// that the additions overlap. Rows are padded with zeros to whole groups.
constexpr int ROW_GROUP = 32;

// Beyond this the table no longer stays in the cache next to the window, and
// a stream of such an odd ratio takes the two-sub-filter path instead.
constexpr std::size_t MAX_TABLE_BYTES = std::size_t{2} << 20;

// The most rows worth building at all: each row is at least one group.
constexpr int MAX_ROWS = static_cast<int>(MAX_TABLE_BYTES / (ROW_GROUP * sizeof(float)));

constexpr std::size_t COEF_ALIGN_FLOATS = 16;  // 64 bytes

// One sub-filter's share in a row.
struct share {
  int j;
  double weight;
};

// The shares of the output at a phase: the sub-filters RSinterp reads there
// and the weights it blends their outputs with.
int shares_at(const Fpoly_T& p, int phases, int phase, double fraction, share out[2]) {
  const Tval_T at{0, phase, fraction, phases};
  const pcm::subfilter_pick pick = pcm::pick_subfilters(at, p.subfilter_count);
  switch (pick.kind) {
    case pcm::subfilter_pick::lower: out[0] = {pick.j, 1.0}; return 1;
    case pcm::subfilter_pick::upper: out[0] = {pick.j + 1, 1.0}; return 1;
    case pcm::subfilter_pick::blend: break;
  }
  out[0] = {pick.j, 1.0 - pick.f};
  out[1] = {pick.j + 1, pick.f};
  return 2;
}

// Frames relative to the current sample that sub-filter j reads: tap k of
// it meets the frame -skips[j] - k.
int newest_frame(const Fpoly_T& p, int j) { return -p.skips[j]; }
int oldest_frame(const Fpoly_T& p, int j) { return -p.skips[j] - p.lengths[j] + 1; }

// The oldest frame a row reads (0 for a row of zero sub-filters), and how
// many frames it covers.
struct row_extent {
  int first;
  int frames;
};

row_extent extent_of(const Fpoly_T& p, const share* s, int count) {
  int lo = INT_MAX, hi = INT_MIN;
  for (int k = 0; k < count; ++k) {
    if (p.lengths[s[k].j] <= 0) continue;
    lo = std::min(lo, oldest_frame(p, s[k].j));
    hi = std::max(hi, newest_frame(p, s[k].j));
  }
  if (lo > hi) return {0, 0};
  return {lo, hi - lo + 1};
}

// Writes the blended row, oldest frame first, each coefficient repeated for
// every channel; the row was zeroed.
void fill_row(const Fpoly_T& p, const share* s, int count, int first, int span, int channels, float* row) {
  std::vector<double> blend(span, 0.0);
  for (int k = 0; k < count; ++k) {
    const float* h = p.coefs[s[k].j];
    for (int tap = 0; tap < p.lengths[s[k].j]; ++tap)
      blend[newest_frame(p, s[k].j) - tap - first] += s[k].weight * static_cast<double>(h[tap]);
  }
  for (std::size_t f = 0; f < blend.size(); ++f) {
    for (int ch = 0; ch < channels; ++ch) row[f * channels + ch] = static_cast<float>(blend[f]);
  }
}

bool whole_step_fits(double step) { return step >= 0.0 && step == std::floor(step) && step < 9.0e15; }

// The time arithmetic of a table: the step split into rows and samples.
bool set_stepping(phase_table_rec& t, const Tval_T& time, double step) {
  if (time.phases <= 0 || time.phase < 0 || time.phase >= time.phases || !whole_step_fits(step)) return false;
  const auto whole = static_cast<std::int64_t>(step);
  const auto phase_step = static_cast<int>(whole % time.phases);
  t.step = step;
  t.fraction = time.fraction;
  t.phases = time.phases;
  t.group = std::gcd(phase_step, time.phases);
  t.residue = time.phase % t.group;
  t.rows = time.phases / t.group;
  t.row_step = phase_step / t.group;
  if (whole / time.phases > INT_MAX) return false;
  t.sample_step = static_cast<int>(whole / time.phases);
  return true;
}

// Two outputs are summed together, each through its own row and its own
// part of the window: twice the independent sums keep the multiply-add
// units busy, and the two results share one horizontal fold.
//
// The window is read as it lies, so a vector holds whole frames (stereo:
// left, right, left, right) and each lane sums one channel only. Four lanes
// a0..a3 of output a and b0..b3 of b fold to (a0 + a2, a1 + a3, b0 + b2,
// b1 + b3): for stereo the left and right values of a and then of b.
inline __m128 fold_pair(__m128 a, __m128 b) {
  return _mm_add_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 1, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 3, 2)));
}

inline __m128 madd_sse2(const float* h, const float* x, __m128 acc) {
  return _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(h), _mm_loadu_ps(x)));
}

// Sums of one group of ROW_GROUP floats into four accumulators.
inline void group_sse2(const float* h, const float* x, __m128& s0, __m128& s1, __m128& s2, __m128& s3) {
  s0 = madd_sse2(h + 16, x + 16, madd_sse2(h, x, s0));
  s1 = madd_sse2(h + 20, x + 20, madd_sse2(h + 4, x + 4, s1));
  s2 = madd_sse2(h + 24, x + 24, madd_sse2(h + 8, x + 8, s2));
  s3 = madd_sse2(h + 28, x + 28, madd_sse2(h + 12, x + 12, s3));
}

__m128 pair_sums_sse2(const float* ha, const float* xa, const float* hb, const float* xb, int n) {
  __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  for (int e = 0; e < n; e += ROW_GROUP) {
    group_sse2(ha + e, xa + e, a0, a1, a2, a3);
    group_sse2(hb + e, xb + e, b0, b1, b2, b3);
  }
  return fold_pair(_mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3)),
                   _mm_add_ps(_mm_add_ps(b0, b1), _mm_add_ps(b2, b3)));
}

__attribute__((target("avx2,fma"))) inline __m256 madd_avx2(const float* h, const float* x, __m256 acc) {
  return _mm256_fmadd_ps(_mm256_load_ps(h), _mm256_loadu_ps(x), acc);
}

__attribute__((target("avx2,fma"))) inline void group_avx2(const float* h, const float* x, __m256& s0, __m256& s1,
                                                           __m256& s2, __m256& s3) {
  s0 = madd_avx2(h, x, s0);
  s1 = madd_avx2(h + 8, x + 8, s1);
  s2 = madd_avx2(h + 16, x + 16, s2);
  s3 = madd_avx2(h + 24, x + 24, s3);
}

// Eight lanes summed to four: lane k gets lanes k and k + 4, a frame apart
// for stereo (two frames) and for mono (four).
__attribute__((target("avx2,fma"))) inline __m128 halves(__m256 s0, __m256 s1, __m256 s2, __m256 s3) {
  const __m256 s = _mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3));
  return _mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1));
}

__attribute__((target("avx2,fma"))) __m128 pair_sums_avx2(const float* ha, const float* xa, const float* hb,
                                                          const float* xb, int n) {
  __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  for (int e = 0; e < n; e += ROW_GROUP) {
    group_avx2(ha + e, xa + e, a0, a1, a2, a3);
    group_avx2(hb + e, xb + e, b0, b1, b2, b3);
  }
  return fold_pair(halves(a0, a1, a2, a3), halves(b0, b1, b2, b3));
}

using pair_sums_fn = __m128 (*)(const float*, const float*, const float*, const float*, int);

// Where an output reads the table: the window frame of its current sample
// and the row of its phase. It advances as the stream's time does (see
// pcm::time_stepper).
struct cursor {
  int frame;
  int row;
};

inline cursor next(const phase_table_rec& t, cursor c) {
  c.frame += t.sample_step;
  c.row += t.row_step;
  if (c.row >= t.rows) {
    c.row -= t.rows;
    c.frame += 1;
  }
  return c;
}

// Writes the pair's outputs (the second one only when `both`).
template <int CHANNELS>
inline void store_pair(__m128 r, bool both, float* out) {
  alignas(16) float v[4];
  _mm_store_ps(v, r);
  if constexpr (CHANNELS == 2) {
    out[0] = v[0];
    out[1] = v[1];
    if (both) {
      out[2] = v[2];
      out[3] = v[3];
    }
  } else {
    out[0] = v[0] + v[1];
    if (both) out[1] = v[2] + v[3];
  }
}

// One dot product per output through the row of its phase, two outputs at
// a time; an odd last output is paired with itself.
template <pair_sums_fn pair_sums, int CHANNELS>
void interp_rows(const phase_table_rec& t, const float* window, int frame, int row, int frames, float* out) {
  const auto coefs = [&](cursor c) { return t.coefs + static_cast<std::size_t>(c.row) * t.row_floats; };
  const auto input = [&](cursor c) {
    return window + static_cast<std::ptrdiff_t>(c.frame + t.first[c.row]) * CHANNELS;
  };
  cursor a{frame, row};
  for (int i = 0; i < frames; i += 2) {
    const bool both = i + 1 < frames;
    const cursor b = both ? next(t, a) : a;
    store_pair<CHANNELS>(pair_sums(coefs(a), input(a), coefs(b), input(b), t.row_floats), both, out + i * CHANNELS);
    a = next(t, b);
  }
}

using rows_fn = void (*)(const phase_table_rec&, const float*, int, int, int, float*);

template <int CHANNELS>
__attribute__((flatten)) void rows_sse2(const phase_table_rec& t, const float* w, int frame, int row, int frames,
                                        float* out) {
  interp_rows<pair_sums_sse2, CHANNELS>(t, w, frame, row, frames, out);
}

template <int CHANNELS>
__attribute__((target("avx2,fma"), flatten)) void rows_avx2(const phase_table_rec& t, const float* w, int frame,
                                                            int row, int frames, float* out) {
  interp_rows<pair_sums_avx2, CHANNELS>(t, w, frame, row, frames, out);
}

// Every reachable phase's shares and oldest frame; the rows share the widest
// extent, rounded up to whole groups.
std::unique_ptr<phase_table_rec> build_table(const Fpoly_T& poly, const Tval_T& time, double step, int channels) {
  if (channels < 1 || channels > 2 || !poly.coefs || poly.subfilter_count < 1) return nullptr;
  auto t = std::make_unique<phase_table_rec>();
  t->channels = channels;
  if (!set_stepping(*t, time, step) || t->rows > MAX_ROWS) return nullptr;

  std::vector<share> shares(static_cast<std::size_t>(t->rows) * 2);
  std::vector<int> counts(t->rows);
  t->first.resize(t->rows);
  int frames = 1;
  for (int r = 0; r < t->rows; ++r) {
    share* s = &shares[2 * static_cast<std::size_t>(r)];
    counts[r] = shares_at(poly, t->phases, t->group * r + t->residue, t->fraction, s);
    const row_extent e = extent_of(poly, s, counts[r]);
    t->first[r] = e.first;
    frames = std::max(frames, e.frames);
  }
  const int per_group = ROW_GROUP / channels;
  t->span = (frames + per_group - 1) / per_group * per_group;
  t->row_floats = t->span * channels;
  const std::size_t floats = static_cast<std::size_t>(t->rows) * t->row_floats;
  if (floats * sizeof(float) > MAX_TABLE_BYTES) return nullptr;

  t->storage.assign(floats + COEF_ALIGN_FLOATS, 0.0f);
  const auto misalign = reinterpret_cast<std::uintptr_t>(t->storage.data()) % (COEF_ALIGN_FLOATS * sizeof(float));
  float* coefs = t->storage.data() + (misalign ? COEF_ALIGN_FLOATS - misalign / sizeof(float) : 0);
  for (int r = 0; r < t->rows; ++r) {
    fill_row(poly, &shares[2 * static_cast<std::size_t>(r)], counts[r], t->first[r], t->span, channels,
             coefs + static_cast<std::size_t>(r) * t->row_floats);
  }
  t->coefs = coefs;
  return t;
}

}  // namespace

namespace pcm {

phase_table_rec* make_phase_table(const Fpoly_T& poly, const Tval_T& time, double step, int channels) {
  // Without the table the stream still converts, through the sub-filters.
  try {
    return build_table(poly, time, step, channels).release();
  } catch (const std::bad_alloc&) { return nullptr; }
}

void free_phase_table(phase_table_rec* t) { delete t; }

bool phase_table_serves(const phase_table_rec& t, const Tval_T& time, double step, int channels) {
  return channels == t.channels && step == t.step && time.phases == t.phases && time.fraction == t.fraction &&
         time.phase >= 0 && time.phase < t.phases && time.phase % t.group == t.residue;
}

int phase_table_overread(const phase_table_rec& t) { return t.row_floats; }

simd_level machine_simd_level() {
  static const simd_level level = machine_has_avx2_fma() ? simd_level::avx2_fma : simd_level::sse2;
  return level;
}

void phase_table_interp(const phase_table_rec& t, const float* window, int current_frame, const Tval_T& time,
                        int frames, float* out, simd_level level) {
  const bool avx2 = level == simd_level::avx2_fma;
  const rows_fn rows = t.channels == 2 ? (avx2 ? rows_avx2<2> : rows_sse2<2>) : (avx2 ? rows_avx2<1> : rows_sse2<1>);
  rows(t, window, current_frame, time.phase / t.group, frames, out);
}

}  // namespace pcm
