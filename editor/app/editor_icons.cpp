// The pictures of the buttons and source tabs of the main window, its unit
// list and its file manager, drawn with GDI on a key-coloured ground that
// becomes the icon's see-through mask.
#include "app/editor_resources.h"

#include "shared/resource.h"

#include "platform/resources.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// No picture may use this magenta for a part that should show, as make() turns every pixel of
// exactly this colour see-through. A colour even one step away stays opaque.
constexpr COLORREF KEY = RGB(255, 0, 255);

// A size x size drawing surface of 32-bit pixels, key-coloured at first.
class icon_canvas {
public:
  // Sets up a memory DC with a bitmap whose pixels the program can read directly, so make() needs
  // no copy out of GDI. The drawing methods all work through this one DC.
  explicit icon_canvas(int size) : size_(size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    // The negative height makes the rows run from the top down, so pixel (x, y) is element y *
    // size + x of the array make() reads. At 32 bits a pixel the rows have no padding.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    // The bitmap owns the pixel memory that bits_ is set to, so the pointer is good only until the
    // bitmap is deleted.
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(bitmap_));
    // Fill and outline are both the key colour, so the border pixels are see-through too until
    // something is drawn over them.
    box(0, 0, size, size, KEY, KEY);
  }
  ~icon_canvas() {
    // The DC's first bitmap goes back in before the delete, because GDI does not delete a bitmap
    // that is still selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap_));
    DeleteDC(dc_);
  }
  // A copy would hold the same DC and bitmap handles, and the second destructor would free them
  // again.
  icon_canvas(const icon_canvas&) = delete;
  icon_canvas& operator=(const icon_canvas&) = delete;

  // Shapes filled in `fill` and outlined in `line` (right and bottom exclusive).
  void box(int l, int t, int r, int b, COLORREF fill, COLORREF line) {
    // GDI leaves out the right and bottom edges: box(1, 1, 15, 15) covers pixels 1 to 14 both
    // ways, with the outline inside that area.
    shape(fill, line, [&] { Rectangle(dc_, l, t, r, b); });
  }
  void round_box(int l, int t, int r, int b, COLORREF fill, COLORREF line) {
    // The corners are rounded by an ellipse 4 pixels wide and 4 high, whatever the size of the
    // box.
    shape(fill, line, [&] { RoundRect(dc_, l, t, r, b, 4, 4); });
  }
  void disc(int l, int t, int r, int b, COLORREF fill, COLORREF line) {
    shape(fill, line, [&] { Ellipse(dc_, l, t, r, b); });
  }
  // Unlike the boxes, the points are pixels of the outline itself, so a shape that should end
  // where a box to r ends needs r - 1. GDI joins the last point to the first, so the list need not
  // repeat it.
  void polygon(std::initializer_list<POINT> points, COLORREF fill, COLORREF line) {
    const std::vector<POINT> p(points);
    shape(fill, line, [&] { Polygon(dc_, p.data(), int(p.size())); });
  }
  // With a pen of width 1 the end point is not drawn: a line from x 6 to 13 sets pixels 6 to 12.
  // Callers therefore end it one pixel further on or where an outline already lies.
  void line(int x0, int y0, int x1, int y1, COLORREF colour, int width = 1) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(pen));
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
    SelectObject(dc_, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
  }
  // A bold character centred in the rectangle.
  void glyph(const char* text, int l, int t, int r, int b, COLORREF colour, int height) {
    // A negative height asks for the height of the characters themselves; a positive one would
    // include the font's inner leading and give smaller letters.
    HFONT font = CreateFontA(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font));
    // Without this the text would be drawn on a filled rectangle in the DC's background colour and
    // cover the shape beneath.
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, colour);
    RECT rect{l, t, r, b};
    // Vertical centring works only together with the single line flag. The length of -1 makes GDI
    // count up to the closing zero.
    DrawTextA(dc_, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc_, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  }

  // The icon: every key-coloured pixel see-through.
  HICON make() const {
    const auto* px = static_cast<const std::uint32_t*>(bits_);
    // A COLORREF keeps red in its low byte while a 32-bit DIB pixel keeps blue there, so the key
    // is rebuilt in pixel order. Magenta reads the same both ways, but another key colour would
    // not match without the swap.
    const std::uint32_t key = (GetRValue(KEY) << 16) | (GetGValue(KEY) << 8) | GetBValue(KEY);
    std::unique_ptr<bool[]> see_through(new bool[std::size_t(size_) * size_]);
    // The top byte of a pixel is not part of its colour, so it is masked off before the
    // comparison.
    for (int i = 0; i < size_ * size_; ++i) see_through[std::size_t(i)] = (px[i] & 0xFFFFFF) == key;
    // The mask is freed when this method returns and the pixels go with the canvas.
    return platform_make_icon(size_, px, see_through.get());
  }

