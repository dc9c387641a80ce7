// The parametric bit allocation of AC-3: from a channel's exponents and the
// block's allocation parameters to its bit allocation pointers.
#pragma once

#include <cstdint>

namespace a52 {

struct bitalloc_params {
  int fscod = 0;
  int sdcycod = 0, fdcycod = 0, sgaincod = 0, dbpbcod = 0, floorcod = 0;
};

struct bitalloc_channel {
  int start = 0, end = 0;  // bins [start, end)
  int csnroffst = 0, fsnroffst = 0, fgaincod = 0;
  // Start values of the leak terms; only the coupling channel sets them.
  int fastleak = 0, slowleak = 0;
  // Delta bit allocation segments (applied when delta_active).
  bool delta_active = false;
  int delta_segments = 0;
  std::uint8_t delta_offset[8] = {}, delta_length[8] = {}, delta_ba[8] = {};
};

// Fills bap[start..end) from exp[start..end).
void bit_allocate(const bitalloc_params& p, const bitalloc_channel& ch, const std::int8_t* exp, std::uint8_t* bap);

}  // namespace a52
