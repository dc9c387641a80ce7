/*
 * Shows a balloon-shaped hint beside the cursor when it rests on a registered window. The owner
 * calls create first, registers tools, and passes its mouse messages to relay_event, which starts
 * a delay timer. When that fires, OnTimer checks the cursor again, shapes and places the popup,
 * and starts a poll that hides it once the cursor has moved away. point_, shown and suppressed
 * carry the state between the relayed messages and the timers. make_region serves both OnTimer and
 * OnPaint, so the window's shape and the painted outline agree.
 */
#include "controls/balloon_tip.h"

#include "controls/skin_build.h"
#include "controls/skin_colour.h"

namespace {

const char* const balloon_class = "ZarvBalloonTip";

void register_balloon_class() {
  WNDCLASSA wc;
  // The class is registered once per process; for each later balloon this lookup succeeds and a
  // second registration, which would fail, is skipped.
  if (GetClassInfoA(nullptr, balloon_class, &wc)) return;
  wc = WNDCLASSA{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = balloon_class;
  RegisterClassA(&wc);
}

// Screen coordinates, as WindowFromPoint and SetWindowPos need them; the position inside a mouse
// message is relative to the window that received it.
POINT cursor_position() {
  POINT p;
  GetCursorPos(&p);
  return p;
}

bool same_point(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

BEGIN_MESSAGE_MAP(Cballoontip, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

Cballoontip::Cballoontip() : text_colour(GetSysColor(COLOR_WINDOWTEXT)) { register_balloon_class(); }

Cballoontip::~Cballoontip() {
  // Destroying the window here, while the object is still a Cballoontip, lets its message map
  // reach OnDestroy, which stops the timer.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL Cballoontip::create(CWnd* owner) {
  if (!CreateEx(0, balloon_class, "", WS_POPUP, 0, 0, 0, 0, owner == nullptr ? nullptr : owner->m_hWnd, nullptr))
    return FALSE;
  font_ = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return TRUE;
}

void Cballoontip::add_tool(CWnd* tool, const char* text, HICON icon) {
  // Keyed by window handle, so the tool's window must already exist, and adding it again replaces
  // its text and icon. The icon handle is only stored, so it has to stay valid while the tool is
  // registered.
  tools_[tool->m_hWnd] = tool_entry{text == nullptr ? "" : text, icon};
}

void Cballoontip::remove_tool(CWnd* tool) { tools_.erase(tool->m_hWnd); }

const Cballoontip::tool_entry* Cballoontip::tool_under_cursor(POINT cursor) const {
  auto it = tools_.find(WindowFromPoint(cursor));
  return it == tools_.end() ? nullptr : &it->second;
}

void Cballoontip::hide() {
  if (::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

void Cballoontip::relay_event(const MSG* msg) {
  switch (msg->message) {
    case WM_MOUSEMOVE: {
      const POINT cursor = cursor_position();
      // Windows also sends WM_MOUSEMOVE when the mouse has not moved. Without this test such a
      // message would restart the delay, or bring back a balloon just dismissed by a click.
      if (same_point(cursor, point_)) return;
      if (const tool_entry* tool = tool_under_cursor(cursor)) {
        const std::string text = tool->text;
        point_ = cursor;
        suppressed = 0;
        if (shown == 0) {
          set_icon(tool->icon);
          show_after_delay(text, &cursor);
        }
      }
      // True only when no tool was found, since the branch above makes the two points equal.
      if (!same_point(point_, cursor)) {
        hide();
        shown = 0;
        suppressed = 0;
      }
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (shown == 1) {
        hide();
        suppressed = 1;
        shown = 0;
      }
      return;
    default: return;
  }
}

void Cballoontip::show_after_delay(const std::string& text, const POINT* point) {
  point_ = point != nullptr ? *point : cursor_position();
  text_ = text;
  // Setting a running timer again restarts it, so each move over a tool begins the delay anew and
  // the balloon waits until the cursor rests.
  timer_id_ = SetTimer(TIMER_SHOW, UINT(delay_ms));
}

void Cballoontip::set_icon(HICON icon) {
  icon_ = icon;
  icon_width_ = icon_height_ = 0;
  ICONINFO info;
  if (icon != nullptr && GetIconInfo(icon, &info)) {
    // An icon's hotspot is its centre, so doubling it gives the size: 16 becomes 32.
    icon_width_ = int(info.xHotspot * 2) % 256;
    icon_height_ = int(info.yHotspot * 2) % 256;
    // GetIconInfo creates both bitmaps for the caller, so they would leak if not deleted here.
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
  }
  if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Cballoontip::make_region(CDC* dc, CRgn* region, SIZE* size) const {
  HGDIOBJ old = SelectObject(*dc, reinterpret_cast<HGDIOBJ>(font_));
  RECT r{0, 0, 0, 0};
  dc->DrawText(text_.c_str(), int(text_.size()), &r, DT_CALCRECT);
  SelectObject(*dc, old);
  // Text of 100 x 13 becomes a body of 124 x 33 without an icon, and the window is 124 x 53 to
  // leave room for the pointer.
  InflateRect(&r, 12, 10);
  if (icon_ != nullptr) {
    r.right += icon_width_ + 5;
    if (r.bottom - r.top < icon_height_) r.bottom = r.top + icon_height_;
  }
  const int w = r.right - r.left, h = r.bottom - r.top;
  region->CreateRoundRectRgn(0, 0, w, h, 12, 10);
  // The pointer hangs below the body near its right end; its tip is (w - 12, h + 10).
  const POINT pointer[3] = {{w - 12, h - 10}, {w - 12, h + 10}, {w - 37, h - 10}};
  CRgn triangle;
  triangle.CreatePolygonRgn(pointer, 3, ALTERNATE);
  region->CombineRgn(region, &triangle, RGN_OR);
  *size = SIZE{w, h + 20};
}

int Cballoontip::OnCreate(LPCREATESTRUCTA) {
  const int r = int(Default());
  suppressed = 0;
  return r;
}

void Cballoontip::OnTimer(UINT_PTR id) {
  if (id == TIMER_SHOW) {
    KillTimer(timer_id_);
    const POINT cursor = cursor_position();
    if (tool_under_cursor(cursor) != nullptr) {
      point_ = cursor;
      if (shown == 0) shown = 1;
    }
    if (shown == 1 && suppressed == 0) {
      CClientDC dc(this);
      CRgn region;
      SIZE size;
      make_region(&dc, &region, &size);
      // The system owns the region once it is set, so it is detached to keep the CRgn destructor
      // from deleting it.
      SetWindowRgn(reinterpret_cast<HRGN>(region.Detach()), TRUE);
      // Puts the pointer's tip on point_: for a window of 124 x 53 the corner lies 112 left of and
      // 43 above it, which is the tip's place in the window. SWP_NOACTIVATE leaves the focus where
      // it was.
      SetWindowPos(nullptr, point_.x - size.cx + 12, point_.y - size.cy + 10, size.cx, size.cy,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE);
      timer_id_ = SetTimer(TIMER_HIDE_CHECK, 300);
    }
    suppressed = 0;
  } else if (id == TIMER_HIDE_CHECK) {
    // relay_event moves point_ along while the cursor stays over a tool, so a difference means it
    // went elsewhere, perhaps where no mouse messages are relayed.
    if (!same_point(cursor_position(), point_)) {
      KillTimer(timer_id_);
      hide();
      shown = 0;
      suppressed = 0;
    }
  }
  Default();
}

void Cballoontip::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  // zarvcutter's balloons follow the UI colour; the other copies keep their
  // own body colour and shade it in larger steps.
  if constexpr (SKIN_BUILD_IS_CUTTER) body_colour = skin_ui_colour();
  const COLORREF c = body_colour;
  constexpr bool own_shades = !SKIN_BUILD_IS_CUTTER;
  const COLORREF face = own_shades ? colour_lighten(colour_lighten(c, 51), 52) : colour_lighten(c, 51);
  const COLORREF dark_line = own_shades ? colour_darken(colour_darken(c, 51), 57) : colour_darken(c, 17);
  const COLORREF light_line = own_shades ? colour_lighten(colour_lighten(c, 51), 57) : colour_lighten(c, 17);
  CRgn region;
  SIZE size;
  make_region(&dc, &region, &size);
  CBrush body(c);
  dc.FillRgn(&region, &body);
  skin_fill_gradient(dc, face, client, fill_style, SKIN_GRADIENT_BALLOON);
  // The borders must follow the gradient, which covers the whole client rectangle. The dark line
  // is drawn one pixel up and left, then the region is moved back and the light line wins where
  // they overlap.
  dc.FrameRgn(&region, &body, 3, 3);
  CBrush dark(dark_line), light(light_line);
  region.OffsetRgn(-1, -1);
  dc.FrameRgn(&region, &dark, 1, 1);
  region.OffsetRgn(1, 1);
  dc.FrameRgn(&region, &light, 1, 1);

  RECT text = client;
  // These offsets repeat the margins and the icon gap of make_region; change them together or the
  // text no longer fits its body.
  text.left += 12;
  text.top += 10;
  if (icon_ != nullptr) text.left += icon_width_ + 5;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font_));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(text_colour);
  dc.DrawText(text_.c_str(), int(text_.size()), &text, 0);
  if (shadow_mode > 0) {
    OffsetRect(&text, shadow_mode == 1 ? -1 : 1, shadow_mode == 1 ? -1 : 1);
    dc.SetTextColor(0xFFFFFF);
    dc.DrawText(text_.c_str(), int(text_.size()), &text, 0);
  }
  if (icon_ != nullptr && icon_height_ > 16)
    DrawIconEx(dc, 12, 1, icon_, icon_width_, icon_height_ - 2, 0, nullptr, DI_NORMAL);
  SelectObject(dc, old);
}

void Cballoontip::OnDestroy() {
  // timer_id_ keeps its value after a timer is killed, so this may name one already gone;
  // KillTimer then just fails.
  if (timer_id_ != 0) KillTimer(timer_id_);
  Default();
}
