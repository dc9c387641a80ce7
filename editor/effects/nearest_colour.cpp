#include "effects/nearest_colour.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>

namespace {

bool vector_kernel = __builtin_cpu_supports("avx2");

// The distance and the index in one ordered key: the smallest key is the
// nearest entry, the lowest index among equally near ones. Distances are
// below 2^18 and indexes below 2^8.
constexpr int key_of(int distance, int index) { return distance << 8 | index; }

// Squared distances of a value to the nearest and the farthest value of a
// cell's side [low, low + side - 1].
struct axis_reach {
  int nearest, farthest;
};

axis_reach reach(int value, int low, int side) {
  const int high = low + side - 1;
  const int near = value < low ? low - value : value > high ? value - high : 0;
  const int far = std::max(value - low, high - value);
  return {near * near, far * far};
}

__attribute__((target("avx2"))) unsigned search_avx2(const std::int32_t* red_green, const std::int32_t* blue,
                                                     const std::int32_t* index, std::uint32_t count, int red, int green,
                                                     int blue_value) {
  const __m256i colour_rg = _mm256_set1_epi32(red | green << 16), colour_b = _mm256_set1_epi32(blue_value);
  __m256i best = _mm256_set1_epi32(INT_MAX);
  for (std::uint32_t i = 0; i < count; i += 8) {
    // Both differences of a lane in 16-bit halves: the multiply-add squares
    // and sums them.
    const __m256i drg =
        _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(red_green + i)), colour_rg);
    const __m256i db = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(blue + i)), colour_b);
    const __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(drg, drg), _mm256_madd_epi16(db, db));
    const __m256i key = _mm256_or_si256(_mm256_slli_epi32(distance, 8),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i)));
    best = _mm256_min_epi32(best, key);
  }
  __m128i m = _mm_min_epi32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
  m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0x4E));
  m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0xB1));
  return static_cast<unsigned>(_mm_cvtsi128_si32(m) & 0xFF);
}

}  // namespace

nearest_colour_finder::nearest_colour_finder(const RGBQUAD* palette, unsigned count) {
  if (!palette || count == 0) return;
  for (unsigned i = 0; i < std::min(count, 256u); ++i)
    entries_.push_back({palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue});
  cells_.resize(std::size_t{1} << (3 * GRID_BITS));
}

void nearest_colour_finder::build(cell_list& cell, int red, int green, int blue) {
  constexpr int side = 1 << CELL_BITS, mask = ~(side - 1);
  const int low[3] = {red & mask, green & mask, blue & mask};
  // The smallest farthest distance bounds the nearest entry's distance for
  // every colour of the cell; an entry nearer to the cell than that bound
  // may be the nearest for some colour in it.
  int nearest[256];
  int bound = INT_MAX;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const entry& e = entries_[i];
    const axis_reach r = reach(e.red, low[0], side), g = reach(e.green, low[1], side), b = reach(e.blue, low[2], side);
    nearest[i] = r.nearest + g.nearest + b.nearest;
    bound = std::min(bound, r.farthest + g.farthest + b.farthest);
  }
  cell.first = static_cast<std::uint32_t>(index_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (nearest[i] > bound) continue;
    red_green_.push_back(entries_[i].red | entries_[i].green << 16);
    blue_.push_back(entries_[i].blue);
    index_.push_back(static_cast<std::int32_t>(i));
  }
  cell.entries = static_cast<std::uint32_t>(index_.size() - cell.first);
  // Padding with copies of the first entry leaves the smallest key alone.
  while ((index_.size() - cell.first) % 8) {
    red_green_.push_back(red_green_[cell.first]);
    blue_.push_back(blue_[cell.first]);
    index_.push_back(index_[cell.first]);
  }
  cell.count = static_cast<std::uint32_t>(index_.size() - cell.first);
}

unsigned nearest_colour_finder::search(const cell_list& cell, int red, int green, int blue) const {
  if (vector_kernel)
    return search_avx2(red_green_.data() + cell.first, blue_.data() + cell.first, index_.data() + cell.first,
                       cell.count, red, green, blue);
  int best = INT_MAX;
  for (std::uint32_t i = cell.first; i < cell.first + cell.entries; ++i) {
    const int dr = (red_green_[i] & 0xFFFF) - red, dg = (red_green_[i] >> 16) - green, db = blue_[i] - blue;
    best = std::min(best, key_of(dr * dr + dg * dg + db * db, index_[i]));
  }
  return static_cast<unsigned>(best & 0xFF);
}

unsigned nearest_colour_finder::candidates_of(int red, int green, int blue) {
  if (entries_.empty()) return 0;
  find(red, green, blue);
  return cells_[cell_index(red, green, blue)].entries;
}

bool nearest_colour_finder::use_vector_kernel(bool on) {
  const bool before = vector_kernel;
  vector_kernel = on && __builtin_cpu_supports("avx2");
  return before;
}
