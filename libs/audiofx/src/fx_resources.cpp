/*
 * Draws the icons and the effect list's images from simple shapes and registers a builder function
 * for each resource number. A builder fills a picture shape by shape, later shapes covering
 * earlier ones, so the order of the calls is the stacking order. picture::icon then turns the
 * pixels into a Windows icon, while list_images makes one plain bitmap with a key colour instead
 * of a mask.
 */
#include "fx_resources.h"

#include "resource.h"

#include "controls/resources.h"

#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A square picture of COLORREF pixels; `clear` marks see-through ones.
class picture {
public:
  // RGB leaves the top byte 0, so no drawn colour can equal this value; opaque white is
  // 0x00FFFFFF.
  static constexpr COLORREF CLEAR = 0xFFFFFFFFu;
  explicit picture(int size) : size_(size), px_(std::size_t(size) * size, CLEAR) {}
  int size() const { return size_; }
  // Drops points outside the picture, which lets shapes run over the edge. at has no such check,
  // so its caller must stay within the size.
  void set(int x, int y, COLORREF c) {
    if (x >= 0 && y >= 0 && x < size_ && y < size_) px_[std::size_t(y) * size_ + x] = c;
  }
  COLORREF at(int x, int y) const { return px_[std::size_t(y) * size_ + x]; }
  // Right and bottom are exclusive: box(2, 2, 14, 14) fills 12 x 12 pixels.
  void box(int l, int t, int r, int b, COLORREF c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) set(x, y, c);
  }
  // A disc, lit from the top left.
  void disc(double cx, double cy, double radius, COLORREF c) {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        // Distances are measured from pixel centres, hence the 0.5.
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy > radius * radius) continue;
        // The light peaks a third of the radius up and left of the centre and fades to 0 one
        // radius away from there. With centre 8, 8 and radius 6, pixel (5, 5) lies 0.71 from the
        // peak, so light is 0.88 and each channel rises by 97, at most to 255.
        const double light = std::max(0.0, 1 - std::hypot(dx + radius / 3, dy + radius / 3) / radius);
        set(x, y, lighter(c, int(110 * light)));
      }
  }
  // A filled triangle.
  void triangle(double ax, double ay, double bx, double by, double cx, double cy, COLORREF c) {
    // The sign tells on which side of the line through the two points the pixel lies; 0 means on
    // the line.
    auto side = [](double px, double py, double x1, double y1, double x2, double y2) {
      return (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2);
    };
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy),
                     d3 = side(px, py, cx, cy, ax, ay);
        const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        // A pixel is outside only when the signs are mixed. Corners may thus be given in either
        // turning direction, and pixels on an edge are filled.
        if (!(negative && positive)) set(x, y, c);
      }
  }
  // A thick straight stroke between two points.
  void stroke(double x1, double y1, double x2, double y2, double width, COLORREF c) {
    const double len2 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // t is the place along the stroke nearest to the pixel, 0 at the start and 1 at the end.
        // Clamping it rounds the ends, and a stroke of length 0 becomes a dot instead of a
        // division by 0.
        const double t = len2 == 0 ? 0 : std::clamp(((px - x1) * (x2 - x1) + (py - y1) * (y2 - y1)) / len2, 0.0, 1.0);
        if (std::hypot(px - (x1 + t * (x2 - x1)), py - (y1 + t * (y2 - y1))) <= width / 2) set(x, y, c);
      }
  }
  static COLORREF lighter(COLORREF c, int by) {
    // Adds in int and caps at 255, since a BYTE would wrap round to a dark value.
    auto up = [by](int v) { return BYTE(std::min(255, v + by)); };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
  }

  HICON icon() const {
    std::vector<std::uint32_t> colour(px_.size(), 0);
    // A mask row has one bit per pixel and is padded to whole 16-bit words, as CreateBitmap
    // expects: 2 bytes for 16 pixels, 4 for 32.
    const int mask_stride = ((size_ + 15) / 16) * 2;
    std::vector<BYTE> mask(std::size_t(mask_stride) * size_, 0);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const COLORREF c = at(x, y);
        if (c == CLEAR) {
          // A set mask bit means see-through, and the leftmost pixel is the highest bit: x = 10
          // sets 0x20 in the row's second byte. The colour stays 0 there so that the background is
          // not altered.
          mask[std::size_t(y) * mask_stride + x / 8] |= BYTE(0x80 >> (x % 8));
          continue;
        }
        // COLORREF keeps red in the low byte, the 32-bit bitmap keeps blue there, so the two swap:
        // RED goes from 0x282DCD to 0xCD2D28.
        colour[std::size_t(y) * size_ + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
    ICONINFO info;
    info.xHotspot = info.yHotspot = DWORD(size_ / 2);
    info.hbmColor = CreateBitmap(size_, size_, 1, 32, colour.data());
    info.hbmMask = CreateBitmap(size_, size_, 1, 1, mask.data());
    HICON made = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted here; the icon itself passes to
    // the caller.
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
    return made;
  }

private:
  int size_;
  std::vector<COLORREF> px_;
};

