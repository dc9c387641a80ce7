/*
 * Turns a set of static constants and formulas into the lookup tables that Layer III decoding
 * reads. The first call to l3_tables builds one layer3_tables object through make_tables, and
 * later calls return the same read-only object. Within that build, each code list goes through
 * build_lookup and the recursive fill_level to become a multi-level Huffman table, and the
 * remaining gains, stereo factors, windows and transform cosines are computed in double and stored
 * as float. The band boundary functions are independent of that object and pick a row from
 * constant arrays.
 */
#include "mpa_layer3_tables.h"

#include "mpa_huffman_codes.h"

#include <cmath>
#include <memory>

namespace mpa_detail {
namespace {

// Rows: MPEG-1 44100, 48000, 32000; MPEG-2 22050, 24000, 16000; MPEG-2.5 8000
// (MPEG-2.5 11025 and 12000 use the 16000 row).
const int LONG_BOUNDS[7][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576}};
// Rows follow LONG_BOUNDS, but the bounds count lines within one of the three short windows, so
// they end at 192 = 576 / 3.
const int SHORT_BOUNDS[7][14] = {{0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
                                 {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
                                 {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
                                 {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
                                 {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
                                 {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
                                 {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192}};

// Version 2 with index 1 gives row 4. Versions other than 1 and 2 take the MPEG-2.5 rows. The
// index must be 0 to 2, as nothing here checks it.
int band_row(int version, int samplerate_index) {
  if (version == 1) return samplerate_index;
  if (version == 2) return 3 + samplerate_index;
  return samplerate_index == 2 ? 6 : 5;
}

// Fills the lookup for the codes whose first `depth` bits equal `prefix`,
// in a table of `width` bits at entries[base].
// The value a leaf stores: pair tables x x 16 + y, count1 tables their
// 4-bit index; above bit 8 the number of nonzero values, whose sign bits
// follow the code.
int value_of(int index, int width_of_values) {
  // Width 0 selects the count1 form: index 5 (binary 0101) has two nonzero values and gives 5 + 2
  // x 256 = 517.
  if (!width_of_values) return index | (((index >> 3 & 1) + (index >> 2 & 1) + (index >> 1 & 1) + (index & 1)) << 8);
  // With width 3, index 5 is x = 1, y = 2, which gives 18 + 2 x 256 = 530.
  const int x = index / width_of_values, y = index % width_of_values;
  return (x * 16 + y) | ((x != 0) + (y != 0)) << 8;
}

// Recurses once per subtable. Tables are addressed by index, not by pointer, because the resize
// below can move the entries.
void fill_level(huffman_lookup& h, const huffman_code* codes, int count, int width_of_values, uint32_t prefix,
                int depth, size_t base, int width) {
  for (int v = 0; v < count; ++v) {
    const huffman_code& c = codes[v];
    // Codes that ended at an earlier level, or that do not start with the bits already consumed,
    // belong to another table.
    if (c.length <= depth || uint32_t(c.code >> (c.length - depth)) != prefix) continue;
    int rest = c.length - depth;
    uint32_t tail = c.code & ((1u << rest) - 1);
    if (rest <= width) {
      // A code shorter than the width owns every slot that begins with it: with width 8 and the
      // 3-bit tail 101, slots 160 to 191.
      uint32_t first = tail << (width - rest);
      for (uint32_t k = 0; k < (1u << (width - rest)); ++k)
        h.entries[base + first + k] = {uint16_t(value_of(v, width_of_values)), uint8_t(rest), 0};
    } else {
      uint32_t slot = tail >> (rest - width);
      // Several long codes share a slot. The first one builds the subtable for all of them, so the
      // others must not build it again.
      if (h.entries[base + slot].sub_bits != 0) continue;  // subtable already built
      int longest = 0;
      uint32_t sub_prefix = (prefix << width) | slot;
      for (int u = 0; u < count; ++u) {
        const huffman_code& d = codes[u];
        if (d.length > depth + width && uint32_t(d.code >> (d.length - depth - width)) == sub_prefix &&
            d.length - depth - width > longest)
          longest = d.length - depth - width;
      }
      // Capped at 6 bits; longer remainders continue in a further level. A remainder of 11 bits is
      // split into 6 and 5.
      int sub_width = longest < 6 ? longest : 6;
      size_t sub = h.entries.size();
      // Slots that no code reaches keep value 0 and consume the full subtable width.
      h.entries.resize(sub + (size_t(1) << sub_width), huffman_entry{0, uint8_t(sub_width), 0});
      // The link keeps the subtable's start in 16 bits, so the start must stay below 65536.
      h.entries[base + slot] = {uint16_t(sub), uint8_t(width), uint8_t(sub_width)};
      fill_level(h, codes, count, width_of_values, sub_prefix, depth + width, sub, sub_width);
    }
  }
}

huffman_lookup build_lookup(const huffman_code_table& t, int count) {
  huffman_lookup h;
  h.linbits = t.linbits;
  // A table without codes keeps its linbits but has no entries and first_bits 0.
  if (!t.codes) return h;
  int longest = 0;
  for (int v = 0; v < count; ++v) longest = t.codes[v].length > longest ? t.codes[v].length : longest;
  h.first_bits = longest < 8 ? longest : 8;
  h.entries.assign(size_t(1) << h.first_bits, huffman_entry{0, uint8_t(h.first_bits), 0});
  fill_level(h, t.codes, count, t.width, 0, 0, 0, h.first_bits);
  return h;
}

layer3_tables* make_tables() {
  auto* t = new layer3_tables;
  for (int i = 0; i < 34; ++i) {
    const huffman_code_table& c = HUFFMAN_CODE_TABLES[i];
    t->huffman[i] = build_lookup(c, i >= 32 ? 16 : c.width * c.width);
  }
  // g = 210 gives 32768, so samples are already in 16-bit PCM units.
  for (int g = -2; g < 256; ++g) t->gain[g + 2] = float(std::pow(2.0, (g - 210) / 4.0) * 32768.0);
  for (int s = 0; s < 2; ++s)
    for (int v = 0; v < 64; ++v) t->scalefac_gain[s][v] = float(std::pow(2.0, -0.5 * (1 + s) * v));
  for (int s = 0; s < 8; ++s) t->subblock_gain[s] = float(std::pow(2.0, -2.0 * s));
  // Must be filled before the signed tables below, which read it.
  for (int x = 0; x < 8207; ++x) t->pow43[x] = float(std::pow(double(x), 4.0 / 3.0));
  // Values a code's sign bits give; `count` values, `bits` bits after the code.
  auto signed_values = [](const int* magnitude, int count, int signs, int bits, const float* pow43, float* out) {
    for (int k = 0, used = 0; k < count; ++k) {
      // Only nonzero values use up a sign bit, first bit first. Magnitudes {0, 3} with sign bits
      // 10 give 0 and -3^(4/3); the second bit is left unused, so 11 gives the same pair.
      const bool negative = magnitude[k] && (signs >> (bits - 1 - used) & 1);
      used += magnitude[k] != 0;
      out[k] = negative ? -pow43[magnitude[k]] : pow43[magnitude[k]];
    }
  };
  for (int xy = 0; xy < 256; ++xy)
    for (int signs = 0; signs < 4; ++signs) {
      const int m[2] = {xy >> 4, xy & 15};
      signed_values(m, 2, signs, 2, t->pow43, t->pair_values[xy][signs]);
    }
  for (int v = 0; v < 16; ++v)
    for (int signs = 0; signs < 16; ++signs) {
      const int m[4] = {v >> 3 & 1, v >> 2 & 1, v >> 1 & 1, v & 1};
      signed_values(m, 4, signs, 4, t->pow43, t->count1_values[v][signs]);
    }
  const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int i = 0; i < 8; ++i) {
    // Normalising makes cs² + ca² = 1, so each butterfly is a rotation: -0.6 gives about 0.857 and
    // -0.514.
    double sq = std::sqrt(1.0 + ci[i] * ci[i]);
    t->alias_cs[i] = float(1.0 / sq);
    t->alias_ca[i] = float(ci[i] / sq);
  }
  // MPEG-1: ratio tan(position x pi / 12); position 7 is not intensity coded.
  for (int ms = 0; ms < 2; ++ms) {
    const double gain = ms ? std::sqrt(2.0) : 1.0;
    for (int p = 0; p < 7; ++p) {
      // Position 0 gives 0 and 1, position 3 equal halves. At position 6 the tangent is huge but
      // finite in double, so the factors come out as about 1 and 0 instead of NaN.
      double r = std::tan(p * M_PI / 12.0);
      t->is1_left[ms][p] = float(gain * r / (1.0 + r));
      t->is1_right[ms][p] = float(gain / (1.0 + r));
    }
    t->is1_left[ms][7] = 1.0f;
    t->is1_right[ms][7] = ms ? 1.0f : 0.0f;
    // MPEG-2: powers of 2^(-1/4) or 2^(-1/2) by intensity_scale.
    for (int scale = 0; scale < 2; ++scale) {
      const double base = scale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
      for (int p = 0; p < 32; ++p) {
        double l = 1.0, r = 1.0;
        // Odd positions attenuate the first channel, even ones the second, and 0 neither. With
        // scale 0, position 3 gives l = 2^(-1/2) and r = 1.
        if (p & 1)
          l = std::pow(base, (p + 1) / 2);
        else
          r = std::pow(base, p / 2);
        t->is2_left[ms][scale][p] = float(gain * l);
        t->is2_right[ms][scale][p] = float(gain * r);
      }
    }
  }
  // Windows of the block types: 0 normal, 1 start, 3 stop (2 is short).
  double win[4][36] = {};
  // Row 2 is never filled and stays zero, as do samples 30 to 35 of the start window and 0 to 5 of
  // the stop window.
  for (int i = 0; i < 36; ++i) win[0][i] = std::sin(M_PI / 36 * (i + 0.5));
  for (int i = 0; i < 18; ++i) win[1][i] = win[0][i];
  for (int i = 18; i < 24; ++i) win[1][i] = 1.0;
  // The falling half of a 12-point sine window, from about 0.99 down to 0.13, to overlap with a
  // short block.
  for (int i = 24; i < 30; ++i) win[1][i] = std::sin(M_PI / 12 * (i - 18 + 0.5));
  for (int i = 6; i < 12; ++i) win[3][i] = std::sin(M_PI / 12 * (i - 6 + 0.5));
  for (int i = 12; i < 18; ++i) win[3][i] = 1.0;
  for (int i = 18; i < 36; ++i) win[3][i] = win[0][i];
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 36; ++i) t->long_window[b][i] = float(win[b][i]);
  for (int k = 0; k < 18; ++k)
    for (float& lane : t->imdct_pre_lanes[k]) lane = float(0.5 / std::cos((2 * k + 1) * M_PI / 72));
  for (int k = 0; k < 9; ++k)
    for (float& lane : t->imdct_split_lanes[k]) lane = float(0.5 / std::cos((2 * k + 1) * M_PI / 36));
  // Four columns suffice: for k = 4 the cosine is 0 or ±1, and columns 5 to 8 mirror 3 to 0 with
  // sign (-1)^r.
  for (int r = 0; r < 9; ++r)
    for (int k = 0; k < 4; ++k)
      for (float& lane : t->dct9_lanes[r][k]) lane = float(std::cos(M_PI * r * (2 * k + 1) / 18));
  // Window and inverse transform cosine are multiplied together, so the 12 outputs need no
  // separate windowing.
  for (int i = 0; i < 12; ++i)
    for (int k = 0; k < 6; ++k)
      t->short_window[i][k] =
          float(std::sin(M_PI / 12 * (i + 0.5)) * std::cos(M_PI / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
  return t;
}

}  // namespace

// Indexed by scalefac_compress: the bit widths of the lower and upper scale factor bands. Value 11
// gives 3 and 1.
const uint8_t SLEN_TABLE[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                                   {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
// Added to the long scale factors when preflag is set; it affects bands 11 to 20 only.
const uint8_t PRETAB[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
// Scale factor bands per partition, [table][long, short, mixed][partition].
const uint8_t SFB_PARTITIONS[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};

// Initialisation of the local static is thread-safe, and the reference stays valid until static
// destruction.
const layer3_tables& l3_tables() {
  // Owned, so that a library that links the decoder in gives the tables
  // back when it is unloaded.
  static const std::unique_ptr<const layer3_tables> t(make_tables());
  return *t;
}

// Points into static storage, so the caller must not free it.
const int* long_band_bounds(int version, int samplerate_index) {
  return LONG_BOUNDS[band_row(version, samplerate_index)];
}

// Multiply a bound by 3 to get its position among the 576 lines of a granule.
const int* short_band_bounds(int version, int samplerate_index) {
  return SHORT_BOUNDS[band_row(version, samplerate_index)];
}

}  // namespace mpa_detail
