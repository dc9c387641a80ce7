// The IMA ADPCM nibble step shared by the IMA-family kinds, and the decoder
// of IMA blocks with an 8-byte header (AMV sound), which the player also
// compiles into its own AMV playback.
#pragma once

#include <algorithm>
#include <cstdint>

#include "flash/flash_adpcm.h"

struct ima_channel {
  std::int32_t predictor = 0;
  std::int32_t step_index = 0;
};

// Header step indexes come from the stream: limit them before use.
inline std::int32_t ima_limit_index(int index) { return std::clamp(index, 0, 88); }

// One nibble (bit 3 the sign, bits 0-2 the magnitude) through the channel.
inline short ima_step(ima_channel& ch, unsigned nibble) {
  static constexpr int INDEX_CHANGE[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  const int step = ADPCM_STEP_TABLE[ch.step_index];
  const int magnitude = static_cast<int>(nibble & 7);
  ch.step_index = ima_limit_index(ch.step_index + INDEX_CHANGE[magnitude]);
  const int difference = ((2 * magnitude + 1) * step) >> 3;
  ch.predictor += (nibble & 8) ? -difference : difference;
  ch.predictor = std::clamp(ch.predictor, -32768, 32767);
  return static_cast<short>(ch.predictor);
}

// Resets the block decoder's state (predictor and step index 0).
void ima_block_reset();

// Decodes one mono block: int16 predictor, int16 step index, 4 skipped
// bytes, then two samples per byte, high nibble first. Returns the samples
// written, 2 x (len - 8), or 0 for a block of 8 bytes or less.
int ima_block_decode(const unsigned char* in, int len, int unused, short* out);
