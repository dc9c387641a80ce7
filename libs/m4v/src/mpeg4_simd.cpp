#include "mpeg4_simd.h"

#include <algorithm>

namespace m4v {
namespace {

#if defined(__SSE2__)
constexpr simd_level BEST_LEVEL = simd_level::sse2;
#else
constexpr simd_level BEST_LEVEL = simd_level::scalar;
#endif

}  // namespace

namespace detail {
std::atomic<simd_level> level_in_use{BEST_LEVEL};
}

simd_level best_simd_level() { return BEST_LEVEL; }

simd_level use_simd_level(simd_level wanted) {
  detail::level_in_use.store(std::min(wanted, BEST_LEVEL), std::memory_order_relaxed);
  return simd_level_in_use();
}

}  // namespace m4v
