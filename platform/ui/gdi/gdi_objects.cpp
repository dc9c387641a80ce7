// Pens, brushes, fonts, stock objects and system colours.
#include "gdi.h"

namespace ui_detail {
namespace {

// Makes pens, brushes and fonts and keeps GDI objects behind handles in one locked table. The
// Create functions fill in an object and pass it to add_object; drawing code gets it back through
// find_object or object_as, which give null for an unknown handle or another type. Stock objects
// and system colour brushes are built together on first use and carry a flag that makes
// remove_object leave them in the table.
handle_table<HGDIOBJ, gdi_object>& objects() {
  static handle_table<HGDIOBJ, gdi_object> t(0x40000);
  return t;
}

}  // namespace

HGDIOBJ add_object(std::shared_ptr<gdi_object> object) { return objects().add(std::move(object)); }

std::shared_ptr<gdi_object> find_object(HGDIOBJ handle) { return objects().find(handle); }

// Stock objects outlive every DeleteObject.
bool remove_object(HGDIOBJ handle) {
  return objects().remove(handle, [](const gdi_object& o) { return o.stock; });
}

// A COLORREF has red in its lowest byte and a QRgb has blue there, so colours must pass through
// these two functions: 0x0000FF is red here and 0xFFFF0000 as a QRgb. The way back drops the
// alpha.
QColor to_qcolor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF from_qrgb(QRgb c) { return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c))); }

}  // namespace ui_detail

using namespace ui_detail;

namespace {

HGDIOBJ make_pen(int style, int width, COLORREF colour, bool stock) {
  auto p = std::make_shared<pen_object>();
  p->type = OBJ_PEN;
  p->style = style;
  // Widths of 0 and below become 1, so draw_box and LineTo can count on at least one pixel.
  p->width = width < 1 ? 1 : width;
  p->colour = colour & 0xFFFFFF;
  p->stock = stock;
  return add_object(p);
}

// A hollow brush is a real object with a valid handle; brush_of and FillRect test the flag before
// they look at the colour.
HGDIOBJ make_brush(bool hollow, COLORREF colour, bool stock) {
  auto b = std::make_shared<brush_object>();
  b->type = OBJ_BRUSH;
  b->hollow = hollow;
  b->colour = colour & 0xFFFFFF;
  b->stock = stock;
  return add_object(b);
}

// The classic grey scheme that the skins' colours were chosen against.
constexpr COLORREF SYSTEM_COLOURS[] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225)};
constexpr int SYSTEM_COLOUR_COUNT = sizeof(SYSTEM_COLOURS) / sizeof(SYSTEM_COLOURS[0]);

// Slots that the constructor does not fill stay null, and GetStockObject hands that null on. The
// size of 20 must agree with the range check there.
struct stock_table {
  HGDIOBJ objects[20] = {};
  HBRUSH colour_brushes[SYSTEM_COLOUR_COUNT] = {};
  stock_table() {
    objects[WHITE_BRUSH] = make_brush(false, RGB(255, 255, 255), true);
    objects[LTGRAY_BRUSH] = make_brush(false, RGB(192, 192, 192), true);
    objects[GRAY_BRUSH] = make_brush(false, RGB(128, 128, 128), true);
    objects[DKGRAY_BRUSH] = make_brush(false, RGB(64, 64, 64), true);
    objects[BLACK_BRUSH] = make_brush(false, 0, true);
    objects[NULL_BRUSH] = make_brush(true, 0, true);
    objects[WHITE_PEN] = make_pen(PS_SOLID, 1, RGB(255, 255, 255), true);
    objects[BLACK_PEN] = make_pen(PS_SOLID, 1, 0, true);
    objects[NULL_PEN] = make_pen(PS_NULL, 1, 0, true);
    for (int index : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
      auto f = std::make_shared<font_object>();
      f->type = OBJ_FONT;
      f->stock = true;
      f->logfont.lfHeight = index == SYSTEM_FONT ? -16 : -12;
      f->logfont.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
      std::snprintf(f->logfont.lfFaceName, LF_FACESIZE, "%s", index == SYSTEM_FONT ? "System" : "宋体");
      objects[index] = add_object(f);
    }
    // One brush per system colour is made in advance, so GetSysColorBrush gives the same handle
    // each time and callers have nothing to free.
    for (int i = 0; i < SYSTEM_COLOUR_COUNT; ++i)
      colour_brushes[i] = reinterpret_cast<HBRUSH>(make_brush(false, SYSTEM_COLOURS[i], true));
  }
};

// A local static is built once even when several threads ask first, and its constructor puts the
// objects into the handle table.
stock_table& stock() {
  static stock_table t;
  return t;
}

}  // namespace

namespace ui_detail {
bool remove_object(HGDIOBJ handle);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  return reinterpret_cast<HPEN>(make_pen(style, width, colour, false));
}

HBRUSH CreateSolidBrush(COLORREF colour) { return reinterpret_cast<HBRUSH>(make_brush(false, colour, false)); }

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  return reinterpret_cast<HBRUSH>(make_brush(brush->lbStyle == BS_NULL, brush->lbColor, false));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(bitmap));
  if (bm == nullptr) return nullptr;
  auto b = std::make_shared<brush_object>();
  b->type = OBJ_BRUSH;
  // Held over both the conversion and the copy, so no drawing on the bitmap can slip in between.
  std::lock_guard lock(bm->mutex);
  if (bm->is_dib()) bm->load_from_dib();
  // A deep copy: later drawing on the bitmap, or deleting it, does not change the brush.
  b->pattern = bm->image.copy();
  return reinterpret_cast<HBRUSH>(add_object(b));
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 20) return nullptr;
  return stock().objects[index];
}

// An index out of range gives 0, which cannot be told from a real black; GetSysColorBrush gives
// null instead.
COLORREF GetSysColor(int index) { return index >= 0 && index < SYSTEM_COLOUR_COUNT ? SYSTEM_COLOURS[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
  return index >= 0 && index < SYSTEM_COLOUR_COUNT ? stock().colour_brushes[index] : nullptr;
}

DWORD GetObjectType(HGDIOBJ object) {
  auto o = find_object(object);
  return o == nullptr ? 0 : o->type;
}

BOOL DeleteObject(HGDIOBJ object) {
  // A selected object stays alive with the DC that holds it (shared ownership).
  return remove_object(object) ? TRUE : FALSE;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) return nullptr;
  auto f = std::make_shared<font_object>();
  f->type = OBJ_FONT;
  f->logfont = *font;
  // The caller's face name may fill the whole array, so the last byte is forced to zero to end the
  // string.
  f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  return reinterpret_cast<HFONT>(add_object(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality, DWORD pitch,
                  LPCSTR face) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strike);
  lf.lfCharSet = BYTE(charset);
  if (face != nullptr) std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
  return CreateFontIndirectA(&lf);
}

HFONT platform_create_point_font(int tenths_of_point, LPCSTR face, HDC) {
  // 96 pixels per inch: tenths of a point to pixels.
  LOGFONTA lf;
  // Adding half of 720 rounds to the nearest pixel: 110 tenths give 10920 / 720 = 15, where the
  // exact value is 14.67. The minus sign asks for character height and not cell height.
  lf.lfHeight = -((tenths_of_point * 96 + 360) / 720);
  if (face != nullptr) std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
  return CreateFontIndirectA(&lf);
}
