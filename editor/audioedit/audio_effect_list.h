// The unit audio-effect panel's list logic without a window: the texts of a
// row, the one-per-kind rule, and the changes to a unit's audio effect
// array that the panel's add, change, delete and move commands make.
//
// A unit's array is malloc'ed and owns each record's extra block (freed with
// free); these functions keep that contract.
#pragma once

#include "project/effect_records.h"
#include "project/project_tables.h"

#include <string>
#include <vector>

// The kind's name (column 2); "" for a kind the panel does not know.
const char* aeffect_kind_name(int kind);
// The description (column 5) of an effect; rate and channels of the unit's
// sound turn byte counts into seconds (a rate or channel count below 1
// counts as 1). "" for an unknown kind.
std::string aeffect_description(const aeffect_rec& effect, int rate, int channels);
// Seconds of a byte position of 16-bit PCM, "%.2f" (columns 3 and 4); the
// position is taken as unsigned.
std::string aeffect_seconds_text(std::int32_t byte_position, int rate, int channels);

// The refusal text for adding kind to a list that holds listed_kinds, or
// null when the kind may be added: each kind once, and at most one filter
// (20..29) in a unit.
const char* aeffect_add_refusal(const std::vector<int>& listed_kinds, int kind);

// Removes effect i (its extra block freed); the others keep their order. An
// emptied unit has no array. False when i names no effect.
bool unit_aeffect_delete(unit_rec& unit, int i);
// Exchanges effects i and j whole (extra blocks travel along); false unless
// both name effects and differ.
bool unit_aeffect_swap(unit_rec& unit, int i, int j);
// Appends a record: kind and parameters of `effect`, its fifth word and its
// extra block (copied when extra_len > 0), over the byte range and entry
// range given. The new index, or -1 when memory runs out (unit unchanged).
int unit_aeffect_append(unit_rec& unit, const aeffect_rec& effect, std::uint32_t first_entry, std::uint32_t end_entry,
                        std::int32_t start_byte, std::int32_t end_byte);
// Overwrites effect i's kind, parameters, fifth word and extra block (the
// old block freed; a copy of effect's, none when its extra_len is not
// positive); its range stays. False when i names no effect or memory runs
// out (record unchanged).
bool unit_aeffect_overwrite(unit_rec& unit, int i, const aeffect_rec& effect);

// A filter record's fifth word and extra block from a design: the designed
// count and a copy of every tap. The block is malloc'ed (the caller owns
// it); false when memory runs out.
bool aeffect_take_taps(aeffect_rec& effect, const std::vector<double>& taps);
