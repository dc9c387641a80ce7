/*
 * Reads a picture file into rows of COLORREF, top row first. skin_picture_read loads the whole
 * file, picks a decoder by the leading bytes and returns that decoder's picture or nothing. The
 * JPEG and PNG libraries report errors by longjmp, so each has a decode function that cleans up at
 * its setjmp and returns false, and a thin wrapper that turns this into an empty optional. Each
 * decoder checks the size with fits before it allocates the output, except BMP, which is checked
 * after bmp_decode.
 */
#include "skin/skin_picture.h"

#include "controls/bmp_file.h"
#include "effects/gif_reader.h"
#include "jpeg/jpeg_managers.h"

#include "platform/wingdi.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Takes long long so that an unsigned 32-bit side from a file header keeps its value instead of
// turning negative.
bool fits(long long width, long long height) {
  return width > 0 && height > 0 && width <= SKIN_PICTURE_MAX_SIDE && height <= SKIN_PICTURE_MAX_SIDE;
}

std::optional<skin_picture> read_bmp(const std::vector<BYTE>& bytes) {
  std::optional<bmp_picture> p = bmp_decode(bytes.data(), bytes.size());
  if (!p || !fits(p->width, p->height)) return std::nullopt;
  return skin_picture{p->width, p->height, std::move(p->pixels)};
}

// The result has the size of the GIF's whole screen, with the first frame placed at its own
// offset; pixels the frame does not cover stay 0, black.
std::optional<skin_picture> read_gif(const std::string& path) {
  Cgifreader reader(path.c_str(), false);
  if (!reader.is_ready()) return std::nullopt;
  const gif_frame_rec* frame = reader.next_frame();
  const int width = reader.frame_count()->width, height = reader.frame_count()->height;
  if (frame == nullptr || !fits(width, height)) return std::nullopt;
  // A frame's own colour table replaces the global one, and its entry count must come from the
  // same place.
  const std::uint8_t* table = frame->has_local_table ? frame->local_table.data() : reader.global_table;
  const int entries = frame->has_local_table ? frame->local_table_size : reader.global_table_size;
  skin_picture out{width, height, std::vector<COLORREF>(std::size_t(width) * height, 0)};
  // Interlaced frames keep their rows in the order of the four passes.
  std::vector<int> rows;
  // rows maps a stored row to its place in the frame. For 10 interlaced rows it is 0, 8, 4, 2, 6,
  // 1, 3, 5, 7, 9.
  if (frame->interlaced) {
    for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
      for (int y = start; y < frame->height; y += step) rows.push_back(y);
  } else {
    for (int y = 0; y < frame->height; ++y) rows.push_back(y);
  }
  for (int stored = 0; stored < frame->height; ++stored)
    for (int x = 0; x < frame->width; ++x) {
      const int index = frame->pixels[std::size_t(stored) * frame->width + x];
      // An index past the table's end, or a missing table, leaves the pixel black rather than
      // failing the picture.
      if (table == nullptr || index >= entries) continue;
      const int at_x = frame->left + x, at_y = frame->top + rows[std::size_t(stored)];
      // A frame may reach beyond the screen's right or bottom edge; that part is cut off.
      if (at_x >= width || at_y >= height) continue;
      out.pixels[std::size_t(at_y) * width + at_x] = RGB(table[3 * index], table[3 * index + 1], table[3 * index + 2]);
    }
  return out;
}

// pub has to stay the first member: the library only knows a pointer to it, and skin_jpeg_failed
// casts that pointer back to reach the jump buffer.
struct quiet_jpeg_error {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};
// The library expects error_exit not to return, so this jumps back into decode_jpeg.
extern "C" void skin_jpeg_failed(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<quiet_jpeg_error*>(cinfo->err)->back, 1);
}
extern "C" void skin_jpeg_quiet(j_common_ptr) {}

