// What the benchmarks time with: milliseconds since a moment of the steady
// clock, and the median of several runs (-1 for none).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

using bench_clock = std::chrono::steady_clock;

inline double ms_since(bench_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
