// Notification-area icons over Qt's system tray icon. The icons themselves
// (window, id, callback, picture, tip) are kept here whatever the desktop
// offers; a QSystemTrayIcon shows each one where the desktop has a tray.
#include "platform/shellapi.h"

#include "gdi/gdi.h"
#include "desktop.h"
#include "platform/ui_test_hooks.h"

#include <QSystemTrayIcon>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct tray_entry {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callback = 0;
  QImage picture;
  std::string tip;
  QSystemTrayIcon* shown = nullptr;  // made and used on the UI thread only
};

// The mutex guards the vector and the fields of its entries; an iterator or reference into it is
// good only while the lock is held.
struct tray_table {
  std::mutex mutex;
  std::vector<tray_entry> icons;
};

tray_table& table() {
  static tray_table t;
  return t;
}

// The caller holds the table's lock. The pair (hwnd, id) is the key, so two windows may use the
// same id; end() means no such icon.
std::vector<tray_entry>::iterator find_icon(std::vector<tray_entry>& icons, HWND hwnd, UINT id) {
  return std::find_if(icons.begin(), icons.end(), [&](const tray_entry& e) { return e.hwnd == hwnd && e.id == id; });
}

// What the icon tells its window of a mouse action, as the shell does.
void report(HWND hwnd, UINT id, std::initializer_list<UINT> mouse) {
  UINT callback = 0;
  {
    // The callback is copied under the lock and the messages are posted after it is released.
    tray_table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = find_icon(t.icons, hwnd, id);
    if (it == t.icons.end()) return;
    callback = it->callback;
  }
  if (callback == 0) return;
  // A left click on icon 7 posts the callback message twice, both with wParam 7: lParam is
  // WM_LBUTTONDOWN, then WM_LBUTTONUP.
  for (UINT m : mouse) PostMessageA(hwnd, callback, WPARAM(id), LPARAM(m));
}

// Only flagged fields change, so a NIM_MODIFY with NIF_TIP alone keeps the callback and picture.
void take_fields(tray_entry& e, const NOTIFYICONDATAA& data) {
  if ((data.uFlags & NIF_MESSAGE) != 0) e.callback = data.uCallbackMessage;
  if ((data.uFlags & NIF_ICON) != 0) e.picture = ui_detail::icon_picture(data.hIcon);
  // strnlen stops at the array's end should the tip fill it without a terminator.
  if ((data.uFlags & NIF_TIP) != 0) e.tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip));
}

// Shows, refreshes or removes the desktop's icon of (hwnd, id) to match the table.
void update_shown(HWND hwnd, UINT id) {
  // The job captures the key, not the entry: off the UI thread it is queued, and by the time it
  // runs the entry may have moved or been erased.
  ui_detail::run_on_ui([hwnd, id] {
    tray_table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = find_icon(t.icons, hwnd, id);
    if (it == t.icons.end() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (it->shown == nullptr) {
      it->shown = new QSystemTrayIcon();
      QObject::connect(it->shown, &QSystemTrayIcon::activated, [hwnd, id](QSystemTrayIcon::ActivationReason why) {
        switch (why) {
          case QSystemTrayIcon::Trigger: report(hwnd, id, {WM_LBUTTONDOWN, WM_LBUTTONUP}); break;
          case QSystemTrayIcon::DoubleClick: report(hwnd, id, {WM_LBUTTONDBLCLK}); break;
          case QSystemTrayIcon::Context: report(hwnd, id, {WM_RBUTTONDOWN, WM_RBUTTONUP}); break;
          default: break;
        }
      });
    }
    it->shown->setIcon(QIcon(QPixmap::fromImage(it->picture)));
    it->shown->setToolTip(QString::fromStdString(it->tip));
    it->shown->show();
  });
}

void remove_shown(QSystemTrayIcon* shown) {
  if (shown == nullptr) return;
  // The job must not take the table's lock: NIM_DELETE calls this while holding it, and on the UI
  // thread the job runs at once.
  ui_detail::run_on_ui([shown] { delete shown; });
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (data == nullptr) return FALSE;
  tray_table& t = table();
  {
    std::lock_guard lock(t.mutex);
    auto it = find_icon(t.icons, data->hWnd, data->uID);
    switch (message) {
      case NIM_ADD: {
        // A second NIM_ADD of the same key fails and leaves the first icon as it was.
        if (it != t.icons.end() || !IsWindow(data->hWnd)) return FALSE;
        tray_entry e;
        e.hwnd = data->hWnd;
        e.id = data->uID;
        take_fields(e, *data);
        t.icons.push_back(std::move(e));
        break;
      }
      case NIM_MODIFY:
        if (it == t.icons.end()) return FALSE;
        take_fields(*it, *data);
        break;
      case NIM_DELETE: {
        if (it == t.icons.end()) return FALSE;
        // Read before the erase, which destroys the entry but not the Qt object it points to.
        QSystemTrayIcon* shown = it->shown;
        t.icons.erase(it);
        remove_shown(shown);
        return TRUE;
      }
      default: return FALSE;
    }
  }
  // Called with the lock released, since on the UI thread the job runs inside this call and locks
  // the same non-recursive mutex. TRUE means the table changed, even where no tray shows it.
  update_shown(data->hWnd, data->uID);
  return TRUE;
}

namespace ui_test_hooks {

std::vector<tray_icon> tray_icons() {
  tray_table& t = table();
  std::lock_guard lock(t.mutex);
  std::vector<tray_icon> out;
  for (const tray_entry& e : t.icons) out.push_back({e.hwnd, e.id, e.callback, e.tip, !e.picture.isNull()});
  return out;
}

// Takes the same path as a real click, through report(), so it needs no desktop tray; an unknown
// icon posts nothing.
void click_tray_icon(HWND hwnd, UINT id, tray_click click) {
  switch (click) {
    case tray_click::left: report(hwnd, id, {WM_LBUTTONDOWN, WM_LBUTTONUP}); break;
    case tray_click::double_left: report(hwnd, id, {WM_LBUTTONDBLCLK}); break;
    case tray_click::right: report(hwnd, id, {WM_RBUTTONDOWN, WM_RBUTTONUP}); break;
  }
}

}  // namespace ui_test_hooks
