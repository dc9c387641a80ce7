/*
 * Reads a still picture or an animated GIF from disk into a loaded_picture, choosing the decoder
 * by the file's first 16 bytes and not by its extension. picture_load checks the path, reads those
 * bytes and passes the file to one of three loaders. Each loader replaces the stored picture only
 * after its decode succeeded, so a failed load leaves the earlier one in place. The result is the
 * positive type, or a negative code.
 */
#include "videoedit/picture_loading.h"

#include <cstdio>
#include <cstring>

#include "effects/jpeg_helpers.h"
#include "effects/rgbimage_gdi.h"
#include "videoedit/gif_compositor.h"

int picture_detect_type(const std::uint8_t b[16]) {
  int type = PICLOAD_UNKNOWN;
  if (std::memcmp(b + 6, "JFIF", 4) == 0 || std::memcmp(b + 6, "Exif", 4) == 0) type = PICLOAD_JPEG;
  if (std::memcmp(b, "GIF8", 4) == 0 && (b[4] == '9' || b[4] == '7') && b[5] == 'a') type = PICLOAD_GIF;
  if (b[0] == 'B' && b[1] == 'M') type = PICLOAD_BMP;
  // The mask accepts every APPn marker: FF D8 FF E1 gives E1 & F0 = E0 and is a JPEG.
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && (b[3] & 0xF0) == 0xE0) type = PICLOAD_JPEG;
  return type;
}

namespace {

int load_jpeg(const char* path, loaded_picture& into) {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char[]> rgb(jpeg_load_file(path, &w, &h));
  if (!rgb || w <= 0 || h <= 0) return PICLOAD_FAILED;
  auto picture = std::make_unique<Crgbimage>(w, h, 0xFFFFFF);
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = rgb.get() + static_cast<std::size_t>(y) * w * 3;
    BYTE* dst = picture->row(y);
    for (int x = 0; x < w; ++x) {
      // The decoder delivers red first while Crgbimage keeps blue first, so the outer bytes change
      // places.
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  into.picture = std::move(picture);
  into.anim_count = 1;
  return PICLOAD_JPEG;
}

int load_bmp(const char* path, loaded_picture& into) {
  std::unique_ptr<Crgbimage> bitmap = img_load_bitmap(nullptr, path, 1);
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return PICLOAD_FAILED;
  into.picture = std::move(bitmap);
  into.anim_count = 1;
  return PICLOAD_BMP;
}

int load_gif(const char* path, bool animate, loaded_picture& into) {
  gif_pictures gif;
  const int n = gif_load_pictures(path, animate, gif);
  if (n <= 0 || gif.frames.empty()) return PICLOAD_FAILED;
  // A copy, not a move: the frames themselves may go into anim_frames below, and picture must own
  // its pixels separately.
  into.picture = std::make_unique<Crgbimage>(*gif.frames.back());
  into.anim_frames.clear();
  if (n >= 2) into.anim_frames = std::move(gif.frames);
  into.anim_count = n >= 2 ? n : 1;
  return PICLOAD_GIF;
}

}  // namespace

// A path, length or type error returns before into is touched, so the earlier animation stays
// valid then.
int picture_load(const char* path, bool animate, loaded_picture& into) {
  if (path == nullptr || std::strlen(path) < 4) return PICLOAD_BAD_PATH;
  std::uint8_t head[16];
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return PICLOAD_FAILED;
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (got < sizeof head) return PICLOAD_TOO_SHORT;
  const int type = picture_detect_type(head);
  if (type == PICLOAD_UNKNOWN) return type;
  // From here on the frames of an earlier animation no longer count, even
  // when this load fails.
  into.anim_count = 0;
  if (type == PICLOAD_JPEG) return load_jpeg(path, into);
  if (type == PICLOAD_BMP) return load_bmp(path, into);
  return load_gif(path, animate, into);
}
