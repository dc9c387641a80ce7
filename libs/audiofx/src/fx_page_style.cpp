/*
 * Gives the skinned buttons their shared colours, icons and faces, and copies drawn labels into
 * the dialog behind see-through controls. The style functions only set properties on the button;
 * underlay_labels works on live windows and needs the DC of the dialog it is given.
 */
#include "fx_page_style.h"

namespace {
constexpr short HOT_BACK_LIGHTER = 30;
}

void style_fx_button(Cskinbutton& button, const fx_button_look& look) {
  // An in_icon of 0 leaves the button's icon alone, whatever out_icon holds.
  if (look.in_icon != 0) button.set_icon(look.in_icon, look.out_icon);
  button.offset_colour(SKINBTN_COLOUR_HOT_BACK, HOT_BACK_LIGHTER, FALSE);
  if (look.tooltip != nullptr) button.set_tooltip_text(look.tooltip, TRUE);
  if (look.transparent) button.draw_transparent(FALSE);
  button.set_colour(SKINBTN_COLOUR_HOT_TEXT, look.hot_text, FALSE);
  button.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, look.normal_text, FALSE);
}

void style_fx_faces(Cskinbutton& button, BYTE normal_style, COLORREF normal, BYTE hot_style, COLORREF hot) {
  button.focus_fill_style = button.normal_fill_style = normal_style;
  button.focus_fill_colour = button.normal_fill_colour = normal;
  button.hot_fill_style = hot_style;
  button.hot_fill_colour = hot;
  button.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
}

void underlay_labels(CWnd& dialog, CDC* dc, std::initializer_list<CWnd*> labels) {
  for (CWnd* label : labels) {
    if (label == nullptr || !label->IsWindow() || !label->IsWindowVisible()) continue;
    // The label has to finish any pending paint first, because the copy below reads its pixels
    // straight from its window.
    label->UpdateWindow();
    RECT r;
    label->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    HDC from = ::GetDC(label->m_hWnd);
    BitBlt(*dc, r.left, r.top, r.right - r.left, r.bottom - r.top, from, 0, 0, SRCCOPY);
    ::ReleaseDC(label->m_hWnd, from);
  }
}
