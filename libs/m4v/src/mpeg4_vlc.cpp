/*
 * Turns the code lists below into lookup tables and reads symbols through them. One constant
 * object builds all the tables when the library loads: each code fills every slot whose index
 * starts with its bits, and tables wider than 8 bits are then copied into split form. The read
 * functions peek a fixed number of bits, take the slot and skip just the code's length.
 * Coefficient events go through tcoef_table instead, whose slots hold a whole event and whose
 * escape modes are decoded bit by bit. A mistake in a list that makes two codes overlap aborts at
 * load, not during decoding.
 */
#include "mpeg4_vlc.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace m4v {
namespace {

// A lookup over the next `width` bits: each slot holds the symbol of the
// code that prefixes it and the code's length (0: no code). Wide tables are
// read through their split copy, made by finish() once every code is in.
template <int width>
struct lookup {
  struct slot {
    std::int16_t symbol = 0;
    std::uint8_t len = 0;
    bool operator==(const slot&) const = default;
  };
  std::array<slot, (1u << width)> slots{};
  struct no_split {};
  // Tables of up to 8 bits get an empty member here and are read from slots directly.
  [[no_unique_address]] std::conditional_t<(width > 8), split_lookup<slot, width>, no_split> hot;

  // Fills every slot whose index begins with the code. In the 6-bit table the 4-bit code 0011
  // starts at 3 << 2 = 12 and takes 4 slots, 12 to 15, so whatever two bits follow it lead to the
  // same symbol.
  void add(std::uint32_t bits, int len, int symbol) {
    const std::uint32_t first = bits << (width - len);
    const std::uint32_t count = 1u << (width - len);
    for (std::uint32_t i = 0; i < count; ++i) {
      slot& s = slots[first + i];
      if (s.len != 0) std::abort();  // two codes share a prefix: a table typo
      s.symbol = static_cast<std::int16_t>(symbol);
      s.len = static_cast<std::uint8_t>(len);
    }
  }
  // The same for a code written as a string of '0' and '1'; its length is the string's, so leading
  // zeros count.
  void add(const char* bits, int symbol) {
    std::uint32_t v = 0;
    int len = 0;
    for (; bits[len]; ++len) v = (v << 1) | static_cast<std::uint32_t>(bits[len] == '1');
    add(v, len, symbol);
  }
  // Must follow the last add(): a wide table is read from the copy made here, and a code added
  // later would not be found.
  void finish() {
    if constexpr (width > 8) hot.build(slots);
  }
  // An invalid code consumes nothing, so the reader still stands at the offending bits.
  int read(bit_reader& br) const {
    slot s;
    if constexpr (width > 8) {
      s = hot.find(br.peek(32));
    } else {
      s = slots[br.peek(width)];
    }
    if (s.len == 0) return VLC_INVALID;
    br.skip(s.len);
    return s.symbol;
  }
};

// Transform coefficient codes, in the order of their (last, run, level)
// events: last 0 first, runs ascending, levels ascending within a run. The
// escape code closes each list.
constexpr vlc_code INTRA_CODES[103] = {
    {0x2, 2},   {0x6, 3},   {0xf, 4},   {0xd, 5},   {0xc, 5},   {0x15, 6},  {0x13, 6},  {0x12, 6},  {0x17, 7},
    {0x1f, 8},  {0x1e, 8},  {0x1d, 8},  {0x25, 9},  {0x24, 9},  {0x23, 9},  {0x21, 9},  {0x21, 10}, {0x20, 10},
    {0xf, 10},  {0xe, 10},  {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x21, 11}, {0x50, 12}, {0x51, 12}, {0x52, 12},
    {0xe, 4},   {0x14, 6},  {0x16, 7},  {0x1c, 8},  {0x20, 9},  {0x1f, 9},  {0xd, 10},  {0x22, 11}, {0x53, 12},
    {0x55, 12}, {0xb, 5},   {0x15, 7},  {0x1e, 9},  {0xc, 10},  {0x56, 12}, {0x11, 6},  {0x1b, 8},  {0x1d, 9},
    {0xb, 10},  {0x10, 6},  {0x22, 9},  {0xa, 10},  {0xd, 6},   {0x1c, 9},  {0x8, 10},  {0x12, 7},  {0x1b, 9},
    {0x54, 12}, {0x14, 7},  {0x1a, 9},  {0x57, 12}, {0x19, 8},  {0x9, 10},  {0x18, 8},  {0x23, 11}, {0x17, 8},
    {0x19, 9},  {0x18, 9},  {0x7, 10},  {0x58, 12}, {0x7, 4},   {0xc, 6},   {0x16, 8},  {0x17, 9},  {0x6, 10},
    {0x5, 11},  {0x4, 11},  {0x59, 12}, {0xf, 6},   {0x16, 9},  {0x5, 10},  {0xe, 6},   {0x4, 10},  {0x11, 7},
    {0x24, 11}, {0x10, 7},  {0x25, 11}, {0x13, 7},  {0x5a, 12}, {0x15, 8},  {0x5b, 12}, {0x14, 8},  {0x13, 8},
    {0x1a, 8},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x26, 11}, {0x27, 11}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};
