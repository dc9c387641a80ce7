// CDialog: dialogs made from templates in code, modal loops and modeless
// dialogs; the dialog templates' registry and dialog units.
#include "platform/afxwin.h"

#include "qt/desktop.h"
#include "user/window.h"
#include "user/z_order.h"

#include <strings.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

struct template_table {
  std::mutex mutex;
  std::map<UINT, DIALOG_TEMPLATE> templates;
};

template_table& templates() {
  static auto* t = new template_table;
  return *t;
}

LRESULT CALLBACK dialog_class_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

const char* dialog_class() {
  static const bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = dialog_class_proc;
    wc.lpszClassName = "#32770";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "#32770";
}

// MFC's walk: the window of the message and its parents up to the top-level
// one may each take the message before it is dispatched.
bool pre_translate(MSG& m) {
  for (HWND h = m.hwnd; h != nullptr; h = GetParent(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h); w != nullptr && w->PreTranslateMessage(&m)) return true;
    if ((GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return false;
}

// The icon or bitmap a template's image static shows. Loaded once per
// resource and kept for the process, as Windows shares the images of its
// resource section: statics never own them.
HANDLE template_image(UINT type, UINT id) {
  static std::mutex mutex;
  static std::map<std::pair<UINT, UINT>, HANDLE> images;
  std::lock_guard lock(mutex);
  HANDLE& image = images[{type, id}];
  if (image == nullptr) image = LoadImageA(nullptr, MAKEINTRESOURCEA(id), type, 0, 0, LR_DEFAULTCOLOR);
  return image;
}

void show_template_image(HWND control, const DIALOG_CONTROL& c) {
  if (c.image_id == 0) return;
  switch (c.style & SS_TYPEMASK) {
    case SS_ICON: ::SendMessageA(control, STM_SETICON, WPARAM(template_image(IMAGE_ICON, c.image_id)), 0); break;
    case SS_BITMAP:
      ::SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(template_image(IMAGE_BITMAP, c.image_id)));
      break;
    default: break;
  }
}

// Where a top-level dialog opens, as Windows places it: a template without
// a place of its own (or with DS_CENTER) is centred on the owner, and again
// when it is first shown unless the program moved it meanwhile; otherwise
// the template's place counts from the owner's client area (DS_ABSALIGN:
// from the screen). Either way the dialog stays on the work area.
void place_dialog(HWND dialog, const DIALOG_TEMPLATE& t, POINT at) {
  auto w = ui_detail::find_window(dialog);
  if (w == nullptr) return;
  if ((t.style & DS_CENTER) != 0 || (t.x == 0 && t.y == 0)) {
    ui_detail::centre_on_owner(dialog);
    w->centre_when_shown = true;
    return;
  }
  RECT r;
  ::GetWindowRect(dialog, &r);
  if ((t.style & DS_ABSALIGN) == 0)
    if (HWND owner = ui_detail::owner_of(dialog)) ::ClientToScreen(owner, &at);
  OffsetRect(&r, at.x - r.left, at.y - r.top);
  r = ui_detail::keep_on_work_area(r);
  ::SetWindowPos(dialog, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND first_tab_stop(HWND dialog) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    DWORD style = DWORD(GetWindowLongA(c, GWL_STYLE));
    if ((style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0) return c;
  }
  return nullptr;
}

}  // namespace

void platform_register_dialog_template(const DIALOG_TEMPLATE& tmpl) {
  template_table& t = templates();
  std::lock_guard lock(t.mutex);
  t.templates[tmpl.id] = tmpl;
}

void platform_unregister_dialog_template(UINT id) {
  template_table& t = templates();
  std::lock_guard lock(t.mutex);
  t.templates.erase(id);
}

const DIALOG_TEMPLATE* platform_find_dialog_template(UINT id) {
  template_table& t = templates();
  std::lock_guard lock(t.mutex);
  auto it = t.templates.find(id);
  return it == t.templates.end() ? nullptr : &it->second;
}

SIZE platform_dialog_base_units(const char* font, int point_size) {
  // As Windows does: the average width of the Latin letters and the font's height.
  HFONT f = platform_create_point_font(point_size * 10, font == nullptr ? "宋体" : font, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(f));
  SIZE letters;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32A(dc, alphabet, 52, &letters);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(f));
  return SIZE{(letters.cx / 26 + 1) / 2, tm.tmHeight};
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

void CDialog::MapDialogRect(LPRECT r) const {
  r->left = r->left * m_base_units.cx / 4;
  r->right = r->right * m_base_units.cx / 4;
  r->top = r->top * m_base_units.cy / 8;
  r->bottom = r->bottom * m_base_units.cy / 8;
}

bool CDialog::CreateFromTemplate(HWND parent) {
  const DIALOG_TEMPLATE* t = platform_find_dialog_template(m_nIDHelp);
  if (t == nullptr || m_hWnd != nullptr) return false;
  // The dialog units are measured in the template's font before the window
  // is made: a dialog that is the program's first window starts the UI
  // itself, as the first CreateWindowEx would.
  ui_detail::ensure_ui();
  m_base_units = platform_dialog_base_units(t->font, t->point_size);
  RECT box{t->x, t->y, t->x + t->cx, t->y + t->cy};
  MapDialogRect(&box);
  DWORD style = (t->style & ~WS_VISIBLE) | WS_CLIPCHILDREN;
  if ((style & WS_CHILD) == 0) style |= WS_POPUP;
  if (!CreateEx(t->ex_style, dialog_class(), t->caption, style, box.left, box.top, box.right - box.left,
                box.bottom - box.top, parent, nullptr))
    return false;
  // The template gives the client area: grow the window by its frame.
  RECT client, outer;
  GetClientRect(&client);
  ::GetWindowRect(m_hWnd, &outer);
  int cx = (box.right - box.left) + (outer.right - outer.left) - client.right;
  int cy = (box.bottom - box.top) + (outer.bottom - outer.top) - client.bottom;
  ::SetWindowPos(m_hWnd, nullptr, box.left, box.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  if ((style & WS_CHILD) == 0) place_dialog(m_hWnd, *t, POINT{box.left, box.top});
  HFONT font = platform_create_point_font(t->point_size * 10, t->font, nullptr);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const DIALOG_CONTROL& c : t->controls) {
    RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    MapDialogRect(&r);
    HWND h = ::CreateWindowExA(c.ex_style, c.class_name, c.text, c.style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(c.id)), nullptr, nullptr);
    if (h == nullptr) continue;
    ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (strcasecmp(c.class_name, "Static") == 0) show_template_image(h, c);
  }
  HWND focus = first_tab_stop(m_hWnd);
  if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), 0) != 0) {
    HWND first = first_tab_stop(m_hWnd);
    if (first != nullptr) ::SetFocus(first);
  }
  return IsWindow() != 0;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  HWND owner = parent == nullptr ? nullptr : parent->m_hWnd;
  while (owner != nullptr && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) != 0) owner = ::GetParent(owner);
  if (owner == m_hWnd) owner = nullptr;
  m_modal_running = true;
  m_modal_result = -1;
  if (!CreateFromTemplate(owner)) {
    m_modal_running = false;
    return -1;
  }
  bool owner_was_enabled = owner != nullptr && ::IsWindowEnabled(owner);
  if (owner_was_enabled) ::EnableWindow(owner, FALSE);
  if (m_modal_running) {
    ShowWindow(SW_SHOW);
    ::SetActiveWindow(m_hWnd);
  }
  MSG m;
  while (m_modal_running && ::IsWindow(m_hWnd)) {
    if (!::GetMessageA(&m, nullptr, 0, 0)) {
      // A quit request ends the modal loops and then the program's loop.
      ::PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (!pre_translate(m)) ::DispatchMessageA(&m);
  }
  m_modal_running = false;
  if (owner_was_enabled) ::EnableWindow(owner, TRUE);
  if (owner != nullptr) ::SetActiveWindow(owner);
  if (m_hWnd != nullptr) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
  return m_modal_result;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent) {
  m_nIDHelp = template_id;
  // A modeless dialog without a parent is owned by the program's main window, as in MFC.
  if (parent == nullptr && AfxGetMainWnd() != this) parent = AfxGetMainWnd();
  m_pParentWnd = parent;
  HWND owner = parent == nullptr ? nullptr : parent->m_hWnd;
  if (!CreateFromTemplate(owner)) return FALSE;
  const DIALOG_TEMPLATE* t = platform_find_dialog_template(template_id);
  if (t != nullptr && (t->style & WS_VISIBLE) != 0) ShowWindow(SW_SHOW);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  m_modal_result = result;
  if (m_modal_running) {
    m_modal_running = false;
    PostMessage(WM_NULL);  // wakes the modal loop
  } else if (m_hWnd != nullptr) {
    ShowWindow(SW_HIDE);
  }
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM w, LPARAM l) { return CWnd::OnCommand(w, l); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))) return FALSE;
  HWND focus = msg->hwnd;
  UINT code = UINT(::SendMessageA(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
  switch (msg->wParam) {
    case VK_RETURN: {
      if ((code & DLGC_WANTALLKEYS) != 0) return FALSE;
      UINT id = m_default_id;
      if ((code & DLGC_DEFPUSHBUTTON) != 0 || (code & DLGC_UNDEFPUSHBUTTON) != 0) id = UINT(::GetDlgCtrlID(focus));
      HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(id));
      if (button != nullptr && !::IsWindowEnabled(button)) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(int(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    case VK_ESCAPE:
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
      return TRUE;
    case VK_TAB:
      if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0) return FALSE;
      if ((::GetKeyState(VK_SHIFT) & 0x8000) != 0)
        PrevDlgCtrl();
      else
        NextDlgCtrl();
      return TRUE;
    default: return FALSE;
  }
}

void CDialog::NextDlgCtrl() const {
  HWND focus = ::GetFocus();
  HWND start =
      focus != nullptr && ::IsChild(m_hWnd, focus) ? ::GetWindow(focus, GW_HWNDNEXT) : ::GetWindow(m_hWnd, GW_CHILD);
  for (int pass = 0; pass < 2; ++pass) {
    for (HWND c = start; c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
      DWORD style = DWORD(::GetWindowLongA(c, GWL_STYLE));
      if ((style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0) {
        ::SetFocus(c);
        return;
      }
    }
    start = ::GetWindow(m_hWnd, GW_CHILD);
  }
}

void CDialog::PrevDlgCtrl() const {
  HWND focus = ::GetFocus();
  HWND last = nullptr;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (c == focus && last != nullptr) break;
    DWORD style = DWORD(::GetWindowLongA(c, GWL_STYLE));
    if ((style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0) last = c;
  }
  if (last != nullptr) ::SetFocus(last);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control != nullptr) ::SetFocus(control->m_hWnd);
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CLOSE) {
    // A dialog closes as its cancel button would.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
    return 0;
  }
  if (msg == WM_GETDLGCODE) return 0;
  return CWnd::DefWindowProc(msg, w, l);
}
