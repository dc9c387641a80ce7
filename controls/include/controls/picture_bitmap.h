// The bitmaps of the skin: a bitmap resource decoded into a screen bitmap,
// with the copies and the shape region the window skin draws from.
#pragma once

#include "platform/afxwin.h"

#include <cstddef>

// A fill colour that means "do not fill before rendering".
inline constexpr COLORREF PICTURE_NO_FILL = 0xFFFFFFFFu;

class Cpicturebitmap : public CBitmap {
public:
  ~Cpicturebitmap() override = default;
  // Decodes bitmap resource `resource_id` (module null: the program's own)
  // into a bitmap compatible with the screen, first filled with `fill`
  // unless it is PICTURE_NO_FILL. FALSE, leaving the object empty, when the
  // object holds a bitmap already, the resource is missing or damaged.
  BOOL load_resource_picture(UINT resource_id, LPCSTR resource_type, HINSTANCE module, COLORREF fill);
  // The same from decoded pixels (rows top first, COLORREF), for pictures
  // read from files: FALSE when the object holds a bitmap already or the
  // size is empty or does not match the pixels.
  BOOL load_pixels(int width, int height, const COLORREF* pixels, std::size_t count, COLORREF fill);
  // Width and height of the bitmap; 0, 0 when empty.
  SIZE size() const;
};

class Cskinbitmap : public Cpicturebitmap {
public:
  ~Cskinbitmap() override = default;
  // Copies `source` of the bitmap (all of it when null) to (x, y) of dc.
  int draw_part(CDC* dc, int x, int y, const RECT* source) const;
  // As draw_part; with `transparent` the pixels of colour `key` leave dc untouched.
  int draw(CDC* dc, int x, int y, const RECT* source, COLORREF key, BOOL transparent) const;
  // Copies the bitmap from its top-left corner into target, unscaled and cut to it.
  int draw_into(CDC* dc, const RECT* target) const;
  // The region of all pixels whose colour differs from key, in bitmap
  // coordinates, one rectangle per horizontal run; the caller owns it.
  HRGN make_region(COLORREF key) const;
};

// A window's background picture from the skin's bitmap resources; null when
// there is none.
HBITMAP skin_load_background(UINT bitmap_id);
// Makes `bitmap` the background held in `background` (deleting the old one)
// and reads its size; a handle that is no bitmap is deleted: FALSE.
BOOL skin_take_background(HBITMAP bitmap, HBITMAP& background, int& width, int& height);

// Copies width x height pixels of `bitmap` from (source_x, source_y) to
// (x, y) of dc, leaving dc's pixels where the bitmap has colour key.
void skin_blit_transparent(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int source_x, int source_y,
                           COLORREF key, HPALETTE palette);
