/*
 * Turns a static text control into a link that opens its URL through the shell. PreSubclassWindow
 * prepares the fonts, size, cursor and tooltip when the window is attached. Mouse movement then
 * starts the hover state, and a polling timer ends it once the pointer has left. A click opens the
 * URL, and the result either marks the link visited or brings up an error message.
 */
#include "controls/link_static.h"

#include "platform/commctrl.h"
#include "platform/msgbox.h"
#include "platform/resources.h"

#include <cstdint>

BEGIN_MESSAGE_MAP(Clinkstatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_CONTROL_REFLECT_EX(STN_CLICKED, on_clicked)
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR URL_TOOL = 1;

}  // namespace

// When set, this takes the place of the shell call for every instance; its result is read like
// that of ShellExecute, so values above 32 mean success.
std::function<int(const char*, int)> Clinkstatic::shell_open;

Clinkstatic::~Clinkstatic() { destroy_tooltip(); }

// The fonts must exist before position_window measures the text, and url_ must be filled before
// create_tooltip hands it over. A missing URL is taken from the window text, and a missing text
// from the URL.
void Clinkstatic::PreSubclassWindow() {
  // Without SS_NOTIFY a static control sends no STN_CLICKED, so on_clicked would not run.
  ModifyStyle(0, SS_NOTIFY);
  CString text;
  GetWindowText(text);
  if (url_.IsEmpty()) url_ = text;
  if (text.IsEmpty()) SetWindowText(url_);
  auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
  if (font == nullptr) font = GetStockObject(DEFAULT_GUI_FONT);
  LOGFONTA description;
  GetObjectA(font, sizeof description, &description);
  plain_font_.CreateFontIndirect(&description);
  description.lfUnderline = 1;
  underlined_font_.CreateFontIndirect(&description);
  position_window();
  load_hand_cursor();
  set_underline(LINK_UNDERLINE_HOVER);
  create_tooltip();
  CStatic::PreSubclassWindow();
}

BOOL Clinkstatic::DestroyWindow() {
  KillTimer(TIMER_HOVER);
  destroy_tooltip();
  return CStatic::DestroyWindow();
}

