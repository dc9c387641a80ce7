// DefWindowProc: what a window does with the messages its procedure passes on.
#include "window.h"

#include "platform/wingdi.h"
#include "message_queue.h"
#include "qt/desktop.h"

#include <cstring>
#include <vector>

using namespace ui_detail;

namespace ui_detail {
// The scroll bars are defined elsewhere; this file paints them with the frame, asks them first
// about points outside the client area, and hands them clicks. Points are in window coordinates,
// and bar 1 is the vertical one, 0 the horizontal one.
void paint_scroll_bars(const window_ptr& w, HDC dc);
LRESULT scroll_bar_hit(const window_ptr& w, POINT local);
void scroll_bar_click(const window_ptr& w, int bar, POINT local);
}  // namespace ui_detail

namespace {

// The plain caption's buttons, right to left: close (with a system menu),
// then maximise and minimise as the styles ask; window coordinates.
struct caption_button {
  LRESULT hit;
  RECT rect;
};
// Computes the rectangles afresh from the current styles, so paint_frame and hit_test agree on
// where each button is. Without both WS_CAPTION and WS_SYSMENU the list is empty.
std::vector<caption_button> caption_buttons(const window_ptr& w) {
  std::vector<caption_button> out;
  if ((w->style & WS_CAPTION) != WS_CAPTION || (w->style & WS_SYSMENU) == 0) return out;
  const RECT client = client_area(*w);
  // The left edge's width also serves as the top edge's, so the caption's height is what remains
  // above the client area. With client.left 2 and client.top 22 it is 20, and the buttons are 16
  // square.
  const int top = client.left, height = client.top - top;
  if (height < 8) return out;
  const int size = height - 4;
  int right = client.right - 2;
  auto add = [&](LRESULT hit) {
    out.push_back({hit, RECT{right - size, top + 2, right, top + 2 + size}});
    // The next button ends 2 pixels left of this one. With client.right 200 and size 16, close
    // spans 182 to 198 and the next button 164 to 180.
    right -= size + 2;
  };
  add(HTCLOSE);
  if ((w->style & WS_MAXIMIZEBOX) != 0) add(HTMAXBUTTON);
  if ((w->style & WS_MINIMIZEBOX) != 0) add(HTMINBUTTON);
  return out;
}

void erase_background(const window_ptr& w, HDC dc) {
  if (w->background == nullptr) return;
  RECT c;
  GetClientRect(w->handle, &c);
  FillRect(dc, &c, w->background);
}

// The plain frame and caption of captioned and bordered windows; skinned
// windows draw their own over it.
void paint_frame(const window_ptr& w) {
  RECT whole = window_rect_local(*w);
  RECT client = client_area(*w);
  // A client area that fills the window leaves no frame, so no window DC is taken.
  if (client.left == 0 && client.top == 0 && client.right == whole.right && client.bottom == whole.bottom) return;
  HDC dc = GetWindowDC(w->handle);
  paint_scroll_bars(w, dc);
  HRGN outside = CreateRectRgn(whole.left, whole.top, whole.right, whole.bottom);
  RECT kept = client;  // the client area and the scroll bars keep their pixels
  // Both bars widen one rectangle, so the corner square between two shown bars is left out of the
  // fill as well.
  if (scroll_bar_shown(*w, 1)) kept.right += SCROLL_BAR_SIZE;
  if (scroll_bar_shown(*w, 0)) kept.bottom += SCROLL_BAR_SIZE;
  HRGN inside = CreateRectRgnIndirect(&kept);
  CombineRgn(outside, outside, inside, RGN_DIFF);
  FillRgn(dc, outside, GetSysColorBrush(COLOR_BTNFACE));
  DWORD style = w->style, ex = w->ex_style;
  RECT edge = whole;
  if ((style & (WS_THICKFRAME | WS_DLGFRAME)) != 0 || (ex & WS_EX_DLGMODALFRAME) != 0) {
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    // The edge shrinks by the width just drawn, 2 pixels for the raised frame or 1 for the plain
    // border, so that a client edge is drawn inside it and not over it.
    InflateRect(&edge, -2, -2);
  } else if ((style & WS_BORDER) != 0) {
    FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&edge, -1, -1);
  }
  if ((ex & WS_EX_CLIENTEDGE) != 0)
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  else if ((ex & WS_EX_STATICEDGE) != 0)
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    RECT caption{client.left, whole.top + (client.left), client.right, client.top};
    bool active = w->queue->active == w->handle;
    FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT text = caption;
    text.left += 4;
    // The title is copied under the window's mutex, and the drawing below runs without holding it.
    std::string title;
    {
      std::lock_guard lock(w->mutex);
      title = w->text;
    }
    const std::vector<caption_button> buttons = caption_buttons(w);
    // The list runs right to left, so its last entry is the leftmost button; the title ends 2
    // pixels before it and is shortened with an ellipsis.
    if (!buttons.empty()) text.right = buttons.back().rect.left - 2;
    DrawTextA(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    const bool zoomed = IsZoomed(w->handle) != 0;
    for (const caption_button& b : buttons) {
      RECT r = b.rect;
      const UINT kind = b.hit == HTCLOSE       ? DFCS_CAPTIONCLOSE
                        : b.hit == HTMINBUTTON ? DFCS_CAPTIONMIN
                                               : (zoomed ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX);
      DrawFrameControl(dc, &r, DFC_CAPTION, kind);
    }
  }
  DeleteObject(reinterpret_cast<HGDIOBJ>(outside));
  DeleteObject(reinterpret_cast<HGDIOBJ>(inside));
  ReleaseDC(w->handle, dc);
}

