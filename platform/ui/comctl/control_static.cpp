// The "Static" class: texts, frames, icons, bitmaps and owner-drawn
// statics; SS_NOTIFY statics report STN_CLICKED, the others let the mouse
// through.
#include "control_support.h"

#include "platform/resources.h"

#include <utility>

namespace ui_detail {

namespace {

// The picture of an SS_ICON or SS_BITMAP static; the static does not own it.
struct static_state {
  // Null until a picture is set; paint_image then fills the background and draws nothing more.
  HANDLE image = nullptr;
};
control_states<static_state> states;

bool shows_icon(HWND h) { return (style_of(h) & SS_TYPEMASK) == SS_ICON; }

// GetIconInfo hands out new copies of the icon's two bitmaps, so both are deleted here once
// measured; otherwise every call would leak a pair. A handle it rejects gives 0 by 0, which
// set_image takes as no size to adopt.
SIZE icon_size(HICON icon) {
  ICONINFO info;
  if (!GetIconInfo(icon, &info)) return SIZE{0, 0};
  BITMAP b{};
  GetObjectA(reinterpret_cast<HGDIOBJ>(info.hbmColor), sizeof b, &b);
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
  return SIZE{b.bmWidth, b.bmHeight};
}

// The window's style decides how the handle is read, not the message that brought it: an SS_ICON
// static measures an icon, other types a bitmap.
SIZE image_size(HWND h, HANDLE image) {
  if (image == nullptr) return SIZE{0, 0};
  if (shows_icon(h)) return icon_size(reinterpret_cast<HICON>(image));
  // Zeroed first, so a handle GetObjectA cannot describe measures 0 by 0.
  BITMAP b{};
  GetObjectA(reinterpret_cast<HGDIOBJ>(image), sizeof b, &b);
  return SIZE{b.bmWidth, b.bmHeight};
}

// STM_SETICON / STM_SETIMAGE: as on Windows, the control takes the size of
// its picture unless it centres it.
HANDLE set_image(HWND h, HANDLE image) {
  // The previous handle goes back to the sender, which may then free it; nothing here destroys it.
  HANDLE old = std::exchange(states.of(h)->image, image);
  SIZE size = image_size(h, image);
  // Clearing the picture measures 0 by 0, so the window then keeps its present size.
  if ((style_of(h) & SS_CENTERIMAGE) == 0 && size.cx > 0 && size.cy > 0)
    SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

void paint_image(HWND h, HDC dc, const RECT& client) {
  HBRUSH back = parent_colours(h, dc, WM_CTLCOLORSTATIC);
  if (back != nullptr) FillRect(dc, &client, back);
  HANDLE image = states.of(h)->image;
  if (image == nullptr) return;
  SIZE size = image_size(h, image);
  int x = 0, y = 0;
  // A 32 pixel picture in a client area 100 wide starts at (100 - 32) / 2 = 34. One wider than the
  // client gets a negative start and is cut on both sides.
  if ((style_of(h) & SS_CENTERIMAGE) != 0) {
    x = (client.right - size.cx) / 2;
    y = (client.bottom - size.cy) / 2;
  }
  if (shows_icon(h)) {
    DrawIconEx(dc, x, y, reinterpret_cast<HICON>(image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    return;
  }
  HDC source = CreateCompatibleDC(dc);
  // A bitmap can be drawn from only while a memory DC holds it, and one DC at a time may hold it.
  HGDIOBJ old = SelectObject(source, reinterpret_cast<HGDIOBJ>(image));
  BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
  // Put the DC's own bitmap back before deleting the DC, so that the picture is free for its owner
  // to select elsewhere or delete.
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace

LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT client;
      GetClientRect(h, &client);
      DWORD style = style_of(h);
      // The type is one value within the mask, not a set of flags, so it is compared for equality.
      UINT type = style & SS_TYPEMASK;
      if (type == SS_ICON || type == SS_BITMAP) {
        paint_image(h, dc, client);
      } else if (type == SS_OWNERDRAW) {
        send_draw_item(h, ODT_STATIC, dc, client, 0, ODA_DRAWENTIRE, IsWindowEnabled(h) ? 0 : ODS_DISABLED, 0);
      } else if (type == SS_BLACKRECT) {
        FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      } else if (type == SS_BLACKFRAME) {
        FrameRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      } else if (type == SS_ETCHEDFRAME) {
        DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
      } else {
        // The parent sets the text colour in the DC during this call. The grey of a disabled
        // control and the transparent background mode come after it, so that they win.
        HBRUSH back = parent_colours(h, dc, WM_CTLCOLORSTATIC);
        if (back != nullptr) FillRect(dc, &client, back);
        select_window_font(h, dc);
        if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        UINT format = type == SS_CENTER ? DT_CENTER : (type == SS_RIGHT ? DT_RIGHT : DT_LEFT);
        // For a text, SS_CENTERIMAGE means centred vertically. DT_VCENTER works only together with
        // DT_SINGLELINE, so such a text does not wrap.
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
    // Claims the erasing as done: the background is filled in WM_PAINT, where the parent's brush
    // is asked for.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST:
      // HTTRANSPARENT makes the system try the windows beneath, so a label does not swallow clicks
      // meant for what it covers.
      if ((style_of(h) & SS_NOTIFY) == 0) return HTTRANSPARENT;
      return DefWindowProcA(h, msg, w, l);
    case WM_LBUTTONDOWN:
      if ((style_of(h) & SS_NOTIFY) != 0) notify_parent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if ((style_of(h) & SS_NOTIFY) != 0) notify_parent(h, STN_DBLCLK);
      return 0;
    case WM_SETTEXT: {
      // The default handler stores the text first; the repaint reads it back through
      // platform_window_text.
      LRESULT r = DefWindowProcA(h, msg, w, l);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    // STM_SETICON carries the handle in w, STM_SETIMAGE in l. The image type that STM_SETIMAGE has
    // in w is not looked at.
    case STM_SETICON: return reinterpret_cast<LRESULT>(set_image(h, reinterpret_cast<HANDLE>(w)));
    case STM_GETICON: return reinterpret_cast<LRESULT>(states.of(h)->image);
    case STM_SETIMAGE: return reinterpret_cast<LRESULT>(set_image(h, reinterpret_cast<HANDLE>(l)));
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(states.of(h)->image);
    // Drops the entry with the window, so that a later window given the same handle value does not
    // inherit its picture.
    case WM_NCDESTROY: states.drop(h); return DefWindowProcA(h, msg, w, l);
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
