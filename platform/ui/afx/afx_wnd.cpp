// CWnd: the C++ object of a window, its message maps and reflection.
#include "platform/afxwin.h"

#include "user/window_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

// Ties C++ objects to window handles and routes window messages to their handlers. A permanent map
// finds the object attached to a handle, and a temporary one keeps wrappers for other windows; one
// mutex guards both. AfxWndProc looks up the object and calls WindowProc, where OnWndMsg searches
// the message maps from the derived class to its bases and otherwise falls back to the procedure
// the window had before. Notifications from controls can also be reflected to the control's own
// object. Creation attaches through a hook, and WM_NCDESTROY detaches.
thread_local UINT CWnd::ctl_colour_kind_ = 0;

namespace {

struct window_maps {
  std::mutex mutex;
  std::unordered_map<HWND, CWnd*> permanent;  // objects that own or subclass their window
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
};

window_maps& maps() {
  // Allocated once and never freed, so CWnd objects destroyed during static destruction can still
  // use the maps.
  static auto* m = new window_maps;
  return *m;
}

// A wrapper for a window no object is attached to; it never destroys it.
struct temporary_wnd : CScrollBar {
  // With the handle cleared, the base destructor neither destroys the window nor calls
  // forget_window. The latter matters because Attach erases wrappers while holding the mutex,
  // which forget_window would lock again.
  ~temporary_wnd() override { m_hWnd = nullptr; }
};

// Passes the object from CreateEx to the creation hook on the same thread.
thread_local CWnd* being_created = nullptr;

struct current_message {
  HWND hwnd;
  UINT msg;
  WPARAM w;
  LPARAM l;
};
// The message AfxWndProc is handling on this thread, kept so Default can pass it on without
// parameters.
thread_local current_message last_message{};

void attach_while_creating(HWND hwnd) {
  // Cleared as it is taken, so a further window created while this one is being set up does not
  // attach to the same object.
  CWnd* w = std::exchange(being_created, nullptr);
  if (w == nullptr) return;
  w->Attach(hwnd);
}

void forget_window(HWND hwnd) {
  // Declared before the lock so that it is destroyed after it: the wrapper's destructor runs with
  // the mutex already released.
  std::unique_ptr<CWnd> temp;
  window_maps& m = maps();
  std::lock_guard lock(m.mutex);
  m.permanent.erase(hwnd);
  auto it = m.temporary.find(hwnd);
  if (it != m.temporary.end()) {
    temp = std::move(it->second);
    m.temporary.erase(it);
  }
}

// The constructor of the static object below connects both hooks during static initialisation, so
// attaching in CreateEx depends on it having run.
struct hooks_installer {
  hooks_installer() {
    ui_detail::window_created_hook = attach_while_creating;
    ui_detail::window_destroyed_hook = forget_window;
  }
} install_hooks;

UINT ctl_colour_kind(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX: return CTLCOLOR_MSGBOX;
    case WM_CTLCOLOREDIT: return CTLCOLOR_EDIT;
    case WM_CTLCOLORLISTBOX: return CTLCOLOR_LISTBOX;
    case WM_CTLCOLORBTN: return CTLCOLOR_BTN;
    case WM_CTLCOLORDLG: return CTLCOLOR_DLG;
    case WM_CTLCOLORSCROLLBAR: return CTLCOLOR_SCROLLBAR;
    default: return CTLCOLOR_STATIC;
  }
}

bool is_ctl_colour(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

// The entry of a map chain for a message, or null.
const AFX_MSGMAP_ENTRY* find_entry(const AFX_MSGMAP* map, UINT msg, UINT code, UINT id, bool by_code) {
  // The walk goes from the most derived map to the base and the first match wins, which lets a
  // derived class override an inherited entry.
  for (; map != nullptr; map = map->base == nullptr ? nullptr : map->base()) {
    // An entry with a null call marks the end of a table.
    for (const AFX_MSGMAP_ENTRY* e = map->entries; e->call != nullptr; ++e) {
      // Registered messages get their number at run time, so it is read through the pointer at
      // each search.
      UINT m = e->registered != nullptr ? *e->registered : e->message;
      if (m != msg) continue;
      // Commands and notifications must also match the code and fall in the inclusive range id to
      // last_id; other messages match by number alone.
      if (by_code && (e->code != code || id < e->id || id > e->last_id)) continue;
      return e;
    }
    if (map->base == nullptr) break;
  }
  return nullptr;
}

}  // namespace

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // The root of each chain: no base and only the end marker, so a search that gets here finds
  // nothing and stops.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::~CWnd() {
  if (m_hWnd != nullptr && this != &wndTop && ::IsWindow(m_hWnd)) {
    HWND h = m_hWnd;
    // The object goes first: the window's last messages reach its default procedure.
    UnsubclassWindow();
    ::DestroyWindow(h);
  }
  // UnsubclassWindow has already cleared the handle if the branch above ran. One still set, as
  // when the window no longer exists, needs its map entries removed so no lookup returns this dead
  // object.
  if (m_hWnd != nullptr) forget_window(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  window_maps& m = maps();
  std::lock_guard lock(m.mutex);
  auto it = m.permanent.find(hwnd);
  return it == m.permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  // Dead handles get no wrapper, since one made now would have no later destruction to remove it.
  if (hwnd == nullptr || !::IsWindow(hwnd)) return nullptr;
  window_maps& m = maps();
  std::lock_guard lock(m.mutex);
  auto it = m.permanent.find(hwnd);
  if (it != m.permanent.end()) return it->second;
  // Creates an empty slot for a new handle, so repeated calls return the same wrapper. It lasts
  // until an object attaches to the window or the window is forgotten.
  auto& slot = m.temporary[hwnd];
  if (!slot) {
    slot = std::make_unique<temporary_wnd>();
    slot->m_hWnd = hwnd;
  }
  return slot.get();
}

