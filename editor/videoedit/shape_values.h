// The shape overlay dialog's values without a window: the colours of its
// colour bar, the two colour byte orders, the line width list, the
// captions of the five shape kinds and the record the owner stores from
// the dialog's working record.
#pragma once

#include "project/effect_records.h"

#include "picture/gdi_types.h"

#include <cstdint>

// The colour bar's commands: sixteen fixed colours, then the colour dialog's.
inline constexpr int SHAPE_COLOUR_BUTTONS = 17;
inline constexpr unsigned SHAPE_FIRST_COLOUR_COMMAND = 32858;
inline constexpr unsigned SHAPE_CUSTOM_COLOUR_COMMAND = 32874;

// The colour (COLORREF) button `command` sets; black for the custom button and any other command.
COLORREF shape_button_colour(unsigned command);
// The button that shows `colour` pressed: the fixed colour's, else the custom button.
unsigned shape_colour_button(COLORREF colour);

// COLORREF (0x00BBGGRR) to the records' 0x00RRGGBB and back.
inline std::int32_t shape_rgb_of(COLORREF c) {
  return std::int32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}
inline COLORREF shape_colorref_of(std::int32_t rgb) { return COLORREF(shape_rgb_of(COLORREF(rgb) & 0xFFFFFF)); }

// The line width list: 1, 3 and 5 pixels; any other width shows the last entry.
int shape_width_selection(int width);
int shape_width_of_selection(int selection);
// Whether a kind has the line width list (line, ellipse, rectangle) or the fill styles (filled rectangle).
inline bool shape_has_widths(int kind) {
  return kind == VEFFECT_LINE || kind == VEFFECT_ELLIPSE || kind == VEFFECT_RECTANGLE;
}

// "增加图形线条" ... in add mode, "编辑图形线条" ... in modify mode; the filled rectangle's for any other kind.
const char* shape_caption(int kind, bool modify);

// The stored record of a shape from the dialog's working record: the
// shape's rectangle, parameters and range, its preview rectangle at 192 x
// 128 of a source_w x source_h picture, no motion bytes and no extra block.
veffect_rec shape_record(const veffect_rec& work, int source_w, int source_h, int start_frame, int end_frame);
