// The owner-drawn popup menu of the skinned windows: a menu resource whose
// items show the picture of the toolbar button with the same command
// beside their text. Two looks: the XP look (a picture column down the
// left, a flat selection rectangle) and the older 3-D look (a raised
// picture and a highlighted text under the selection). The look switches
// are process-wide and read whenever a popup is painted.
#pragma once

#include "platform/afxwin.h"
#include "platform/commctrl.h"

#include <map>
#include <memory>

class ZARV_CLASS_EXPORT BCMenu : public CMenu {
public:
  BCMenu();
  ~BCMenu() override;
  BCMenu(const BCMenu&) = delete;
  BCMenu& operator=(const BCMenu&) = delete;

  // Menu resource `id` (platform_register_menu) with all its submenus; the
  // previous menu goes first. FALSE when there is no such menu.
  BOOL LoadMenu(UINT id);
  // Destroys the menu with its submenus and forgets the loaded pictures;
  // the pictures' size and key colour stay.
  BOOL DestroyMenu();
  // The submenu at `position` as a menu of this class (it shares this
  // menu's pictures and lives until this menu is destroyed), or null.
  BCMenu* GetSubMenu(int position);

  // The pictures of toolbar resource `toolbar_id` (platform_register_toolbar),
  // cut from its bitmap in the current icon size, the bitmap background
  // colour being see-through. FALSE for an unknown toolbar, a missing
  // bitmap or one too small for its buttons; the pictures are then unchanged.
  BOOL LoadToolbar(UINT toolbar_id);
  void SetBitmapBackground(COLORREF colour);
  COLORREF GetBitmapBackground() const;
  void SetIconSize(int cx, int cy);
  // Whether a loaded picture goes with command `id`.
  BOOL HasImage(UINT id) const;

  // Answers WM_MEASUREITEM for an item of this menu (itemID: its command,
  // or the handle of its submenu); items it does not hold are left alone.
  void MeasureItem(LPMEASUREITEMSTRUCT item);
  // Answers WM_MENUCHAR: MAKELRESULT(position, MNC_EXECUTE) of the item of
  // `menu` whose text has `chr` as its &-mnemonic (case does not matter for
  // ASCII), 0 when none has. `flags` is the high word of WM_MENUCHAR's wParam.
  static LRESULT FindKeyboardShortcut(UINT chr, UINT flags, CMenu* menu);
  // Whether the handle is a menu (or submenu) of this class.
  static BOOL IsMenu(HMENU menu);

  // The XP look (TRUE) or the 3-D look (FALSE, the default).
  static void SetMenuDrawMode(BOOL xp_look);
  static BOOL GetMenuDrawMode();
  // Whether a disabled item under the mouse shows the selection (TRUE, the
  // default) or stays as it is.
  static void SetSelectDisableMode(BOOL select);
  static BOOL GetSelectDisableMode();
  // XP look: the picture of the selected item stands out, raised over its
  // shadow (FALSE, the default: it stays flat).
  static void SetXPBitmap3DMode(BOOL raised);
  static BOOL GetXPBitmap3DMode();

  struct picture_set;

private:
  void drop_views();

  std::shared_ptr<picture_set> pictures_;
  bool view_ = false;  // a submenu of another BCMenu: the handle is that menu's
  std::map<HMENU, std::unique_ptr<BCMenu>> views_;
};
