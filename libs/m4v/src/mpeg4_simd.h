// Which vector code the decoder's kernels (inverse DCT, motion compensation,
// output conversion) run. SSE2 is the x86-64 baseline; SSSE3 is used where
// the processor has it. The best level the processor offers is used unless
// lowered; every level yields the same pixels, and the tests lower it to
// check just that.
#pragma once

#include <atomic>

namespace m4v {

enum class simd_level { scalar = 0, sse2 = 1, ssse3 = 2 };

// The best level this processor runs.
simd_level best_simd_level();
namespace detail {
extern std::atomic<simd_level> level_in_use;
}
// The level the kernels use now: read by every kernel call, so inline (a
// relaxed load costs no more than a plain one).
inline simd_level simd_level_in_use() { return detail::level_in_use.load(std::memory_order_relaxed); }
// Asks for a level (capped at best_simd_level()); returns the level now in use.
simd_level use_simd_level(simd_level wanted);

}  // namespace m4v