constexpr vlc_code INTER_CODES[103] = {
    {0x2, 2},   {0xf, 4},   {0x15, 6},  {0x17, 7},  {0x1f, 8},  {0x25, 9},  {0x24, 9},  {0x21, 10}, {0x20, 10},
    {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x6, 3},   {0x14, 6},  {0x1e, 8},  {0xf, 10},  {0x21, 11}, {0x50, 12},
    {0xe, 4},   {0x1d, 8},  {0xe, 10},  {0x51, 12}, {0xd, 5},   {0x23, 9},  {0xd, 10},  {0xc, 5},   {0x22, 9},
    {0x52, 12}, {0xb, 5},   {0xc, 10},  {0x53, 12}, {0x13, 6},  {0xb, 10},  {0x54, 12}, {0x12, 6},  {0xa, 10},
    {0x11, 6},  {0x9, 10},  {0x10, 6},  {0x8, 10},  {0x16, 7},  {0x55, 12}, {0x15, 7},  {0x14, 7},  {0x1c, 8},
    {0x1b, 8},  {0x21, 9},  {0x20, 9},  {0x1f, 9},  {0x1e, 9},  {0x1d, 9},  {0x1c, 9},  {0x1b, 9},  {0x1a, 9},
    {0x22, 11}, {0x23, 11}, {0x56, 12}, {0x57, 12}, {0x7, 4},   {0x19, 9},  {0x5, 11},  {0xf, 6},   {0x4, 11},
    {0xe, 6},   {0xd, 6},   {0xc, 6},   {0x13, 7},  {0x12, 7},  {0x11, 7},  {0x10, 7},  {0x1a, 8},  {0x19, 8},
    {0x18, 8},  {0x17, 8},  {0x16, 8},  {0x15, 8},  {0x14, 8},  {0x13, 8},  {0x18, 9},  {0x17, 9},  {0x16, 9},
    {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x7, 10},  {0x6, 10},  {0x5, 10},  {0x4, 10},
    {0x24, 11}, {0x25, 11}, {0x26, 11}, {0x27, 11}, {0x58, 12}, {0x59, 12}, {0x5a, 12}, {0x5b, 12}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};

