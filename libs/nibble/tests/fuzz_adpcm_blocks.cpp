// Fuzz target: one ADPCM block through every decoder. The first byte picks
// the decoder and the channel count, the rest is the block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zarvnibble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int modes[] = {0, 2, 17, 32, 97, 98, 512, 99980, 99999};
  if (size < 1 || size > 65536) return 0;
  const int mode = modes[data[0] % 9];
  const int channels = 1 + ((data[0] >> 4) & 1);
  const unsigned char* block = data + 1;
  const int len = static_cast<int>(size - 1);
  // Flash ADPCM with 2-bit codes gives 4 samples per byte and channel.
  std::vector<short> out(static_cast<std::size_t>(len) * 8 + 64);
  zarv_adpcm_init(mode);
  zarv_adpcm_decode(block, len, out.data(), 0, 16, channels);
  return 0;
}
