// What the effect control page shows and does, apart from its window: the
// sixteen effects' names, check boxes and tooltips, the texts and colours
// of their rows in the effect list, and moving a row. The processing order
// itself is the engine's (effect_order): the list shows it and every move
// changes it there.
#pragma once

#include "param_record.h"

#include <string>

namespace audiofx {

struct effect_entry {
  int number;  // ZARVMIX_EFFECT
  const char* row_name;
  UINT check_id;
  const char* check_caption;
  const char* check_tooltip;
};
// By effect number 1 .. 16; null outside.
const effect_entry* effect_of(int number);
// The effect whose check box has this id; 0 for none.
int effect_of_check(UINT check_id);

// The enable byte of an effect in the settings.
std::uint8_t& enable_of(mix_params& p, int effect);
std::uint8_t enable_of(const mix_params& p, int effect);

// The list's columns and the texts of a row.
constexpr int LIST_COLUMNS = 3;
struct list_column {
  const char* heading;
  int width;
};
extern const list_column EFFECT_LIST_COLUMNS[LIST_COLUMNS];
std::string row_number_text(int effect);
const char* row_validity_text(bool on);  // "有效" / "无效"
int row_image(bool on);                  // the small image of column 0
struct cell_colours {
  COLORREF text, back;
};
// The colours of column `column` of a row that is on or off.
cell_colours row_colours(bool on, int column);

// The first row showing the effect, or -1.
int row_of_effect(const effect_order& order, int effect);

enum class row_move { up, down };
// Moves the selected row one place in the order; whether it moved. Nothing
// moves in a list of fewer than 3 rows, without a selection, above the top
// or below the bottom. The selection follows the row.
bool move_row(effect_order& order, int& selected, row_move direction);

}  // namespace audiofx
