// System-wide hot keys on an X11 session: passive key grabs on the root
// window, held by a connection of our own to the program's X server. The
// hot-key registry (hot_keys.cpp) decides what is registered; this only
// grabs and reports presses. Elsewhere (offscreen, Wayland) it is absent and
// hot keys reach the program only while it has the keyboard.
#pragma once

#include "platform/winuser.h"

namespace ui_detail::x11_hot_keys {

// Whether the session is X11 and its server answers (decided once, when
// first asked after the application object exists).
bool available();

enum class grab_result {
  grabbed,
  taken,            // another X client holds the combination
  in_program_only,  // not an X11 session, or no key of the keyboard makes it
};
// Grabs modifiers (MOD_...) + virtual key, with every combination of the
// lock modifiers, or nothing of it.
grab_result grab(UINT modifiers, UINT virtual_key);
void ungrab(UINT modifiers, UINT virtual_key);

// Called on the UI thread for each press of a grabbed key.
using press_handler = void (*)(UINT modifiers, UINT virtual_key);
void set_press_handler(press_handler handler);

}  // namespace ui_detail::x11_hot_keys
