// Tables of the Layer III decoder, built once and shared read-only.
#pragma once
#include <cstdint>
#include <vector>

namespace mpa_detail {

// One entry of a multi-level Huffman lookup: a leaf (sub_bits 0) holds the
// value (the pair x x 16 + y or the count1 bits, and above bit 8 how many
// sign bits follow the code) and the bits its code takes; a link consumes
// the table's width and continues in the subtable at `value` with sub_bits
// of width.
struct huffman_entry {
  uint16_t value;
  uint8_t bits;
  uint8_t sub_bits;
};

struct huffman_lookup {
  std::vector<huffman_entry> entries;
  int first_bits = 0;  // width of the first-level table; 0 for an empty table
  int linbits = 0;
};

struct layer3_tables {
  huffman_lookup huffman[34];  // 0-31 pairs, 32/33 count1 quadruples
  float gain[258];             // 2^((g - 210) / 4) x 32768 for g = -2 ... 255, at [g + 2]
  float scalefac_gain[2][64];  // 2^(-0.5 x (1 + scalefac_scale) x v)
  float subblock_gain[8];      // 2^(-2 x s)
  float pow43[8207];           // |x|^(4/3)
  // The signed values of a pair x x 16 + y (both below 15) raised to 4/3,
  // and the four values (0, 1 or -1) of a count1 code, by the code's value
  // and the two or four bits after it, whose first ones are the signs of
  // the nonzero values.
  float pair_values[256][4][2];
  float count1_values[16][16][4];
  float alias_cs[8], alias_ca[8];
  // Intensity stereo factors [ms][position] for the first and second channel.
  float is1_left[2][8], is1_right[2][8];
  float is2_left[2][2][32], is2_right[2][2][32];  // [ms][intensity_scale][position]
  // Factors of the fast 36-point inverse transform, each repeated for the
  // eight subbands it takes at once: 1 / (2 cos((2k + 1) pi / 72)) for the
  // 18 inputs, 1 / (2 cos((2k + 1) pi / 36)) for the halving into two
  // 9-point DCTs, and their cosines cos(pi r (2k + 1) / 18) [r][k], k < 4.
  alignas(32) float imdct_pre_lanes[18][8];
  alignas(32) float imdct_split_lanes[9][8];
  alignas(32) float dct9_lanes[9][4][8];
  float long_window[4][36];   // windows of the block types 0, 1 and 3
  float short_window[12][6];  // the same for the 12-point transform
};

const layer3_tables& l3_tables();

// Scale factor band boundaries of a stream: 23 long and 14 short.
const int* long_band_bounds(int version, int samplerate_index);
const int* short_band_bounds(int version, int samplerate_index);

extern const uint8_t SLEN_TABLE[2][16];
extern const uint8_t PRETAB[22];
extern const uint8_t SFB_PARTITIONS[6][3][4];

}  // namespace mpa_detail
