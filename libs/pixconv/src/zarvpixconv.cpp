#include "zarvpixconv.h"

#include <cstring>

#include "picture/dibimage.h"

namespace {

// One picture for the life of the loaded library; the caller's buffer is
// copied in, adjusted and copied back.
Cdibimage g_picture;
int g_pic_size = 0;
LONG g_progress = 0;

}  // namespace

int WEP(int) { return 1; }

int zarvpic_init(int width, int height, int bpp) {
  if (!g_picture.create(width, height, bpp)) {
    // A size the picture cannot take leaves no picture: only an empty
    // buffer matches it.
    g_picture = Cdibimage();
    g_pic_size = 0;
    return 0;
  }
  g_pic_size = Cdibimage::row_bytes(g_picture.depth(), g_picture.width()) * g_picture.height();
  return g_pic_size;
}

int zarvpic_close() { return 0; }

int zarvpic_change(unsigned char* pixels, int len, int type, int a, int b, int c) {
  if (len != g_pic_size) return -1;
  if (type < ZARVPIC_RGB || type > ZARVPIC_BRIGHTNESS_CONTRAST || len == 0) return 0;
  std::memcpy(g_picture.bits, pixels, static_cast<size_t>(len));
  switch (type) {
    case ZARVPIC_RGB: g_picture.adjust_rgb(a, b, c, &g_progress); break;
    case ZARVPIC_HUE_SATURATION: g_picture.adjust_hue_saturation(a, b, &g_progress); break;
    case ZARVPIC_BRIGHTNESS_CONTRAST:
      g_picture.adjust_brightness(a, &g_progress);
      g_picture.adjust_contrast(b, &g_progress);
      break;
  }
  std::memcpy(pixels, g_picture.bits, static_cast<size_t>(len));
  return 0;
}