CScrollBar* CWnd::scroll_bar_of(HWND hwnd) {
  if (hwnd == nullptr || !::IsWindow(hwnd)) return nullptr;
  // This lookup takes the mutex itself, so it must finish before the lock below.
  if (auto* own = dynamic_cast<CScrollBar*>(FromHandlePermanent(hwnd))) return own;
  window_maps& m = maps();
  std::lock_guard lock(m.mutex);
  auto& slot = m.temporary[hwnd];
  if (!slot) {
    slot = std::make_unique<temporary_wnd>();
    slot->m_hWnd = hwnd;
  }
  // The cast holds because both places that fill the temporary map store a temporary_wnd.
  return static_cast<temporary_wnd*>(slot.get());
}

BOOL CWnd::Attach(HWND hwnd) {
  // An object holds one window at a time; Detach must come before attaching to another.
  if (hwnd == nullptr || m_hWnd != nullptr) return FALSE;
  m_hWnd = hwnd;
  m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
  // If the window already ran AfxWndProc, keeping it as the previous procedure would make
  // DefWindowProc call back into AfxWndProc without end.
  if (m_pfnSuper == AfxWndProc) m_pfnSuper = nullptr;
  window_maps& m = maps();
  std::lock_guard lock(m.mutex);
  m.permanent[hwnd] = this;
  // From here lookups find the permanent object, and pointers to the old temporary wrapper are no
  // longer valid.
  m.temporary.erase(hwnd);
  return TRUE;
}

HWND CWnd::Detach() {
  // Leaves the window procedure in place; AfxWndProc then finds no object and uses DefWindowProcA.
  // UnsubclassWindow is the call that also restores the procedure.
  HWND h = std::exchange(m_hWnd, nullptr);
  if (h == nullptr) return nullptr;
  window_maps& m = maps();
  std::lock_guard lock(m.mutex);
  auto it = m.permanent.find(h);
  // The entry may by now belong to another object attached to the same window, which must stay.
  if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  // Called after Attach so that an override can already use m_hWnd.
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (parent == nullptr) return FALSE;
  HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow() {
  if (m_hWnd == nullptr) return nullptr;
  // Without a remembered procedure the window gets DefWindowProcA, so it stops reaching AfxWndProc
  // either way.
  if (m_pfnSuper != nullptr)
    ::SetWindowLongA(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  else
    ::SetWindowLongA(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&::DefWindowProcA));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
  // The rectangle becomes position and size: 10, 20, 110, 50 gives 100 by 30 at (10, 20). For a
  // child window the menu argument carries the control id.
  return CreateEx(0, class_name, text, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent == nullptr ? nullptr : parent->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)));
}

namespace {

LRESULT CALLBACK plain_window_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return ::DefWindowProcA(h, m, w, l); }

