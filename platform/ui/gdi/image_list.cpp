// Image lists: equal-sized pictures with transparency, drawn by index.
#include "gdi.h"

#include "platform/commctrl.h"

#include <functional>

using namespace ui_detail;

namespace {

// Keeps lists of equal-sized ARGB pictures behind handles and draws them by index. Bitmaps enter
// through add_strip, which cuts a wide strip into pictures and asks a predicate which pixels are
// transparent; icons enter through ImageList_ReplaceIcon, which renders them over a key colour.
// From then on transparency is just alpha 0, so drawing needs no mask, and ImageList_GetIcon
// rebuilds a mask from the alpha.
struct image_list_object : gdi_object {
  int cx = 16, cy = 16;
  // Set from ILC_MASK at creation. Without it ImageList_Add ignores the mask bitmap;
  // ImageList_AddMasked does not look at it.
  bool masked = false;
  std::vector<QImage> images;  // ARGB
};

std::shared_ptr<image_list_object> list_of(HIMAGELIST h) {
  return object_as<image_list_object>(reinterpret_cast<HGDIOBJ>(h));
}

// Reads a bitmap under its lock, refreshing a DIB section's image from its memory first. The
// result is ARGB because the callers mark transparent pixels through alpha. A handle that gives no
// bitmap yields a null image, which add_strip refuses.
QImage pixels_of(HBITMAP b) {
  auto bm = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(b));
  if (bm == nullptr) return {};
  std::lock_guard lock(bm->mutex);
  if (bm->is_dib()) bm->load_from_dib();
  return bm->image.convertToFormat(QImage::Format_ARGB32);
}

// Appends the pictures found side by side in the strip and returns the index of the first, or -1
// if the strip is null or narrower than one picture. The predicate is given strip coordinates, not
// those of the single picture.
int add_strip(image_list_object& list, QImage strip, const std::function<bool(int, int)>& transparent) {
  if (strip.isNull() || strip.width() < list.cx) return -1;
  int first = static_cast<int>(list.images.size());
  // Columns left over at the right are dropped: with cx = 16 a strip 40 wide gives pictures at 0
  // and 16, since 32 + 16 exceeds 40.
  for (int x0 = 0; x0 + list.cx <= strip.width(); x0 += list.cx) {
    QImage one = strip.copy(x0, 0, list.cx, list.cy);
    for (int y = 0; y < one.height(); ++y)
      for (int x = 0; x < one.width(); ++x)
        if (transparent(x0 + x, y)) one.setPixel(x, y, 0);
    list.images.push_back(one);
  }
  return first;
}

}  // namespace

// Sizes outside 1 to 4096 are refused. The initial and growth counts are unnamed and unused, as
// the vector grows by itself.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  auto list = std::make_shared<image_list_object>();
  list->type = 101;
  list->cx = cx;
  list->cy = cy;
  list->masked = (flags & ILC_MASK) != 0;
  return reinterpret_cast<HIMAGELIST>(add_object(list));
}

BOOL ImageList_Destroy(HIMAGELIST h) { return list_of(h) != nullptr && DeleteObject(reinterpret_cast<HGDIOBJ>(h)); }

