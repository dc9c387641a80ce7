// The "Static" class: texts, frames and owner-drawn statics; SS_NOTIFY
// statics report STN_CLICKED, the others let the mouse through.
#include "control_support.h"

namespace ui_detail {

// Paints a static control according to the type bits of its style and decides whether it takes the
// mouse. Frames and rectangles are drawn directly, owner-drawn ones are passed on through
// send_draw_item(), and other types are drawn as text. Text and enable changes only invalidate the
// window, so the picture is rebuilt in WM_PAINT.
LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT client;
      GetClientRect(h, &client);
      DWORD style = style_of(h);
      UINT type = style & SS_TYPEMASK;
      if (type == SS_OWNERDRAW) {
        send_draw_item(h, ODT_STATIC, dc, client, 0, ODA_DRAWENTIRE, IsWindowEnabled(h) ? 0 : ODS_DISABLED, 0);
      } else if (type == SS_BLACKRECT) {
        FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      } else if (type == SS_BLACKFRAME) {
        FrameRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      } else if (type == SS_ETCHEDFRAME) {
        DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
      } else {
        HBRUSH back = parent_colours(h, dc, WM_CTLCOLORSTATIC);
        if (back != nullptr) FillRect(dc, &client, back);
        select_window_font(h, dc);
        // Comes after parent_colours(), so the grey replaces a text colour chosen by the parent.
        if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        UINT format = type == SS_CENTER ? DT_CENTER : (type == SS_RIGHT ? DT_RIGHT : DT_LEFT);
        // DT_VCENTER works only together with DT_SINGLELINE, so centred text is not wrapped.
        if ((style & SS_CENTERIMAGE) != 0)
          format |= DT_SINGLELINE | DT_VCENTER;
        else
          format |= DT_WORDBREAK;
        if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
        std::string text = platform_window_text(h);
        DrawTextA(dc, text.c_str(), -1, &client, format);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST:
      // HTTRANSPARENT passes the mouse to the window beneath in the same thread.
      if ((style_of(h) & SS_NOTIFY) == 0) return HTTRANSPARENT;
      return DefWindowProcA(h, msg, w, l);
    case WM_LBUTTONDOWN:
      if ((style_of(h) & SS_NOTIFY) != 0) notify_parent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if ((style_of(h) & SS_NOTIFY) != 0) notify_parent(h, STN_DBLCLK);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the new text first, so that the repaint finds it.
      LRESULT r = DefWindowProcA(h, msg, w, l);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
