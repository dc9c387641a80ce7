// The notification-area (tray) icon: Shell_NotifyIcon over the desktop's
// system tray where it has one. Without one the icons are kept (and
// Shell_NotifyIcon answers as on Windows) but nothing is shown.
//
// The icon reports the mouse to its window with the callback message:
// wparam the icon's id, lparam WM_LBUTTONDOWN / WM_LBUTTONUP for a click,
// WM_LBUTTONDBLCLK for a double click, WM_RBUTTONDOWN / WM_RBUTTONUP for
// the context click.
#pragma once

#include "platform/wintypes.h"
#include "platform/winuser.h"

#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u

struct NOTIFYICONDATAA {
  DWORD cbSize = sizeof(NOTIFYICONDATAA);
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char szTip[128] = {};  // UTF-8
};
using PNOTIFYICONDATAA = NOTIFYICONDATAA*;

// NIM_ADD fails for an icon (window and id) that exists, NIM_MODIFY and
// NIM_DELETE for one that does not. The icon picture is copied.
BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
#define Shell_NotifyIcon Shell_NotifyIconA
#define NOTIFYICONDATA NOTIFYICONDATAA
