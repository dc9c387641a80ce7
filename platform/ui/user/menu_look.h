// An owner look for popup menus: a menu that carries one is sized and
// painted by it instead of by the standard popup painter. The tracking
// (mouse, keys, submenus, the chosen command) stays the popup's own.
#pragma once

#include "platform/winuser.h"

#include <memory>
#include <string>

namespace ui_detail {

class menu_look {
public:
  virtual ~menu_look() = default;
  // The size of row `index` of `menu` (a separator too); `dc` carries the menu font.
  virtual SIZE measure(HDC dc, HMENU menu, int index) = 0;
  // The popup's background and frame over its whole client area.
  virtual void paint_frame(HDC dc, const RECT& client) = 0;
  // Row `index` of `menu` within `row`; `hot` when it is the one under the mouse or keys.
  virtual void paint_item(HDC dc, HMENU menu, int index, const RECT& row, bool hot) = 0;
};

// Goes with the menu: replaced by the next call, dropped when the menu is destroyed.
void set_menu_look(HMENU menu, std::shared_ptr<menu_look> look);
std::shared_ptr<menu_look> menu_look_of(HMENU menu);

// The mnemonic of an item text: the character after its '&' ("&&" is a
// literal '&'), ASCII in lower case; 0 when it has none.
char32_t menu_mnemonic(const std::string& text);
// A typed character (WM_CHAR) in the same form.
char32_t menu_key_of(UINT chr);

}  // namespace ui_detail
