// The audio editing window's working effect list without its window: a
// private deep copy of a unit's audio effects (records and extra blocks)
// that the window edits and writes back into the unit only on confirm, and
// the rules of its operations: one effect per kind, new effects over the
// whole audio range, parameter changes, delete, move, and the range change
// with its fade arithmetic.
#pragma once

#include "project/effect_records.h"
#include "project/index_files.h"
#include "project/project_tables.h"

#include <cstdint>
#include <vector>

// The caption of the one-per-kind refusal (aeffect_add_refusal, audio_effect_list.h).
inline constexpr const char* AUDIO_EDIT_REFUSAL_CAPTION = "QuvelFLV编辑器 音频单元效果调整";

// Whether `kind` is one of the kinds the window adds (code 30's argument).
bool audio_edit_addable_kind(int kind);

// The unit's audio range as the source entries give it: the frames and
// the PCM bytes of the range. A frame outside the entries reads as 0.
struct audio_range_source {
  const aidx_entry_rec* entries = nullptr;  // the source's audio index
  int count = 0;
  int start_byte(int frame) const;  // the frame's PCM start
  int end_byte(int frame) const;    // the PCM end of the frame at that index
};

class aeffect_list {
public:
  aeffect_list() = default;
  aeffect_list(const aeffect_list&) = delete;
  aeffect_list& operator=(const aeffect_list&) = delete;
  ~aeffect_list() { clear(); }

  // A deep copy of the unit's effects (the unit is not changed).
  void copy_from(const unit_rec& unit);
  // Replaces the unit's effects by a fresh copy of this list (count 0
  // leaves no array).
  void write_to(unit_rec& unit) const;
  void clear();

  int count() const { return int(records_.size()); }
  // The kinds of the list, in order (the add rule's input).
  std::vector<int> kinds() const;
  aeffect_rec* data() { return records_.empty() ? nullptr : records_.data(); }
  aeffect_rec& operator[](int r) { return records_[std::size_t(r)]; }
  const aeffect_rec& operator[](int r) const { return records_[std::size_t(r)]; }

  // Appends a record over the unit's whole audio range with a copy of
  // `extra` (extra_len bytes, may be none); its row.
  int append(int kind, int p1, int p2, int p3, int word5, const void* extra, int extra_len, const unit_rec& unit,
             const audio_range_source& source);
  // Overwrites row r's kind, parameters, fifth word and extra block; the range stays.
  void change(int r, int kind, int p1, int p2, int p3, int word5, const void* extra, int extra_len);
  // Removes row r with its extra block.
  void remove(int r);
  // Swaps rows a and b (extra blocks travel with their records).
  bool swap(int a, int b);
  // The new range [first, end) of row r from the source entries, with the
  // fades kept: a fade-in longer than the new range is cut to it, and a
  // fade-out keeps its length (its start moves so that it still ends with
  // the range, within the range). False for a range of fewer than two frames.
  bool set_range(int r, int first, int end, const audio_range_source& source);

private:
  std::vector<aeffect_rec> records_;  // extra blocks owned (malloc)
};
