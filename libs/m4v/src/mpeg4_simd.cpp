/*
 * Detects the processor's best vector level once and keeps the level in use in one atomic, which a
 * request can lower but not raise above the detected level.
 */
#include "mpeg4_simd.h"

#include <algorithm>

namespace m4v {
namespace {

simd_level machine_level() {
#if defined(__SSE2__)
  __builtin_cpu_init();  // may run before the run-time library's own start-up
  return __builtin_cpu_supports("ssse3") ? simd_level::ssse3 : simd_level::sse2;
#else
  return simd_level::scalar;
#endif
}

}  // namespace

namespace detail {
std::atomic<simd_level> level_in_use{best_simd_level()};
}

simd_level best_simd_level() {
  // A function-local static, so that the initialiser of level_in_use can already call this during
  // start-up.
  static const simd_level best = machine_level();
  return best;
}

simd_level use_simd_level(simd_level wanted) {
  detail::level_in_use.store(std::min(wanted, best_simd_level()), std::memory_order_relaxed);
  return simd_level_in_use();
}

}  // namespace m4v
