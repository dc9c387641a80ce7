// The context menus of the editor's lists and views: the first popup of a
// menu resource in the XP look (16 x 16 pictures, see-through blue),
// tracked with the right button at the cursor, its command going to the owner.
#pragma once

#include "platform/afxwin.h"

// Shows the menu and runs it until the user chooses or gives up; FALSE
// when there is no such menu.
BOOL track_context_menu(UINT menu_id, CWnd* owner);
