// Runs a scope of a test at one vector level of the decoder's kernels and
// puts the previous one back.
#pragma once

#include "mpeg4_simd.h"

namespace m4v_test {

class at_level {
public:
  explicit at_level(m4v::simd_level level) : previous_(m4v::simd_level_in_use()) { m4v::use_simd_level(level); }
  ~at_level() { m4v::use_simd_level(previous_); }
  at_level(const at_level&) = delete;
  at_level& operator=(const at_level&) = delete;

private:
  m4v::simd_level previous_;
};

// Every level, lowest first; those above the processor's best run at its best.
inline constexpr m4v::simd_level ALL_LEVELS[] = {m4v::simd_level::scalar, m4v::simd_level::sse2,
                                                 m4v::simd_level::ssse3};

}  // namespace m4v_test
