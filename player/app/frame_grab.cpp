/*
 * Turns raw picture buffers into upright pictures with blue, green, red pixels, and names, stamps
 * and writes them. The two grab_picture functions fill a picture that the caller has already made
 * in the right size; the stamp and the file writer then work on that picture. BMP is written from
 * it directly, while the other formats go through a bottom-up palette bitmap, and GIF is also
 * reduced to 256 colours. The logo is drawn on first use and kept for later calls.
 */
#include "app/frame_grab.h"

#include "video/video_output.h"

#include "effects/jpeg_helpers.h"
#include "effects/octree_quantizer.h"
#include "effects/palette_bitmap.h"
#include "effects/picture_files.h"

#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

const char* grab_extension(int format) {
  static const char* const names[] = {"bmp", "jpg", "png", "gif"};
  // Formats count from 1 and the array from 0, so format 3 reads names[2], "png". The range test
  // must come first, as it guards the index.
  return format >= GRAB_BMP && format <= GRAB_GIF ? names[format - 1] : nullptr;
}

const char* grab_format_name(int format) {
  static const char* const names[] = {"BMP", "JPG", "PNG", "GIF"};
  return format >= GRAB_BMP && format <= GRAB_GIF ? names[format - 1] : nullptr;
}

std::string grab_dated_name(const char* folder, int format, const std::tm& when) {
  const char* ext = grab_extension(format);
  if (ext == nullptr) return {};
  char name[600];
  // std::tm counts years from 1900 and months from 0. A tm_year of 124, tm_mon 0 and tm_mday 5 at
  // 09:07:03 give "20240105-090703".
  std::snprintf(name, sizeof name, "%s/%04d%02d%02d-%02d%02d%02d.%s", folder, when.tm_year + 1900, when.tm_mon + 1,
                when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec, ext);
  return name;
}

std::string grab_base_name(const char* play_path) {
  std::string name = play_path;
  const std::size_t slash = name.find_last_of("/\\");
  // The folder goes before the dot is looked for, so a dot in a folder name does not count:
  // "/my.films/clip" becomes "clip", which has no dot, and the result is empty.
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  if (dot == 0) return name;
  return name.substr(0, dot);
}

std::string grab_numbered_name(const char* folder, const char* play_path, int counter, const char* ext) {
  char name[800];
  // Counter 7 for "/media/a.mpg" gives "a00007" before the extension. Five digits are the least,
  // not the most: 123456 is written in full. An empty base name leaves the number alone.
  std::snprintf(name, sizeof name, "%s/%s%05d.%s", folder, grab_base_name(play_path).c_str(), counter, ext);
  return name;
}