int ImageList_GetImageCount(HIMAGELIST h) {
  auto list = list_of(h);
  return list == nullptr ? 0 : static_cast<int>(list->images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  auto list = list_of(h);
  if (list == nullptr) return FALSE;
  if (cx != nullptr) *cx = list->cx;
  if (cy != nullptr) *cy = list->cy;
  return TRUE;
}

// White mask pixels become transparent. Pixels that the mask does not reach stay opaque, and so
// does the whole strip without a mask. Returns the first new index or -1.
int ImageList_Add(HIMAGELIST h, HBITMAP images, HBITMAP mask) {
  auto list = list_of(h);
  if (list == nullptr) return -1;
  QImage m = mask != nullptr && list->masked ? pixels_of(mask) : QImage();
  return add_strip(*list, pixels_of(images), [&](int x, int y) {
    return !m.isNull() && m.rect().contains(x, y) && (m.pixel(x, y) & 0xFFFFFF) != 0;
  });
}

// Pixels of exactly the key colour become transparent; the comparison leaves alpha out.
int ImageList_AddMasked(HIMAGELIST h, HBITMAP images, COLORREF key) {
  auto list = list_of(h);
  if (list == nullptr) return -1;
  QImage strip = pixels_of(images);
  QRgb k = to_qcolor(key).rgb() & 0xFFFFFF;
  return add_strip(*list, strip, [&](int x, int y) { return (strip.pixel(x, y) & 0xFFFFFF) == k; });
}

// Stores the icon, stretched to the list's size, at index. An index outside the list, such as -1,
// appends instead. Returns the index used, or -1 on a null icon or a bad list; the icon stays with
// the caller.
int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon) {
  auto list = list_of(h);
  if (list == nullptr || icon == nullptr) return -1;
  QImage picture(list->cx, list->cy, QImage::Format_ARGB32);
  // A new QImage has undefined contents, and the loop below writes just the pixels that the icon
  // covered.
  picture.fill(Qt::transparent);
  HBITMAP b = CreateCompatibleBitmap(nullptr, list->cx, list->cy);
  // Draw the icon over a key colour, then take the key back out.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(b));
  RECT r{0, 0, list->cx, list->cy};
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 254));
  FillRect(dc, &r, key);
  DrawIconEx(dc, 0, 0, icon, list->cx, list->cy, 0, nullptr, DI_NORMAL);
  // Must be read before the bitmap is deleted below.
  QImage drawn = pixels_of(b);
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  DeleteObject(reinterpret_cast<HGDIOBJ>(key));
  // Pixels still in the key colour are background and stay transparent; the others are copied with
  // full alpha.
  for (int y = 0; y < list->cy; ++y)
    for (int x = 0; x < list->cx; ++x)
      if (from_qrgb(drawn.pixel(x, y)) != RGB(255, 0, 254)) picture.setPixel(x, y, drawn.pixel(x, y) | 0xFF000000u);
  if (index >= 0 && index < static_cast<int>(list->images.size())) {
    list->images[index] = picture;
    return index;
  }
  list->images.push_back(picture);
  return static_cast<int>(list->images.size()) - 1;
}

// An index of -1 empties the list. Removing a single picture moves the later ones down by one, so
// indexes the caller has kept beyond it must be adjusted.
BOOL ImageList_Remove(HIMAGELIST h, int index) {
  auto list = list_of(h);
  if (list == nullptr) return FALSE;
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC dc, int x, int y, UINT) {
  auto list = list_of(h);
  if (list == nullptr || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  QImage picture = list->images[index];
  return draw_on(dc, [&](QPainter& p) { p.drawImage(x, y, picture); }) ? TRUE : FALSE;
}

// Makes a separate icon from one picture, for the caller to destroy. Later changes to the list do
// not affect it.
HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT) {
  auto list = list_of(h);
  if (list == nullptr || index < 0 || index >= static_cast<int>(list->images.size())) return nullptr;
  const QImage& picture = list->images[index];
  HBITMAP colour = CreateCompatibleBitmap(nullptr, list->cx, list->cy);
  HBITMAP mask = CreateBitmap(list->cx, list->cy, 1, 1, nullptr);
  auto c = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(colour));
  auto m = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(mask));
  for (int y = 0; y < list->cy; ++y)
    for (int x = 0; x < list->cx; ++x) {
      QRgb p = picture.pixel(x, y);
      c->image.setPixel(x, y, 0xFF000000u | (p & 0xFFFFFF));
      // White marks transparent, the convention CreateIconIndirect reads.
      m->image.setPixel(x, y, qAlpha(p) == 0 ? 0xFFFFFFFFu : 0xFF000000u);
    }
  ICONINFO info;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(reinterpret_cast<HGDIOBJ>(colour));
  DeleteObject(reinterpret_cast<HGDIOBJ>(mask));
  return icon;
}
