// What the standard controls share: their per-window state, notifying the
// parent, and the colours and font the parent chooses for them.
#pragma once

#include "platform/commctrl.h"
#include "platform/wingdi.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace ui_detail {

// State of every window of one control class, made on first use and
// dropped at WM_NCDESTROY.
template <class State>
class control_states {
public:
  std::shared_ptr<State> of(HWND hwnd) {
    std::lock_guard lock(mutex_);
    auto& s = states_[hwnd];
    if (!s) s = std::make_shared<State>();
    return s;
  }
  void drop(HWND hwnd) {
    std::lock_guard lock(mutex_);
    states_.erase(hwnd);
  }

private:
  std::mutex mutex_;
  std::map<HWND, std::shared_ptr<State>> states_;
};

// WM_COMMAND with the control's id and the notification code, to the parent.
void notify_parent(HWND control, UINT code);
// WM_NOTIFY with `hdr` (whose first fields are filled in here).
LRESULT notify_parent(HWND control, UINT code, NMHDR* hdr);
// The brush (and DC colours) the parent gives for a control with WM_CTLCOLOR*.
HBRUSH parent_colours(HWND control, HDC dc, UINT ctlcolor_msg);
// Selects the window's WM_SETFONT font (or the dialog font) into the DC.
void select_window_font(HWND hwnd, HDC dc);
// Starts painting a control on the button face in its font, texts drawn
// without a background; `client` gets the client rectangle. EndPaint ends it.
HDC begin_face_paint(HWND hwnd, PAINTSTRUCT& ps, RECT& client);
// The owner-draw request to the parent; TRUE when the parent drew.
BOOL send_draw_item(HWND control, UINT type, HDC dc, const RECT& rect, UINT item, UINT action, UINT state,
                    ULONG_PTR data);
DWORD style_of(HWND hwnd);

// Whether `i` names one of the items of a control's list.
template <class List>
bool in_range(const List& items, int i) {
  return i >= 0 && i < static_cast<int>(items.size());
}

// Inserts before position `at`, held to the ends of the list; returns where
// the item went.
template <class List, class Item>
int insert_clamped(List& items, int at, Item item) {
  at = std::clamp(at, 0, static_cast<int>(items.size()));
  items.insert(items.begin() + at, std::move(item));
  return at;
}

// A text into the caller's buffer of `size` characters: cut to fit and
// always ended; nothing when there is no room.
void copy_text_out(const std::string& text, char* buffer, int size);

}  // namespace ui_detail
