// A device-independent bitmap of 1, 4, 8 or 24 bits per pixel that can be
// reduced to a smaller depth with a given or standard palette, optionally
// with error diffusion. Rows are kept in the DIB's own stored order; y = 0
// is the first stored row. Colours are 32-bit values with blue in the low
// byte, then green, then red.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "picture/gdi_types.h"

class nearest_colour_finder;

struct palette_info_rec {
  DWORD stride = 0;        // bytes per row
  BYTE* pixels = nullptr;  // the first pixel row
  bool borrowed = false;   // the DIB block is not released when set
  int image_type = 0;
  int colour_type = 0;        // 1 with a palette, 2 for 24 bits
  LONG progress = 0;          // 0 .. 100, readable from another thread
  LONG cancel = 0;            // set from another thread to stop decrease_bpp
  int background_index = -1;  // -1: none
  int quality = 75;
  int transparent_index = -1;     // -1: none; written to GIF and PNG files
  std::uint16_t frame_delay = 0;  // GIF frame delay, hundredths of a second
  char error[256] = {};           // why the last save failed
};

// The file formats of Cpalettebitmap::save.
enum PICFILE_FORMAT { PICFILE_BMP = 0, PICFILE_GIF = 1, PICFILE_JPEG = 2, PICFILE_PNG = 3 };

class Cpalettebitmap {
public:
  explicit Cpalettebitmap(int type = 0);
  ~Cpalettebitmap();
  Cpalettebitmap(const Cpalettebitmap&) = delete;
  Cpalettebitmap& operator=(const Cpalettebitmap&) = delete;

  void reset_info(int type);
  // A blank DIB of the depth rounded up to 1, 4, 8 or 24; none on failure.
  BITMAPINFOHEADER* create(unsigned width, int height, unsigned bits, int type);
  // A 24-bit DIB whose rows are copied from pixels (at most bytes bytes).
  BITMAPINFOHEADER* create_from_bits(unsigned width, int height, unsigned bits, const void* pixels, unsigned bytes);
  void destroy();
  void free_block();
  void copy_info(const Cpalettebitmap& other);
  void transfer(Cpalettebitmap& other);

  BYTE* bits() const { return info.pixels; }
  RGBQUAD* palette() const;
  unsigned palette_size() const { return header.biClrUsed * 4; }
  const BITMAPINFOHEADER* dib() const { return reinterpret_cast<const BITMAPINFOHEADER*>(block); }
  int width() const { return header.biWidth; }
  int height() const { return header.biHeight; }
  int depth() const { return header.biBitCount; }

  void set_palette(const RGBQUAD* entries, int count);
  void set_palette_index(unsigned index, BYTE red, BYTE green, BYTE blue);
  DWORD get_palette_colour(unsigned index) const;
  void set_std_palette();
  void set_clr_important(unsigned n);

  unsigned get_pixel_index(long x, long y) const;
  void set_pixel_index(long x, long y, unsigned index);
  DWORD get_pixel_colour(long x, long y) const;
  void set_pixel_colour(long x, long y, DWORD colour);
  unsigned get_nearest_index(DWORD colour) const;

  bool decrease_bpp(unsigned bits, bool error_diffusion, const RGBQUAD* palette, unsigned colours_important);

  // ---- files (picture_files.cpp) ----
  // Writes the picture in a PICFILE_FORMAT; false with info.error set when
  // the file could not be made or written completely.
  bool save(const char* path, int format);
  bool save_to(FILE* file, int format);
  // Shares source's block (never freed by this object); a null source changes nothing.
  void borrow(const Cpalettebitmap* source);
  bool write_bmp(FILE* file);
  bool write_gif(FILE* file);
  bool write_jpeg(FILE* file);
  bool write_png(FILE* file);
  int dib_size() const { return int(header.biSize + palette_size() + header.biSizeImage); }
  bool is_grey_palette() const;
  bool get_palette_rgb(int index, BYTE* red, BYTE* green, BYTE* blue) const;
  void set_palette_colour(unsigned index, int colour);
  void swap_palette_index(int a, int b);
  // Exchanges the first and third byte of each 3-byte pixel over
  // min(length, stride) bytes; nothing for a paletted picture.
  void swap_rb_row(BYTE* row, int length) const;
  // Row y counted from the top of the picture.
  BYTE* top_row(int y) const { return info.pixels + std::size_t(header.biHeight - 1 - y) * info.stride; }

  palette_info_rec info;
  BITMAPINFOHEADER header{};

private:
  void reduce_24(Cpalettebitmap& out, nearest_colour_finder& nearest, bool error_diffusion);
  void reduce_indexed(Cpalettebitmap& out, nearest_colour_finder& nearest, bool error_diffusion);
  bool inside(long x, long y) const { return x >= 0 && y >= 0 && x < header.biWidth && y < header.biHeight; }
  BYTE* block = nullptr;  // header, palette and rows in one allocation
  const Cpalettebitmap* borrowed_from = nullptr;
};

// The standard 256-colour palette, 0x00RRGGBB per entry.
extern const std::uint32_t STD_PALETTE_256[256];
