/*
 * Decodes JPEG files to packed 24-bit pixels, encodes such pixels to a file or a memory block, and
 * rearranges rows and channels of 24-bit buffers. Decoder and encoder each give libjpeg an error
 * record with a jump buffer: on a fatal error jpeg_error_exit shows the message and jumps back to
 * the function that called setjmp, which frees what it holds and returns its failure value.
 * jpeg_encode_mem and jpeg_write_file share one encoder and differ in the destination. The row
 * helpers work without libjpeg.
 */
#include "effects/jpeg_helpers.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "jpeg/jpeg_managers.h"
#include "platform/msgbox.h"

// The library reports errors through longjmp, so the functions that set the
// recovery point hold only plain pointers (no destructors to skip).

namespace {

// pub has to stay the first member: libjpeg holds a pointer to it alone, and jpeg_error_exit casts
// that pointer back to the whole record.
struct jpeg_error_rec {
  jpeg_error_mgr pub;
  std::jmp_buf recovery;
};

}  // namespace

// Shows the library's message and returns to the caller's recovery point.
extern "C" void jpeg_error_exit(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  MessageBoxA(nullptr, text, "JPEG Fatal Error", MB_OK | MB_ICONERROR);
  // libjpeg requires that error_exit does not return. The function that called setjmp must still
  // be running at this point.
  std::longjmp(reinterpret_cast<jpeg_error_rec*>(cinfo->err)->recovery, 1);
}

// Warnings (a damaged or short file) stay quiet; the picture is decoded as
// far as it goes.
extern "C" void jpeg_quiet_output(j_common_ptr) {}

