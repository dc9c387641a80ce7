/*
 * Carries pixels between Crgbimage pictures and GDI objects in both directions. Outbound,
 * img_make_bitmap builds a bitmap in the screen's format and img_draw_stretch paints it through a
 * temporary memory context. Inbound, img_grab_dc and img_load_bitmap first obtain a bitmap and
 * hand it to img_from_bitmap, which reads the pixels out. Temporary bitmaps are deleted by the
 * function that obtained them, while the one img_make_bitmap returns passes to its caller.
 */
#include "effects/rgbimage_gdi.h"

#include "platform/resources.h"

#include <cstdlib>

namespace {

// The screen's device context, released on every path.
struct screen_dc {
  HDC dc = GetDC(nullptr);
  screen_dc() = default;
  // A copy would release the same context twice.
  screen_dc(const screen_dc&) = delete;
  screen_dc& operator=(const screen_dc&) = delete;
  ~screen_dc() {
    if (dc) ReleaseDC(nullptr, dc);
  }
};

}  // namespace

HBITMAP img_make_bitmap(const Crgbimage& pic, const RECT* part) {
  if (part) {
    Crgbimage tmp(part->right - part->left, part->bottom - part->top);
    RECT r = *part;
    img_blit(tmp, 0, 0, pic, r);
    // The null part ends the recursion after one step.
    return img_make_bitmap(tmp, nullptr);
  }
  if (pic.width <= 0 || pic.height <= 0) return nullptr;
  screen_dc screen;
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, pic.width, pic.height);
  if (!bitmap) return nullptr;
  BITMAPINFO info{};
  img_bitmap_info(pic, &info.bmiHeader);
  SetDIBits(screen.dc, bitmap, 0, static_cast<UINT>(pic.height), pic.data.data(), &info, DIB_RGB_COLORS);
  return bitmap;
}

std::unique_ptr<Crgbimage> img_from_bitmap(HBITMAP bitmap) {
  screen_dc screen;
  BITMAPINFO info{};
  // With a bit count of 0 and no buffer, GetDIBits fills in the header alone, which gives the size
  // to allocate.
  info.bmiHeader.biBitCount = 0;
  if (GetDIBits(screen.dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) <= 0) return nullptr;
  const int w = info.bmiHeader.biWidth, h = std::abs(info.bmiHeader.biHeight);
  auto pic = std::make_unique<Crgbimage>(w, h);
  // Bottom-up rows, then turned top-down.
  img_bitmap_info(*pic, &info.bmiHeader);
  info.bmiHeader.biHeight = h;
  if (GetDIBits(screen.dc, bitmap, 0, static_cast<UINT>(h), pic->data.data(), &info, DIB_RGB_COLORS) != h)
    return nullptr;
  img_flip(*pic, 2);
  return pic;
}

void img_draw_stretch(HDC hdc, const RECT& dest, const Crgbimage& pic) {
  HBITMAP bitmap = img_make_bitmap(pic);
  if (!bitmap) return;
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(memory, reinterpret_cast<HGDIOBJ>(bitmap));
  SetStretchBltMode(hdc, COLORONCOLOR);
  StretchBlt(hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory, 0, 0, pic.width,
             pic.height, SRCCOPY);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
}

std::unique_ptr<Crgbimage> img_grab_dc(HDC hdc, const RECT& rect) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(hdc, w, h);
  if (!bitmap) return nullptr;
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(memory, reinterpret_cast<HGDIOBJ>(bitmap));
  BitBlt(memory, 0, 0, w, h, hdc, rect.left, rect.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a context, so it is taken out before
  // img_from_bitmap reads it.
  SelectObject(memory, old);
  DeleteDC(memory);
  std::unique_ptr<Crgbimage> pic = img_from_bitmap(bitmap);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  return pic;
}

std::unique_ptr<Crgbimage> img_load_bitmap(HINSTANCE module, LPCSTR name, int flags) {
  HANDLE loaded = nullptr;
  if (flags == 1)
    loaded = LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  else if (flags == 2)
    loaded = LoadImageA(module, name, IMAGE_BITMAP, 0, 0, 0);
  if (loaded == nullptr) return nullptr;
  HBITMAP bitmap = static_cast<HBITMAP>(loaded);
  std::unique_ptr<Crgbimage> pic = img_from_bitmap(bitmap);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  return pic;
}
