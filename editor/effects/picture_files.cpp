/*
 * Saves pictures to disk as BMP, GIF, JPEG or PNG. save opens the path and hands the stream to
 * save_to, which runs one writer on a temporary bitmap that borrows the caller's block and copies
 * its error text back on failure. Because the block is shared, a change a writer makes to pixels
 * or palette reaches the caller's picture. Errors raised inside the JPEG and PNG libraries come
 * back by longjmp to a point set in the writer itself. bmp_write_file stands apart and serves
 * Crgbimage.
 */
#include "effects/picture_files.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "effects/gif_writer.h"
#include "effects/palette_bitmap.h"
#include "jpeg/jpeg_managers.h"
#include "picture/rgbimage.h"

// The writers return false for every failure they can see, a short write
// included: a caller that reports "saved" has a complete file.

namespace {

// Low byte first, the order of both BMP and GIF: 0x1234 is stored as 34 12.
void put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(BYTE(v & 0xFF));
  out.push_back(BYTE((v >> 8) & 0xFF));
}

void put32(std::vector<BYTE>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void set_error(palette_info_rec& info, const char* text) { std::snprintf(info.error, sizeof info.error, "%s", text); }

// Everything buffered reached the file without an error.
bool flushed(FILE* file) { return std::fflush(file) == 0 && !std::ferror(file); }

bool write_all(FILE* file, const void* data, std::size_t size) { return std::fwrite(data, 1, size, file) == size; }

}  // namespace

// ---- saving ---------------------------------------------------------------------------------------------

bool Cpalettebitmap::save(const char* path, int format) {
  FILE* file = path ? std::fopen(path, "wb") : nullptr;
  if (!file) {
    set_error(info, "Can't open file for writing");
    return false;
  }
  bool ok = save_to(file, format);
  // fclose writes out what is still buffered, so it can fail after a successful writer. If the
  // writer failed already, its own message is kept.
  if (std::fclose(file) != 0 && ok) {
    set_error(info, "Write error");
    ok = false;
  }
  // What a failed writer left would pass for a picture.
  if (!ok) std::remove(path);
  return ok;
}

bool Cpalettebitmap::save_to(FILE* file, int format) {
  if (format < PICFILE_BMP || format > PICFILE_PNG) {
    set_error(info, "Unsupported operation for this format");
    return false;
  }
  // A second object keeps the writer's changes to info away from the caller, except the error text
  // and the transparent index that write_png passes back.
  Cpalettebitmap writer(format);
  writer.borrow(this);
  bool ok = false;
  switch (format) {
    case PICFILE_BMP: ok = writer.write_bmp(file); break;
    case PICFILE_GIF: ok = writer.write_gif(file); break;
    case PICFILE_JPEG: ok = writer.write_jpeg(file); break;
    case PICFILE_PNG: ok = writer.write_png(file); break;
  }
  if (!ok) std::memcpy(info.error, writer.info.error, sizeof info.error);
  return ok;
}

// Takes over header, info and the block pointer, so the source's pixels and palette are used in
// place. The source must outlive this object, and this object must hold no block of its own, since
// the pointer is overwritten without a release. The image type stays this object's own.
void Cpalettebitmap::borrow(const Cpalettebitmap* source) {
  if (!source) return;
  const int type = info.image_type;
  header = source->header;
  info = source->info;
  info.image_type = type;
  info.error[0] = 0;
  info.borrowed = true;
  block = source->block;
  borrowed_from = source;
}

// ---- palette helpers ------------------------------------------------------------------------------------

bool Cpalettebitmap::is_grey_palette() const {
  const RGBQUAD* p = palette();
  if (!p) return false;
  // Entry i must be the grey level i itself, not just some grey, since write_jpeg passes indexes
  // on as brightness values.
  for (unsigned i = 0; i < header.biClrUsed; ++i)
    if (p[i].rgbBlue != i || p[i].rgbGreen != i || p[i].rgbRed != i) return false;
  return true;
}

