// Hooks through which the MFC-shaped classes follow windows being made and
// destroyed (to attach the C++ object that creates a window before its
// first message, and to drop wrappers of windows that are gone).
#pragma once

#include "platform/winuser.h"

#include <atomic>

namespace ui_detail {

using window_hook = void (*)(HWND);
extern std::atomic<window_hook> window_created_hook;    // before WM_NCCREATE, on the creating thread
extern std::atomic<window_hook> window_destroyed_hook;  // after WM_NCDESTROY

}  // namespace ui_detail
