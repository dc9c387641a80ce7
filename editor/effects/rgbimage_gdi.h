// Conversions between Crgbimage pictures and the platform's bitmaps and
// device contexts: the views draw frames and thumbnails through these.
#pragma once

#include "picture/rgbimage.h"

#include <memory>

// A device-dependent bitmap of the picture, or of its part (copied first
// into a black picture of the part's size). The caller deletes it.
HBITMAP img_make_bitmap(const Crgbimage& picture, const RECT* part = nullptr);
// The bitmap's pixels as a picture; none when they cannot be read.
std::unique_ptr<Crgbimage> img_from_bitmap(HBITMAP bitmap);
// Stretches the whole picture into dest of hdc.
void img_draw_stretch(HDC hdc, const RECT& dest, const Crgbimage& picture);
// flags 1: the BMP file `name`; flags 2: the bitmap resource `name` of
// `module`; any other flags, or a bitmap that cannot be loaded: none.
std::unique_ptr<Crgbimage> img_load_bitmap(HINSTANCE module, LPCSTR name, int flags);
// The rectangle of hdc as a picture; none on failure.
std::unique_ptr<Crgbimage> img_grab_dc(HDC hdc, const RECT& rect);
