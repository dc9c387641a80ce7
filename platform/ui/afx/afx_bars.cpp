// The MFC control bars over the status bar and tool bar controls.
#include "platform/afxext.h"
#include "platform/resources.h"

#include "bcmenu/bcmenu_toolbars.h"

#include <algorithm>
#include <vector>

// ---- the status bar control -------------------------------------------------------------------

BOOL CStatusBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WS_CHILD is added here, so the caller's style need not carry it.
  return CWnd::Create(STATUSCLASSNAME, "", style | WS_CHILD, rect, parent, id);
}

BOOL CStatusBarCtrl::SetParts(int count, const int* right_edges) {
  return BOOL(SendMessage(SB_SETPARTS, WPARAM(count), reinterpret_cast<LPARAM>(right_edges)));
}

int CStatusBarCtrl::GetParts(int count, int* right_edges) const {
  return int(SendMessage(SB_GETPARTS, WPARAM(count), reinterpret_cast<LPARAM>(right_edges)));
}

BOOL CStatusBarCtrl::SetText(LPCSTR text, int part, int type) {
  // SB_SETTEXT takes the part and the drawing type in one word, with the type in the bits above
  // the low byte: part 2 with SBT_NOBORDERS (0x100) is sent as 0x102.
  return BOOL(SendMessage(SB_SETTEXT, WPARAM(part | type), reinterpret_cast<LPARAM>(text)));
}

CString CStatusBarCtrl::GetText(int part) const {
  const int n = int(SendMessage(SB_GETTEXTLENGTH, WPARAM(part)));
  // One more byte than the length, for the terminator. The zero fill gives an empty string if the
  // control writes nothing.
  std::vector<char> text(std::size_t(n) + 1, '\0');
  SendMessage(SB_GETTEXT, WPARAM(part), reinterpret_cast<LPARAM>(text.data()));
  return CString(text.data());
}

COLORREF CStatusBarCtrl::SetBkColor(COLORREF colour) { return COLORREF(SendMessage(SB_SETBKCOLOR, 0, LPARAM(colour))); }

BOOL CStatusBarCtrl::GetRect(int part, LPRECT rect) const {
  return BOOL(SendMessage(SB_GETRECT, WPARAM(part), reinterpret_cast<LPARAM>(rect)));
}

// ---- the tool bar control ------------------------------------------------------------------------

BOOL CToolBarCtrl::CheckButton(int command, BOOL check) {
  // The flag travels in the low word, so a nonzero BOOL is turned into 1 first; a value such as
  // 0x10000 would otherwise lose its set bit and read as false.
  return BOOL(SendMessage(TB_CHECKBUTTON, WPARAM(command), MAKELPARAM(check ? 1 : 0, 0)));
}
BOOL CToolBarCtrl::EnableButton(int command, BOOL enable) {
  return BOOL(SendMessage(TB_ENABLEBUTTON, WPARAM(command), MAKELPARAM(enable ? 1 : 0, 0)));
}
BOOL CToolBarCtrl::IsButtonChecked(int command) const { return BOOL(SendMessage(TB_ISBUTTONCHECKED, WPARAM(command))); }
BOOL CToolBarCtrl::IsButtonEnabled(int command) const { return BOOL(SendMessage(TB_ISBUTTONENABLED, WPARAM(command))); }
int CToolBarCtrl::GetButtonCount() const { return int(SendMessage(TB_BUTTONCOUNT)); }
BOOL CToolBarCtrl::GetButton(int index, TBBUTTON* button) const {
  return BOOL(SendMessage(TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(button)));
}
BOOL CToolBarCtrl::GetItemRect(int index, LPRECT rect) const {
  // TB_GETRECT wants a command, not an index, so the button is fetched first for its idCommand.
  // With a bad index the caller's rectangle is left as it was.
  TBBUTTON b;
  if (!GetButton(index, &b)) return FALSE;
  return BOOL(SendMessage(TB_GETRECT, WPARAM(b.idCommand), reinterpret_cast<LPARAM>(rect)));
}

// ---- control bars and their layout ------------------------------------------------------------

void CControlBar::SetBorders(int left, int top, int right, int bottom) { borders_ = RECT{left, top, right, bottom}; }

// Takes a strip of the full width from the top of the area and moves the top down past it, so the
// next bar lands below: a bar 30 high in an area starting at 0 leaves 30 as the new top.
void CControlBar::place_in(RECT& area) {
  const int h = bar_height();
  MoveWindow(area.left, area.top, area.right - area.left, h);
  area.top += h;
}