// Plain locals only between setjmp and the end: the library leaves through longjmp.
bool decode_jpeg(const std::vector<BYTE>& bytes, skin_picture& out) {
  jpeg_decompress_struct cinfo;
  quiet_jpeg_error err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = skin_jpeg_failed;
  err.pub.output_message = skin_jpeg_quiet;
  // Any library error lands here. `out` may be partly filled by then; read_jpeg drops it.
  if (setjmp(err.back)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_memory_source(&cinfo, bytes.data(), int(bytes.size()), 0, 0);
  jpeg_read_header(&cinfo, TRUE);
  // Tested on the header's size, before decompression starts and before the pixels are allocated.
  if (!fits(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.width = int(cinfo.output_width);
  out.height = int(cinfo.output_height);
  out.pixels.assign(std::size_t(out.width) * out.height, 0);
  // One row from the library's own image pool, released with cinfo, so the error path has nothing
  // of its own to free.
  JSAMPARRAY line =
      (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(out.width * 3), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, line, 1);
    for (int x = 0; x < out.width; ++x)
      out.pixels[std::size_t(y) * out.width + x] = RGB(line[0][3 * x], line[0][3 * x + 1], line[0][3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::optional<skin_picture> read_jpeg(const std::vector<BYTE>& bytes) {
  skin_picture out;
  if (!decode_jpeg(bytes, out)) return std::nullopt;
  return out;
}

// The read position in the file's bytes; at never passes bytes->size(), which keeps the
// subtraction in skin_png_read from wrapping.
struct png_source {
  const std::vector<BYTE>* bytes;
  std::size_t at;
};
extern "C" void skin_png_read(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<png_source*>(png_get_io_ptr(png));
  if (source->bytes->size() - source->at < length) png_error(png, "short file");
  std::memcpy(data, source->bytes->data() + source->at, length);
  source->at += length;
}
// libpng does not allow its error callback to return; the jump goes to the setjmp in decode_png.
extern "C" void skin_png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
extern "C" void skin_png_warning(png_structp, png_const_charp) {}

bool decode_png(const std::vector<BYTE>& bytes, skin_picture& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, skin_png_failed, skin_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  png_source source{&bytes, 0};
  // Set after setjmp and read after a longjmp, so it must be volatile to have a definite value
  // there. Null until allocated, which delete[] accepts.
  png_bytep volatile row = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete[] row;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, skin_png_read);
  png_set_user_limits(png, SKIN_PICTURE_MAX_SIDE, SKIN_PICTURE_MAX_SIDE);
  png_read_info(png, info);
  // Every kind of PNG becomes 8-bit red, green, blue.
  png_set_expand(png);
  // Expansion can turn PNG transparency into an alpha channel, so alpha is stripped after it; four
  // bytes a pixel would fail the row size check below.
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int width = int(png_get_image_width(png, info)), height = int(png_get_image_height(png, info));
  // Raising the error here uses the same cleanup as a failure inside the library.
  if (!fits(width, height) || png_get_rowbytes(png, info) != std::size_t(width) * 3) png_error(png, "size");
  out.width = width;
  out.height = height;
  out.pixels.assign(std::size_t(width) * height, 0);
  row = new png_byte[std::size_t(width) * 3];
  // 7 passes for an interlaced picture, 1 for any other.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y) {
      // In an interlaced pass png_read_row changes only that pass's pixels in the row buffer, so
      // the row as decoded so far is put back first. Without this, pixels of earlier passes would
      // be overwritten with those of another row.
      COLORREF* line = &out.pixels[std::size_t(y) * width];
      for (int x = 0; x < width; ++x) {
        row[3 * x] = GetRValue(line[x]);
        row[3 * x + 1] = GetGValue(line[x]);
        row[3 * x + 2] = GetBValue(line[x]);
      }
      png_read_row(png, row, nullptr);
      for (int x = 0; x < width; ++x) line[x] = RGB(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
  delete[] row;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::optional<skin_picture> read_png(const std::vector<BYTE>& bytes) {
  skin_picture out;
  if (!decode_png(bytes, out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<skin_picture> skin_picture_read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // A skin picture is small: a file beyond 64 MB is no skin.
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // Also refuses an empty file and a tellg that failed with -1.
  if (size <= 0 || size > (64 << 20)) return std::nullopt;
  file.seekg(0);
  std::vector<BYTE> bytes(static_cast<std::size_t>(size));
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  // The length is compared first, so a file shorter than the signature is not read past its end.
  auto starts = [&](const char* magic, std::size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
  };
  if (starts("BM", 2)) return read_bmp(bytes);
  // Matches both GIF87a and GIF89a. The GIF reader takes a path, so it gets the file and not the
  // bytes.
  if (starts("GIF8", 4)) return read_gif(path);
  if (starts("\xFF\xD8\xFF", 3)) return read_jpeg(bytes);
  if (starts("\x89PNG\r\n\x1A\n", 8)) return read_png(bytes);
  return std::nullopt;
}