bool Cpalettebitmap::get_palette_rgb(int index, BYTE* red, BYTE* green, BYTE* blue) const {
  const RGBQUAD* p = palette();
  // On false the three outputs are not touched: write_gif relies on this to get black for entries
  // past the palette.
  if (!p || index < 0 || unsigned(index) >= header.biClrUsed) return false;
  *red = p[index].rgbRed;
  *green = p[index].rgbGreen;
  *blue = p[index].rgbBlue;
  return true;
}

void Cpalettebitmap::set_palette_colour(unsigned index, int colour) {
  set_palette_index(index, BYTE((colour >> 16) & 0xFF), BYTE((colour >> 8) & 0xFF), BYTE(colour & 0xFF));
}

// Exchanges the two palette entries and renumbers the pixels that use either, so the picture looks
// the same. Bad or equal indexes change nothing. On a borrowed block the source's picture is
// renumbered too.
void Cpalettebitmap::swap_palette_index(int a, int b) {
  RGBQUAD* p = palette();
  if (!p || a < 0 || b < 0 || unsigned(a) >= header.biClrUsed || unsigned(b) >= header.biClrUsed || a == b) return;
  std::swap(p[a], p[b]);
  for (long y = 0; y < height(); ++y)
    for (long x = 0; x < width(); ++x) {
      // Read once, before either write: a second read would turn a pixel just changed from a to b
      // back into a.
      const unsigned index = get_pixel_index(x, y);
      if (index == unsigned(a)) set_pixel_index(x, y, unsigned(b));
      if (index == unsigned(b)) set_pixel_index(x, y, unsigned(a));
    }
}

void Cpalettebitmap::swap_rb_row(BYTE* row, int length) const {
  if (!row || header.biClrUsed != 0 || depth() != 24) return;
  // Only whole triplets are swapped: in an 8-byte row the loop stops after offsets 0 and 3, as
  // offset 6 would need byte 8.
  const int bytes = std::min(length, int(info.stride));
  for (int i = 0; i + 2 < bytes; i += 3) std::swap(row[i], row[i + 2]);
}

// ---- BMP ------------------------------------------------------------------------------------------------

bool Cpalettebitmap::write_bmp(FILE* file) {
  if (!file || !block) {
    set_error(info, "Can't write BMP file");
    return false;
  }
  std::vector<BYTE> head;
  head.push_back('B');
  head.push_back('M');
  // The file header puts 14 bytes in front of the DIB. The pixel offset below skips it, the info
  // header and the palette: a 40-byte header and 256 colours give 14 + 40 + 1024 = 1078.
  put32(head, std::uint32_t(dib_size() + 14));
  put32(head, 0);
  put32(head, 14 + header.biSize + palette_size());
  if (!write_all(file, head.data(), head.size()) || !write_all(file, block, std::size_t(dib_size())) ||
      !flushed(file)) {
    set_error(info, "Write Error in BMP file");
    return false;
  }
  return true;
}

int bmp_write_file(const Crgbimage* image, const char* path) {
  if (!image || !path || image->width <= 0 || image->height <= 0) return 0;
  const std::uint32_t image_size = std::uint32_t(image->stride) * std::uint32_t(image->height);
  std::vector<BYTE> head;
  head.push_back('B');
  head.push_back('M');
  put32(head, 54 + image_size);
  put32(head, 0);
  put32(head, 54);
  put32(head, 40);
  put32(head, std::uint32_t(image->width));
  put32(head, std::uint32_t(image->height));
  put16(head, 1);
  put16(head, 24);
  put32(head, 0);
  put32(head, image_size);
  // 38 bytes are filled so far. The zeros complete the 40-byte info header with the resolution and
  // colour counts, which a 24-bit picture may leave at 0.
  head.resize(54, 0);
  FILE* file = std::fopen(path, "wb");
  if (!file) return 0;
  bool ok = write_all(file, head.data(), head.size());
  // The picture is top-down in memory, the file bottom row first.
  for (int y = image->height - 1; ok && y >= 0; --y) ok = write_all(file, image->row(y), std::size_t(image->stride));
  // fclose stands first so that the file is closed even after a failed write.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path);
  return ok ? 1 : 0;
}

// ---- GIF ------------------------------------------------------------------------------------------------