constexpr COLORREF INK = RGB(20, 30, 60);
constexpr COLORREF GREEN = RGB(30, 160, 60);
constexpr COLORREF RED = RGB(205, 45, 40);
constexpr COLORREF BLUE = RGB(40, 100, 210);
constexpr COLORREF GOLD = RGB(230, 170, 30);

// ---- the buttons' icons, 16 x 16 --------------------------------------------------------
HICON band_in_icon() {
  picture p(16);
  p.disc(8, 8, 6.5, INK);
  // The smaller disc leaves a dark rim of 1.5 pixels from the one below it.
  p.disc(8, 8, 5, RGB(40, 210, 70));
  return p.icon();
}
HICON band_out_icon() {
  picture p(16);
  p.disc(8, 8, 6.5, INK);
  p.disc(8, 8, 5, RGB(120, 130, 140));
  return p.icon();
}
HICON delete_icon() {
  picture p(16);
  p.stroke(3, 3, 13, 13, 3, RED);
  p.stroke(13, 3, 3, 13, 3, RED);
  return p.icon();
}
HICON save_icon() {  // a disk
  picture p(16);
  p.box(2, 2, 14, 14, BLUE);
  p.box(5, 2, 11, 6, RGB(235, 240, 250));
  p.box(4, 9, 12, 14, RGB(250, 250, 250));
  p.box(5, 10, 11, 11, INK);
  p.box(5, 12, 11, 13, INK);
  return p.icon();
}
HICON ok_icon() {
  picture p(16);
  p.stroke(2.5, 8.5, 6.5, 12.5, 3, GREEN);
  p.stroke(6.5, 12.5, 13.5, 3.5, 3, GREEN);
  return p.icon();
}
HICON close_icon() {
  picture p(16);
  p.disc(8, 8, 7.5, RED);
  p.stroke(5, 5, 11, 11, 2, RGB(255, 255, 255));
  p.stroke(11, 5, 5, 11, 2, RGB(255, 255, 255));
  return p.icon();
}
// Shared by the checked and unchecked icons, so the box stays in place when the state changes.
picture check_frame() {
  picture p(16);
  p.box(2, 2, 14, 14, INK);
  p.box(3, 3, 13, 13, RGB(250, 250, 246));
  return p;
}
HICON check_in_icon() {
  picture p = check_frame();
  p.stroke(4.5, 8, 7, 11, 2, RED);
  p.stroke(7, 11, 12, 4.5, 2, RED);
  return p.icon();
}
HICON check_out_icon() { return check_frame().icon(); }
HICON move_up_icon() {
  picture p(16);
  p.triangle(8, 2, 14, 9, 2, 9, GREEN);
  p.box(6, 9, 10, 14, GREEN);
  return p.icon();
}
HICON move_down_icon() {
  picture p(16);
  p.triangle(8, 14, 2, 7, 14, 7, GREEN);
  p.box(6, 2, 10, 7, GREEN);
  return p.icon();
}
HICON defaults_icon() {  // a turn back
  picture p(16);
  // Each piece spans 0.09 radians, about 5.2 degrees, slightly more than the step of 5, so the arc
  // has no gaps. Sines are subtracted because y grows downwards, which makes the angle run
  // counter-clockwise.
  for (int a = 40; a <= 320; a += 5) {
    const double r = a * 3.14159265 / 180;
    p.stroke(8 + 5 * std::cos(r), 8 - 5 * std::sin(r), 8 + 5 * std::cos(r + 0.09), 8 - 5 * std::sin(r + 0.09), 2.2,
             BLUE);
  }
  // The arrow head sits on the arc's start at 40 degrees, near (11.8, 4.8).
  p.triangle(11, 1, 15, 6, 9, 7, BLUE);
  return p.icon();
}
HICON save_setup_icon() {
  picture p(16);
  p.box(3, 1, 13, 15, RGB(250, 250, 246));
  p.box(3, 1, 13, 2, INK);
  p.box(3, 14, 13, 15, INK);
  for (int y = 4; y < 12; y += 2) p.box(5, y, 11, y + 1, BLUE);
  p.triangle(9, 9, 15, 9, 12, 14, GREEN);
  return p.icon();
}
HICON load_setup_icon() {  // a folder
  picture p(16);
  p.box(1, 4, 7, 6, GOLD);
  p.box(1, 6, 15, 14, GOLD);
  p.box(3, 8, 15, 14, RGB(250, 210, 90));
  return p.icon();
}
HICON play_icon() {
  picture p(16);
  p.triangle(4, 2, 14, 8, 4, 14, GREEN);
  return p.icon();
}
HICON stop_icon() {
  picture p(16);
  p.box(3, 3, 13, 13, RED);
  return p.icon();
}

