// Fuzz target: the JPEG file reader on any bytes. Inputs that declare a
// picture above a million pixels are left out to keep each run short.
#include <csetjmp>

#include "effects/jpeg_helpers.h"
#include "jpeg/jpeg_managers.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"

namespace {

struct quiet_error {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

extern "C" void quiet_exit(j_common_ptr c) { std::longjmp(reinterpret_cast<quiet_error*>(c->err)->back, 1); }
extern "C" void quiet_message(j_common_ptr) {}

// The declared picture size, or 0 when the header does not read.
long long declared_pixels(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  jpeg_decompress_struct cinfo;
  quiet_error err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = quiet_exit;
  err.pub.output_message = quiet_message;
  long long pixels = 0;
  if (setjmp(err.back) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_file_source(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    pixels = static_cast<long long>(cinfo.image_width) * cinfo.image_height;
  }
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader takes a path: one file of the process, rewritten per input.
  static const zarvtest::temp_dir dir;
  const std::string file = dir.file("input.jpg");
  zarvtest::write_file(file, zarvtest::bytes(data, data + size));
  const char* path = file.c_str();
  if (declared_pixels(path) > 1000000) return 0;
  int w = 0, h = 0;
  unsigned char* pixels = jpeg_load_file(path, &w, &h);
  if (pixels) {
    // Touch the last byte: the buffer holds the whole picture.
    volatile unsigned char last = pixels[static_cast<std::size_t>(w) * h * 3 - 1];
    (void)last;
  }
  delete[] pixels;
  msgbox_record::clear();
  return 0;
}