bool Cpalettebitmap::write_gif(FILE* file) {
  if (!file) {
    set_error(info, "Can't open GIF for writing");
    return false;
  }
  if (!block || depth() > 8) {
    set_error(info, "GIF Images must be 8 bit or less");
    return false;
  }
  const int bits = depth();
  // LZW data in a GIF starts from at least 2 bits, so a 1-bit picture declares 2.
  const int code_size = bits == 1 ? 2 : bits;
  // The global colour table has the size its flags declare, 2^bits entries:
  // palette entries beyond the picture's own are black.
  const unsigned entries = 1u << bits;
  std::vector<BYTE> out;
  // The graphic control extension below needs the 89a version.
  for (const char c : {'G', 'I', 'F', '8', '9', 'a'}) out.push_back(BYTE(c));
  put16(out, unsigned(width()));
  put16(out, unsigned(height()));
  // The top bit announces a global colour table, and both size fields hold bits - 1: a depth of 4
  // gives 0xB3 and a table of 16 entries.
  out.push_back(BYTE(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.push_back(0);
  out.push_back(0);
  for (unsigned i = 0; i < entries; ++i) {
    BYTE red = 0, green = 0, blue = 0;
    get_palette_rgb(int(i), &red, &green, &blue);
    out.insert(out.end(), {red, green, blue});
  }
  // Graphic control extension with 4 data bytes: the transparency flag, the delay and the
  // transparent index. For -1 the flag is 0, so the index byte of 255 has no effect.
  out.insert(out.end(), {0x21, 0xF9, 4, BYTE(info.transparent_index != -1 ? 1 : 0)});
  put16(out, info.frame_delay);
  out.push_back(BYTE(info.transparent_index & 0xFF));
  out.push_back(0);
  out.push_back(0x2C);
  put16(out, 0);
  put16(out, 0);
  put16(out, unsigned(width()));
  put16(out, unsigned(height()));
  out.push_back(0);
  out.push_back(BYTE(code_size));
  // The indexes from the top row down, one byte each.
  std::vector<BYTE> indexes(std::size_t(width()) * std::size_t(height()));
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x)
      indexes[std::size_t(y) * width() + x] = BYTE(get_pixel_index(x, height() - 1 - y));
  bool ok = write_all(file, out.data(), out.size());
  if (ok) gif_write_lzw(file, indexes.data(), indexes.size(), code_size);
  // The 0 ends the data sub-blocks and 0x3B the file. flushed also sees stream errors left by
  // gif_write_lzw.
  ok = ok && std::fputc(0, file) != EOF && std::fputc(0x3B, file) != EOF && flushed(file);
  if (!ok) set_error(info, "Write Error in GIF file");
  return ok;
}

// ---- JPEG -----------------------------------------------------------------------------------------------

namespace {

struct jpeg_writer_error {
  // Has to stay the first member: the library knows only its address, which the error handler
  // casts back to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf recovery;
  char* text;  // the picture's error text
};

// The library's message goes into the picture's error text and the writer
// returns false: a damaged save never ends the program.
extern "C" void jpeg_writer_failed(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<jpeg_writer_error*>(cinfo->err);
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  std::snprintf(err->text, 256, "%s", message);
  std::longjmp(err->recovery, 1);
}

}  // namespace

bool Cpalettebitmap::write_jpeg(FILE* file) {
  if (!file || !block) {
    set_error(info, "Can't open JPEG for writing");
    return false;
  }
  const bool grey = palette() != nullptr;
  if (grey && !is_grey_palette()) {
    set_error(info, "JPEG can save only RGB or GreyScale images");
    return false;
  }
  if (!grey && depth() != 24) {
    set_error(info, "JPEG can save only RGB or GreyScale images");
    return false;
  }
  jpeg_compress_struct cinfo;
  jpeg_writer_error err;
  err.text = info.error;
  cinfo.err = jpeg_std_error(&err.pub);
  // The default error_exit ends the process. jpeg_std_error fills the whole table, so the
  // replacement has to come after it.
  err.pub.error_exit = jpeg_writer_failed;
  // Library errors arrive here with their text already stored. Destroying the compressor also
  // releases the row buffer, which comes from its pool.
  if (setjmp(err.recovery)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(width());
  cinfo.image_height = JDIMENSION(height());
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, info.quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, info.stride + 8, 1);
  while (cinfo.next_scanline < cinfo.image_height) {
    // jpeg_write_scanlines advances next_scanline, so it serves both as the loop counter and as
    // the row from the top.
    std::memcpy(line[0], top_row(int(cinfo.next_scanline)), info.stride);
    swap_rb_row(line[0], int(info.stride));
    jpeg_write_scanlines(&cinfo, line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  if (!flushed(file)) {
    set_error(info, "Write Error in JPEG file");
    return false;
  }
  return true;
}

// ---- PNG ------------------------------------------------------------------------------------------------

namespace {

// Returns to the writer's recovery point with the library's message kept.
extern "C" void png_writer_failed(png_structp png, png_const_charp message) {
  auto* text = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(text, 256, "Error saving PNG file: %s", message);
  png_longjmp(png, 1);
}

extern "C" void png_writer_warning(png_structp, png_const_charp) {}

}  // namespace

bool Cpalettebitmap::write_png(FILE* file) {
  if (!file || !block) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, info.error, png_writer_failed, png_writer_warning);
  if (!png) {
    set_error(info, "Failed to create PNG structure");
    return false;
  }
  png_infop png_info = png_create_info_struct(png);
  if (!png_info) {
    png_destroy_write_struct(&png, nullptr);
    set_error(info, "Failed to initialize PNG info structure");
    return false;
  }
  // Plain buffers only from here: the library leaves through longjmp.
  png_colorp volatile colours = nullptr;
  // Both pointers are volatile because they change after setjmp: otherwise their values would be
  // indeterminate after a longjmp, and the delete[] below depends on them.
  BYTE* volatile row = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete[] colours;
    delete[] row;
    png_destroy_write_struct(&png, &png_info);
    return false;
  }
  png_init_io(png, file);
  const int bits = depth();
  const bool paletted = bits <= 8 && palette() != nullptr;
  const int colour_type = bits == 24 ? PNG_COLOR_TYPE_RGB : paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, png_info, png_uint_32(width()), png_uint_32(height()), bits == 24 ? 8 : bits, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (paletted) {
    if (info.transparent_index != -1) {
      // A single tRNS entry covers index 0: the transparent colour moves there.
      if (info.transparent_index != 0) {
        // The swap works on the shared block, so the caller's pixels and palette are renumbered as
        // well. Its transparent_index has to follow, or a later save would clear the wrong colour.
        // The palette copy below must come after the swap.
        swap_palette_index(0, info.transparent_index);
        if (borrowed_from) const_cast<Cpalettebitmap*>(borrowed_from)->info.transparent_index = 0;
        info.transparent_index = 0;
      }
      static png_byte clear = 0;
      png_set_tRNS(png, png_info, &clear, 1, nullptr);
    }
    const unsigned count = header.biClrUsed;
    colours = new png_color[count];
    for (unsigned i = 0; i < count; ++i) get_palette_rgb(int(i), &colours[i].red, &colours[i].green, &colours[i].blue);
    png_set_PLTE(png, png_info, colours, int(count));
  }
  png_write_info(png, png_info);
  // Rows as packed as the file's: 1 and 4-bit indexes share the DIB's bit
  // order (first pixel in the high bits), 24-bit pixels turn red first.
  const std::size_t row_bytes = (std::size_t(width()) * bits + 7) / 8;
  // The copy takes a full stride while the library reads row_bytes, so the larger counts: 5 pixels
  // of 4 bits need 3 bytes, but a 4-byte stride is copied.
  row = new BYTE[std::max<std::size_t>(row_bytes, info.stride)];
  for (int y = 0; y < height(); ++y) {
    std::memcpy(row, top_row(y), info.stride);
    if (colour_type == PNG_COLOR_TYPE_RGB) swap_rb_row(row, int(info.stride));
    png_write_row(png, row);
  }
  png_write_end(png, png_info);
  delete[] colours;
  delete[] row;
  png_destroy_write_struct(&png, &png_info);
  if (!flushed(file)) {
    set_error(info, "Error saving PNG file");
    return false;
  }
  return true;
}
