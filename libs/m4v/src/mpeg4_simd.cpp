#include "mpeg4_simd.h"

#include <algorithm>
#include <atomic>

namespace m4v {
namespace {

#if defined(__SSE2__)
constexpr simd_level BEST_LEVEL = simd_level::sse2;
#else
constexpr simd_level BEST_LEVEL = simd_level::scalar;
#endif

// Read by every kernel call; relaxed loads cost no more than plain ones.
std::atomic<simd_level> g_level{BEST_LEVEL};

}  // namespace

simd_level best_simd_level() { return BEST_LEVEL; }

simd_level simd_level_in_use() { return g_level.load(std::memory_order_relaxed); }

simd_level use_simd_level(simd_level wanted) {
  g_level.store(std::min(wanted, BEST_LEVEL), std::memory_order_relaxed);
  return simd_level_in_use();
}

}  // namespace m4v
