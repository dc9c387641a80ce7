// The decoder's state block, its tables block and the picture geometry: all
// of it lives in the memory the caller hands over at initialisation.
#pragma once

#include <cstdint>

#include "m4v/mpeg4dec.h"
#include "mpeg4_bits.h"

namespace m4v {

constexpr int MAX_MB_COLS = MPEG4DEC_MAX_WIDTH / 16;
constexpr int MAX_MB_ROWS = MPEG4DEC_MAX_HEIGHT / 16;
// Per-block stores keep one border column on each side and a border row on
// top: neighbours outside the picture read the border's defaults.
constexpr int BLK_STRIDE = 2 * MAX_MB_COLS + 2;
constexpr int BLK_STORE = (2 * MAX_MB_ROWS + 1) * BLK_STRIDE;
constexpr int MBS_STRIDE = MAX_MB_COLS + 2;
constexpr int MBS_STORE = (MAX_MB_ROWS + 1) * MBS_STRIDE;
constexpr int LUMA_MARGIN = 32;
constexpr int CHROMA_MARGIN = 16;
constexpr int DC_DEFAULT = 1024;

struct plane {
  std::uint8_t* origin;  // top-left pixel of the picture inside the margins
  int pitch;
};
struct picture {
  plane y, cb, cr;
};

struct ac_store {
  std::int16_t row[7];  // first row, coefficients 1..7
  std::int16_t col[7];  // first column, coefficients 8, 16, ..., 56
};

struct decoder_tables {
  std::int32_t zigzag[64];
  std::int32_t alternate_vertical[64];
  std::int32_t alternate_horizontal[64];
  std::int32_t intra_matrix[64];
  std::int32_t nonintra_matrix[64];
};
static_assert(sizeof(decoder_tables) <= MPEG4DEC_TABLES_BYTES);

struct decoder_state {
  mpeg4_header_rec hdr;  // must stay first: the record is the state's head
  int width, height;     // the picture size given at initialisation
  int mb_cols, mb_rows;  // rounded up to whole macroblocks
  int vol_unsupported;   // the last VOL uses tools this decoder lacks
  int have_reference;
  int current;  // which picture block (0 or 1) holds the current picture
  int output_format;
  int pp_filters;  // post-processing filter set; 0 = off
  std::int16_t mv[BLK_STORE][2];
  std::int16_t dc_luma[BLK_STORE];
  std::int16_t dc_chroma[2][MBS_STORE];
  ac_store ac_luma[BLK_STORE];
  ac_store ac_chroma[2][MBS_STORE];
  std::int8_t mb_mode[MBS_STORE];
  std::uint8_t qscale[MAX_MB_ROWS * MAX_MB_COLS];
  // 1 where both picture blocks hold the same pixels for the macroblock.
  std::uint8_t mb_same[MAX_MB_ROWS * MAX_MB_COLS];
};
static_assert(sizeof(decoder_state) <= MPEG4DEC_STATE_BYTES);

// The geometry of an edged picture block for a picture of w x h.
struct picture_layout {
  int coded_w, coded_h;
  int luma_pitch, luma_rows;
  int chroma_pitch, chroma_rows;
  std::uint32_t bytes() const {
    return static_cast<std::uint32_t>(luma_pitch * luma_rows + 2 * chroma_pitch * chroma_rows);
  }
};
picture_layout layout_for(int width, int height);
picture picture_in(std::uint8_t* block, const picture_layout& l);

// Header parsing (VOL, GOV, VOP). parse_headers returns MPEG4DEC_OK with the
// reader at the first macroblock, or MPEG4DEC_NO_VOP.
int parse_headers(bit_reader& br, decoder_state& st, decoder_tables* tables);
void default_tables(decoder_tables& t);

// Decodes every macroblock of the VOP whose header was just parsed.
int decode_vop(bit_reader& br, decoder_state& st, const decoder_tables& t, const picture& cur, const picture& ref);
void extend_borders(const picture& pic, const decoder_state& st);
void clear_picture(std::uint8_t* block, const picture_layout& l);

// rkdivx_gethdr's stand-alone probe of one frame's headers; 0 or -1.
int probe_headers(const void* bytes, int len, mpeg4_header_rec& rec);

// Post-processing (when on) and output conversion of a decoded picture.
void render_picture(const picture& pic, decoder_state& st, std::uint8_t* pp_block, void* out, int stride);

}  // namespace m4v
