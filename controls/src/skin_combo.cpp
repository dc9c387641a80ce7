#include "controls/skin_combo.h"

#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

Cskincombo::~Cskincombo() { texts_.clear(); }

int Cskincombo::add_item(const char* text) {
  texts_.emplace_back(text == nullptr ? "" : text);
  const int index = AddString("");
  SetItemData(index, 0);
  return index;
}

CString Cskincombo::get_item_text(int index) const {
  if (index < 0 || index >= int(texts_.size())) return CString();
  return CString(texts_[std::size_t(index)]);
}

void Cskincombo::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const RECT R = item->rcItem;
  if (fill_style == 0) {
    RECT inner = R;
    InflateRect(&inner, -1, -1);
    dc->FillSolidRect(&inner, back_colour_);
  } else if (fill_style <= 6) {
    skin_fill_gradient(*dc, back_colour_, R, select_fill_style, SKIN_GRADIENT_COMBO);
  } else {
    skin_fill_gradient(*dc, colour_lighten(colour_lighten(back_colour_, 51), 51), R, fill_style, SKIN_GRADIENT_COMBO);
  }

  COLORREF colour = text_colour_;
  int style = text_style;
  if ((item->itemState & ODS_SELECTED) != 0) {
    skin_fill_gradient(*dc, select_colour, R, select_fill_style, SKIN_GRADIENT_COMBO);
    colour = colour_invert(text_colour_);
    if (style == 1) style = 2;
  }
  const HICON icon = reinterpret_cast<HICON>(item->itemData);
  RECT text = R;
  if (icon != nullptr) text.left = R.left + (R.bottom - R.top) + 2;
  dc->SetBkMode(TRANSPARENT);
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
    } else if (style == 1) {
      draw(0x000000);
      InflateRect(&text, 1, 1);
      draw(colour);
    } else {
      draw(colour);
      InflateRect(&text, 1, 1);
      draw(0xFFFFFF);
    }
  }
  if (icon != nullptr) {
    const int side = (text.bottom - text.top) - 4;
    DrawIconEx(*dc, R.left + 1, R.top + 1, icon, side, side, 0, nullptr, DI_NORMAL);
  }
  CBrush black(0x000000);
  dc->FrameRect(&R, &black);
}