namespace {

// Packed 4:2:2 to blue, green, red rows through the player's own BT.601
// conversion (the same colours the video window shows).
void yuy2_into_picture(const unsigned char* yuy2, int width, int height, Crgbimage& picture) {
  // The two colour planes get half the area each, plus a byte that covers an odd area: 352 x 288
  // gives 101376 for y and 50689 each for u and v.
  const std::size_t area = std::size_t(width) * std::size_t(height);
  std::vector<unsigned char> y(area), u(area / 2 + 1), v(area / 2 + 1), rgb(area * 3);
  yuv_tables_init();
  yuy2_to_planar(width, height, yuy2, y.data(), u.data(), v.data());
  yuv420_to_rgb24(y.data(), u.data(), v.data(), rgb.data(), width, height);
  for (int row = 0; row < height; ++row) {
    const unsigned char* from = rgb.data() + std::size_t(row) * width * 3;
    BYTE* to = picture.row(row);
    for (int x = 0; x < width; ++x) {
      // The converter delivers red first and the picture stores blue first, so the outer two bytes
      // change places.
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
}

}  // namespace

bool grab_picture_from_kind(int kind, const unsigned char* buffer, int width, int height, Crgbimage& picture) {
  // The picture is never resized to fit. A size that differs from the buffer's is refused before
  // any row is written.
  if (buffer == nullptr || width <= 0 || height <= 0 || picture.width != width || picture.height != height)
    return false;
  const int stride = grab_stride(width);
  switch (kind) {
    case GRAB_KIND_BGR_BOTTOM_UP:
      // Picture row 0 comes from the last stored row: at height 288 that is row 287. Only width *
      // 3 bytes are copied, which leaves out the padding at the end of each stored row.
      for (int row = 0; row < height; ++row)
        std::memcpy(picture.row(row), buffer + std::size_t(height - 1 - row) * stride, std::size_t(width) * 3);
      return true;
    case GRAB_KIND_BGR_TOP_DOWN:
      for (int row = 0; row < height; ++row)
        std::memcpy(picture.row(row), buffer + std::size_t(row) * stride, std::size_t(width) * 3);
      return true;
    case GRAB_KIND_GRAPH_YUY2:
    case GRAB_KIND_WINDOW_YUY2: yuy2_into_picture(buffer, width, height, picture); return true;
    default: return false;
  }
}

// Each depth is first brought to unpadded three-byte pixels in bgr, so one loop at the end can
// copy the rows into the picture.
bool grab_picture_from_screen(const unsigned char* pixels, int bytes_per_pixel, int width, int height,
                              Crgbimage& picture) {
  if (pixels == nullptr || width <= 0 || height <= 0 || picture.width != width || picture.height != height)
    return false;
  const std::size_t area = std::size_t(width) * std::size_t(height);
  std::vector<unsigned char> bgr(area * 3);
  switch (bytes_per_pixel) {
    case 2:
      // The two-byte pixels are laid at the front of a buffer with room for three bytes each,
      // because the conversion works in place.
      std::memcpy(bgr.data(), pixels, area * 2);
      rgb565_to_rgb24(bgr.data(), width, height);
      break;
    case 3: std::memcpy(bgr.data(), pixels, area * 3); break;
    case 4:
      // Drops the spare fourth byte: pixel 10 is read at byte 40 and written at byte 30.
      for (std::size_t i = 0; i < area; ++i) std::memcpy(&bgr[3 * i], pixels + 4 * i, 3);
      break;
    default: return false;
  }
  for (int row = 0; row < height; ++row)
    std::memcpy(picture.row(row), bgr.data() + std::size_t(row) * width * 3, std::size_t(width) * 3);
  return true;
}

const Crgbimage& grab_logo() {
  // The static initialiser runs on the first call only; later calls return the same picture, and
  // the reference stays valid while the program runs.
  static const Crgbimage logo = [] {
    constexpr int W = 100, H = 30;
    Crgbimage picture(W, H, 0xFFFFFF);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, W, H);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
    RECT all{0, 0, W, H};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(reinterpret_cast<HGDIOBJ>(white));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    DrawTextA(dc, "zarvviewer", -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        BYTE* p = picture.pixel(x, y);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
    // The bitmap must be out of the device context before it is deleted, since GDI does not delete
    // a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    DeleteDC(dc);
    return picture;
  }();
  return logo;
}

void grab_stamp_logo(Crgbimage& picture, const Crgbimage& logo) {
  if (picture.width <= 100 || picture.height <= 50) return;
  // The size test above keeps this from going negative: the smallest height, 51, gives 10. A
  // height of 288 gives 129, so the logo covers rows 129 to 158.
  const int top = picture.height / 2 - 15;
  for (int k = 0; k < logo.height && top + k < picture.height; ++k)
    for (int j = 0; j < logo.width && j < picture.width; ++j) {
      const BYTE* from = logo.row(k) + 3 * j;
      // Pure red text has blue and green at 0 and is copied; the white ground is skipped, so the
      // picture shows through between the letters.
      if (from[0] == 255 && from[1] == 255) continue;
      std::memcpy(picture.pixel(j, top + k), from, 3);
    }
}

namespace {

// The picture as a bottom-up 24-bit palette picture, for its file writers.
bool to_palette_bitmap(const Crgbimage& picture, Cpalettebitmap& out) {
  // Palette bitmap rows are padded to 4 bytes: a width of 101 needs 303 bytes and gets 304. The
  // vector starts zeroed, so the padding is zero.
  const int stride = grab_stride(picture.width);
  std::vector<unsigned char> rows(std::size_t(stride) * picture.height);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(rows.data() + std::size_t(picture.height - 1 - y) * stride, picture.row(y),
                std::size_t(picture.width) * 3);
  return out.create_from_bits(unsigned(picture.width), picture.height, 24, rows.data(), unsigned(rows.size())) !=
         nullptr;
}

bool write_gif(Cpalettebitmap& bitmap, const std::string& path) {
  Coctreequantizer quantizer(256, 7);
  // The order matters: the quantizer must see the 24-bit pixels before it can fill the palette,
  // and the palette must be filled before the bitmap is reduced to 8 bits.
  if (!quantizer.process_image(bitmap.dib())) return false;
  RGBQUAD palette[256] = {};
  quantizer.set_color_table(palette);
  if (!bitmap.decrease_bpp(8, true, palette, 256)) return false;
  return bitmap.save(path.c_str(), PICFILE_GIF);
}

}  // namespace

bool grab_write_file(const Crgbimage& picture, int format, const std::string& path) {
  if (format == GRAB_BMP) return bmp_write_file(&picture, path.c_str()) != 0;
  // Unknown formats are refused before any bitmap is built, which also means the switch's default
  // can only be GIF.
  if (format != GRAB_JPEG && format != GRAB_PNG && format != GRAB_GIF) return false;
  Cpalettebitmap bitmap;
  if (!to_palette_bitmap(picture, bitmap)) return false;
  switch (format) {
    case GRAB_JPEG: return bitmap.save(path.c_str(), PICFILE_JPEG);
    case GRAB_PNG: return bitmap.save(path.c_str(), PICFILE_PNG);
    default: return write_gif(bitmap, path);
  }
}
