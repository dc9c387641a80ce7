// The unit list's operations on the unit table: finding a slot's unit,
// removing, swapping and moving records, the deep copy of a unit's effects,
// fitting a unit's effects to a changed range, the searches in a source's
// index entries, and the texts of a unit's row in the unit list.
//
// Records 0 .. g_unit_count - 1 are in use and contiguous. A unit's effect
// arrays travel with its record when records move; removing a unit frees
// them.
#pragma once

#include "project/index_files.h"
#include "project/project_tables.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What a change of a unit's range does to its effects (the choice of the
// source windows' confirmation dialog).
enum RANGEFX : int {
  RANGEFX_CANCEL = 0,  // every effect goes
  RANGEFX_CUT = 1,     // effects inside the new range stay, cut to it
  RANGEFX_SCALE = 2,   // every effect range is mapped proportionally
};

// A change that needs a free record may run: at most UNIT_CAPACITY - 1 units exist.
bool unit_table_has_room();
// The first unit cut from `slot`, -1 when none.
int unit_of_slot(int slot);

// Deep copy of `from`'s effects into `to`, whose arrays are overwritten
// (not freed): new arrays and extra blocks with the same contents. A second
// video's extra block is a run-time cache and is not copied (null, length
// 0). False when memory runs out; `to` then has no effects.
bool unit_copy_effects(const unit_rec& from, unit_rec& to);
// The state of a record no unit occupies: no slot, no file, no range, no effects.
void unit_vacate(unit_rec& unit);
// Removes unit u (its effects freed); the units after it move down one place.
void unit_table_remove(int u);
// Exchanges two whole records.
void unit_table_swap(int a, int b);
// Moves unit `from` to place `to`; the units between shift by one place.
void unit_table_move(int from, int to);
// Opens place `at` (0 .. g_unit_count) for one more unit: the units from
// there on move up one place. The record at `at` keeps stale content; the
// caller fills it and increments g_unit_count.
void unit_table_open_gap(int at);

// The nearest key frame at or before entry `start`, -1 when none.
int key_frame_at_or_before(const std::vector<vidx_entry_rec>& entries, int start);
// The entry k of 0 .. count - 2 whose time is t or later while entry k + 1's
// is after t (times compared unsigned); -1 when there is none.
int sound_range_search(const std::vector<aidx_entry_rec>& entries, std::uint32_t t);

// Fits the unit's video effects to its new frame range [a, b] (it was
// [a0, b0]) by `mode` (RANGEFX).
void veffects_fit_range(unit_rec& unit, int mode, int a0, int b0, int a, int b);

// How the audio effects follow a changed sound range.
enum AFX_FIT : int {
  AFX_FIT_BY_MODE = 1,  // the audio range was changed: by the audio window's RANGEFX
  AFX_FIT_SHIFT = 2,    // the video range was changed: every effect moves with the range's start
};
// Fits the unit's audio effects to its audio range [audio_start, audio_end]
// (it was [a0, b0]); their byte offsets are taken from `entries`, the sound's
// audio index entries.
void aeffects_fit_range(unit_rec& unit, int fit, int range_mode, int a0, int b0,
                        const std::vector<aidx_entry_rec>& entries);

// The fourteen texts of the unit's row in the unit list.
constexpr int UNIT_LIST_COLUMNS = 14;
std::array<std::string, UNIT_LIST_COLUMNS> unit_row_texts(const unit_rec& unit);
// A time in ms as the windows show seconds: "%.2f" of ms x 0.001.
std::string seconds_text(std::int32_t ms);
