// Creating and destroying windows, their fields, state and geometry.
#include "gdi/update_region.h"
#include "hot_keys.h"
#include "message_queue.h"
#include "qt/desktop.h"
#include "window_class.h"
#include "window_hooks.h"
#include "z_order.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

using namespace ui_detail;

namespace ui_detail {
// Both hooks start null and are loaded once per use, so a null hook is simply skipped. The created
// hook runs before WM_NCCREATE; the destroyed hook runs after the handle has left the window
// table.
std::atomic<window_hook> window_created_hook{nullptr};
std::atomic<window_hook> window_destroyed_hook{nullptr};
}  // namespace ui_detail

namespace {

// One capture for the whole program, unlike focus and active window, which are kept per message
// queue.
std::atomic<HWND> capture_window{nullptr};

// The list is guarded by the parent's mutex, not the child's. A parent that is not found leaves
// everything as it was.
void link_child(HWND parent, HWND child) {
  if (auto p = find_window(parent)) {
    std::lock_guard lock(p->mutex);
    // A new child goes to the bottom of its siblings, so that GW_HWNDNEXT
    // walks them in the order they were made (a dialog's tab order).
    p->children.push_back(child);
  }
}

void unlink_child(HWND parent, HWND child) {
  if (auto p = find_window(parent)) {
    std::lock_guard lock(p->mutex);
    std::erase(p->children, child);
  }
}

// Returns a copy taken under the lock, so a caller can send messages or destroy children while
// walking it. DestroyWindow depends on this, as each child removes itself from the real list.
std::vector<HWND> children_of(const window_ptr& w) {
  std::lock_guard lock(w->mutex);
  return w->children;
}

// For a child this is the parent; for a top-level window the same field holds the owner.
HWND parent_of(const window_ptr& w) {
  std::lock_guard lock(w->mutex);
  return w->parent;
}

SIZE size_of(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

// Applies a new rectangle (parent client coordinates) and tells the window.
void set_rect(const window_ptr& w, RECT r, bool repaint) {
  RECT old;
  {
    // The old rectangle is read and the new one stored under one lock, which is released before
    // any message goes out, because a window procedure may call back into functions that take the
    // same mutex.
    std::lock_guard lock(w->mutex);
    old = w->rect;
    w->rect = r;
  }
  // Only the top left corner counts as a move. From {10,10,110,60} to {20,10,120,60} is a move
  // without a resize, since both are 100 by 50.
  bool moved = old.left != r.left || old.top != r.top;
  bool sized = size_of(old).cx != size_of(r).cx || size_of(old).cy != size_of(r).cy;
  // An unchanged rectangle sends no message and causes no redraw here, whatever repaint says.
  if (!moved && !sized) return;
  if (moved) w->centre_when_shown = false;  // the program placed it itself
  // WM_WINDOWPOSCHANGED carries a pointer to a local structure, so it goes out only as a direct
  // call on the window's own thread. A posted message would be read after the structure is gone.
  if (w->thread_id == GetCurrentThreadId()) {
    WINDOWPOS pos{w->handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, 0};
    call_procedure(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    RECT c = client_area(*w);
    // WM_MOVE reports the client corner, not the window corner: a window at 100,50 whose client
    // area starts 4,24 inside it reports 104,74.
    if (moved) call_procedure(w, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
    if (sized) {
      WPARAM kind = w->maximised ? SIZE_MAXIMIZED : (w->minimised ? SIZE_MINIMIZED : SIZE_RESTORED);
      call_procedure(w, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    }
  } else {
    RECT c = client_area(*w);
    if (moved) PostMessageA(w->handle, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
    if (sized) PostMessageA(w->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  }
  bridge_sync(w->handle);
  // A plain move keeps what is already painted unless the caller asked for a repaint.
  if (sized || repaint) RedrawWindow(w->handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// A top-level window goes to the top with the windows it owns, on the screen too.
void raise_top_level(const window_ptr& w) {
  // Children are ordered in their parent's list, so the top-level order does not concern them.
  if (is_child_style(w->style)) return;
  bridge_restack(z_order_bring_to_top(w->handle));
}

// On the window's own thread the message is handled before this returns; otherwise it is only
// queued and the caller does not wait. The result is lost either way, and the parameters must not
// point to the caller's locals.
void send_or_post(const window_ptr& w, UINT msg, WPARAM wp, LPARAM lp) {
  if (w->thread_id == GetCurrentThreadId())
    call_procedure(w, msg, wp, lp);
  else
    PostMessageA(w->handle, msg, wp, lp);
}

}  // namespace

// Builds the window from its class, enters it in the table and its parent's list or the z-order,
// and only then runs WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, showing it last.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID param) {
  if (class_name == nullptr) return nullptr;
  ensure_ui();
  auto cls = find_class(class_name);
  if (!cls) return nullptr;
  // A child must have an existing parent. For a top-level window the parent argument is its owner
  // and may be null.
  if (is_child_style(style) && find_window(parent) == nullptr) return nullptr;
  auto w = std::make_shared<window>();
  w->class_name = cls->name;
  // The creating thread owns the window. Later calls compare thread_id with the current thread to
  // choose between a direct call and a message to the other thread.
  w->queue = current_queue();
  w->thread_id = GetCurrentThreadId();
  w->proc = cls->proc;
  w->background = cls->background;
  w->cursor = cls->cursor;
  // The visible bit is held back so that the ShowWindow call at the end sees a change from hidden
  // to shown. With the bit already set it would skip WM_SHOWWINDOW, the redraw and the raise.
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  w->topmost = (ex_style & WS_EX_TOPMOST) != 0;
  // The argument is a control id only for child windows; for a top-level window it is passed on in
  // the CREATESTRUCT but not kept as an id.
  if (is_child_style(style)) w->id = reinterpret_cast<LONG_PTR>(menu_or_id);
  w->text = text == nullptr ? "" : text;
  // CW_USEDEFAULT in x also discards y, and in cx also discards cy. Negative sizes become zero, so
  // x = 10 with cx = -5 gives left and right both 10.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (cx == CW_USEDEFAULT) cx = cy = 0;
  w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  w->parent = parent;
  // The handle must be in the table before the first message, because the window procedure may
  // already call functions that look it up.
  HWND h = add_window(w);
  if (is_child_style(style))
    link_child(parent, h);
  else
    z_order_add(h);
  if (auto hook = window_created_hook.load()) hook(h);

  // The fields run in the structure's order, height before width and y before x. The style still
  // includes WS_VISIBLE, and the structure lives only until this function returns, so a procedure
  // must copy what it wants to keep.
  CREATESTRUCTA cs{param, instance,   menu_or_id, parent, cy, cx, y, x, static_cast<LONG>(style),
                   text,  class_name, ex_style};
  // A refusal in WM_NCCREATE means WM_CREATE is never sent. Either failure goes through
  // DestroyWindow, so the procedure still gets WM_DESTROY and WM_NCDESTROY and can release what it
  // had allocated.
  if (call_procedure(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
      call_procedure(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  // The procedure may have destroyed its own window while handling WM_CREATE. The shared pointer
  // keeps the object alive, but the handle must not be returned.
  if (!IsWindow(h)) return nullptr;
  RECT c = client_area(*w);
  call_procedure(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  call_procedure(w, WM_MOVE, 0, MAKELPARAM(x + c.left, y + c.top));
  if ((style & WS_VISIBLE) != 0) ShowWindow(h, SW_SHOW);
  return h;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = find_window(hwnd);
  // The destroyed flag is set only after WM_NCDESTROY, so this catches a call for a window that
  // has finished its teardown.
  if (w == nullptr || w->destroyed) return FALSE;
  // Teardown belongs on the owning thread, since it calls the window procedure directly. While
  // that thread's queue is alive the request is sent there.
  if (w->thread_id != GetCurrentThreadId()) {
    bool owner_alive;
    {
      std::lock_guard lock(w->queue->mutex);
      owner_alive = w->queue->alive;
    }
    // A window whose thread has ended is destroyed where it is asked to be.
    if (owner_alive) return SendMessageA(hwnd, DESTROY_REQUEST, 0, 0) != 0 ? TRUE : FALSE;
  }
  // Hiding comes first, while the window is still whole: it sends WM_SHOWWINDOW and gives up the
  // capture.
  if ((w->style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_HIDE);
  // The parent hears WM_DESTROY while its children still exist, so it can read from them. Its
  // WM_NCDESTROY comes after they are gone.
  call_procedure(w, WM_DESTROY, 0, 0);
  for (HWND child : children_of(w)) DestroyWindow(child);
  // Owned top-level windows go with their owner.
  for (auto& other : all_windows())
    if (!is_child_style(other->style) && parent_of(other) == hwnd) DestroyWindow(other->handle);
  if (capture_window.load() == hwnd) ReleaseCapture();
  {
    // Focus and activation are cleared in the queue directly, without WM_KILLFOCUS or WM_ACTIVATE
    // to the dying window.
    std::lock_guard lock(w->queue->mutex);
    if (w->queue->focus == hwnd) w->queue->focus = nullptr;
    if (w->queue->active == hwnd) w->queue->active = nullptr;
  }
  call_procedure(w, WM_NCDESTROY, 0, 0);
  // From here IsWindow answers FALSE even though the handle is still in the table. The local
  // shared pointer keeps the object usable for the remaining steps.
  w->destroyed = true;
  if (is_child_style(w->style)) unlink_child(parent_of(w), hwnd);
  z_order_remove(hwnd);
  drop_window_from_queue(w);
  bridge_destroy(hwnd);
  remove_window(hwnd);
  drop_hot_keys_of(hwnd);
  // The hook receives a handle that has already been removed, so it can serve as a key but not to
  // look up the window.
  if (auto hook = window_destroyed_hook.load()) hook(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  auto w = find_window(hwnd);
  return w != nullptr && !w->destroyed ? TRUE : FALSE;
}

// Calls the procedure on the current thread with no look at who owns the window. A subclass uses
// it to pass messages on to the procedure that SetWindowLongPtrA returned.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  return proc == nullptr ? 0 : proc(hwnd, msg, w, l);
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto w = find_window(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc.load());
    // Going through LONG extends the sign, so a style with the top bit set, such as 0x80000000,
    // comes back as a negative number where LONG_PTR has 64 bits.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style.load()));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style.load());
    case GWL_USERDATA: return w->user_data;
    case GWL_ID: return w->id;
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(parent_of(w));
    default: {
      // Other indexes live in a list of index and value pairs; one that was never set reads as 0.
      std::lock_guard lock(w->mutex);
      for (auto& [i, v] : w->extra)
        if (i == index) return v;
      return 0;
    }
  }
}

// Returns the previous value, so 0 can mean either an unknown window or a value that was 0 before.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = find_window(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc.exchange(reinterpret_cast<WNDPROC>(value)));
    case GWL_STYLE: {
      // The visible bit follows ShowWindow, the disabled bit EnableWindow.
      DWORD old = w->style.exchange(static_cast<DWORD>(value));
      // The XOR leaves just the bits that differ, so the screen side is updated only when
      // visibility or the disabled state changed. No WM_SHOWWINDOW or WM_ENABLE is sent on this
      // path.
      if (((old ^ static_cast<DWORD>(value)) & (WS_VISIBLE | WS_DISABLED)) != 0) bridge_sync(hwnd);
      return static_cast<LONG_PTR>(static_cast<LONG>(old));
    }
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style.exchange(static_cast<DWORD>(value)));
    case GWL_USERDATA: return w->user_data.exchange(value);
    case GWL_ID: return w->id.exchange(value);
    default: {
      std::lock_guard lock(w->mutex);
      // An index already in the list is replaced and its old value returned; the first write of an
      // index adds a pair and returns 0.
      for (auto& [i, v] : w->extra)
        if (i == index) return std::exchange(v, value);
      w->extra.emplace_back(index, value);
      return 0;
    }
  }
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  auto w = find_window(hwnd);
  // For an unknown window the caller's process id is left untouched.
  if (w == nullptr) return 0;
  if (process_id != nullptr) *process_id = 1;
  return w->thread_id;
}

// Class names are compared without regard to case, as window classes are.
HWND FindWindowA(LPCSTR class_name, LPCSTR title) {
  const auto lower = [](std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = class_name != nullptr ? lower(class_name) : std::string();
  for (const window_ptr& w : all_windows()) {
    // Only top-level windows are searched. A null class name or title matches anything, and the
    // first match in the order of all_windows wins.
    if (w->destroyed || is_child_style(w->style)) continue;
    if (class_name != nullptr && lower(w->class_name) != wanted) continue;
    // Titles must match exactly, case included. This test comes after the cheaper ones, since for
    // a window of this thread it runs the window procedure to fetch the text.
    if (title != nullptr && platform_window_text(w->handle) != title) continue;
    return w->handle;
  }
  return nullptr;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  auto w = find_window(hwnd);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  // One byte is kept for the terminator: a buffer of 8 holds 7 characters of an 8 character name.
  // The return value is the number copied, without the terminator.
  int n = std::min<int>(size - 1, static_cast<int>(w->class_name.size()));
  std::memcpy(buffer, w->class_name.data(), n);
  buffer[n] = 0;
  return n;
}

// ---- text --------------------------------------------------------------------

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  // On its own thread the text goes through WM_SETTEXT, so a control or subclass can react or
  // refuse; its answer becomes the result.
  if (w->thread_id == GetCurrentThreadId())
    return call_procedure(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text == nullptr ? "" : text)) != 0;
  // From another thread the text is set at once without waiting for the
  // window's thread, which may itself be waiting for the caller.
  {
    std::lock_guard lock(w->mutex);
    w->text = text == nullptr ? "" : text;
  }
  // The procedure was bypassed on this path, so the screen update and the repaint have to be asked
  // for here.
  bridge_sync(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

std::string platform_window_text(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr) return {};
  if (w->thread_id == GetCurrentThreadId()) {
    // Asks for the length first, then fetches the text into a buffer with one extra byte for the
    // terminator. For a length of 5 the buffer has 6 bytes, and the string is cut back to what the
    // procedure reports, at most 5.
    LRESULT n = call_procedure(w, WM_GETTEXTLENGTH, 0, 0);
    std::string s(static_cast<std::size_t>(std::max<LRESULT>(n, 0)) + 1, '\0');
    LRESULT got = call_procedure(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, n)));
    return s;
  }
  // For a window of another thread the stored text is returned without asking its procedure, so
  // nothing waits on that thread. Text that a procedure makes up in WM_GETTEXT is not seen this
  // way.
  std::lock_guard lock(w->mutex);
  return w->text;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // An unknown window yields an empty string, so the buffer is still terminated and the result is
  // 0.
  std::string s = platform_window_text(hwnd);
  int n = std::min<int>(size - 1, static_cast<int>(s.size()));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return n;
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(platform_window_text(hwnd).size()); }

// ---- state ---------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  // Read before anything changes, because it decides on the messages, the redraw and the raise
  // below, and is also the return value.
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  // Every command except SW_HIDE counts as showing, minimising included.
  bool show = command != SW_HIDE;
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
    // Minimising sets only the flag; the rectangle stays, so restoring needs no saved copy.
    w->minimised = true;
  } else if (command == SW_MAXIMIZE && !w->maximised && !is_child_style(w->style)) {
    {
      std::lock_guard lock(w->mutex);
      // The normal rectangle is saved before set_rect overwrites it. The test for an already
      // maximised window keeps a second SW_MAXIMIZE from saving the full screen rectangle as the
      // normal one.
      w->normal_rect = w->rect;
    }
    // Both flags are set before set_rect, which reads them to choose the WM_SIZE kind.
    w->maximised = true;
    w->minimised = false;
    SIZE s = screen_size();
    set_rect(w, RECT{0, 0, s.cx, s.cy}, true);
  } else if ((command == SW_SHOWNORMAL || command == SW_RESTORE) && (w->maximised || w->minimised)) {
    // A window that was maximised and then minimised loses both flags here and goes straight back
    // to its normal rectangle.
    w->minimised = false;
    if (w->maximised) {
      w->maximised = false;
      RECT r;
      {
        std::lock_guard lock(w->mutex);
        r = w->normal_rect;
      }
      set_rect(w, r, true);
    }
  }
  // A dialog made before its owner was placed is centred on it as it now lies.
  if (show && !was_visible && w->centre_when_shown.exchange(false)) centre_on_owner(hwnd);
  if (show != was_visible) {
    // Sent before the style bit changes, so a procedure called directly still sees the old
    // visibility while handling it.
    send_or_post(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (show)
      w->style |= WS_VISIBLE;
    else
      w->style &= ~WS_VISIBLE;
    // Everything the window uncovers paints again, its children included:
    // what they drew while hidden was drawn over a parent not yet painted.
    if (show) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // A hidden window must not go on receiving the mouse; DestroyWindow also passes through here
    // when it hides a visible window.
    if (!show && capture_window.load() == hwnd) ReleaseCapture();
  }
  // Needed even when visibility did not change, since the minimised or maximised state may have.
  bridge_sync(hwnd);
  // A window that appears lies on top of the others (its owned windows above it).
  if (show && !was_visible) raise_top_level(w);
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  // A child is visible only if its own bit and those of all its ancestors up to the top-level
  // window are set. The owner of a top-level window is not consulted, and a chain broken by a
  // missing parent counts as hidden.
  for (auto w = find_window(hwnd); w != nullptr; w = find_window(parent_of(w))) {
    if ((w->style & WS_VISIBLE) == 0) return FALSE;
    if (!is_child_style(w->style)) return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  // fetch_and and fetch_or change the bit and return the old style in one atomic step, so no
  // concurrent style change is lost.
  DWORD old = enable ? w->style.fetch_and(~WS_DISABLED) : w->style.fetch_or(WS_DISABLED);
  bool was_disabled = (old & WS_DISABLED) != 0;
  // The state is already as asked, for example enabling a window that was not disabled, so no
  // message is sent. The result tells whether the window was disabled before, not whether the call
  // succeeded.
  if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
  send_or_post(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // A disabled window must not keep the keyboard. GetFocus looks at the calling thread's queue
  // only.
  if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
  bridge_sync(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = find_window(hwnd);
  // Only the window's own bit is tested; a disabled parent does not make its children report as
  // disabled.
  return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL CloseWindow(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr || is_child_style(w->style)) return FALSE;
  // Closing here means minimising; the window is not destroyed.
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = find_window(hwnd);
  return w != nullptr && w->minimised ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = find_window(hwnd);
  return w != nullptr && w->maximised ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  auto w = find_window(hwnd);
  if (w == nullptr || placement == nullptr) return FALSE;
  *placement = WINDOWPLACEMENT{};
  // Minimised takes precedence when both flags are set.
  placement->showCmd = w->minimised ? SW_SHOWMINIMIZED : w->maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  std::lock_guard lock(w->mutex);
  // Only maximising replaces the rectangle, so for any other window the current one is already the
  // normal one.
  placement->rcNormalPosition = w->maximised ? w->normal_rect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  auto w = find_window(hwnd);
  if (w == nullptr || placement == nullptr) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  const UINT show = placement->showCmd;
  if (show == SW_SHOWNORMAL || show == SW_RESTORE) {
    // The flags are cleared first so that the later ShowWindow call skips its restore branch,
    // which would put the saved normal rectangle over the one given here.
    w->maximised = false;
    w->minimised = false;
    set_rect(w, r, true);
  } else {
    std::lock_guard lock(w->mutex);
    w->normal_rect = r;
  }
  ShowWindow(hwnd, static_cast<int>(show));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  set_rect(w, RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)}, repaint != 0);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  RECT r;
  {
    // Starting from the current rectangle lets SWP_NOMOVE and SWP_NOSIZE each keep their part
    // unchanged.
    std::lock_guard lock(w->mutex);
    r = w->rect;
  }
  // Shifts the whole rectangle, so the size survives: {10,10,110,60} moved to 30,20 becomes
  // {30,20,130,70}. A size of 50 by 40 then gives {30,20,80,60}.
  if ((flags & SWP_NOMOVE) == 0) OffsetRect(&r, x - r.left, y - r.top);
  if ((flags & SWP_NOSIZE) == 0) {
    r.right = r.left + std::max(cx, 0);
    r.bottom = r.top + std::max(cy, 0);
  }
  if ((flags & SWP_NOZORDER) == 0) {
    // The extended style tells the window's place, as on Windows.
    if (after == HWND_TOPMOST) {
      w->topmost = true;
      w->ex_style |= WS_EX_TOPMOST;
    } else if (after == HWND_NOTOPMOST) {
      w->topmost = false;
      w->ex_style &= ~DWORD(WS_EX_TOPMOST);
    }
    if (is_child_style(w->style)) {
      if (auto p = find_window(parent_of(w))) {
        std::lock_guard lock(p->mutex);
        // The front of the list is the top. The window is taken out first, so the insertion point
        // is found in the list without it: in 1, 2, 3, placing 3 after 1 leaves 1, 2 and then
        // gives 1, 3, 2. An unknown sibling puts the window at the front.
        std::erase(p->children, hwnd);
        auto at = p->children.begin();
        if (after == HWND_BOTTOM)
          at = p->children.end();
        else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
          auto it = std::find(p->children.begin(), p->children.end(), after);
          at = it == p->children.end() ? p->children.begin() : it + 1;
        }
        p->children.insert(at, hwnd);
      }
    }
  }
  set_rect(w, r, (flags & SWP_NOREDRAW) == 0 && (flags & SWP_FRAMECHANGED) != 0);
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hwnd, SW_HIDE);
  // set_rect returns early when the rectangle is unchanged, so this call is what carries a change
  // of topmost state alone to the screen side.
  bridge_sync(hwnd);
  if ((flags & SWP_NOZORDER) == 0 && after != HWND_BOTTOM &&
      (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST))
    raise_top_level(w);
  return TRUE;
}

// The zero position and size are ignored because of the two flags.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---- geometry ------------------------------------------------------------------

RECT ui_detail::keep_on_work_area(RECT r) {
  const RECT work = work_area();
  const int width = r.right - r.left, height = r.bottom - r.top;
  // The inner min pulls the window back from the right edge and the outer max has the last word.
  // With a work area from 0 to 1000, a 300 wide window at 900 moves to 700; a 1200 wide one gives
  // -200 and then 0, so its left edge stays reachable.
  const int x = std::max<int>(work.left, std::min<int>(r.left, work.right - width));
  const int y = std::max<int>(work.top, std::min<int>(r.top, work.bottom - height));
  return RECT{x, y, x + width, y + height};
}

void ui_detail::centre_on_owner(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr || is_child_style(w->style)) return;
  RECT mine, around = work_area();
  GetWindowRect(hwnd, &mine);
  HWND owner = owner_of(hwnd);
  // The work area serves as the frame when the owner is missing, hidden or minimised.
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
  const int width = mine.right - mine.left, height = mine.bottom - mine.top;
  // Half the spare width goes on each side: an owner at 100 that is 400 wide puts a 200 wide
  // window at 200. A window larger than its owner starts left of it and is then kept on the work
  // area.
  const int x = around.left + (around.right - around.left - width) / 2;
  const int y = around.top + (around.bottom - around.top - height) / 2;
  RECT r = keep_on_work_area(RECT{x, y, x + width, y + height});
  // set_rect takes any move as the program's own placement and clears the flag. Restoring it keeps
  // a centring that is still due when the window is first shown.
  const bool pending = w->centre_when_shown.load();
  set_rect(w, r, false);
  w->centre_when_shown = pending;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  auto w = find_window(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  // The origin comes from the screen position, while the right and bottom of the local rectangle
  // serve as width and height.
  POINT o = window_origin_on_screen(*w);
  RECT local = window_rect_local(*w);
  *rect = RECT{o.x, o.y, o.x + local.right, o.y + local.bottom};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  auto w = find_window(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  RECT c = client_area(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  auto w = find_window(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = window_origin_on_screen(*w);
  RECT c = client_area(*w);
  // Adds the window's origin and the offset of its client area: with origin 100,50 and offset 4,24
  // the point 10,10 becomes 114,84. ScreenToClient subtracts the same sums.
  point->x += o.x + c.left;
  point->y += o.y + c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  auto w = find_window(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = window_origin_on_screen(*w);
  RECT c = client_area(*w);
  point->x -= o.x + c.left;
  point->y -= o.y + c.top;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // A null window stands for the screen and keeps the origin 0,0. Each point is shifted by the
  // difference of the two client origins: from 104,74 to 204,174 the point 150,150 becomes 50,50.
  POINT a{0, 0}, b{0, 0};
  if (from != nullptr) ClientToScreen(from, &a);
  if (to != nullptr) ClientToScreen(to, &b);
  for (UINT i = 0; i < count; ++i) {
    points[i].x += a.x - b.x;
    points[i].y += a.y - b.y;
  }
  // The shift is packed as two 16-bit halves, so larger distances are cut off here though not in
  // the points.
  return MAKELONG(WORD(a.x - b.x), WORD(a.y - b.y));
}

BOOL IsChild(HWND parent, HWND hwnd) {
  // Climbs through child windows only and stops at the first top-level one, so being owned does
  // not count. A window is not its own child.
  for (auto w = find_window(hwnd); w != nullptr && is_child_style(w->style);) {
    HWND p = parent_of(w);
    if (p == parent) return TRUE;
    w = find_window(p);
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  auto w = find_window(hwnd);
  // For a top-level window this returns its owner.
  return w == nullptr ? nullptr : parent_of(w);
}

HWND SetParent(HWND hwnd, HWND parent) {
  auto w = find_window(hwnd);
  if (w == nullptr) return nullptr;
  HWND old = parent_of(w);
  // Leaves the old list before joining the new one, so setting the same parent again lists the
  // window once, at the bottom. For a top-level window only the owner changes.
  if (is_child_style(w->style)) unlink_child(old, hwnd);
  {
    std::lock_guard lock(w->mutex);
    w->parent = parent;
  }
  if (is_child_style(w->style)) link_child(parent, hwnd);
  bridge_sync(hwnd);
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  auto w = find_window(hwnd);
  if (w == nullptr) return nullptr;
  if (relation == GW_CHILD) {
    auto c = children_of(w);
    // The front of the list is the topmost child.
    return c.empty() ? nullptr : c.front();
  }
  if (relation == GW_OWNER) return is_child_style(w->style) ? nullptr : parent_of(w);
  auto p = find_window(parent_of(w));
  // Siblings exist only among children; for a top-level window these relations give null.
  if (p == nullptr || !is_child_style(w->style)) return nullptr;
  auto siblings = children_of(p);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // Next means one place further down, previous one place further up; past either end the answer
    // is null.
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it > siblings.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd, GW_CHILD); }

HWND GetDlgItem(HWND dialog, int id) {
  auto w = find_window(dialog);
  if (w == nullptr) return nullptr;
  // Searches direct children only, from the top down, so of several controls with the same id the
  // topmost is found.
  for (HWND c : children_of(w))
    if (auto cw = find_window(c); cw != nullptr && cw->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = find_window(hwnd);
  return w == nullptr ? 0 : static_cast<int>(w->id.load());
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, size));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l) {
  return SendMessageA(GetDlgItem(dialog, id), msg, w, l);
}

HWND ChildWindowFromPoint(HWND parent, POINT p) {
  auto w = find_window(parent);
  if (w == nullptr) return nullptr;
  // The point is in the parent's client coordinates, like the rectangles of its children. Hidden
  // children are passed over, and with no hit the parent itself is returned, even for a point
  // outside it.
  for (HWND c : children_of(w)) {
    auto cw = find_window(c);
    if (cw == nullptr || (cw->style & WS_VISIBLE) == 0) continue;
    RECT r;
    {
      std::lock_guard lock(cw->mutex);
      r = cw->rect;
    }
    if (PtInRect(&r, p)) return c;
  }
  return parent;
}

HWND WindowFromPoint(POINT p) {
  // The topmost visible top-level window under the point, then its deepest child.
  HWND best = nullptr;
  for (HWND h : z_order_top_first()) {
    auto w = find_window(h);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0 || w->destroyed) continue;
    RECT r;
    GetWindowRect(h, &r);
    if (PtInRect(&r, p)) {
      best = h;
      break;
    }
  }
  for (HWND h = best; h != nullptr;) {
    // Each round starts again from the screen point, because ScreenToClient changes its argument
    // in place. The descent ends when no child is hit and the window itself comes back.
    POINT c = p;
    ScreenToClient(h, &c);
    HWND child = ChildWindowFromPoint(h, c);
    if (child == h || child == nullptr) return h;
    h = child;
  }
  return best;
}

// The desktop has no window of its own; null stands for the screen, just as MapWindowPoints takes
// it.
HWND GetDesktopWindow() { return nullptr; }

// ---- focus, activation, capture ----------------------------------------------

HWND SetFocus(HWND hwnd) {
  auto w = find_window(hwnd);
  // The focus belongs to the queue of the window's thread. A null window clears the focus of the
  // calling thread instead.
  auto q = w != nullptr ? w->queue : current_queue();
  HWND old;
  {
    std::lock_guard lock(q->mutex);
    old = q->focus;
    // No messages are sent when the focus does not change.
    if (old == hwnd) return old;
    // Stored before the messages, with the lock released in between, so a WM_KILLFOCUS handler
    // that calls GetFocus already sees the new window and does not block.
    q->focus = hwnd;
  }
  if (auto ow = find_window(old)) send_or_post(ow, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (w != nullptr) {
    send_or_post(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    bridge_focus(hwnd);
  }
  return old;
}

HWND GetFocus() {
  auto q = current_queue();
  std::lock_guard lock(q->mutex);
  return q->focus;
}

HWND SetActiveWindow(HWND hwnd) {
  auto w = find_window(hwnd);
  auto q = w != nullptr ? w->queue : current_queue();
  HWND old;
  {
    std::lock_guard lock(q->mutex);
    old = q->active;
    // As in SetFocus, the new value is in place before either window hears of it.
    q->active = hwnd;
  }
  if (old == hwnd) {
    // Clicked again: it comes up again over what covered it meanwhile.
    if (w != nullptr) raise_top_level(w);
    return old;
  }
  if (auto ow = find_window(old)) {
    // The old window is told before the new one, and each gets the other's handle with
    // WM_ACTIVATE. The keyboard focus is not touched here.
    send_or_post(ow, WM_NCACTIVATE, FALSE, 0);
    send_or_post(ow, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  if (w != nullptr) {
    raise_top_level(w);
    send_or_post(w, WM_NCACTIVATE, TRUE, 0);
    send_or_post(w, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() {
  auto q = current_queue();
  std::lock_guard lock(q->mutex);
  return q->active;
}

HWND GetForegroundWindow() {
  // The foreground window is the active one of the UI thread, whichever thread asks; the caller's
  // own queue is used only when that thread has no queue.
  if (auto q = queue_of_thread(ui_thread_id())) {
    std::lock_guard lock(q->mutex);
    return q->active;
  }
  return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hwnd) {
  SetActiveWindow(hwnd);
  return IsWindow(hwnd);
}

HWND SetCapture(HWND hwnd) {
  // The exchange hands over the capture in one step, and the former holder is told who took it.
  HWND old = capture_window.exchange(hwnd);
  if (old != hwnd)
    if (auto ow = find_window(old)) send_or_post(ow, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

HWND GetCapture() { return capture_window.load(); }

BOOL ReleaseCapture() {
  // Cleared first, so GetCapture already returns null while WM_CAPTURECHANGED is handled. With no
  // capture held, no message goes out.
  HWND old = capture_window.exchange(nullptr);
  if (auto ow = find_window(old)) send_or_post(ow, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (track == nullptr) return FALSE;
  auto w = find_window(track->hwndTrack);
  if (w == nullptr) return FALSE;
  // Only leave tracking is recorded; TME_CANCEL together with TME_LEAVE switches it off.
  if ((track->dwFlags & TME_LEAVE) != 0) w->tracking_leave = (track->dwFlags & TME_CANCEL) == 0;
  return TRUE;
}

// ---- painting requests --------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  // No window: every window of the program is repainted whole, top-level
  // windows and their children alike.
  if (hwnd == nullptr) {
    for (const window_ptr& each : all_windows())
      if (!each->destroyed) InvalidateRect(each->handle, nullptr, erase);
    return TRUE;
  }
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  {
    std::lock_guard lock(w->mutex);
    // invalidate_client reports whether there is anything left to paint; if not, no paint is
    // requested. The erase flag is only ever raised here, so a later call without erase does not
    // cancel an earlier one.
    const bool pending = invalidate_client(*w, rect);
    if (erase) w->erase_pending = true;
    if (!pending) return TRUE;
  }
  request_paint(w);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  bool empty;
  {
    std::lock_guard lock(w->mutex);
    empty = validate_client(*w, rect);
    // Once nothing is left to paint the background erase is dropped too, and the window leaves the
    // queue's pending set. The two locks are taken one after the other, never nested.
    if (empty) w->erase_pending = false;
  }
  if (empty) {
    std::lock_guard lock(w->queue->mutex);
    w->queue->paint_pending.erase(hwnd);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  return update_bounds(*w, rect) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  // Without an update region there is no WM_PAINT at all.
  if (!update_bounds(*w, nullptr)) return TRUE;
  MSG m;
  m.hwnd = hwnd;
  m.message = WM_PAINT;
  // The message is dispatched at once instead of waiting for its turn in the queue.
  if (w->thread_id == GetCurrentThreadId())
    DispatchMessageA(&m);
  else
    SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, void*, UINT flags) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  if ((flags & RDW_FRAME) != 0) {
    {
      // The lock is released before the invalidating calls below, since InvalidateRect takes the
      // same mutex.
      std::lock_guard lock(w->mutex);
      w->nc_pending = true;
    }
    if ((flags & RDW_INVALIDATE) != 0) invalidate_for_frame(*w);
  }
  if ((flags & RDW_INVALIDATE) != 0) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
  if ((flags & RDW_ALLCHILDREN) != 0)
    for (HWND c : children_of(w)) RedrawWindow(c, nullptr, nullptr, flags);
  if ((flags & RDW_UPDATENOW) != 0) UpdateWindow(hwnd);
  return TRUE;
}