private:
  // The common frame of the filled shapes: it selects a brush and a one pixel pen, runs the
  // caller's GDI call, then restores and frees both. Equal fill and line colours give a shape with
  // no visible outline.
  template <class Draw>
  void shape(COLORREF fill, COLORREF line, Draw draw) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, line);
    HGDIOBJ old_brush = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(brush));
    HGDIOBJ old_pen = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(pen));
    draw();
    // Both old objects are selected again before the deletes, since a brush or pen must not be
    // deleted while a DC still uses it.
    SelectObject(dc_, old_brush);
    SelectObject(dc_, old_pen);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
    DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
  }

  int size_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  // What the DC held before bitmap_ was selected, kept only so the destructor can put it back.
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// The dark blue outline and the off-white paper that the pictures share, so a change here shows in
// many of them at once.
constexpr COLORREF INK = RGB(24, 32, 56);
constexpr COLORREF PAPER = RGB(250, 250, 244);

// A sheet with its top right corner folded. For (2, 1, 14, 16) the outline is cut from (10, 1) to
// (13, 4), and the two lines from (10, 4) up and to the right draw the fold. Right and bottom are
// exclusive, as for a box.
void page(icon_canvas& c, int l, int t, int r, int b) {
  c.polygon({{l, t}, {r - 4, t}, {r - 1, t + 3}, {r - 1, b - 1}, {l, b - 1}}, PAPER, INK);
  c.line(r - 4, t, r - 4, t + 3, INK);
  c.line(r - 4, t + 3, r - 1, t + 3, INK);
}

// Laid out for a 16 x 16 canvas, with the tip in column 8; on the larger canvas it would fill only
// the top left part.
void arrow_up(icon_canvas& c, COLORREF fill) {
  c.polygon({{8, 1}, {15, 8}, {11, 8}, {11, 14}, {5, 14}, {5, 8}, {1, 8}}, fill, INK);
}
void arrow_down(icon_canvas& c, COLORREF fill) {
  // The upward arrow turned over by taking 15 - y for each y: the tip moves from 1 to 14 and the
  // base from 14 to 1.
  c.polygon({{8, 14}, {15, 7}, {11, 7}, {11, 1}, {5, 1}, {5, 7}, {1, 7}}, fill, INK);
}

