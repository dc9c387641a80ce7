// The owner-drawn drop-down list of the dialogs: the item texts live in the
// control, every item is painted with the control's colours, an optional
// gradient, a gradient selection, a shadowed or outlined text and an icon
// (an HICON in the item data; not in the effects library's copy).
#pragma once

#include "controls/skin_build.h"

#include "platform/afxwin.h"

#include <string>
#include <vector>

class Cskincombo : public CComboBox {
public:
  ~Cskincombo() override;
  int add_item(const char* text);
  void clear_items() { texts_.clear(); }
  CString get_item_text(int index) const;
  void set_text_colour(COLORREF colour) { text_colour_ = colour; }
  void set_back_colour(COLORREF colour) { back_colour_ = colour; }
  COLORREF text_colour() const { return text_colour_; }
  COLORREF back_colour() const { return back_colour_; }

  int text_style = 0;  // 0 plain, 1 black shadow, 2 white outline
  // Item background: 0 plain back colour; 1..6 a gradient in the back colour
  // with select_fill_style (the player's and the effects library's copies:
  // the raised panel in the back colour); above 6 that gradient style.
  int fill_style = 0;
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  int select_fill_style = 8;
#endif
  // The selection: a gradient in this colour (the other copies: the raised
  // panel in its complement).
  COLORREF select_colour = 0xC0C0C0;

  void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
  std::vector<std::string> texts_;
  COLORREF text_colour_ = 0x000000;
  COLORREF back_colour_ = 0xFFFFFF;
};
