// The memory source and destination of the libjpeg data managers, through
// the library's own compressor and decompressor.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "jpeg/jpeg_managers.h"
#include "picture/rgbimage.h"

// The memory source hands out its own copy; data that ends early reads as an
// end of image, reported as a warning.
TEST(JpegMemorySource, DecodesFromItsOwnCopyAndEndsShortDataCleanly) {
  Crgbimage picture(40, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) {
      BYTE* p = picture.row(y) + 3 * x;
      p[0] = 30, p[1] = static_cast<BYTE>(6 * x), p[2] = 200;
    }
  std::vector<unsigned char> jpeg(64 * 1024);
  int written = 0;
  {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    jpeg_memory_destination(&c, jpeg.data(), static_cast<int>(jpeg.size()), 40, 24);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> rgb(40 * 3);
    while (c.next_scanline < 24) {
      const BYTE* src = picture.row(static_cast<int>(c.next_scanline));
      for (int x = 0; x < 40; ++x)
        rgb[3 * x] = src[3 * x + 2], rgb[3 * x + 1] = src[3 * x + 1], rgb[3 * x + 2] = src[3 * x];
      JSAMPROW row = rgb.data();
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    written = jpeg_memory_destination_bytes(&c);
    jpeg_destroy_compress(&c);
  }
  ASSERT_GT(written, 100);

  auto decode = [&](int bytes, int& warnings) {
    std::vector<unsigned char> data(jpeg.begin(), jpeg.begin() + bytes);
    jpeg_decompress_struct d{};
    jpeg_error_mgr e{};
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_memory_source(&d, data.data(), bytes, 40, 24);
    std::fill(data.begin(), data.end(), 0);  // the source keeps its own copy
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    std::vector<unsigned char> out(40 * 3 * 24);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = out.data() + d.output_scanline * 40 * 3;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    warnings = static_cast<int>(e.num_warnings);
    jpeg_destroy_decompress(&d);
    return out;
  };
  int warnings = 0;
  std::vector<unsigned char> whole = decode(written, warnings);
  EXPECT_EQ(warnings, 0);
  EXPECT_NEAR(whole[0], 200, 6);  // red of the first pixel
  EXPECT_NEAR(whole[2], 30, 6);
  decode(written - 30, warnings);  // cut inside the picture data
  EXPECT_GT(warnings, 0) << "the cut is reported as a premature end, not a crash";
}
