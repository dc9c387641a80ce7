// Huffman code tables of Layer III, as the standard lists them: for each
// value (pair or quadruple) its code word and code length, without sign bits.
#pragma once
#include <cstdint>

namespace mpa_detail {

struct huffman_code {
  uint16_t code;
  uint8_t length;
};

struct huffman_code_table {
  const huffman_code* codes;  // null for the unused tables 0, 4 and 14
  int width;                  // values per coordinate (pairs), 0 for count1 tables
  int linbits;
};

// 0-31 big-value tables, 32 count1 table A, 33 count1 table B.
extern const huffman_code_table HUFFMAN_CODE_TABLES[34];

}  // namespace mpa_detail
