#include "a52_output.h"

#include <algorithm>

namespace a52 {

HANDLE output_stage::open(int bits, int rate, int channels) { return nullptr; }

void output_stage::close() {}

bool output_stage::store(const std::int16_t* stereo) {
  std::copy(stereo, stereo + k_block_samples, store_[block_count_ % k_blocks]);
  ++block_count_;
  return block_count_ % k_blocks == 0;
}

}  // namespace a52