// MFC's general window class: the default procedure, no background.
const char* general_class() {
  // The static initialiser registers the class on the first call only, even with several threads.
  static const bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = plain_window_proc;
    wc.lpszClassName = "AfxWnd";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "AfxWnd";
}

}  // namespace

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menu_or_id, LPVOID param) {
  if (m_hWnd != nullptr) return FALSE;
  // The creation hook takes this pointer and attaches the object; CreateEx never calls Attach
  // itself.
  being_created = this;
  HWND h = ::CreateWindowExA(ex_style, class_name == nullptr || *class_name == 0 ? general_class() : class_name, text,
                             style, x, y, cx, cy, parent, menu_or_id, nullptr, param);
  // Cleared again in case creation failed before the hook ran, or a later window would attach to
  // this object.
  being_created = nullptr;
  if (h == nullptr) {
    // The hook may have attached the object before creation failed, so the handle is dropped to
    // allow another try.
    Detach();
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  // m_hWnd is not cleared here; AfxWndProc does that when WM_NCDESTROY arrives.
  return ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (wnd == nullptr) return ::DefWindowProcA(hwnd, msg, w, l);
  // Handlers can send messages that come back in here, so the outer message is put back afterwards
  // for a later Default call.
  current_message saved = last_message;
  last_message = current_message{hwnd, msg, w, l};
  LRESULT r = wnd->WindowProc(msg, w, l);
  last_message = saved;
  if (msg == WM_NCDESTROY) {
    // The window is gone: the object lets go of it, then may delete itself.
    wnd->Detach();
    wnd->m_pfnSuper = nullptr;
    // An override may delete the object, so nothing touches wnd after this; the result is in a
    // local.
    wnd->PostNcDestroy();
  }
  return r;
}

// Resends the parameters as they arrived, so changes a handler made to its own copies have no
// effect.
LRESULT CWnd::Default() { return DefWindowProc(last_message.msg, last_message.w, last_message.l); }

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM w, LPARAM l) {
  // A subclassed control keeps its built-in behaviour this way, through the procedure Attach
  // replaced.
  if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, msg, w, l);
  return ::DefWindowProcA(m_hWnd, msg, w, l);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  LRESULT result = 0;
  if (!OnWndMsg(msg, w, l, &result)) result = DefWindowProc(msg, w, l);
  return result;
}

namespace {

// The control the message is about, for the messages that MFC reflects.
HWND reflected_control(HWND parent, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // lParam is null for menus and accelerators, which therefore have no control to reflect to.
    case WM_COMMAND: return reinterpret_cast<HWND>(l);
    case WM_NOTIFY: return l == 0 ? nullptr : reinterpret_cast<const NMHDR*>(l)->hwndFrom;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      return d == nullptr || d->CtlType == ODT_MENU ? nullptr : d->hwndItem;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<const MEASUREITEMSTRUCT*>(l);
      // The structure carries an id but no handle, so the control is looked up in the parent. Menu
      // items are left out because they have no window.
      return m == nullptr || m->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(parent, static_cast<int>(m->CtlID));
    }
    case WM_HSCROLL:
    case WM_VSCROLL: return reinterpret_cast<HWND>(l);
    default: return is_ctl_colour(msg) ? reinterpret_cast<HWND>(l) : nullptr;
  }
}

}  // namespace

BOOL CWnd::OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  LRESULT dummy = 0;
  if (result == nullptr) result = &dummy;
  if (msg == WM_COMMAND) {
    // OnCommand offers the message to the control first and then to this window's map, the reverse
    // of the order used for other reflected messages below.
    if (OnCommand(w, l)) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  if (msg == WM_NOTIFY) return OnNotify(w, l, result);
  UINT lookup = msg;
  // The separate colour messages share one WM_CTLCOLOR entry; the kind is saved so a handler can
  // still tell an edit control from a list box.
  if (is_ctl_colour(msg)) {
    lookup = WM_CTLCOLOR;
    ctl_colour_kind_ = ctl_colour_kind(msg);
  }
  const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), lookup, 0, 0, false);
  // A map may also name the specific colour message directly; that is tried second.
  if (e == nullptr && lookup != msg) e = find_entry(GetMessageMap(), msg, 0, 0, false);
  if (e == nullptr) {
    // Without a handler of the parent's own, the control's object gets it (reflection).
    if (HWND control = reflected_control(m_hWnd, msg, w, l); control != nullptr)
      if (CWnd* child = FromHandlePermanent(control); child != nullptr && child != this)
        return child->OnChildNotify(msg, w, l, result);
    return FALSE;
  }
  // Counts as handled unless the handler clears the flag, in which case WindowProc discards the
  // result and runs the default procedure.
  BOOL handled = TRUE;
  *result = e->call(this, w, l, &handled);
  return handled;
}

// Gives the control's object a chance at the current message, then falls back to Default if there
// is no such object or it declines.
LRESULT CWnd::ReflectOrDefault() {
  current_message m = last_message;
  if (HWND control = reflected_control(m_hWnd, m.msg, m.w, m.l); control != nullptr)
    if (CWnd* child = FromHandlePermanent(control); child != nullptr && child != this) {
      LRESULT r = 0;
      if (child->OnChildNotify(m.msg, m.w, m.l, &r)) return r;
    }
  return Default();
}

