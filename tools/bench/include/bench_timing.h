// What the benchmarks time with: milliseconds since a moment of the steady
// clock, processor time, and the median of several runs (-1 for none).
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

using bench_clock = std::chrono::steady_clock;

inline double ms_since(bench_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

// Processor time, user and system, of this process (RUSAGE_SELF) or of the
// children it has waited for (RUSAGE_CHILDREN).
inline double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