// Draws the picture of one id on a fresh canvas. Later shapes cover earlier ones, so the order of
// the calls within a case decides what lies in front.
HICON draw(UINT id) {
  // The coordinates in each case are written for the size chosen here and are not scaled. A new
  // picture meant for 32 x 32 must be named in this condition, or all beyond 16 pixels is clipped.
  const int size = id == IDI_VIDEO_TAB || id == IDI_AUDIO ? 32 : 16;
  icon_canvas c(size);
  switch (id) {
    case IDI_MAIN_NEW:
      page(c, 2, 1, 14, 16);
      c.glyph("+", 3, 5, 13, 15, RGB(20, 150, 40), 11);
      break;
    case IDI_MAIN_OPEN:
      c.polygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 14}, {1, 14}}, RGB(236, 184, 48), INK);
      c.polygon({{3, 8}, {15, 8}, {13, 14}, {1, 14}}, RGB(252, 214, 96), INK);
      break;
    case IDI_MAIN_SAVE:
      c.box(1, 1, 15, 15, RGB(40, 90, 190), INK);
      c.box(4, 1, 12, 6, PAPER, INK);
      c.box(4, 9, 12, 15, RGB(200, 210, 230), INK);
      break;
    case IDI_MAIN_FILE_MANAGER:
      c.box(1, 2, 15, 14, PAPER, INK);
      // Three list rows: at y = 5 the bullet covers rows 4 and 5 and columns 3 and 4, with the
      // text line beside it starting in column 6.
      for (int y : {5, 8, 11}) {
        c.box(3, y - 1, 5, y + 1, RGB(40, 140, 220), RGB(40, 140, 220));
        c.line(6, y, 13, y, INK);
      }
      break;
    case IDI_MAIN_MOVE_FORWARD: arrow_up(c, RGB(40, 180, 70)); break;
    case IDI_MAIN_MOVE_BACK: arrow_down(c, RGB(230, 140, 30)); break;
    case IDI_MAIN_COPY:
      page(c, 1, 1, 11, 12);
      // The second sheet lies over the first, which stays visible only at the left and top.
      page(c, 5, 4, 15, 16);
      break;
    case IDI_MAIN_PASTE:
      c.round_box(2, 2, 14, 16, RGB(176, 120, 64), INK);
      c.box(5, 1, 11, 4, RGB(200, 200, 200), INK);
      page(c, 6, 6, 15, 16);
      break;
    case IDI_MAIN_WEB_SITE:
      c.disc(1, 1, 15, 15, RGB(60, 140, 230), INK);
      // The narrow ellipse inside the globe has the globe's own fill, so only its pale outline
      // shows, as two meridians.
      c.disc(5, 1, 11, 15, RGB(60, 140, 230), RGB(200, 230, 255));
      c.line(1, 8, 15, 8, RGB(200, 230, 255));
      c.line(3, 4, 13, 4, RGB(200, 230, 255));
      c.line(3, 12, 13, 12, RGB(200, 230, 255));
      break;
    case IDI_MAIN_MAIL:
      c.box(1, 3, 15, 13, PAPER, INK);
      c.line(1, 3, 8, 9, INK);
      c.line(8, 9, 15, 3, INK);
      break;
    case IDI_MAIN_HELP:
      c.disc(0, 0, 16, 16, RGB(40, 110, 210), INK);
      c.glyph("?", 0, 0, 16, 16, RGB(255, 255, 255), 13);
      break;
    case IDI_MAIN_ABOUT:
      c.disc(0, 0, 16, 16, RGB(30, 160, 120), INK);
      c.glyph("i", 0, 0, 16, 16, RGB(255, 255, 255), 13);
      break;
    case IDI_CANCEL:
      c.disc(0, 0, 16, 16, RGB(210, 40, 40), INK);
      c.line(4, 4, 12, 12, RGB(255, 255, 255), 2);
      c.line(12, 4, 4, 12, RGB(255, 255, 255), 2);
      break;
    case IDI_STOP: c.box(2, 2, 14, 14, RGB(210, 40, 40), INK); break;
    case IDI_PLAY: c.polygon({{3, 1}, {14, 8}, {3, 15}}, RGB(40, 180, 70), INK); break;
    case IDI_DELETE:
      c.box(3, 4, 13, 16, RGB(200, 200, 208), INK);
      c.box(1, 2, 15, 4, RGB(200, 200, 208), INK);
      c.box(6, 0, 10, 2, RGB(200, 200, 208), INK);
      for (int x : {6, 8, 10}) c.line(x, 6, x, 14, INK);
      break;
    case IDI_ADD_VOLUME:
      // A loudspeaker with its sound.
      c.polygon({{1, 6}, {5, 6}, {10, 2}, {10, 14}, {5, 10}, {1, 10}}, RGB(236, 184, 48), INK);
      c.line(12, 5, 14, 3, INK);
      c.line(12, 8, 15, 8, INK);
      c.line(12, 11, 14, 13, INK);
      break;
    case IDI_ADD_VOICE_FILTER:
      // A microphone.
      c.round_box(5, 1, 11, 10, RGB(200, 200, 208), INK);
      c.line(8, 10, 8, 14, INK);
      c.line(4, 14, 12, 14, INK);
      break;
    case IDI_ADD_SOUND_EFFECT:
      // A note.
      c.disc(2, 10, 8, 16, RGB(40, 140, 220), INK);
      c.line(7, 2, 7, 13, INK, 2);
      c.line(7, 2, 13, 5, INK, 2);
      break;
    case IDI_ADD_FILTER:
      // A pass band over its axis.
      c.line(1, 14, 15, 14, INK);
      c.polygon({{1, 13}, {4, 4}, {12, 4}, {15, 13}}, RGB(40, 180, 70), INK);
      break;
    case IDI_CHANGE:
      // Two arrows round each other.
      c.line(3, 5, 12, 5, RGB(40, 140, 220), 2);
      c.polygon({{12, 2}, {15, 5}, {12, 8}}, RGB(40, 140, 220), INK);
      c.line(4, 11, 13, 11, RGB(210, 40, 40), 2);
      c.polygon({{4, 8}, {1, 11}, {4, 14}}, RGB(210, 40, 40), INK);
      break;
    case IDI_MOVE_UP: arrow_up(c, RGB(40, 140, 220)); break;
    case IDI_MOVE_DOWN: arrow_down(c, RGB(40, 140, 220)); break;
    case IDI_MODIFY:
      // A pencil across a page.
      page(c, 1, 1, 12, 16);
      c.polygon({{6, 13}, {7, 10}, {14, 3}, {16, 5}, {9, 12}}, RGB(236, 184, 48), INK);
      break;
    case IDI_EDIT:
      c.box(1, 3, 15, 13, RGB(52, 60, 84), INK);
      c.box(3, 5, 13, 11, RGB(120, 200, 255), RGB(120, 200, 255));
      c.line(3, 14, 13, 14, RGB(236, 184, 48), 2);
      break;
    case IDI_ADD_OVERLAY:
      // A picture with a plus: add an overlay.
      c.box(1, 3, 13, 13, RGB(120, 200, 255), INK);
      c.polygon({{2, 12}, {6, 7}, {9, 10}, {12, 12}}, RGB(40, 160, 70), RGB(40, 160, 70));
      c.glyph("+", 6, 4, 16, 16, RGB(230, 40, 40), 12);
      break;
    case IDI_ADD_SHAPE:
      c.disc(1, 1, 10, 10, RGB(255, 204, 36), INK);
      c.box(6, 6, 15, 15, RGB(120, 200, 255), INK);
      break;
    case IDI_ADD_ADJUSTMENT:
      // Three sliders: adjust the picture.
      for (int y : {3, 8, 13}) c.line(1, y, 15, y, INK);
      // The knobs come after the tracks so that they cover them; each sits at a different place
      // along its line.
      c.box(3, 1, 6, 5, RGB(230, 40, 40), INK);
      c.box(9, 6, 12, 10, RGB(40, 160, 70), INK);
      c.box(5, 11, 8, 15, RGB(40, 110, 210), INK);
      break;
    case IDI_ADD_FILE:
      page(c, 1, 1, 12, 16);
      c.glyph("+", 6, 6, 16, 16, RGB(20, 150, 40), 12);
      break;
    case IDI_RENDER:
      c.box(1, 3, 9, 13, PAPER, INK);
      c.polygon({{9, 4}, {15, 8}, {9, 12}}, RGB(255, 140, 30), INK);
      break;
    case IDI_OUTPUT_SETTINGS:
      c.box(1, 2, 15, 14, RGB(40, 40, 48), INK);
      // Film holes are two pixels wide and repeat every three, once near the top edge and once
      // near the bottom.
      for (int x = 2; x < 15; x += 3) {
        c.box(x, 3, x + 2, 5, PAPER, PAPER);
        c.box(x, 11, x + 2, 13, PAPER, PAPER);
      }
      c.polygon({{6, 6}, {11, 8}, {6, 10}}, RGB(255, 204, 36), RGB(255, 204, 36));
      break;
    case IDI_VIDEO_TAB:
      c.round_box(2, 7, 24, 26, RGB(52, 60, 84), INK);
      c.polygon({{24, 12}, {31, 8}, {31, 25}, {24, 21}}, RGB(52, 60, 84), INK);
      c.disc(6, 10, 16, 20, RGB(120, 200, 255), INK);
      break;
    case IDI_AUDIO:
      c.polygon({{3, 12}, {9, 12}, {17, 5}, {17, 27}, {9, 20}, {3, 20}}, RGB(52, 60, 84), INK);
      // Each sound wave is two straight strokes meeting at y = 16, the middle of the 32 pixel
      // canvas.
      c.line(21, 10, 24, 16, RGB(40, 160, 230), 2);
      c.line(24, 16, 21, 22, RGB(40, 160, 230), 2);
      c.line(25, 6, 29, 16, RGB(40, 160, 230), 2);
      c.line(29, 16, 25, 26, RGB(40, 160, 230), 2);
      break;
    // An id without a case leaves the ground untouched, so its icon is entirely see-through rather
    // than an error.
    default: break;
  }
  return c.make();
}