LRESULT hit_test(const window_ptr& w, LPARAM lp) {
  // The point comes in screen coordinates, which may be negative, hence the signed GET_X_LPARAM
  // rather than LOWORD. Everything after the GetWindowRect check works in window coordinates.
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  RECT wr;
  GetWindowRect(w->handle, &wr);
  if (!PtInRect(&wr, p)) return HTNOWHERE;
  POINT local{p.x - wr.left, p.y - wr.top};
  RECT client = client_area(*w);
  if (PtInRect(&client, local)) return HTCLIENT;
  if (LRESULT bar = scroll_bar_hit(w, local); bar != HTNOWHERE) return bar;
  // The buttons lie within the caption, so they must be tried before it; otherwise a press on
  // close would start a move.
  for (const caption_button& b : caption_buttons(w))
    if (PtInRect(&b.rect, local)) return b.hit;
  if ((w->style & WS_CAPTION) == WS_CAPTION && local.y < client.top && local.x >= client.left && local.x < client.right)
    return HTCAPTION;
  return HTBORDER;
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find_window(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    // A procedure that wants to keep its window open handles WM_CLOSE itself and does not pass it
    // on to here.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: {
      erase_background(w, reinterpret_cast<HDC>(wp));
      // The answer tells the sender whether the background was erased; a window without a class
      // brush reports 0 and is left to paint its own.
      return w->background != nullptr ? 1 : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty BeginPaint and EndPaint pair marks the update region as painted. Without it the
      // window would keep being asked to paint.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT: paint_frame(w); return 0;
    // The new state in wp is not used: paint_frame reads the queue's active window to pick the
    // caption colour. TRUE lets the activation change go ahead.
    case WM_NCACTIVATE: paint_frame(w); return TRUE;
    case WM_NCHITTEST: return hit_test(w, lp);
    case WM_NCLBUTTONDOWN:
      if (wp == HTHSCROLL || wp == HTVSCROLL) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        scroll_bar_click(w, wp == HTVSCROLL ? 1 : 0, POINT{GET_X_LPARAM(lp) - wr.left, GET_Y_LPARAM(lp) - wr.top});
      } else if (wp == HTCAPTION)
        bridge_start_move(hwnd);
      else if (wp == HTCLOSE)
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
      else if (wp == HTMINBUTTON)
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lp);
      else if (wp == HTMAXBUTTON)
        PostMessageA(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lp);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wp == HTCAPTION && (w->style & WS_MAXIMIZEBOX) != 0 && (w->style & WS_CAPTION) == WS_CAPTION)
        ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE);
      return 0;
    case WM_SYSCOMMAND:
      // Windows keeps the low four bits of a system command for itself, so they are masked off
      // before comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
      switch (wp & 0xFFF0) {
        // Goes through the window's own procedure, which can ask the user or refuse, rather than
        // destroying the window here.
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SETTEXT: {
      {
        // The lock ends before the calls below, since repainting the frame makes paint_frame take
        // the same mutex.
        std::lock_guard lock(w->mutex);
        w->text = lp == 0 ? "" : reinterpret_cast<const char*>(lp);
      }
      bridge_sync(hwnd);
      if ((w->style & WS_CAPTION) == WS_CAPTION) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    }
    case WM_GETTEXT: {
      // A size of 0 must leave here, because wp - 1 below would wrap round to a huge count.
      if (wp == 0 || lp == 0) return 0;
      std::lock_guard lock(w->mutex);
      // One byte is kept for the terminator: a buffer of 5 takes 4 bytes of "Player", gives "Play"
      // and returns 4.
      std::size_t n = std::min<std::size_t>(wp - 1, w->text.size());
      std::memcpy(reinterpret_cast<char*>(lp), w->text.data(), n);
      reinterpret_cast<char*>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(w->mutex);
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_SETFONT:
      w->font = reinterpret_cast<void*>(wp);
      if (LOWORD(lp) != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font.load());
    case WM_SETICON:
      // Stores the new icon and returns the previous handle in one atomic step. The old icon is
      // not destroyed here.
      return reinterpret_cast<LRESULT>(wp == 0 ? w->icon_small.exchange(reinterpret_cast<void*>(lp))
                                               : w->icon_big.exchange(reinterpret_cast<void*>(lp)));
    case WM_GETICON: return reinterpret_cast<LRESULT>(wp == 0 ? w->icon_small.load() : w->icon_big.load());
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_MOUSEWHEEL:
      // Unhandled wheel turns go to the parent, as on Windows.
      if (is_child_style(w->style)) return SendMessageA(GetParent(hwnd), msg, wp, lp);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // Edit and list boxes get the window colour, the other controls the button face. Text
      // background and returned brush use the same colour, so that text does not stand out in a
      // box of its own. The brush belongs to the system and must not be deleted by the receiver.
      bool edit = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(w->icon_big.load());
    default: return 0;
  }
}
