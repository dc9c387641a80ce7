/*
 * Callers share one linear congruential state; the compare-and-swap loop gives concurrent calls
 * separate steps, and seed 1 yields 41 first.
 */
#include "random.h"

#include <atomic>

namespace audiofx {
namespace {
std::atomic<std::uint32_t> random_state{1};
}

void fx_srand(std::uint32_t seed) { random_state.store(seed); }

int fx_rand() {
  std::uint32_t old = random_state.load();
  std::uint32_t next;
  do { next = old * 214013u + 2531011u; } while (!random_state.compare_exchange_weak(old, next));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

}  // namespace audiofx