// ---- the tabs' icons, 32 x 32 ------------------------------------------------------------
HICON control_tab_icon() {  // switches
  picture p(32);
  for (int k = 0; k < 3; ++k) {
    const int y = 5 + 9 * k;
    p.box(4, y, 28, y + 5, INK);
    p.box(5, y + 1, 27, y + 4, RGB(200, 210, 225));
    // Only the middle switch has its knob on the right and in green.
    p.disc(k == 1 ? 22 : 10, y + 2.5, 4, k == 1 ? GREEN : RED);
  }
  return p.icon();
}
HICON equaliser_tab_icon() {  // bars
  picture p(32);
  const int heights[] = {12, 20, 26, 16, 22, 10};
  for (int k = 0; k < 6; ++k) {
    // Bars are 4 pixels wide with a gap of 1; the sixth starts at 28 and just fits the 32 columns.
    const int x = 3 + 4 * k + k;
    // Each segment takes its colour from its top row. The bar of height 26 starts at row 3 and
    // gets three red, three gold and three green segments.
    for (int y = 29 - heights[k]; y < 29; y += 3) p.box(x, y, x + 4, y + 2, y < 12 ? RED : y < 20 ? GOLD : GREEN);
  }
  return p.icon();
}
HICON delay_tab_icon() {  // a fading echo
  picture p(32);
  // The radii shrink from 6.5 to 5 and 3.5 while the blue gets lighter by 50 a step.
  for (int k = 0; k < 3; ++k) p.disc(8 + 8 * k, 16, 6.5 - 1.5 * k, k == 0 ? BLUE : picture::lighter(BLUE, 50 * k));
  return p.icon();
}
HICON dynamics_tab_icon() {  // a squeezed wave
  picture p(32);
  for (int x = 2; x < 30; ++x) {
    // The amplitude halves from x = 16 on; a stroke uses the one chosen at its left end for both
    // its ends.
    const double env = x < 16 ? 12.0 : 6.0;
    const double y = 16 - env * std::sin((x - 2) * 0.7);
    p.stroke(x, y, x + 1, 16 - env * std::sin((x - 1) * 0.7), 2.5, RED);
  }
  return p.icon();
}
HICON filter_tab_icon() {  // a low shelf curve
  picture p(32);
  for (int x = 2; x < 30; ++x) {
    // A logistic curve: y is about 9 at the left, 16 at x = 16 and close to 23 at the right, which
    // on the screen is a fall.
    const double y = 9 + 14 / (1 + std::exp(-(x - 16) * 0.45));
    const double next = 9 + 14 / (1 + std::exp(-(x + 1 - 16) * 0.45));
    p.stroke(x, y, x + 1, next, 3, GREEN);
  }
  p.box(2, 27, 30, 29, INK);
  return p.icon();
}
HICON library_icon() {  // a loudspeaker with sound
  picture p(32);
  p.box(4, 12, 10, 20, INK);
  p.triangle(9, 12, 18, 4, 18, 16, INK);
  p.triangle(9, 20, 18, 28, 18, 16, INK);
  p.box(5, 13, 9, 19, GOLD);
  for (int k = 0; k < 2; ++k) {
    const double r = 6 + 5 * k;
    // Each piece ends at the angle where the next begins, so the two arcs of radius 6 and 11 are
    // unbroken.
    for (int a = -50; a <= 50; a += 4) {
      const double t = a * 3.14159265 / 180, u = (a + 4) * 3.14159265 / 180;
      p.stroke(17 + r * std::cos(t), 16 + r * std::sin(t), 17 + r * std::cos(u), 16 + r * std::sin(u), 2.2, BLUE);
    }
  }
  return p.icon();
}

