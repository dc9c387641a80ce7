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

// A row's coefficients come in groups of this many floats: two vectors of
// eight (AVX2) or four of four (SSE2), spread over two independent sums per
// output so that the additions overlap. Rows are padded with zeros to whole
// groups.
constexpr int ROW_GROUP = 16;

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

// Four outputs that read the same row are summed together: the row's
// coefficients are loaded once for all four, four times the independent
// sums keep the multiply-add units busy, and the results share the
// horizontal folds.
//
// The window is read as it lies, so a vector holds whole frames (stereo:
// left, right, left, right) and each lane sums one channel only. Four lanes
// a0..a3 of output a and b0..b3 of b fold to (a0 + a2, a1 + a3, b0 + b2,
// b1 + b3): for stereo the left and right values of a and then of b.
inline __m128 fold_pair(__m128 a, __m128 b) {
  return _mm_add_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 1, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 3, 2)));
}

// The folded sums of four outputs: outputs 0 and 1, then 2 and 3.
struct quad_sums {
  __m128 first, second;
};

// The four outputs' windows. Written out rather than as arrays, so that the
// sums stay in registers.
struct quad_windows {
  const float *x0, *x1, *x2, *x3;
};

// One coefficient vector against each output's window at the same place.
struct sse2_sums {
  __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
  void madd(const float* h, const quad_windows& x, int e) {
    const __m128 c = _mm_load_ps(h + e);
    s0 = _mm_add_ps(s0, _mm_mul_ps(c, _mm_loadu_ps(x.x0 + e)));
    s1 = _mm_add_ps(s1, _mm_mul_ps(c, _mm_loadu_ps(x.x1 + e)));
    s2 = _mm_add_ps(s2, _mm_mul_ps(c, _mm_loadu_ps(x.x2 + e)));
    s3 = _mm_add_ps(s3, _mm_mul_ps(c, _mm_loadu_ps(x.x3 + e)));
  }
};

quad_sums quad_sums_sse2(const float* h, const quad_windows& x, int n) {
  sse2_sums a, b;
  for (int e = 0; e < n; e += ROW_GROUP) {
    a.madd(h, x, e);
    b.madd(h, x, e + 4);
    a.madd(h, x, e + 8);
    b.madd(h, x, e + 12);
  }
  return {fold_pair(_mm_add_ps(a.s0, b.s0), _mm_add_ps(a.s1, b.s1)),
          fold_pair(_mm_add_ps(a.s2, b.s2), _mm_add_ps(a.s3, b.s3))};
}

// Eight lanes summed to four: lane k gets lanes k and k + 4, a frame apart
// for stereo (two frames) and for mono (four).
__attribute__((target("avx2,fma"))) inline __m128 halves(__m256 a, __m256 b) {
  const __m256 s = _mm256_add_ps(a, b);
  return _mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1));
}

__attribute__((target("avx2,fma"))) quad_sums quad_sums_avx2(const float* h, const quad_windows& x, int n) {
  __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  for (int e = 0; e < n; e += ROW_GROUP) {
    const __m256 ca = _mm256_load_ps(h + e);
    const __m256 cb = _mm256_load_ps(h + e + 8);
    a0 = _mm256_fmadd_ps(ca, _mm256_loadu_ps(x.x0 + e), a0);
    a1 = _mm256_fmadd_ps(ca, _mm256_loadu_ps(x.x1 + e), a1);
    a2 = _mm256_fmadd_ps(ca, _mm256_loadu_ps(x.x2 + e), a2);
    a3 = _mm256_fmadd_ps(ca, _mm256_loadu_ps(x.x3 + e), a3);
    b0 = _mm256_fmadd_ps(cb, _mm256_loadu_ps(x.x0 + e + 8), b0);
    b1 = _mm256_fmadd_ps(cb, _mm256_loadu_ps(x.x1 + e + 8), b1);
    b2 = _mm256_fmadd_ps(cb, _mm256_loadu_ps(x.x2 + e + 8), b2);
    b3 = _mm256_fmadd_ps(cb, _mm256_loadu_ps(x.x3 + e + 8), b3);
  }
  return {fold_pair(halves(a0, b0), halves(a1, b1)), fold_pair(halves(a2, b2), halves(a3, b3))};
}

using quad_sums_fn = quad_sums (*)(const float*, const quad_windows&, int);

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

// Writes the outputs of a pair that exist (a null place has none).
template <int CHANNELS>
inline void store_pair(__m128 r, float* a, float* b) {
  alignas(16) float v[4];
  _mm_store_ps(v, r);
  if constexpr (CHANNELS == 2) {
    if (a) a[0] = v[0], a[1] = v[1];
    if (b) b[0] = v[2], b[1] = v[3];
  } else {
    if (a) a[0] = v[0] + v[1];
    if (b) b[0] = v[2] + v[3];
  }
}

// One dot product per output through the row of its phase. Outputs `rows`
// apart read the same row, `period` frames further on, so the block is
// taken row by row: the first `rows` outputs set the rows and their frames,
// and each row then serves every output of the block that reads it, four at
// a time, while it stays in the nearest cache. (The order of the outputs
// changes nothing in any one of them.)
template <quad_sums_fn sums_of_four, int CHANNELS>
void interp_rows(const phase_table_rec& t, const float* window, int frame, int row, int frames, float* out) {
  const std::ptrdiff_t period = (static_cast<std::ptrdiff_t>(t.rows) * t.sample_step + t.row_step) * CHANNELS;
  cursor c{frame, row};
  for (int k = 0; k < std::min(frames, t.rows); ++k, c = next(t, c)) {
    const float* h = t.coefs + static_cast<std::size_t>(c.row) * t.row_floats;
    const float* x = window + static_cast<std::ptrdiff_t>(c.frame + t.first[c.row]) * CHANNELS;
    for (int m = k; m < frames; m += 4 * t.rows, x += 4 * period) {
      // Outputs past the block repeat the first one and are not stored.
      const auto inside = [&](int q) { return m + q * t.rows < frames; };
      const auto window_of = [&](int q) { return inside(q) ? x + q * period : x; };
      const auto place_of = [&](int q) {
        return inside(q) ? out + static_cast<std::ptrdiff_t>(m + q * t.rows) * CHANNELS : nullptr;
      };
      const quad_sums r = sums_of_four(h, {window_of(0), window_of(1), window_of(2), window_of(3)}, t.row_floats);
      float* to[4] = {place_of(0), place_of(1), place_of(2), place_of(3)};
      store_pair<CHANNELS>(r.first, to[0], to[1]);
      store_pair<CHANNELS>(r.second, to[2], to[3]);
    }
  }
}

using rows_fn = void (*)(const phase_table_rec&, const float*, int, int, int, float*);

template <int CHANNELS>
__attribute__((flatten)) void rows_sse2(const phase_table_rec& t, const float* w, int frame, int row, int frames,
                                        float* out) {
  interp_rows<quad_sums_sse2, CHANNELS>(t, w, frame, row, frames, out);
}

template <int CHANNELS>
__attribute__((target("avx2,fma"), flatten)) void rows_avx2(const phase_table_rec& t, const float* w, int frame,
                                                            int row, int frames, float* out) {
  interp_rows<quad_sums_avx2, CHANNELS>(t, w, frame, row, frames, out);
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
