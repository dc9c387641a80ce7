// The test helpers of zarvtest/ui_test.h: what a user or a window's owner
// does, over the Win32 calls; the composed picture of a window comes from
// the window library's test hooks.
#include "zarvtest/ui_test.h"
#include "zarvtest/files.h"

#include "platform/afxwin.h"
#include "platform/kernel.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// How many continuation bytes follow a UTF-8 lead byte; -1 for a byte that
// starts no character.
int continuation_bytes(unsigned char lead) {
  if (lead < 0x80) return 0;
  if ((lead >> 5) == 0x6) return 1;
  if ((lead >> 4) == 0xE) return 2;
  if ((lead >> 3) == 0x1E) return 3;
  return -1;
}

// The UTF-16 units of UTF-8 text, as WM_CHAR carries them; what is not
// UTF-8 becomes U+FFFD.
std::u16string utf16_of(const std::string& utf8) {
  constexpr char32_t REPLACEMENT = 0xFFFD;
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i++]);
    const int extra = continuation_bytes(lead);
    char32_t c = extra < 0 ? REPLACEMENT : lead & (0x7F >> (extra == 0 ? 0 : extra + 1));
    for (int k = 0; k < extra; ++k, ++i) {
      const auto next = i < utf8.size() ? static_cast<unsigned char>(utf8[i]) : 0;
      if ((next & 0xC0) != 0x80) {
        c = REPLACEMENT;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    if (c >= 0x10000) {
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

}  // namespace

namespace ui_test {

picture capture(HWND hwnd) {
  pump();
  return ui_test_hooks::compose(hwnd);
}

bool render_to_png(HWND hwnd, const std::string& png_path) {
  // A bare file name lands among the run's artefacts, where screenshots are kept.
  const bool bare = png_path.find('/') == std::string::npos;
  return ui_test_hooks::save_png(capture(hwnd), bare ? zarvtest::artefact_folder() + png_path : png_path);
}

COLORREF pixel_at(HWND hwnd, int x, int y) { return capture(hwnd).at(x, y); }

COLORREF child_pixel(HWND hwnd, HWND child, int x, int y) {
  RECT w;
  GetWindowRect(hwnd, &w);
  POINT p{x, y};
  ClientToScreen(child, &p);
  return pixel_at(hwnd, p.x - w.left, p.y - w.top);
}

bool pre_translate(MSG& m) {
  for (HWND h = m.hwnd; h != nullptr; h = GetParent(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h); w != nullptr && w->PreTranslateMessage(&m)) return true;
    if ((GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return false;
}

namespace {

// Handles the next waiting message; false when none waits (or a quit, which
// stays for the modal loop that is to see it).
bool handle_one() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(m.wParam));
    return false;
  }
  if (!pre_translate(m)) DispatchMessageA(&m);
  return true;
}

}  // namespace

void pump() {
  for (int guard = 0; guard < 100000 && handle_one(); ++guard) {
  }
}

// The condition is asked after every message: a whole pump may never run dry
// while a worker or a timer keeps adding messages faster than a slow machine
// handles them (a preview would play to its end, a held arrow scroll to the
// list's end, before the condition was first asked again).
bool pump_until(const std::function<bool()>& done, int milliseconds) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > DWORD(milliseconds)) return false;
    if (!handle_one()) Sleep(5);
  }
  return true;
}

void click(HWND hwnd, int x, int y) {
  POINT screen{x, y};
  ClientToScreen(hwnd, &screen);
  // The mouse lands on the deepest visible child under the point that is
  // not transparent to it ...
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c) || (GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0) continue;
      RECT r;
      GetWindowRect(c, &r);
      if (PtInRect(&r, screen)) {
        hwnd = c;
        deeper = true;
        break;
      }
    }
  }
  LPARAM screen_lp = MAKELPARAM(screen.x, screen.y);
  LRESULT hit = SendMessageA(hwnd, WM_NCHITTEST, 0, screen_lp);
  // ... or on what lies under it when it is transparent to the mouse.
  while (hit == HTTRANSPARENT && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0) {
    hwnd = GetParent(hwnd);
    hit = SendMessageA(hwnd, WM_NCHITTEST, 0, screen_lp);
  }
  POINT local = screen;
  ScreenToClient(hwnd, &local);
  x = local.x;
  y = local.y;
  SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(int(hit), WM_LBUTTONDOWN));
  if (hit != HTCLIENT) {
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), screen_lp);
    SendMessageA(hwnd, WM_NCLBUTTONUP, static_cast<WPARAM>(hit), screen_lp);
  } else {
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  pump();
}

void click_control(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  RECT r;
  if (control == nullptr || !GetClientRect(control, &r)) return;
  click(control, r.right / 2, r.bottom / 2);
}

void type_text(HWND hwnd, const std::string& text) {
  HWND target = GetFocus() != nullptr ? GetFocus() : hwnd;
  for (char16_t c : utf16_of(text)) SendMessageA(target, WM_CHAR, c, 1);
  pump();
}

void press_key(HWND hwnd, int virtual_key) {
  // Through the queue, so that dialogs see Enter, Esc and Tab first.
  HWND target = GetFocus() != nullptr ? GetFocus() : hwnd;
  PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(virtual_key), 1);
  PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(virtual_key), static_cast<LPARAM>(0xC0000001u));
  pump();
}

LRESULT send_to_control(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l) {
  return SendMessageA(GetDlgItem(dialog, id), msg, w, l);
}

