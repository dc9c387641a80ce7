// The variable-length codes of MPEG-4 Part 2 Simple Profile: macroblock
// types, coded block patterns, motion vector codes, intra DC sizes and the
// intra and inter transform coefficient tables, decoded through direct
// lookup tables built once per process.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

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

// A code as written in the standard's tables: its bits, right-aligned.
struct vlc_code {
  std::uint16_t bits;
  std::uint8_t len;
};

// The hot copy of a one-level lookup over `width` bits: the first
// `first_bits` bits pick a slot, and the few slots of longer codes link to
// small second tables over the remaining bits. A few kilobytes instead of
// sixteen, so that the lookups stay in the first-level cache.
template <typename Slot, int width, int first_bits = 8>
class split_lookup {
  static_assert(width > first_bits);
  static constexpr int FIRST_BITS = first_bits, SECOND_BITS = width - FIRST_BITS;
  static constexpr std::uint32_t SPAN = 1u << SECOND_BITS;

public:
  void build(const std::array<Slot, (1u << width)>& full) {
    for (std::uint32_t p = 0; p < first_.size(); ++p) {
      const auto begin = full.begin() + p * SPAN, end = begin + SPAN;
      if (std::all_of(begin, end, [&](const Slot& s) { return s == *begin; })) {
        first_[p] = *begin;
        continue;
      }
      if (second_.size() == 255) std::abort();  // more long-code prefixes than links: a table typo
      second_.emplace_back();
      std::copy(begin, end, second_.back().begin());
      link_[p] = static_cast<std::uint8_t>(second_.size());
    }
  }
  // The slot for the bits at the top of next.
  Slot find(std::uint32_t next) const {
    const std::uint32_t p = next >> (32 - FIRST_BITS);
    if (link_[p] != 0) [[unlikely]]
      return second_[link_[p] - 1][(next >> (32 - width)) & (SPAN - 1)];
    return first_[p];
  }

private:
  std::array<Slot, (1u << FIRST_BITS)> first_{};
  std::array<std::uint8_t, (1u << FIRST_BITS)> link_{};  // 0: first_ holds the slot
  std::vector<std::array<Slot, SPAN>> second_;
};

// ---- transform coefficients ---------------------------------------------

struct tcoef {
  int last;
  int run;
  int level;  // signed
};

// One slot of a coefficient lookup: the event of the code that prefixes
// the slot's 12 bits. `bits` is the code's length with its sign bit; 0 marks
// bits that start no code, and a level of 0 the escape code (whose `bits`
// has no sign bit).
struct event_slot {
  std::uint8_t bits = 0;
  std::uint8_t last = 0;
  std::uint8_t run = 0;
  std::uint8_t level = 0;
  bool operator==(const event_slot&) const = default;
};
constexpr int TCOEF_LOOKUP_BITS = 12;
// Codes up to 10 bits carry all but about 3 % of the events.
constexpr int TCOEF_FIRST_BITS = 10;

// The intra or the inter coefficient codes with their escape modes.
class tcoef_table {
public:
  // list: the 102 event codes in (last, run, level) order, then the escape
  // code; lmax_by_last: the largest level of each run, for last 0 and 1.
  tcoef_table(const vlc_code* list, const std::vector<int>* lmax_by_last);

  // The slot of the code at the top of next (the next 32 bits).
  event_slot find(std::uint32_t next) const { return hot_.find(next); }
  // The slot's level with the sign bit that ends its code at the top of next.
  static int signed_level(event_slot slot, std::uint32_t next) {
    const int negative = static_cast<std::int32_t>(next << (slot.bits - 1)) >> 31;  // 0 or -1
    return (slot.level ^ negative) - negative;
  }
  // The event that follows an escape code; false on a code not in the table.
  bool read_escaped(bit_cache& br, tcoef& out) const;

private:
  bool read_plain_event(bit_cache& br, tcoef& out) const;
  int lmax_of(int last, int run) const;
  int rmax_of(int last, int level) const;

  split_lookup<event_slot, TCOEF_LOOKUP_BITS, TCOEF_FIRST_BITS> hot_;
  const std::vector<int>* lmax_;
};

const tcoef_table& intra_tcoefs();
const tcoef_table& inter_tcoefs();

// The rare escaped event, through copies of the reader and the event: a
// variable whose address reaches a function call stays in memory instead of
// registers.
inline bool read_escaped_event(const tcoef_table& t, bit_cache& reader, event_slot escape, tcoef& out) {
  bit_cache copy = reader;
  tcoef event{};
  copy.skip(escape.bits);
  const bool ok = t.read_escaped(copy, event);
  reader = copy;
  out = event;
  return ok;
}

// Reads the coefficient events of one block, the first at scan position
// `first` or later, handing each to sink(scan position, level). False on a
// code not in the table or a run past the block's end; the events before
// it have been handed over. Inline, so that the sink's work joins the loop.
template <typename Sink>
bool read_block_events(bit_reader& br, const tcoef_table& t, int first, Sink&& sink) {
  bit_cache local(br);
  bool ok = true;
  for (int i = first;;) {
    const std::uint32_t next = local.peek(32);
    const event_slot slot = t.find(next);
    tcoef c{slot.last, slot.run, 0};
    if (slot.level != 0) [[likely]] {
      c.level = tcoef_table::signed_level(slot, next);
      local.skip(slot.bits);
    } else if (slot.bits == 0 || !read_escaped_event(t, local, slot, c)) {
      ok = false;
      break;
    }
    if ((i += c.run) > 63) {
      ok = false;
      break;
    }
    sink(i, c.level);
    ++i;
    if (c.last) break;
  }
  local.store(br);
  return ok;
}

}  // namespace m4v