BOOL Clinkstatic::PreTranslateMessage(MSG* msg) {
  // The tooltip needs to see the control's mouse messages to time its appearance, so they are
  // relayed before normal handling.
  if (tooltip_ != nullptr) ::SendMessageA(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
  return CStatic::PreTranslateMessage(msg);
}

void Clinkstatic::create_tooltip() {
  tooltip_ = CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, nullptr, nullptr,
                             nullptr);
  if (tooltip_ == nullptr) return;
  TOOLINFOA tool;
  tool.hwnd = m_hWnd;
  tool.uId = URL_TOOL;
  GetClientRect(&tool.rect);
  tool.lpszText = const_cast<LPSTR>(static_cast<const char*>(url_));
  ::SendMessageA(tooltip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
}

void Clinkstatic::destroy_tooltip() {
  // The tooltip is owned by this window and may already have gone with it, hence the IsWindow
  // test.
  if (tooltip_ != nullptr && ::IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
  tooltip_ = nullptr;
}

void Clinkstatic::update_tooltip_text() {
  if (tooltip_ == nullptr) return;
  TOOLINFOA tool;
  tool.hwnd = m_hWnd;
  // The window and this id together name the tool, so both must match those given in
  // create_tooltip.
  tool.uId = URL_TOOL;
  tool.lpszText = const_cast<LPSTR>(static_cast<const char*>(url_));
  ::SendMessageA(tooltip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&tool));
}

void Clinkstatic::load_hand_cursor() {
  if (link_cursor_ == nullptr) link_cursor_ = LoadCursorA(nullptr, IDC_HAND);
}

BOOL Clinkstatic::OnSetCursor(CWnd*, UINT, UINT) {
  if (link_cursor_ == nullptr) return FALSE;
  ::SetCursor(link_cursor_);
  return TRUE;
}

// The shown text stays as it is. Before a window exists the URL is only stored, and
// PreSubclassWindow then keeps it instead of the window text.
void Clinkstatic::set_url(const CString& url) {
  url_ = url;
  if (::IsWindow(m_hWnd)) {
    position_window();
    update_tooltip_text();
  }
}

void Clinkstatic::set_colours(COLORREF link, COLORREF visited, COLORREF hover) {
  link_ = link;
  visited_colour_ = visited;
  hover_ = hover == 0xFFFFFFFFu ? GetSysColor(COLOR_HIGHLIGHT) : hover;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void Clinkstatic::set_visited(BOOL visited) {
  visited_ = visited;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void Clinkstatic::set_underline(int mode) {
  if (mode == underline_) return;
  if (::IsWindow(m_hWnd)) {
    // In hover mode the resting font is the plain one; OnMouseMove swaps in the underlined font.
    SendMessage(WM_SETFONT, WPARAM(mode == LINK_UNDERLINE_ALWAYS ? underlined_font_.m_hObject : plain_font_.m_hObject),
                TRUE);
    Invalidate();
  }
  underline_ = mode;
}

// Fits the window to its text while keeping the edge or centre that the alignment style fixes. For
// left 10, right 110, no border and text 60 wide, centred gives 30 to 90, right-aligned 50 to 110
// and left-aligned 10 to 70.
void Clinkstatic::position_window() {
  if (!::IsWindow(m_hWnd) || !fit_to_text_) return;
  CWnd* parent = GetParent();
  RECT w, c;
  GetWindowRect(&w);
  GetClientRect(&c);
  parent->ScreenToClient(&w);
  const int extra_x = (w.right - w.left) - c.right, extra_y = (w.bottom - w.top) - c.bottom;
  CString text;
  GetWindowText(text);
  CClientDC dc(this);
  HGDIOBJ old = SelectObject(dc, underlined_font_.m_hObject);
  const CSize size = dc.GetTextExtent(text);
  SelectObject(dc, old);
  const DWORD style = GetStyle();
  if ((style & SS_CENTERIMAGE) != 0) {
    const int centre = (w.top + w.bottom) / 2, h = size.cy + extra_y;
    w.top = centre - h / 2;
    w.bottom = w.top + h;
  } else {
    w.bottom = w.top + size.cy + extra_y;
  }
  const int width = size.cx + extra_x;
  if ((style & SS_TYPEMASK) == SS_CENTER) {
    const int centre = (w.left + w.right) / 2;
    w.left = centre - width / 2;
    w.right = w.left + width;
  } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
    w.left = w.right - width;
  } else {
    w.right = w.left + width;
  }
  SetWindowPos(nullptr, w.left, w.top, w.right - w.left, w.bottom - w.top, SWP_NOZORDER);
}

HBRUSH Clinkstatic::CtlColor(CDC* dc, UINT) {
  dc->SetTextColor(current_colour());
  dc->SetBkMode(TRANSPARENT);
  // The null brush leaves the background to OnEraseBkgnd, and the transparent text mode keeps it
  // visible behind the letters.
  return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

BOOL Clinkstatic::OnEraseBkgnd(CDC* dc) {
  RECT c;
  GetClientRect(&c);
  FillRect(dc->m_hDC, &c, GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}

void Clinkstatic::OnMouseMove(UINT, CPoint) {
  // The flag limits the font change, repaint and timer start to the first move of a hover.
  if (!hovering_) {
    hovering_ = TRUE;
    if (underline_ == LINK_UNDERLINE_HOVER) SendMessage(WM_SETFONT, WPARAM(underlined_font_.m_hObject), TRUE);
    Invalidate();
    SetTimer(TIMER_HOVER, 100);
  }
  Default();
}

// Hover ends here: the pointer is polled every 100 ms, and once it is outside the client area the
// timer is stopped.
void Clinkstatic::OnTimer(UINT_PTR id) {
  if (id == TIMER_HOVER) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(&p);
    RECT c;
    GetClientRect(&c);
    if (!PtInRect(&c, p)) {
      hovering_ = FALSE;
      KillTimer(TIMER_HOVER);
      if (underline_ != LINK_UNDERLINE_ALWAYS) SendMessage(WM_SETFONT, WPARAM(plain_font_.m_hObject), TRUE);
      c.bottom += 10;
      InvalidateRect(&c);
    }
  }
  Default();
}

BOOL Clinkstatic::on_clicked() {
  hovering_ = FALSE;
  const int result = open_url(url_, SW_SHOW);
  visited_ = result > 32;
  if (visited_) {
    set_visited(TRUE);
  } else {
    MessageBeep(MB_ICONEXCLAMATION);
    report_error(result);
  }
  // FALSE lets the parent window receive the click notification as well.
  return FALSE;
}

int Clinkstatic::open_url(const char* url, int show) { return shell_execute(url, show); }

int Clinkstatic::shell_execute(const char* url, int show) {
  if (shell_open) return shell_open(url, show);
  return int(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, show)));
}

std::string Clinkstatic::error_text(int code) {
  switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "Unknown Error (" + std::to_string(code) + ") occurred.";
  }
}

void Clinkstatic::report_error(int code) {
  const std::string text = "Unable to open hyperlink:\n\n" + error_text(code);
  MessageBoxA(nullptr, text.c_str(), nullptr, MB_ICONEXCLAMATION);
}
