// Fuzz target: one AC-3 frame per input into the decoder, which keeps its
// state from input to input as it does within a stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zarva52.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = ac3buf_init(0, 1) == 0;
  if (!ready || size > 8000) return 0;
  static std::vector<unsigned char> pcm(50000);
  int len = 0;
  ac3buf_readdata(data, static_cast<int>(size), pcm.data(), 50000, &len);
  return 0;
}
