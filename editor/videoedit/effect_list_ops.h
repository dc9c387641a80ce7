// The unit video-effect panel's list logic without a window: which dialog
// edits a kind, the one-per-kind rule of the adjustments, reading an effect
// number back from list text, and the changes to a unit's effect array that
// delete, the moves and the dialogs' reports make.
//
// A unit's array is malloc'ed and owns each record's extra block (freed with
// free); these functions keep that contract.
#pragma once

#include <cstdint>

#include "project/effect_records.h"
#include "project/project_tables.h"
#include "project/veffect_kinds.h"

// The dialog that modifies an effect of a kind: its row's, and for a code no
// row has, the dialog of the family whose range it falls in (EFFECT_DIALOG_NONE
// outside them).
int effect_dialog_for_kind(int kind);

// The adjustments (kinds 1 to 10) occur at most once in a unit.
inline bool effect_kind_is_single(int kind) { return kind >= VEFFECT_RGB && kind <= VEFFECT_BLUR; }
// Whether a listed kind (the list's kind column) refuses a new effect of kind.
bool effect_kind_taken(const int* listed_kinds, int count, int kind);
// The refusal text for a second adjustment of kind; null for other kinds.
const char* effect_kind_refusal(int kind);

// An effect number read back from list text: the index, or -1 unless the
// whole text is a decimal number naming one of the unit's count effects.
int effect_number_from_text(const char* text, int count);

// The preview rectangle at 192 x 128 of the record's rectangle in a source
// picture of source_w x source_h; a source side of 0 gives 0 preview values
// on that axis.
void effect_set_preview_rect(veffect_rec& effect, int source_w, int source_h);

// Removes effect i (its extra block freed); the others keep their order. An
// emptied unit has no array. False when i names no effect.
bool unit_effect_delete(unit_rec& unit, int i);
// Exchanges effects i and j (their extra blocks travel with them); false
// unless both name effects and differ.
bool unit_effect_swap(unit_rec& unit, int i, int j);
// Appends a copy of effect; a positive extra_len copies its extra block,
// otherwise the new record has none. Returns the new index, -1 when memory
// runs out (the unit is unchanged).
int unit_effect_append(unit_rec& unit, const veffect_rec& effect);
// Replaces the fields of effect i with those of effect; the old extra block
// is freed and replaced by a copy of effect's (none when its extra_len is
// not positive). False when i names no effect or memory runs out (then the
// record is unchanged).
bool unit_effect_replace(unit_rec& unit, int i, const veffect_rec& effect);