// The effect list's two images on the see-through colour: a lit and a dark lamp.
HBITMAP list_images() {
  picture on(16), off(16);
  on.disc(8, 8, 6, RGB(40, 200, 60));
  off.disc(8, 8, 6, RGB(150, 40, 40));
  std::vector<std::uint32_t> px(32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      // Columns 0 to 15 come from the lit lamp, 16 to 31 from the dark one; the list's image
      // indexes depend on this order.
      const COLORREF c = x < 16 ? on.at(x, y) : off.at(x - 16, y);
      // The bitmap carries no mask, so see-through pixels take the key colour, which no lamp may
      // use.
      const COLORREF shown = c == picture::CLEAR ? FX_LIST_IMAGES_KEY : c;
      px[std::size_t(y) * 32 + x] = (GetRValue(shown) << 16) | (GetGValue(shown) << 8) | GetBValue(shown);
    }
  return CreateBitmap(32, 16, 1, 32, px.data());
}

}  // namespace

void fx_register_resources() {
  skin_register_pictures();
  // Pairs a number with the function that draws it. A new builder needs a row here, or its number
  // stays unregistered.
  const std::pair<UINT, platform_icon_builder> icons[] = {
      {IDI_FX_BAND_IN, band_in_icon},
      {IDI_FX_BAND_OUT, band_out_icon},
      {IDI_FX_DELETE, delete_icon},
      {IDI_FX_SAVE, save_icon},
      {IDI_FX_OK, ok_icon},
      {IDI_FX_CLOSE, close_icon},
      {IDI_FX_CHECK_IN, check_in_icon},
      {IDI_FX_CHECK_OUT, check_out_icon},
      {IDI_FX_LIBRARY, library_icon},
      {IDI_FX_MOVE_UP, move_up_icon},
      {IDI_FX_MOVE_DOWN, move_down_icon},
      {IDI_FX_DEFAULTS, defaults_icon},
      {IDI_FX_SAVE_SETUP, save_setup_icon},
      {IDI_FX_LOAD_SETUP, load_setup_icon},
      {IDI_FX_PLAY, play_icon},
      {IDI_FX_STOP, stop_icon},
      {IDI_FX_TAB_CONTROL, control_tab_icon},
      {IDI_FX_TAB_EQUALISER, equaliser_tab_icon},
      {IDI_FX_TAB_DELAY, delay_tab_icon},
      {IDI_FX_TAB_DYNAMICS, dynamics_tab_icon},
      {IDI_FX_TAB_FILTER, filter_tab_icon},
  };
  for (const auto& [id, build] : icons) platform_register_icon(id, build);
  platform_register_bitmap(IDB_FX_LIST_IMAGES, list_images);
}