// The largest level of each run (LMAX), for last 0 and last 1; these shape
// the event order of the code lists above and give RMAX too.
const std::vector<int> INTRA_LMAX[2] = {{27, 10, 5, 4, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1},
                                        {8, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
// The entries sum to the number of codes: 58 for last 0 and 44 for last 1 here, 67 and 35 for
// intra, 102 each time.
const std::vector<int> INTER_LMAX[2] = {
    {12, 6, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
     1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};

}  // namespace

// Walks the events in the order of the code list, so list[index] belongs to the (last, run, level)
// reached by the three loops. In the intra list the 27 levels of run 0 come first, so list[27] is
// last 0, run 1, level 1. Only the pointer to the level lists is kept; they must outlive the
// table.
tcoef_table::tcoef_table(const vlc_code* list, const std::vector<int>* lmax_by_last) : lmax_(lmax_by_last) {
  std::array<event_slot, (1u << TCOEF_LOOKUP_BITS)> slots{};
  auto add = [&](const vlc_code& c, event_slot e) {
    // The sign bit counts in the length to skip but not in the slot index, so both signs share a
    // slot. Intra code 1110 fills 256 slots from 0xe00 and has bits = 5. The escape code has level
    // 0 and keeps its plain length, 7.
    e.bits = static_cast<std::uint8_t>(e.level ? c.len + 1 : c.len);
    const std::uint32_t first = std::uint32_t{c.bits} << (TCOEF_LOOKUP_BITS - c.len);
    for (std::uint32_t i = 0; i < (1u << (TCOEF_LOOKUP_BITS - c.len)); ++i) {
      if (slots[first + i].bits != 0) std::abort();  // two codes share a prefix: a table typo
      slots[first + i] = e;
    }
  };
  int index = 0;
  for (int last = 0; last < 2; ++last) {
    for (std::size_t run = 0; run < lmax_[last].size(); ++run) {
      for (int level = 1; level <= lmax_[last][run]; ++level)
        add(list[index++], {0, std::uint8_t(last), std::uint8_t(run), std::uint8_t(level)});
    }
  }
  // The lists of largest levels and the code list must agree; otherwise events would be paired
  // with the wrong codes and list[102] would not be the escape.
  if (index != 102) std::abort();
  add(list[102], {});
  hot_.build(slots);
}

// A run beyond the list has no plain code, which gives 0.
int tcoef_table::lmax_of(int last, int run) const {
  return run < static_cast<int>(lmax_[last].size()) ? lmax_[last][run] : 0;
}

// Gives the longest run that still has a plain code for this level, or -1 if there is none. For
// intra, last 0, level 3, runs 0 to 7 reach that level, so the result is 7.
int tcoef_table::rmax_of(int last, int level) const {
  int best = -1;
  for (std::size_t run = 0; run < lmax_[last].size(); ++run)
    if (lmax_[last][run] >= level) best = static_cast<int>(run);
  return best;
}

// Reads one event without escape handling. On failure neither the reader nor out changes.
bool tcoef_table::read_plain_event(bit_cache& br, tcoef& out) const {
  const std::uint32_t next = br.peek(32);
  const event_slot slot = find(next);
  if (slot.level == 0) return false;  // no code, or a second escape
  out = {slot.last, slot.run, signed_level(slot, next)};
  br.skip(slot.bits);
  return true;
}

// Expects the reader just past the escape code. The next bits choose the mode: 0 for the level
// offset, 10 for the run offset, 11 for fixed lengths.
bool tcoef_table::read_escaped(bit_cache& br, tcoef& out) const {
  if (!br.get_bit()) {  // first escape mode: level offset
    if (!read_plain_event(br, out)) return false;
    const int extra = lmax_of(out.last, out.run);
    // The offset moves the level away from zero: intra last 0, run 1 has a largest level of 10, so
    // a coded -2 becomes -12.
    out.level += out.level < 0 ? -extra : extra;
    return true;
  }
  if (!br.get_bit()) {  // second escape mode: run offset
    if (!read_plain_event(br, out)) return false;
    // Runs continue after the longest plain one: intra last 0, level 3 with a coded run of 2
    // becomes 2 + 7 + 1 = 10.
    out.run += rmax_of(out.last, std::abs(out.level)) + 1;
    return true;
  }
  // Third escape mode: the event spelled out with fixed lengths.
  out.last = static_cast<int>(br.get(1));
  // Can be as large as 63; read_block_events checks the resulting scan position.
  out.run = static_cast<int>(br.get(6));
  br.skip(1);  // marker
  int level = static_cast<int>(br.get(12));
  // Sign-extends the 12-bit two's complement value: 0xffe is 4094 - 4096 = -2. Zero is not a valid
  // level and is refused below.
  if (level & 0x800) level -= 0x1000;
  br.skip(1);  // marker
  out.level = level;
  return level != 0;
}

namespace {

struct tables {
  lookup<9> mcbpc_intra;
  lookup<9> mcbpc_inter;
  lookup<6> cbpy;
  lookup<12> mv;
  lookup<12> dc_luma;
  lookup<12> dc_chroma;
  // The level lists are defined earlier in this file than g_tables, so they are constructed before
  // these tables read them. Moving them below g_tables would break that.
  tcoef_table intra{INTRA_CODES, INTRA_LMAX};
  tcoef_table inter{INTER_CODES, INTER_LMAX};

  tables() {
    const char* intra_mcbpc[9] = {"1", "001", "010", "011", "0001", "000001", "000010", "000011", "000000001"};
    // The low bits hold the macroblock type, 3 or 4, and bits 4 and 5 the chroma pattern: i = 6
    // gives type 4 and pattern 2, thus 4 | 2 << 4 = 36. MCBPC_STUFFING, 7, cannot clash, as no
    // type here or in the inter table exceeds 4.
    for (int i = 0; i < 8; ++i) mcbpc_intra.add(intra_mcbpc[i], (3 + i / 4) | ((i & 3) << 4));
    mcbpc_intra.add(intra_mcbpc[8], MCBPC_STUFFING);

    const char* inter_mcbpc[20] = {"1",         "0011",    "0010",    "000101",    "011",       "0000111",  "0000110",
                                   "000000101", "010",     "0000101", "0000100",   "00000101",  "00011",    "00000100",
                                   "00000011",  "0000011", "000100",  "000000100", "000000011", "000000010"};
    // Packed the same way with types 0 to 4: i = 9 gives type 2 and pattern 1, thus 18.
    for (int i = 0; i < 20; ++i) mcbpc_inter.add(inter_mcbpc[i], (i / 4) | ((i & 3) << 4));
    mcbpc_inter.add("000000001", MCBPC_STUFFING);

    const vlc_code cbpy_codes[16] = {{3, 4}, {5, 5}, {4, 5}, {9, 4},  {3, 5}, {7, 4}, {2, 6}, {11, 4},
                                     {2, 5}, {3, 6}, {5, 4}, {10, 4}, {4, 4}, {8, 4}, {6, 4}, {3, 2}};
    for (int i = 0; i < 16; ++i) cbpy.add(cbpy_codes[i].bits, cbpy_codes[i].len, i);

    const vlc_code mv_codes[33] = {
        {1, 1},   {1, 2},   {1, 3},   {1, 4},   {3, 6},   {5, 7},   {4, 7},   {3, 7},   {11, 9}, {10, 9}, {9, 9},
        {17, 10}, {16, 10}, {15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10}, {10, 10}, {9, 10}, {8, 10}, {7, 10},
        {6, 10},  {5, 10},  {4, 10},  {7, 11},  {6, 11},  {5, 11},  {4, 11},  {3, 11},  {2, 11}, {3, 12}, {2, 12}};
    // The index is the magnitude alone; read_mv_code reads the sign bit after it.
    for (int i = 0; i < 33; ++i) mv.add(mv_codes[i].bits, mv_codes[i].len, i);

    const char* luma_dc[13] = {"011",    "11",      "10",       "010",       "001",        "0001",       "00001",
                               "000001", "0000001", "00000001", "000000001", "0000000001", "00000000001"};
    const char* chroma_dc[13] = {"11",         "10",          "01",          "001",      "0001",
                                 "00001",      "000001",      "0000001",     "00000001", "000000001",
                                 "0000000001", "00000000001", "000000000001"};
    for (int i = 0; i < 13; ++i) {
      dc_luma.add(luma_dc[i], i);
      dc_chroma.add(chroma_dc[i], i);
    }
    mcbpc_intra.finish();
    mcbpc_inter.finish();
    // Does nothing at this width, but keeps the table correct if it is ever widened past 8 bits.
    cbpy.finish();
    for (auto* l : {&mv, &dc_luma, &dc_chroma}) l->finish();
  }
};

// Built once when the library loads.
const tables g_tables;
// Not for use in static initialisers of other source files, which may run before g_tables is
// built.
const tables& vlc() { return g_tables; }

}  // namespace

int read_mcbpc_intra(bit_reader& br) { return vlc().mcbpc_intra.read(br); }
int read_mcbpc_inter(bit_reader& br) { return vlc().mcbpc_inter.read(br); }
int read_cbpy(bit_reader& br) { return vlc().cbpy.read(br); }
int read_dc_size(bit_reader& br, bool luma) { return (luma ? vlc().dc_luma : vlc().dc_chroma).read(br); }

// Magnitude 0 has no sign bit, so none is read for it; reading one would shift everything that
// follows. On an invalid code, code is left as it was.
bool read_mv_code(bit_reader& br, int& code) {
  const int magnitude = vlc().mv.read(br);
  if (magnitude == VLC_INVALID) return false;
  code = magnitude != 0 && br.get_bit() ? -magnitude : magnitude;
  return true;
}

const tcoef_table& intra_tcoefs() { return vlc().intra; }
const tcoef_table& inter_tcoefs() { return vlc().inter; }

}  // namespace m4v
