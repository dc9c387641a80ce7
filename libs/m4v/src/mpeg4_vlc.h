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

// Each returns the decoded value, or vlc_invalid for a code not in the table.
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
// One coefficient event including the three escape modes; false on an
// invalid code.
bool read_tcoef(bit_reader& br, bool intra, tcoef& out);

}  // namespace m4v
