// What a parameter dialog hands to the window that opened it when it
// reports (preview, add, modify), and how that window turns the hand-over
// into the effect it previews and into the record it stores in the unit.
// No window types: the panel reads a dialog's members into an
// effect_handover and works on records only.
//
// The previewed record owns its extra block (malloc'ed); a stored record
// gets its own copy, so freeing the preview never touches the unit.
#pragma once

#include "project/effect_records.h"

#include <cstdint>
#include <string>

// The report codes of the five dialogs (wparam of their WM_EDITCMD).
enum EFFECT_REPORT : int {
  EFFECT_REPORT_SECOND_VIDEO = 55,
  EFFECT_REPORT_PICTURE = 66,
  EFFECT_REPORT_TEXT = 77,
  EFFECT_REPORT_VIDEO_FX = 88,
  EFFECT_REPORT_SHAPE = 99,
};
// The dialog (EFFECT_DIALOG) that reports with a code; EFFECT_DIALOG_NONE
// for any other code.
int effect_report_dialog(int code);

// The values a dialog hands over, as it shows them.
struct effect_handover {
  int kind = 0;
  std::string font_face;        // the text dialog's font
  std::uint8_t bytes[8] = {};   // three byte parameters; the text dialog: four style and four motion bytes
  std::int32_t params[4] = {};  // the video effect dialog gives three
  int x = 0, y = 0, width = 0, height = 0;
  int source_width = 0, source_height = 0;
  int start_frame = 0, end_frame = 0;
  std::string path;  // the picture's path, the text, or the second video's path
  int bitmap_width = 0, bitmap_height = 0;
  std::uint8_t bitmap_mode = 0;
  // The dialog's picture block (picture, text), or for a second video its
  // frame list (block_len entries, for the preview only).
  const void* block = nullptr;
  int block_len = 0;
};

// Frees the previewed record's extra block (a second video's frame entries
// with their cached pictures); the old length.
int effect_preview_free(veffect_rec& preview);
// Gives the previewed second video (its block empty) a copy of count frame
// entries, cached pictures copied only for its chosen part (param1 up to
// param2), as effect_preview_free releases them. False when memory runs out.
bool effect_preview_copy_frames(veffect_rec& preview, const vidx_entry_rec* from, int count);

// Fills the previewed record from a report's hand-over: the old block freed
// first, then the fields that code gives. `playing` marks a preview request:
// a picture's path is not taken then, and a second video's chosen frames
// (entries param1 up to param2, with their cached pictures) are copied for
// the playback. False when memory for a block runs out (the record then has
// no block).
bool effect_preview_fill(int code, bool playing, const effect_handover& h, veffect_rec& preview);

// The record a report stores: a new one (old null) or effect `old`
// changed by the report's fields; every field the code does not give is 0
// in a new record and kept in a changed one. The extra block is the
// preview's own (picture, text; the caller copies it into the unit) or
// none.
veffect_rec effect_record_to_store(int code, const veffect_rec& preview, const veffect_rec* old);

// Whether storing `next` over `old` changes anything a user sees or the
// project keeps (fields and extra block bytes).
bool effect_record_differs(const veffect_rec& old, const veffect_rec& next);

// The texts of the panel's list row of effect i; frame times come from the
// source's entries (a frame outside them shows 0.00).
struct effect_row {
  std::string number, kind, name, start, end, place;
};
effect_row effect_row_texts(const veffect_rec& effect, int i, const vidx_entry_rec* frames, int frame_count);