// Walks the children in z-order and lets each control bar in the id range cut its strip from the
// area. The z-order is therefore the stacking order, from the top down.
void CWnd::RepositionBars(UINT first, UINT last, UINT left_over) {
  RECT area;
  GetClientRect(&area);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const UINT id = UINT(::GetDlgCtrlID(child));
    // Both ends of the range are included.
    if (id < first || id > last) continue;
    // Children without a permanent wrapper, or whose wrapper is no CControlBar, give null here and
    // take no space.
    if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(child)); bar != nullptr) bar->place_in(area);
  }
  // The window left over takes the rest of the client area.
  if (left_over != 0)
    if (HWND rest = ::GetDlgItem(m_hWnd, int(left_over)); rest != nullptr)
      ::MoveWindow(rest, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

// ---- the tool bar -----------------------------------------------------------------------------------

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() {
  // The control object only names the bar's window; the bar destroys it.
  ctrl_.m_hWnd = nullptr;
  // The control does not destroy the list set with TB_SETIMAGELIST; it belongs to the bar.
  if (images_ != nullptr) ImageList_Destroy(images_);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrl_style, DWORD style, RECT borders, UINT id) {
  // The low word holds the bar's own flags; the window styles picked out below all lie in the high
  // word, so one argument carries both.
  bar_style_ = style & 0xFFFFu;
  borders_ = borders;
  // Of ctrl_style just the flat, transparent and tooltip bits get through; other bits are dropped
  // without an error.
  const DWORD window_style = (style & (WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS)) | WS_CHILD |
                             (ctrl_style & (TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | TBSTYLE_TOOLTIPS));
  // The window starts with an empty rectangle; place_in gives it its size when the parent lays out
  // its bars.
  if (!CWnd::Create(TOOLBARCLASSNAME, "", window_style, RECT{0, 0, 0, 0}, parent, id)) return FALSE;
  // Both objects now name one window, which lets the index and count methods below go through
  // ctrl_.
  ctrl_.m_hWnd = m_hWnd;
  return TRUE;
}

// May be called before the window exists: the sizes are kept, and LoadToolBar sends the button
// size again. The image size takes effect at the next LoadToolBar, which cuts the strip by it.
void CToolBar::SetSizes(SIZE button, SIZE image) {
  button_ = button;
  image_ = image;
  if (m_hWnd != nullptr) SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
}

// Replaces the bar's pictures and buttons by those of a tool bar resource. The FALSE returns all
// come before the old images and buttons are touched, so after a failed load the bar still shows
// what it had.
BOOL CToolBar::LoadToolBar(UINT id) {
  if (m_hWnd == nullptr) return FALSE;
  UINT bitmap_id = 0;
  std::vector<UINT> commands;
  if (!platform_find_toolbar(id, &bitmap_id, &commands)) return FALSE;
  HBITMAP strip = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmap_id));
  if (strip == nullptr) return FALSE;
  // MFC's sizes for pictures the bar was not told about: 16 x 15 in 23 x 22
  // buttons; a strip lower than that gives its own height.
  BITMAP info{};
  // The height can only shrink here: with image_.cy at 15, a strip 12 high gives 12, while one 20
  // high leaves 15. The lower value stays in image_ for later loads.
  if (::GetObjectA(reinterpret_cast<HGDIOBJ>(strip), sizeof info, &info) != 0 && info.bmHeight > 0)
    image_.cy = std::min<LONG>(image_.cy, info.bmHeight);
  HIMAGELIST images = ImageList_Create(image_.cx, image_.cy, ILC_COLOR24 | ILC_MASK, 0, 4);
  // Light grey pixels become transparent. The list cuts the strip by image_.cx, so 64 pixels at a
  // width of 16 make four pictures.
  ImageList_AddMasked(images, strip, RGB(192, 192, 192));
  ::DeleteObject(reinterpret_cast<HGDIOBJ>(strip));
  if (images_ != nullptr) ImageList_Destroy(images_);
  images_ = images;
  SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  while (ctrl_.GetButtonCount() > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons;
  int picture = 0;
  for (UINT command : commands) {
    TBBUTTON b;
    b.idCommand = int(command);
    b.fsStyle = command == 0 ? BYTE(TBSTYLE_SEP) : BYTE(TBSTYLE_BUTTON);
    // Separators use up no picture, so the strip holds pictures for real buttons alone: commands
    // 101, 0, 102 get pictures 0 and 1 for the two buttons.
    b.iBitmap = command == 0 ? 0 : picture++;
    buttons.push_back(b);
  }
  SendMessage(TB_ADDBUTTONS, WPARAM(buttons.size()), reinterpret_cast<LPARAM>(buttons.data()));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button_.cx, button_.cy));
  return TRUE;
}

// A bad index gives 0, which is also the value of TBSTYLE_BUTTON, so the result alone does not
// tell the two apart.
UINT CToolBar::GetButtonStyle(int index) const {
  TBBUTTON b;
  return ctrl_.GetButton(index, &b) ? UINT(b.fsStyle) : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  TBBUTTONINFOA info;
  // TBIF_BYINDEX makes the control read WPARAM as a position; without it the index would be taken
  // for a command.
  info.dwMask = TBIF_STYLE | TBIF_BYINDEX;
  info.fsStyle = BYTE(style);
  SendMessage(TB_SETBUTTONINFO, WPARAM(index), reinterpret_cast<LPARAM>(&info));
}

// Linear search that returns the first match. Separators have command 0, so asking for 0 finds the
// first separator, if there is one.
int CToolBar::CommandToIndex(UINT command) const {
  const int n = ctrl_.GetButtonCount();
  for (int i = 0; i < n; ++i)
    if (GetItemID(i) == command) return i;
  return -1;
}

// 0 means either a separator or an index out of range.
UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b;
  return ctrl_.GetButton(index, &b) ? UINT(b.idCommand) : 0;
}

// The control draws its buttons 2 pixels in from its edges; the borders lie outside it.
int CToolBar::bar_height() const { return borders_.top + button_.cy + 4 + borders_.bottom; }

// The borders stay outside the window but count in the space taken. With borders of 2 above and
// below and buttons 22 high, the window is 26 high, starts 2 below the area's top, and the area's
// top moves down by 30. The width is held at 0 or more for a parent narrower than the borders.
void CToolBar::place_in(RECT& area) {
  const int h = bar_height();
  MoveWindow(area.left + borders_.left, area.top + borders_.top,
             std::max<int>(0, area.right - area.left - borders_.left - borders_.right), button_.cy + 4);
  area.top += h;
}
