// Which vector code the decoder's kernels (inverse DCT, motion compensation)
// run. The best level the processor offers is used unless lowered; every
// level yields the same pixels, and the tests lower it to check just that.
#pragma once

namespace m4v {

enum class simd_level { scalar = 0, sse2 = 1 };

// The best level this processor runs.
simd_level best_simd_level();
// The level the kernels use now.
simd_level simd_level_in_use();
// Asks for a level (capped at best_simd_level()); returns the level now in use.
simd_level use_simd_level(simd_level wanted);

}  // namespace m4v