HWND active_menu() { return ui_test_hooks::active_menu_window(); }

void click_menu_item(int index) {
  HWND menu = active_menu();
  if (menu == nullptr) return;
  // Rows are found by moving down the popup until the hot row is the one asked for.
  RECT c;
  GetClientRect(menu, &c);
  for (int y = 2; y < c.bottom; ++y) {
    SendMessageA(menu, WM_MOUSEMOVE, 0, MAKELPARAM(c.right / 2, y));
    if (ui_test_hooks::active_menu_hot_row(menu) == index) {
      SendMessageA(menu, WM_LBUTTONUP, 0, MAKELPARAM(c.right / 2, y));
      return;
    }
  }
}

HWND make_window(const char* class_name, WNDPROC proc, DWORD style, RECT where, HBRUSH background) {
  static std::mutex mutex;
  static std::set<std::string> registered;
  {
    std::lock_guard lock(mutex);
    if (registered.count(class_name) == 0) {
      WNDCLASSA wc;
      wc.lpfnWndProc = proc;
      wc.lpszClassName = class_name;
      wc.hbrBackground = background;
      if (RegisterClassA(&wc) == 0) return nullptr;
      registered.insert(class_name);
    }
  }
  return CreateWindowExA(0, class_name, "", style, where.left, where.top, where.right - where.left,
                         where.bottom - where.top, nullptr, nullptr, nullptr, nullptr);
}

HBITMAP make_bitmap(int width, int height, COLORREF back, const std::vector<coloured_rect>& fills) {
  HBITMAP b = CreateCompatibleBitmap(nullptr, width, height);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(b));
  auto fill = [&](RECT r, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  };
  fill(RECT{0, 0, width, height}, back);
  for (const coloured_rect& f : fills) fill(f.rect, f.colour);
  SelectObject(dc, old);
  DeleteDC(dc);
  return b;
}

namespace {
std::vector<std::function<void()>> menu_steps;

void CALLBACK menu_tick(HWND, UINT, UINT_PTR id, DWORD) {
  if (active_menu() == nullptr) return;
  if (menu_steps.empty()) {
    KillTimer(nullptr, id);
    return;
  }
  auto step = menu_steps.front();
  menu_steps.erase(menu_steps.begin());
  step();
}
}  // namespace

void act_in_menu(std::vector<std::function<void()>> steps) {
  menu_steps = std::move(steps);
  SetTimer(nullptr, 0, 15, menu_tick);
}

namespace {
// The users of the modal dialogs being run, innermost last: a user may open
// a further modal dialog and act in it before it goes on.
struct modal_user {
  CDialog* dialog;
  std::function<void()> act;
  UINT_PTR timer = 0;
};
std::vector<modal_user> modal_users;

void CALLBACK modal_tick(HWND, UINT, UINT_PTR id, DWORD) {
  for (auto it = modal_users.rbegin(); it != modal_users.rend(); ++it) {
    if (it->timer != id) continue;
    if (it->dialog->m_hWnd == nullptr || !IsWindowVisible(it->dialog->m_hWnd)) return;
    KillTimer(nullptr, id);
    std::function<void()> act = std::move(it->act);
    act();
    return;
  }
}
}  // namespace

INT_PTR run_modal(CDialog& dialog, std::function<void()> user) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, modal_tick);
  modal_users.push_back({&dialog, std::move(user), timer});
  const INT_PTR result = dialog.DoModal();
  KillTimer(nullptr, timer);
  std::erase_if(modal_users, [timer](const modal_user& u) { return u.timer == timer; });
  return result;
}

INT_PTR run_as_main_window(CDialog& dialog, std::function<void()> user) {
  CWinApp app;
  app.m_pMainWnd = &dialog;
  const INT_PTR result = run_modal(dialog, std::move(user));
  app.m_pMainWnd = nullptr;
  return result;
}

COLORREF bitmap_pixel(const CGdiObject& bitmap, int x, int y) {
  CDC probe;
  probe.CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(probe, bitmap.m_hObject);
  const COLORREF c = probe.GetPixel(x, y);
  SelectObject(probe, old);
  return c;
}

HICON solid_icon(COLORREF colour) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HBITMAP pixels = CreateCompatibleBitmap(dc, 16, 16);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pixels));
  dc.FillSolidRect(0, 0, 16, 16, colour);
  SelectObject(dc, old);
  // An all-clear mask: every pixel of the icon is opaque.
  return icon_from(pixels, std::vector<BYTE>(16 * 2, 0), 16);
}

int window_width(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.right - r.left;
}

LRESULT hit_test_at(HWND window, int x, int y) {
  RECT r;
  GetWindowRect(window, &r);
  return SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
}

HICON icon_from(HBITMAP pixels, const std::vector<BYTE>& mask_bits, int size) {
  HBITMAP mask = CreateBitmap(size, size, 1, 1, mask_bits.data());
  ICONINFO info;
  info.fIcon = TRUE;
  info.xHotspot = info.yHotspot = DWORD(size / 2);
  info.hbmMask = mask;
  info.hbmColor = pixels;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(reinterpret_cast<HGDIOBJ>(mask));
  DeleteObject(reinterpret_cast<HGDIOBJ>(pixels));
  return icon;
}

HWND active_message_box() {
  HWND h = GetActiveWindow();
  char name[32] = {};
  GetClassNameA(h, name, sizeof name);
  return std::string(name) == "zarv_message_box" ? h : nullptr;
}

}  // namespace ui_test