unsigned char* jpeg_load_file(const char* path, int* width, int* height) {
  *width = 0;
  *height = 0;
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    char text[600];
    std::snprintf(text, sizeof text, "JPEG :\nCan't open %s\n", path ? path : "");
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return nullptr;
  }
  jpeg_decompress_struct cinfo;
  jpeg_error_rec err;
  // Volatile because it is assigned after setjmp and read after the jump; otherwise its value
  // there would be indeterminate. It starts null, so an error before the allocation deletes
  // nothing.
  unsigned char* volatile out = nullptr;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpeg_error_exit;
  err.pub.output_message = jpeg_quiet_output;
  // Gives 0 when the point is set and 1 when jpeg_error_exit jumps here, so this block runs only
  // after a library error.
  if (setjmp(err.recovery)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    delete[] out;
    *width = 0;
    *height = 0;
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_file_source(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  const long long w = cinfo.output_width, h = cinfo.output_height;
  // The output sizes are known only after jpeg_start_decompress. A picture above the pixel limit
  // leaves out null and is reported like a failed allocation.
  if (w * h <= JPEG_MAX_PIXELS) out = new (std::nothrow) unsigned char[static_cast<std::size_t>(w * h * 3)];
  if (!out) {
    AfxMessageBox("JpegFile :\nOut of memory", MB_OK | MB_ICONERROR);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return nullptr;
  }
  const int components = cinfo.output_components;
  // One row from the library's image pool, released along with the decompressor, so no exit path
  // frees it.
  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(w * components), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    jpeg_read_scanlines(&cinfo, line, 1);
    // jpeg_read_scanlines has already advanced output_scanline: after the first read it is 1 and
    // the data belongs in row 0.
    unsigned char* row = out + static_cast<std::size_t>(cinfo.output_scanline - 1) * w * 3;
    if (components == 3) {
      std::memcpy(row, line[0], static_cast<std::size_t>(w) * 3);
    } else if (components == 1) {
      for (long long x = 0; x < w; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = line[0][x];
    } else {
      // Other component counts, such as the four of CMYK, give black rows.
      std::memset(row, 0, static_cast<std::size_t>(w) * 3);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return out;
}

namespace {

// Encodes into file when it is given, else into out (capacity bytes): the
// bytes written (memory) or 0 (file), -1 .. -4 as jpeg_encode_mem.
int jpeg_encode(FILE* file, void* out, int capacity, const unsigned char* rgb, int width, int height, bool colour,
                int quality) {
  if (!rgb) return -1;
  if (width <= 0) return -2;
  if (height <= 0) return -3;
  unsigned char* volatile grey = nullptr;
  if (!colour) {
    grey = new (std::nothrow) unsigned char[static_cast<std::size_t>(width) * height];
    if (!grey) {
      AfxMessageBox("内存分配失败", MB_OK | MB_ICONERROR);
      return -4;
    }
    // The weights add up to 1, so the result stays within a byte; the fraction is cut off. Red
    // 200, green 100, blue 50 gives 124.2, stored as 124.
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
      grey[i] = static_cast<unsigned char>(0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]);
  }
  jpeg_compress_struct cinfo;
  jpeg_error_rec err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpeg_error_exit;
  // A library error ends here with -4. A file stays open, since closing it is the caller's task.
  if (setjmp(err.recovery)) {
    jpeg_destroy_compress(&cinfo);
    delete[] grey;
    return -4;
  }
  jpeg_create_compress(&cinfo);
  if (file) {
    jpeg_stdio_dest(&cinfo, file);
    // The stdio destination is told nothing about the picture, so the image size is set here.
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
  } else {
    jpeg_memory_destination(&cinfo, out, capacity, width, height);
  }
  cinfo.input_components = colour ? 3 : 1;
  // Must be set before jpeg_set_defaults, which derives the stored colour space from it.
  cinfo.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  // Comes after the defaults, which would otherwise overwrite the quantisation tables made here.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * (colour ? 3 : 1);
  const unsigned char* base = colour ? rgb : grey;
  while (cinfo.next_scanline < cinfo.image_height) {
    // The library takes non-const rows. next_scanline moves on with each written row and so drives
    // the loop.
    JSAMPROW row = const_cast<JSAMPROW>(base + cinfo.next_scanline * row_bytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Has to be read before the compressor is destroyed.
  const int written = file ? 0 : jpeg_memory_destination_bytes(&cinfo);
  jpeg_destroy_compress(&cinfo);
  delete[] grey;
  return written;
}

}  // namespace

int jpeg_encode_mem(void* out, int capacity, const unsigned char* rgb, int width, int height, bool colour,
                    int quality) {
  return jpeg_encode(nullptr, out, capacity, rgb, width, height, colour, quality);
}

bool jpeg_write_file(const std::string& path, const unsigned char* rgb, unsigned width, unsigned height, bool colour,
                     int quality) {
  // JPEG stores each side in 16 bits; the limit also keeps the casts to int below exact.
  if (!rgb || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    char text[600];
    std::snprintf(text, sizeof text, "JpegFile :\nCan't open %s\n", path.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return false;
  }
  const bool coded = jpeg_encode(file, nullptr, 0, rgb, int(width), int(height), colour, quality) == 0;
  // A full disk shows at the last flush: only a file closed cleanly is saved.
  const bool closed = std::fclose(file) == 0;
  if (coded && closed) return true;
  // The file is already closed here, whether coding or closing failed.
  std::remove(path.c_str());
  return false;
}

// The offset is signed, so a negative src_stride also works when src points at the last stored
// row: the copy then comes out in reverse row order. Width 5 with stride 16 keeps 15 bytes of each
// row.
char* img_buf_pack_rows(const char* src, unsigned width, int src_stride, int rows) {
  if (!src || rows < 0) return nullptr;
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  char* out = new (std::nothrow) char[row * rows];
  if (!out) return nullptr;
  for (int y = 0; y < rows; ++y) std::memcpy(out + y * row, src + static_cast<long long>(y) * src_stride, row);
  return out;
}

char* img_buf_pad_rows(const char* src, unsigned width, int rows, int* out_stride) {
  if (!src || rows < 0) return nullptr;
  // Rounds the row up to a multiple of 4 bytes: width 5 gives 151 / 32 = 4, so 16 bytes for 15 of
  // pixels. The 64-bit factor keeps a large width from wrapping.
  const int stride = static_cast<int>(((24ull * width + 31) / 32) * 4);
  char* out = new (std::nothrow) char[static_cast<std::size_t>(stride) * rows];
  if (!out) return nullptr;
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < rows; ++y) std::memcpy(out + static_cast<std::size_t>(y) * stride, src + y * row, row);
  if (out_stride) *out_stride = stride;
  return out;
}

// Also returns 0, with the data unchanged, when the one-row buffer cannot be allocated. With an
// odd number of rows the middle one stays where it is.
int img_buf_flip_rows(char* data, unsigned row_bytes, unsigned rows) {
  if (!data) return 0;
  char* tmp = new (std::nothrow) char[row_bytes ? row_bytes : 1];
  if (!tmp) return 0;
  for (unsigned i = 0; i < rows / 2; ++i) {
    char* a = data + static_cast<std::size_t>(i) * row_bytes;
    char* b = data + static_cast<std::size_t>(rows - 1 - i) * row_bytes;
    std::memcpy(tmp, a, row_bytes);
    std::memcpy(a, b, row_bytes);
    std::memcpy(b, tmp, row_bytes);
  }
  delete[] tmp;
  return 1;
}

// Takes the pixels as lying back to back, so it suits packed rows and not rows with padding bytes.
// The 64-bit count avoids overflow in width * rows.
int img_buf_swap_rb(char* data, int width, int rows) {
  if (!data) return 0;
  for (long long i = 0; i < static_cast<long long>(width) * rows; ++i) {
    const char t = data[3 * i];
    data[3 * i] = data[3 * i + 2];
    data[3 * i + 2] = t;
  }
  return 1;
}