BOOL CWnd::OnCommand(WPARAM w, LPARAM l) {
  // wParam packs both values: 0x00010064 is id 100 with code 1.
  UINT id = LOWORD(w), code = HIWORD(w);
  HWND control = reinterpret_cast<HWND>(l);
  if (control != nullptr) {
    if (CWnd* child = FromHandlePermanent(control); child != nullptr && child != this) {
      LRESULT r = 0;
      // A control that handles its own command ends the search, and the parent's map is not
      // consulted.
      if (child->OnChildNotify(WM_COMMAND, w, l, &r)) return TRUE;
    }
  }
  // Menus and accelerators send code 0 (or 1): ON_COMMAND entries.
  const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), WM_COMMAND, control == nullptr ? 0 : code, id, true);
  if (e == nullptr && control == nullptr && code == 1) e = find_entry(GetMessageMap(), WM_COMMAND, 0, id, true);
  if (e == nullptr) return FALSE;
  BOOL handled = TRUE;
  e->call(this, w, l, &handled);
  return handled;
}

BOOL CWnd::OnNotify(WPARAM w, LPARAM l, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(l);
  if (hdr == nullptr) return FALSE;
  // As with commands, the control's object comes before the parent's entries.
  if (CWnd* child = FromHandlePermanent(hdr->hwndFrom); child != nullptr && child != this)
    if (child->OnChildNotify(WM_NOTIFY, w, l, result)) return TRUE;
  const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom), true);
  if (e == nullptr) return FALSE;
  BOOL handled = TRUE;
  *result = e->call(this, w, l, &handled);
  return handled;
}

BOOL CWnd::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  UINT code = 0;
  UINT lookup = msg;
  if (msg == WM_COMMAND)
    code = HIWORD(w);
  else if (msg == WM_NOTIFY)
    code = reinterpret_cast<NMHDR*>(l)->code;
  else if (is_ctl_colour(msg)) {
    lookup = WM_CTLCOLOR;
    ctl_colour_kind_ = ctl_colour_kind(msg);
  }
  const AFX_MSGMAP_ENTRY* e = nullptr;
  // Finding an entry also ends the outer loop, so the most derived class with a match handles the
  // reflection.
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr && e == nullptr;
       map = map->base == nullptr ? nullptr : map->base()) {
    // Reflected entries are stored as WM_REFLECT_BASE plus the message. The id is not compared,
    // because the message has already reached the control it concerns.
    for (const AFX_MSGMAP_ENTRY* it = map->entries; it->call != nullptr; ++it)
      if (it->message == WM_REFLECT_BASE + lookup &&
          (msg != WM_COMMAND && msg != WM_NOTIFY ? true : it->code == code)) {
        e = it;
        break;
      }
  }
  if (e == nullptr) return FALSE;
  BOOL handled = TRUE;
  LRESULT r = e->call(this, w, l, &handled);
  // A handler that declines leaves the caller's result untouched.
  if (handled && result != nullptr) *result = r;
  return handled;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::ClientToScreen(LPRECT r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPRECT r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL is_signed) {
  // Room for the longest value, "-2147483648", which takes 11 characters and a terminator.
  char text[16];
  if (is_signed)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  ::SetDlgItemTextA(m_hWnd, id, text);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* ok, BOOL is_signed) const {
  std::string text = platform_window_text(::GetDlgItem(m_hWnd, id));
  char* end = nullptr;
  long v = is_signed ? std::strtol(text.c_str(), &end, 10) : static_cast<long>(std::strtoul(text.c_str(), &end, 10));
  // The whole text must be a number: "12" gives 12, while "12a" or an empty text gives 0 with ok
  // set to FALSE. With is_signed, "-5" comes back as its unsigned bit pattern.
  bool good = !text.empty() && end != nullptr && *end == 0;
  if (ok != nullptr) *ok = good ? TRUE : FALSE;
  return good ? static_cast<UINT>(v) : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swp_flags) {
  DWORD style = GetStyle();
  // Removal comes first, so a bit named in both arguments ends up set.
  DWORD next = (style & ~remove) | add;
  // FALSE means the style already matched and nothing was touched.
  if (next == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  if (swp_flags != 0) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | swp_flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swp_flags) {
  DWORD style = GetExStyle();
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
  if (swp_flags != 0) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | swp_flags);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternate) {
  RECT mine, around;
  GetWindowRect(&mine);
  HWND other = alternate != nullptr ? alternate->m_hWnd : ::GetParent(m_hWnd);
  if (other != nullptr && (GetStyle() & WS_CHILD) == 0) {
    ::GetWindowRect(other, &around);
  } else {
    around = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  int w = mine.right - mine.left, h = mine.bottom - mine.top;
  // An area from 100 to 500 and a width of 200 give x = 100 + (400 - 200) / 2 = 200. A window
  // larger than the area starts before its edge.
  int x = around.left + (around.right - around.left - w) / 2, y = around.top + (around.bottom - around.top - h) / 2;
  // The position so far is in screen coordinates, but a child window is placed relative to its
  // parent's client area.
  if ((GetStyle() & WS_CHILD) != 0) {
    POINT p{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