// Turns an id into a function without parameters, the form in which the pictures are registered.
// The id is fixed at compile time, so every icon needs its own instance and the id must be a
// constant.
template <UINT ID>
HICON build() {
  return draw(ID);
}

}  // namespace

// Hands over functions, so this routine itself draws nothing. A new icon needs both a case in
// draw() and a row here: without the row it is not registered from here, and without the case it
// comes out blank.
void editor_register_button_icons() {
  platform_register_icon(IDI_MAIN_NEW, build<IDI_MAIN_NEW>);
  platform_register_icon(IDI_MAIN_OPEN, build<IDI_MAIN_OPEN>);
  platform_register_icon(IDI_MAIN_SAVE, build<IDI_MAIN_SAVE>);
  platform_register_icon(IDI_MAIN_FILE_MANAGER, build<IDI_MAIN_FILE_MANAGER>);
  platform_register_icon(IDI_MAIN_MOVE_FORWARD, build<IDI_MAIN_MOVE_FORWARD>);
  platform_register_icon(IDI_MAIN_MOVE_BACK, build<IDI_MAIN_MOVE_BACK>);
  platform_register_icon(IDI_MAIN_COPY, build<IDI_MAIN_COPY>);
  platform_register_icon(IDI_MAIN_PASTE, build<IDI_MAIN_PASTE>);
  platform_register_icon(IDI_MAIN_WEB_SITE, build<IDI_MAIN_WEB_SITE>);
  platform_register_icon(IDI_MAIN_MAIL, build<IDI_MAIN_MAIL>);
  platform_register_icon(IDI_MAIN_HELP, build<IDI_MAIN_HELP>);
  platform_register_icon(IDI_MAIN_ABOUT, build<IDI_MAIN_ABOUT>);
  platform_register_icon(IDI_CANCEL, build<IDI_CANCEL>);
  platform_register_icon(IDI_STOP, build<IDI_STOP>);
  platform_register_icon(IDI_PLAY, build<IDI_PLAY>);
  platform_register_icon(IDI_DELETE, build<IDI_DELETE>);
  platform_register_icon(IDI_ADD_VOLUME, build<IDI_ADD_VOLUME>);
  platform_register_icon(IDI_ADD_VOICE_FILTER, build<IDI_ADD_VOICE_FILTER>);
  platform_register_icon(IDI_ADD_SOUND_EFFECT, build<IDI_ADD_SOUND_EFFECT>);
  platform_register_icon(IDI_ADD_FILTER, build<IDI_ADD_FILTER>);
  platform_register_icon(IDI_CHANGE, build<IDI_CHANGE>);
  platform_register_icon(IDI_MOVE_UP, build<IDI_MOVE_UP>);
  platform_register_icon(IDI_MOVE_DOWN, build<IDI_MOVE_DOWN>);
  platform_register_icon(IDI_MODIFY, build<IDI_MODIFY>);
  platform_register_icon(IDI_EDIT, build<IDI_EDIT>);
  platform_register_icon(IDI_ADD_FILE, build<IDI_ADD_FILE>);
  platform_register_icon(IDI_ADD_OVERLAY, build<IDI_ADD_OVERLAY>);
  platform_register_icon(IDI_ADD_SHAPE, build<IDI_ADD_SHAPE>);
  platform_register_icon(IDI_ADD_ADJUSTMENT, build<IDI_ADD_ADJUSTMENT>);
  platform_register_icon(IDI_RENDER, build<IDI_RENDER>);
  platform_register_icon(IDI_OUTPUT_SETTINGS, build<IDI_OUTPUT_SETTINGS>);
  platform_register_icon(IDI_VIDEO_TAB, build<IDI_VIDEO_TAB>);
  platform_register_icon(IDI_AUDIO, build<IDI_AUDIO>);
}
