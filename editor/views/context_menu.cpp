#include "views/context_menu.h"

#include "platform/bcmenu.h"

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
  if (popup != nullptr) popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
  menu.DestroyMenu();
  return popup != nullptr;
}
