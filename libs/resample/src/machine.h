// What the processor offers beyond the x86-64 baseline (SSE2), asked once by
// each kernel that has a faster variant.
#pragma once

namespace pcm {

inline bool machine_has_avx2_fma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

}  // namespace pcm
