/*
 * Draws the rows of an owner-drawn combo box whose texts live in texts_, while the list itself
 * holds empty strings. add_item grows both together, and DrawItem uses the row number to fetch the
 * text. Each row is painted from back to front: background, selection, text, icon, then a black
 * frame.
 */
#include "controls/skin_combo.h"

#include "controls/raised_panel.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

Cskincombo::~Cskincombo() { texts_.clear(); }

int Cskincombo::add_item(const char* text) {
  // The row number is also the index into texts_, so both must grow in step and the new row must
  // land at the end. A null text is stored as an empty one.
  texts_.emplace_back(text == nullptr ? "" : text);
  const int index = AddString("");
  // The item data is read as the icon handle when drawing, so 0 means a row without an icon.
  SetItemData(index, 0);
  return index;
}

CString Cskincombo::get_item_text(int index) const {
  // An index out of range, such as -1 for no selection, gives an empty string.
  if (index < 0 || index >= int(texts_.size())) return CString();
  return CString(texts_[std::size_t(index)]);
}

namespace {

// 255 minus each channel.
[[maybe_unused]] COLORREF complement(COLORREF c) {
  return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

}  // namespace

void Cskincombo::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const RECT R = item->rcItem;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  if (fill_style == 0) {
    RECT inner = R;
    InflateRect(&inner, -1, -1);
    dc->FillSolidRect(&inner, back_colour_);
  } else if (fill_style <= 6) {
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
    skin_fill_gradient(*dc, back_colour_, R, select_fill_style, SKIN_GRADIENT_COMBO);
#else
    skin_draw_raised(*dc, R, raised_shades_of(back_colour_, 51), true);
#endif
  } else {
    skin_fill_gradient(*dc, colour_lighten(colour_lighten(back_colour_, 51), 51), R, fill_style, SKIN_GRADIENT_COMBO);
  }

  COLORREF colour = text_colour_;
  int style = text_style;
  if (selected) {
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
    skin_fill_gradient(*dc, select_colour, R, select_fill_style, SKIN_GRADIENT_COMBO);
    colour = colour_invert(text_colour_);
#else
    skin_draw_raised(*dc, R, raised_shades_of(complement(select_colour), 51), true);
    colour = complement(text_colour_);
#endif
    // The text colour is inverted on a selected row, so a black second copy is changed for a white
    // one.
    if (style == 1) style = 2;
  }
  // The effects library's copy draws no item icons and keeps no room for them.
  const HICON icon = SKIN_BUILD_IS_AUDIOFX ? nullptr : reinterpret_cast<HICON>(item->itemData);
  RECT text = R;
  // The icon gets a square as wide as the row is high: in a row 20 high the text area starts at
  // left + 22, and 3 more pixels are added below.
  if (icon != nullptr) text.left = R.left + (R.bottom - R.top) + 2;
  dc->SetBkMode(TRANSPARENT);
  // An item id of -1 stands for an empty box: no text is drawn, but the background and frame still
  // are.
  if (int(item->itemID) != -1) {
    const std::string s = get_item_text(int(item->itemID)).str();
    const UINT format = DT_SINGLELINE | DT_VCENTER;
    text.left += 3;
    text.right -= 3;
    auto draw = [&](COLORREF c) {
      dc->SetTextColor(c);
      dc->DrawText(s.c_str(), int(s.size()), &text, format);
    };
    if (style == 0) {
      InflateRect(&text, 1, 1);
      draw(colour);
    } else if constexpr (SKIN_BUILD_IS_CUTTER) {
      if (style == 1) {
        draw(0x000000);
        InflateRect(&text, 1, 1);
        draw(colour);
      } else {
        draw(colour);
        InflateRect(&text, 1, 1);
        draw(0xFFFFFF);
      }
    } else {
      // The black or white copy first, the text colour over it in the grown rectangle.
      draw(style == 1 ? 0x000000 : 0xFFFFFF);
      // Growing the rectangle moves left-aligned text one pixel to the left and keeps its vertical
      // centre, so the first copy shows as an edge on the right.
      InflateRect(&text, 1, 1);
      draw(colour);
    }
  }
  if (icon != nullptr) {
    // The text rectangle has grown by one pixel at top and bottom, so a row 20 high gives 22 - 4 =
    // 18, an icon with one pixel free around it.
    const int side = (text.bottom - text.top) - 4;
    DrawIconEx(*dc, R.left + 1, R.top + 1, icon, side, side, 0, nullptr, DI_NORMAL);
  }
  CBrush black(0x000000);
  dc->FrameRect(&R, &black);
}
