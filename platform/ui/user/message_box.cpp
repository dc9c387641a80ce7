/*
 * Shows a modal message box and returns the id of the button that answered it. show_message_box
 * measures the text, sizes and creates the window, disables the owner and pumps the thread's
 * messages until an answer is recorded. Clicks and the close button arrive through box_proc, while
 * Enter and Esc are caught in the loop itself; both write to one box_state on the caller's stack.
 * A static initializer hands the function to the kernel's presenter, so MessageBoxA can reach it.
 */
#include "message_box.h"

#include "platform/commctrl.h"
#include "platform/ui_test_hooks.h"
#include "platform/wingdi.h"

#include "qt/desktop.h"

#include "../../kernel/msgbox_presenter.h"

#include "platform/resources.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui_detail {
namespace {

// The id serves as the control id of the button and as the box's return value.
struct box_button {
  int id;
  const char* text;
};

// The low four bits choose the set: MB_YESNO | MB_ICONQUESTION is 0x24, which leaves 4 and gives
// Yes and No. The list must not be empty, since its first entry becomes the default button and the
// fallback for Enter.
std::vector<box_button> buttons_of(UINT type) {
  switch (type & 0x0Fu) {
    case MB_OKCANCEL: return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
    case MB_YESNOCANCEL: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}, {IDCANCEL, "取消"}};
    case MB_YESNO: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}};
    case MB_RETRYCANCEL: return {{4, "重试(&R)"}, {IDCANCEL, "取消"}};
    default: return {{IDOK, "确定"}};
  }
}

struct box_state {
  int result = 0;
  bool done = false;
  int escape_id = 0;  // the answer of Esc and of the close button; 0 = none
};

LRESULT CALLBACK box_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Null while CreateWindowExA is still running, because the state is attached afterwards; hence
  // the checks below.
  auto* state = reinterpret_cast<box_state*>(GetWindowLongA(h, GWL_USERDATA));
  switch (msg) {
    case WM_COMMAND:
      if (state != nullptr && HIWORD(w) == BN_CLICKED) {
        state->result = LOWORD(w);
        state->done = true;
      }
      return 0;
    case WM_CLOSE:
      if (state != nullptr && state->escape_id != 0) {
        state->result = state->escape_id;
        state->done = true;
      }
      // Returning here keeps WM_CLOSE from DefWindowProcA, which would destroy the window. A
      // Yes/No box has no escape_id and so ignores its close button.
      return 0;
    default: return DefWindowProcA(h, msg, w, l);
  }
}

const char* box_class() {
  // The static's initializer registers the class once, on the first box, even if several threads
  // ask together.
  static const bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = box_proc;
    wc.lpszClassName = "zarv_message_box";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "zarv_message_box";
}

std::atomic<bool> real_boxes_offscreen{false};

// MessageBoxA (a kernel service) shows its boxes through this library from
// the moment the library is loaded.
const bool PRESENTER_HANDED_IN = (platform_detail::set_message_box_presenter(&show_message_box), true);

}  // namespace

UINT box_icon_id(UINT type) {
  switch (type & 0xF0u) {
    case MB_ICONERROR: return 32513;
    case MB_ICONQUESTION: return 32514;
    case MB_ICONWARNING: return 32515;
    case MB_ICONINFORMATION: return 32516;
    default: return 0;
  }
}

