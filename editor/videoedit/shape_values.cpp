/*
 * Converts between what the shape dialog shows and what a record stores. The functions keep no
 * state; both colour lookups share FIXED_COLOURS, whose row number is the command's distance from
 * SHAPE_FIRST_COLOUR_COMMAND.
 */
#include "videoedit/shape_values.h"

#include "videoedit/effect_list_ops.h"

#include <cstring>

namespace {

// Red, green, blue of the fixed colours, in command order.
constexpr BYTE FIXED_COLOURS[16][3] = {{255, 0, 0},     {128, 0, 0},     {255, 0, 255},   {128, 0, 128},
                                       {0, 128, 0},     {0, 255, 0},     {0, 128, 128},   {0, 255, 255},
                                       {0, 0, 128},     {0, 0, 255},     {255, 255, 0},   {128, 128, 0},
                                       {192, 192, 192}, {128, 128, 128}, {255, 255, 255}, {0, 0, 0}};

}  // namespace

COLORREF shape_button_colour(unsigned command) {
  const unsigned i = command - SHAPE_FIRST_COLOUR_COMMAND;
  // Command 32874 gives i = 16, one past the table, and so black.
  if (command < SHAPE_FIRST_COLOUR_COMMAND || i >= 16) return 0;
  return RGB(FIXED_COLOURS[i][0], FIXED_COLOURS[i][1], FIXED_COLOURS[i][2]);
}

// Pure red 0x0000FF matches row 0 and gives 32858; black is row 15, 32873, not the custom button.
unsigned shape_colour_button(COLORREF colour) {
  for (unsigned i = 0; i < 16; ++i)
    if (RGB(FIXED_COLOURS[i][0], FIXED_COLOURS[i][1], FIXED_COLOURS[i][2]) == (colour & 0xFFFFFF))
      return SHAPE_FIRST_COLOUR_COMMAND + i;
  return SHAPE_CUSTOM_COLOUR_COMMAND;
}

int shape_width_selection(int width) { return width == 1 ? 0 : width == 3 ? 1 : 2; }
int shape_width_of_selection(int selection) { return selection == 0 ? 1 : selection == 1 ? 3 : 5; }

const char* shape_caption(int kind, bool modify) {
  switch (kind) {
    case VEFFECT_LINE: return modify ? "编辑图形线条" : "增加图形线条";
    case VEFFECT_ELLIPSE: return modify ? "编辑图形椭圆" : "增加图形椭圆";
    case VEFFECT_FILLED_ELLIPSE: return modify ? "编辑图形填充椭圆" : "增加图形填充椭圆";
    case VEFFECT_RECTANGLE: return modify ? "编辑图形矩形" : "增加图形矩形";
    default: return modify ? "编辑图形填充矩形" : "增加图形填充矩形";
  }
}

veffect_rec shape_record(const veffect_rec& work, int source_w, int source_h, int start_frame, int end_frame) {
  veffect_rec e = work;
  std::memset(e.reserved_4, 0, sizeof e.reserved_4);
  // The eight bytes start at motion and may run past it, so this depends on the field order of
  // veffect_rec.
  std::memset(&e.motion, 0, 8);  // shapes have no motion
  effect_set_preview_rect(e, source_w, source_h);
  e.start_frame = start_frame;
  e.end_frame = end_frame;
  // The copy above also took work's block pointer; clearing it leaves the block with one holder.
  e.extra_len = 0;
  e.extra = nullptr;
  return e;
}
