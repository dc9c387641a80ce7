/*
 * Keeps the window's left edge within the screen and sets its top from the screen's bottom.
 */
#include "app/player_placement.h"

#include <algorithm>

POINT player_show_position(const RECT& window, SIZE screen) {
  const int width = window.right - window.left, height = window.bottom - window.top;
  // The max keeps the upper bound at 0 or more; std::clamp needs it no lower than the lower one.
  const int x = std::clamp(int(window.left), 0, std::max(0, int(screen.cx) - width));
  return POINT{x, screen.cy - height - PLAYER_BOTTOM_GAP};
}
