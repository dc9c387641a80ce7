/*
 * Resets a skinned combo box, sets its colours and adds the names in order.
 */
#include "videoedit/overlay_lists.h"

void overlay_fill_list(Cskincombo& combo, const std::vector<const char*>& names, int selection) {
  combo.SendMessage(CB_RESETCONTENT);
  combo.clear_items();
  combo.fill_style = 21;
  combo.select_colour = 0xFF3737;
  combo.set_text_colour(0x37FFFF);
  combo.set_back_colour(0xC08020);
  for (const char* name : names) combo.add_item(name);
  // A selection of -1 leaves no item chosen.
  combo.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(selection));
}
