// A picture laid out as a Windows DIB section (1 to 32 bits per pixel, rows
// stored bottom-up, each padded to 4 bytes) with the ten picture adjustments
// of the video effects.
//
// The picture either owns its pixel memory (create) or works on memory that
// already has the DIB layout (attach): the video effect renderer attaches it
// to a region of a frame, whose rows then stand upside down in the picture's
// image order, exactly as if the region had been copied into a section.
//
// Every adjustment works on the whole picture and reports progress 0 to 100
// into the caller's long (which another thread may read).
#pragma once

#include <vector>

#include "picture/gdi_types.h"

class Cdibimage {
public:
  Cdibimage() = default;
  Cdibimage(const Cdibimage&) = delete;
  Cdibimage& operator=(const Cdibimage&) = delete;
  Cdibimage(Cdibimage&&) = default;  // the pixel memory moves with it
  Cdibimage& operator=(Cdibimage&&) = default;
  virtual ~Cdibimage() = default;

  // A blank picture of its own; a width, height or depth of 0 takes the
  // display's value. A negative height fails.
  bool create(int width, int height, int bpp, DWORD compression = BI_RGB, const DWORD* masks = nullptr,
              bool grey_palette = false);
  // Works on bits in place: `height` rows of `stride` bytes, the last image
  // row first. The caller keeps the memory alive while the picture is used.
  bool attach(BYTE* bits, int width, int height, int bpp, int stride);
  bool empty() const { return bits == nullptr; }
  int width() const { return header.biWidth; }
  int height() const { return header.biHeight; }
  int depth() const { return header.biBitCount; }
  static int row_bytes(int bpp, int width) { return ((bpp * width + 31) >> 5) * 4; }

  DWORD get_pixel(int x, int row) const;
  DWORD pixel_colour(DWORD value) const;  // 0x00RRGGBB
  int get_colour_table(int first, int count, RGBQUAD* out) const;
  int set_colour_table(int first, int count, const RGBQUAD* entries);
  void set_grey_palette();
  void copy_from(const Cdibimage& other);
  bool copy_rect(Cdibimage* dst, const RECT& rect) const;
  bool paste_rect(const Cdibimage& src, int x, int y);
  void fill(DWORD colour, const RECT* rect = nullptr);
  bool add_margins(int left, int top, int right, int bottom);
  bool remove_margins(int left, int top, int right, int bottom);

  // ---- adjustments ----
  void adjust_rgb(int red, int green, int blue, LONG* progress);
  void adjust_brightness(int percent, LONG* progress);
  void adjust_contrast(int percent, LONG* progress);
  void adjust_hue_saturation(int hue_percent, int sat_percent, LONG* progress);
  void flip(LONG* progress);
  void mirror(LONG* progress);
  void invert(LONG* progress);
  void mosaic(int block, LONG* progress);
  void weathering(int length, LONG* progress);
  void sharpen(int strength, LONG* progress);
  void blur(int size, LONG* progress);

  BYTE* bits = nullptr;
  BITMAPINFOHEADER header{};
  DWORD masks[3] = {};      // red, green, blue masks with BI_BITFIELDS
  std::vector<BYTE*> rows;  // rows[i]: image row i counted from the top
  LONG progress = 0;        // the picture's own progress long (blur)

private:
  void reset();
  void build_rows(int stride);
  bool is_565() const;
  int bytes_per_pixel() const { return header.biBitCount / 8; }
  // Applies f to the blue, green and red bytes of every pixel, or of every
  // colour-table entry at 8 bits or fewer.
  template <typename F>
  void for_each_channel_triple(F f, LONG* progress);
  template <typename R>
  void for_each_pixel_run(R run, LONG* progress);
  void smear_row(BYTE* row, int length);
  void box_average(int size, LONG* progress);

  std::vector<BYTE> storage;     // owned pixel memory (empty when attached)
  std::vector<RGBQUAD> colours;  // colour table at 8 bits or fewer
  int stride = 0;
};
