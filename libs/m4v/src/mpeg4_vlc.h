// The variable-length codes of MPEG-4 Part 2 Simple Profile: macroblock
// types, coded block patterns, motion vector codes, intra DC sizes and the
// intra and inter transform coefficient tables, decoded through direct
// lookup tables built once per process.
#pragma once

#include <cstdint>

#include "mpeg4_bits.h"

namespace m4v {

constexpr int VLC_INVALID = -1;
constexpr int MCBPC_STUFFING = 7;

// Each returns the decoded value, or VLC_INVALID for a code not in the table.
int read_mcbpc_intra(bit_reader& br);  // derived_mb_type | cbpc << 4
int read_mcbpc_inter(bit_reader& br);
int read_cbpy(bit_reader& br);  // the intra value; inter macroblocks invert it
int read_dc_size(bit_reader& br, bool luma);
// A motion vector code, -32..32, into code; false on an invalid code.
bool read_mv_code(bit_reader& br, int& code);

struct tcoef {
  int last;
  int run;
  int level;  // signed
};

// The coefficient events of one block in the order read: scan positions
// (ascending, each taken once) and their levels.
struct block_events {
  int count;
  std::uint8_t position[64];
  std::int16_t level[64];
};
// Reads the events of one block by the intra or the inter coefficient codes
// (escape modes included), the first at scan position `first` or later.
// False on a code not in the table or a run past the block's end; the
// events before it are kept.
bool read_block_events(bit_reader& br, bool intra, int first, block_events& out);

}  // namespace m4v
