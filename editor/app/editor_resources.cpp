#include "app/editor_resources.h"

#include "shared/resource.h"

#include "controls/resources.h"

#include "platform/resources.h"
#include "platform/winuser.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int ICON_SIZE = 32;

// The film frame: a rounded band with sprocket holes along both edges and
// a picture window with a play mark. Nothing outside the band (see-through).
std::optional<COLORREF> program_icon_pixel(int x, int y) {
  constexpr int LEFT = 1, TOP = 3, RIGHT = 30, BOTTOM = 28, RADIUS = 3;
  if (x < LEFT || x > RIGHT || y < TOP || y > BOTTOM) return std::nullopt;
  const int cx = x < LEFT + RADIUS ? LEFT + RADIUS - x : (x > RIGHT - RADIUS ? x - (RIGHT - RADIUS) : 0);
  const int cy = y < TOP + RADIUS ? TOP + RADIUS - y : (y > BOTTOM - RADIUS ? y - (BOTTOM - RADIUS) : 0);
  if (cx * cx + cy * cy > RADIUS * RADIUS) return std::nullopt;
  const bool edge =
      x == LEFT || x == RIGHT || y == TOP || y == BOTTOM || cx * cx + cy * cy > (RADIUS - 1) * (RADIUS - 1);
  if (edge) return RGB(12, 20, 48);
  const bool hole_row = (y >= 5 && y <= 6) || (y >= 25 && y <= 26);
  if (hole_row && (x - 3) % 5 < 3 && x >= 3 && x <= 28) return RGB(236, 240, 248);
  if (x >= 4 && x <= 27 && y >= 9 && y <= 22) {
    // The play mark: a triangle pointing right, its tip at (21, 15.5).
    const double dy = y - 15.5;
    if (x >= 11 && x <= 21 && dy * dy * 4 <= (21.0 - x) * (21.0 - x)) return RGB(255, 204, 36);
    const int shade = 150 + (22 - y) * 4;
    return RGB(40, shade, 210);
  }
  return RGB(34, 52, 104);
}

}  // namespace

HICON editor_make_program_icon() {
  std::vector<std::uint32_t> pixels(ICON_SIZE * ICON_SIZE, 0);
  std::unique_ptr<bool[]> see_through(new bool[ICON_SIZE * ICON_SIZE]);
  for (int y = 0; y < ICON_SIZE; ++y)
    for (int x = 0; x < ICON_SIZE; ++x) {
      const std::optional<COLORREF> c = program_icon_pixel(x, y);
      see_through[y * ICON_SIZE + x] = !c;
      // Bitmap bits are 0x00RRGGBB words, COLORREF is 0x00BBGGRR.
      if (c) pixels[y * ICON_SIZE + x] = (GetRValue(*c) << 16) | (GetGValue(*c) << 8) | GetBValue(*c);
    }
  return platform_make_icon(ICON_SIZE, pixels.data(), see_through.get());
}

void editor_register_resources() {
  static const bool registered = [] {
    skin_register_pictures();
    platform_register_icon(IDI_MAINFRAME, editor_make_program_icon);
    editor_register_menus();
    editor_register_button_icons();
    // The hand over the web and mail buttons: a copy of the system's, the button's own.
    platform_register_icon(IDC_HAND_LINK, [] { return CopyIcon(LoadCursorA(nullptr, IDC_HAND)); });
    platform_register_string(IDS_ABOUTBOX, "关于QuvelFLV编辑器(&A)...");
    return true;
  }();
  (void)registered;
}
