// The text overlay dialog's values without a window: the texts of its
// alignment and motion lists, the check of the typed text, the picture of
// the text laid into the placement rectangle of a preview frame, and the
// record the owner stores (and the values a stored record reopens with).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/effect_records.h"
#include "picture/rgbimage.h"

enum TEXTVALIGN : std::int32_t {
  TEXTVALIGN_CENTRE = 0,
  TEXTVALIGN_TOP = 1,
  TEXTVALIGN_BOTTOM = 2,
};

enum TEXTMOTION : std::int32_t {
  TEXTMOTION_NONE = 0,
  TEXTMOTION_SCROLL_LEFT = 1,
  TEXTMOTION_CURTAIN = 2,
  TEXTMOTION_BLINDS = 3,
};

std::vector<const char*> text_valign_names();
std::vector<const char*> text_motion_names();
std::vector<const char*> text_alpha_names();
std::vector<const char*> text_fx_names();
std::vector<const char*> text_backfx_names();

// The longest text a record holds, in GBK bytes (its field keeps a terminator).
constexpr int TEXT_MAX_BYTES = 511;

enum TEXTCHECK : std::int32_t {
  TEXTCHECK_OK = 0,
  TEXTCHECK_EMPTY = -1,
  TEXTCHECK_TOO_LONG = -2,
  TEXTCHECK_NOT_GBK = -3,  // a character the record's code page lacks
};
// Checks the UTF-8 text against what the record's GBK field holds.
int text_check(const std::string& text);
// The refusal's message for a TEXTCHECK result (null for TEXTCHECK_OK).
const char* text_check_message(int result);

// Lays the text picture into the rectangle (rx, ry, rw, rh) of frame,
// aligned vertically by valign and cut on the right; pure green pixels
// leave the frame as it is. Everything outside the frame is left out.
void text_composite(Crgbimage& frame, const Crgbimage& text, int rx, int ry, int rw, int rh, int valign);

// The record's text fields are GBK, the program's texts UTF-8: a text as its
// field stores it (what GBK lacks is left out, cut to fit field_size - 1
// bytes at a character's end), and a stored field read back (a field an
// older version wrote in UTF-8 is read as such).
std::string text_field_of(const std::string& utf8, std::size_t field_size);
std::string text_of_field(const char* field, std::size_t field_size);

// What the dialog hands over on play and confirm.
struct textover_values {
  int x = 0, y = 0, w = 0, h = 0;
  int start_frame = 0, end_frame = 0;
  std::uint8_t style_bytes[4] = {};   // transparency, background effect, text effect, font size
  std::uint8_t motion_bytes[4] = {};  // vertical alignment, motion, loop, 0
  std::int32_t param_words[4] = {};   // text colour, background colour (0xRRGGBB), two carried words
  std::string font_face;
  std::string text;
  int source_width = 0, source_height = 0;
};

// The stored record of kind 30 for the hand-over and the text picture; its
// extra block points at picture_rows (the owner copies it).
veffect_rec textover_record(const textover_values& v, int picture_w, int picture_h, const std::uint8_t* picture_rows,
                            int picture_bytes);
textover_values textover_values_of(const veffect_rec& e, int source_width, int source_height);