int show_message_box(HWND owner, const char* text, const char* caption, UINT type, bool* shown) {
  *shown = false;
  // Nobody can answer a box on the offscreen platform (tests): the caller takes the default.
  if (!ui_started()) return 0;
  if (desktop_offscreen() && !real_boxes_offscreen) return 0;
  *shown = true;
  auto buttons = buttons_of(type);
  box_state state;
  // Cancel answers Esc if the box has it, and a lone OK answers with its own id. Yes/No keeps 0,
  // so it has to be answered by a button.
  for (auto& b : buttons)
    if (b.id == IDCANCEL) state.escape_id = IDCANCEL;
  if (buttons.size() == 1) state.escape_id = buttons[0].id;

  HFONT font = platform_create_point_font(90, "宋体", nullptr);
  HDC measure = CreateCompatibleDC(nullptr);
  SelectObject(measure, reinterpret_cast<HGDIOBJ>(font));
  // DT_CALCRECT draws nothing: it wraps the text at 420 and writes the size needed back into the
  // rectangle. The label later uses the same font and also leaves & unprefixed, so the measured
  // size fits.
  RECT text_box{0, 0, 420, 0};
  DrawTextA(measure, text, -1, &text_box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  DeleteDC(measure);
  int button_w = 75, button_h = 23, gap = 8;
  // The picture of the box's MB_ICON* flags stands left of the text.
  const UINT icon_id = box_icon_id(type);
  const int icon_w = icon_id != 0 ? 32 + 16 : 0;
  // Three buttons take 3 * 75 + 2 * 8 = 241, so the client area is at least 281 wide however short
  // the text is.
  int buttons_w = int(buttons.size()) * button_w + int(buttons.size() - 1) * gap;
  int client_w = std::max<int>(text_box.right + 40 + icon_w, buttons_w + 40);
  int client_h = std::max<int>(text_box.bottom, icon_id != 0 ? 32 : 0) + 24 + button_h + 20;
  int cx = client_w + 6, cy = client_h + 19 + 6;
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr) GetWindowRect(owner, &around);
  int x = around.left + (around.right - around.left - cx) / 2, y = around.top + (around.bottom - around.top - cy) / 2;
  HWND box = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, box_class(), caption,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, cx, cy, owner, nullptr, nullptr, nullptr);
  if (box == nullptr) {
    *shown = false;
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    return 0;
  }
  // The window now points at a local variable, so it must be destroyed before this function
  // returns.
  SetWindowLongA(box, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  HICON picture = icon_id != 0 ? standard_icon(icon_id) : nullptr;
  if (picture != nullptr) {
    HWND icon = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, 18, 14, 32, 32, box, nullptr, nullptr,
                                nullptr);
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);
  }
  // Text lower than the picture is centred on it: a height of 12 starts at 14 + (32 - 12) / 2 =
  // 24.
  const int text_top = icon_id != 0 && text_box.bottom < 32 ? 14 + (32 - text_box.bottom) / 2 : 16;
  HWND label = CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 20 + icon_w, text_top,
                               text_box.right, text_box.bottom, box, nullptr, nullptr, nullptr);
  SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  int bx = (client_w - buttons_w) / 2;
  HWND first = nullptr;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    HWND b = CreateWindowExA(0, "Button", buttons[i].text,
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                             bx + int(i) * (button_w + gap), client_h - button_h - 14, button_w, button_h, box,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(buttons[i].id)), nullptr, nullptr);
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (i == 0) first = b;
  }
  // An owner that was already disabled must stay so afterwards, so its state is remembered.
  bool owner_enabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner_enabled) EnableWindow(owner, FALSE);
  ShowWindow(box, SW_SHOW);
  SetActiveWindow(box);
  SetFocus(first);
  MSG m;
  while (!state.done && IsWindow(box)) {
    // A zero return means WM_QUIT, which has now been taken from the queue. It is posted again so
    // that the outer message loop ends too, and the box returns 0.
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // Keys are caught before dispatch because the focus is normally on a button, whose procedure
    // would get them instead of box_proc.
    if (m.message == WM_KEYDOWN && (m.hwnd == box || IsChild(box, m.hwnd))) {
      if (m.wParam == VK_RETURN) {
        HWND focus = GetFocus();
        // Enter picks the focused button, so No answers IDNO when it has the focus; with the focus
        // outside the box the first button answers.
        int id = IsChild(box, focus) ? GetDlgCtrlID(focus) : buttons[0].id;
        state.result = id;
        state.done = true;
        continue;
      }
      if (m.wParam == VK_ESCAPE && state.escape_id != 0) {
        state.result = state.escape_id;
        state.done = true;
        continue;
      }
    }
    DispatchMessageA(&m);
  }
  // The owner is enabled before the box goes, since a disabled window can't take the activation
  // back.
  if (owner_enabled) EnableWindow(owner, TRUE);
  DestroyWindow(box);
  if (picture != nullptr) DestroyIcon(picture);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  if (owner != nullptr) SetActiveWindow(owner);
  return state.result;
}

}  // namespace ui_detail

void ui_test_hooks::show_real_message_boxes(bool on) { ui_detail::real_boxes_offscreen = on; }
