/*
 * Runs a popup menu from a resource at the cursor, and separately translates unit-menu command ids
 * through a table into codes sent to the main window.
 */
#include "views/context_menu.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/window_globals.h"

#include <utility>

#include "platform/bcmenu.h"

// FALSE also covers a menu that loads but has no popup at position 0. TRUE says the popup was
// offered, not that a command was chosen.
BOOL track_context_menu(UINT menu_id, CWnd* owner) {
  BCMenu menu;
  if (!menu.LoadMenu(menu_id)) return FALSE;
  menu.SetIconSize(16, 16);
  menu.SetBitmapBackground(0xFF0000);
  BCMenu::SetMenuDrawMode(TRUE);
  BCMenu::SetSelectDisableMode(TRUE);
  BCMenu::SetXPBitmap3DMode(TRUE);
  POINT at;
  GetCursorPos(&at);
  BCMenu* popup = menu.GetSubMenu(0);
  // Returns after the popup has closed, so the local menu lives long enough and can be destroyed
  // right after.
  if (popup != nullptr) popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
  menu.DestroyMenu();
  return popup != nullptr;
}

namespace {

// The unit menu's items and the UNITMENU codes they send with
// CMD_MAIN_UNIT_MENU; the main window's UNIT_MENU_ROWS carry each out.
constexpr std::pair<UINT, LPARAM> UNIT_MENU_CODES[] = {
    {ID_UNIT_PASTE_APPEND, UNITMENU_PASTE_APPEND},
    {ID_UNIT_PASTE_INSERT, UNITMENU_PASTE_INSERT},
    {ID_UNIT_DELETE, UNITMENU_DELETE},
    {ID_UNIT_MODIFY, UNITMENU_MODIFY},
    {ID_UNIT_MODIFY_AUDIO, UNITMENU_MODIFY_AUDIO},
    {ID_UNIT_COPY, UNITMENU_COPY},
    {ID_UNIT_PLAY, UNITMENU_PLAY},
    {ID_UNIT_MOVE_FIRST, UNITMENU_MOVE_FIRST},
    {ID_UNIT_MOVE_LAST, UNITMENU_MOVE_LAST},
    {ID_UNIT_MOVE_FORWARD, UNITMENU_MOVE_FORWARD},
    {ID_UNIT_MOVE_BACK, UNITMENU_MOVE_BACK},
    {ID_UNIT_EDIT_VIDEO, UNITMENU_EDIT_VIDEO},
    {ID_UNIT_EDIT_AUDIO, UNITMENU_EDIT_AUDIO},
};

// The code of a command of the unit menu; 0 for another command.
LPARAM unit_menu_code(UINT id) {
  for (const auto& [command, code] : UNIT_MENU_CODES)
    if (command == id) return code;
  return 0;
}

}  // namespace

// The 0 that unit_menu_code gives for an unlisted id stops the send, so every listed code must be
// positive. The send is synchronous, so the main window has handled the command on return.
void send_unit_menu_command(UINT id) {
  if (const LPARAM code = unit_menu_code(id); code > 0)
    ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_MENU, code);
}
