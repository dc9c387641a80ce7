/*
 * Carries the traffic between a control and its parent window and binds the class names to their
 * window procedures. Notifications, colour requests and owner-draw requests are sent
 * synchronously, so the parent's handler has finished when the helper returns. Without a parent
 * they do nothing, except that colours then come from the default handler. The painting helpers
 * change the caller's DC and leave it that way, so their order relative to the caller's own
 * settings matters. register_standard_controls has to run before windows of these classes can be
 * created.
 */
#include "control_support.h"
#include "standard_controls.h"

#include "user/window_class.h"

#include <cstring>

namespace ui_detail {

// Declared here for the registration below; each signature has to match the definition in
// ui_detail, or linking fails.
LRESULT CALLBACK button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK trackbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK progress_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK combobox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tab_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK header_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listview_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK statusbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tooltip_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK toolbar_proc(HWND, UINT, WPARAM, LPARAM);

void notify_parent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  // The id takes the low word and the code the high word: id 5 with STN_DBLCLK (1) gives
  // 0x00010005. The id is thus cut to 16 bits.
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), int(code)), reinterpret_cast<LPARAM>(control));
}

// Returns the parent's answer, which tab controls use as a veto; no parent answers 0, so nothing
// is refused. The caller's header may be uninitialised, since its three fields are filled in here,
// and may be reused for a second code.
LRESULT notify_parent(HWND control, UINT code, NMHDR* hdr) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return 0;
  hdr->hwndFrom = control;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  hdr->code = code;
  return SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

HBRUSH parent_colours(HWND control, HDC dc, UINT msg) {
  HWND parent = GetParent(control);
  LRESULT b = parent == nullptr
                  ? 0
                  : SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  // A parent that answers 0 leaves the choice to the control's own default handling.
  if (b == 0) b = DefWindowProcA(control, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  return reinterpret_cast<HBRUSH>(b);
}

void select_window_font(HWND hwnd, HDC dc) {
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
  // A DC starts out with the system font, so the fallback has to be selected explicitly.
  SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
}

// The text colour is left to the caller. After this the caller draws over the face and must call
// EndPaint with the same ps.
HDC begin_face_paint(HWND hwnd, PAINTSTRUCT& ps, RECT& client) {
  HDC dc = BeginPaint(hwnd, &ps);
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  select_window_font(hwnd, dc);
  SetBkMode(dc, TRANSPARENT);
  return dc;
}

BOOL send_draw_item(HWND control, UINT type, HDC dc, const RECT& rect, UINT item, UINT action, UINT state,
                    ULONG_PTR data) {
  // Not zeroed, so every field has to be assigned before the struct is sent.
  DRAWITEMSTRUCT d;
  d.CtlType = type;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  d.itemID = item;
  d.itemAction = action;
  d.itemState = state;
  d.hwndItem = control;
  d.hDC = dc;
  d.rcItem = rect;
  d.itemData = data;
  HWND parent = GetParent(control);
  return parent != nullptr && SendMessageA(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d)) != 0;
}

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

void copy_text_out(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  // One character is kept back for the terminator: "Status" into a buffer of 5 becomes "Stat" and
  // a zero.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size) - 1, text.size());
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// The class names are what windows are created by, so each must stay paired with its own
// procedure.
void register_standard_controls() {
  register_builtin_class("Button", button_proc, nullptr);
  register_builtin_class("Static", static_proc, nullptr);
  register_builtin_class("Edit", edit_proc, nullptr);
  register_builtin_class(TRACKBAR_CLASS, trackbar_proc, nullptr);
  register_builtin_class(PROGRESS_CLASS, progress_proc, nullptr);
  register_builtin_class("ComboBox", combobox_proc, nullptr);
  register_builtin_class("ListBox", listbox_proc, nullptr);
  register_builtin_class(WC_TABCONTROL, tab_proc, nullptr);
  register_builtin_class(WC_HEADER, header_proc, nullptr);
  register_builtin_class(WC_LISTVIEW, listview_proc, nullptr);
  register_builtin_class(STATUSCLASSNAME, statusbar_proc, nullptr);
  register_builtin_class("ScrollBar", scrollbar_proc, nullptr);
  register_builtin_class(TOOLTIPS_CLASS, tooltip_proc, nullptr);
  register_builtin_class(TOOLBARCLASSNAME, toolbar_proc, nullptr);
}

}  // namespace ui_detail
