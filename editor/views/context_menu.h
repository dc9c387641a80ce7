// The context menus of the editor's lists and views: the first popup of a
// menu resource in the XP look (16 x 16 pictures, see-through blue),
// tracked with the right button at the cursor, its command going to the owner.
#pragma once

#include "platform/afxwin.h"

// Shows the menu and runs it until the user chooses or gives up; FALSE
// when there is no such menu.
BOOL track_context_menu(UINT menu_id, CWnd* owner);

// Sends the unit-menu command `id` (a command of menu 247) to the main
// window as its CMD_MAIN_UNIT_MENU code; nothing for another command.
void send_unit_menu_command(UINT id);
