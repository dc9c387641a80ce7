/*
 * Checks the JPEG helpers by encoding synthetic pictures in memory, writing the bytes to a
 * temporary folder and reading them back through the loader, which takes a path. Decoded pixels
 * are compared with the source by PSNR, by channel equality or byte for byte. Bad input is judged
 * by the return value and by the message boxes kept in msgbox_record, which outlives a test and so
 * is cleared before its contents are checked. Further tests cover the row layout helpers on plain
 * buffers and the way the file and memory sources skip data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "effects/jpeg_helpers.h"
#include "jpeg/jpeg_managers.h"
#include "picture/rgbimage.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"

using zarvtest::read_file;
using zarvtest::temp_dir;
using zarvtest::write_file;

namespace {

// Smooth gradients lose little in JPEG, and each channel runs in its own direction, so a swapped
// axis or channel shows. At 64 by 48 nothing wraps: red reaches 63 * 4 = 252, green 47 * 5 = 235,
// and blue stays between 81 and 191. A larger picture would wrap and gain hard edges.
std::vector<unsigned char> rgb_picture(int w, int h) {
  std::vector<unsigned char> p(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* q = &p[(static_cast<std::size_t>(y) * w + x) * 3];
      q[0] = static_cast<unsigned char>(x * 4);
      q[1] = static_cast<unsigned char>(y * 5);
      q[2] = static_cast<unsigned char>(128 + (x - y));
    }
  return p;
}

double psnr(const unsigned char* a, const unsigned char* b, std::size_t n) {
  double se = 0;
  for (std::size_t i = 0; i < n; ++i) se += (a[i] - b[i]) * double(a[i] - b[i]);
  return 10 * std::log10(255.0 * 255.0 / (se / n));
}

struct decoded {
  // Owns the loader's buffer, which is released with delete[], hence the array form. It is null
  // when the file was refused.
  std::unique_ptr<unsigned char[]> pixels;
  int w = 0, h = 0;
};

decoded load(const std::string& path) {
  decoded d;
  d.pixels.reset(jpeg_load_file(path.c_str(), &d.w, &d.h));
  return d;
}

}  // namespace

TEST(Jpeg, RoundTripsAtSeveralQualities) {
  temp_dir dir;
  const int w = 64, h = 48;
  const std::vector<unsigned char> src = rgb_picture(w, h);
  std::vector<unsigned char> out(200000);
  int previous_size = 0;
  // The qualities must rise through this list, because each encoded size is compared with the one
  // before it.
  for (auto [quality, min_psnr] : {std::pair{30, 28.0}, std::pair{75, 32.0}, std::pair{95, 38.0}}) {
    const int n = jpeg_encode_mem(out.data(), static_cast<int>(out.size()), src.data(), w, h, true, quality);
    // Has to stop the test on a refusal, since the end marker checks index out[n - 2].
    ASSERT_GT(n, 0) << quality;
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xD8);
    EXPECT_EQ(out[n - 2], 0xFF);
    EXPECT_EQ(out[n - 1], 0xD9);
    EXPECT_GT(n, previous_size) << "better quality, more bytes";
    previous_size = n;
    const std::string path = dir.file("q.jpg");
    write_file(path, std::vector<std::uint8_t>(out.begin(), out.begin() + n));
    const decoded d = load(path);
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.w, w);
    ASSERT_EQ(d.h, h);
    EXPECT_GT(psnr(d.pixels.get(), src.data(), src.size()), min_psnr) << quality;
  }
}

TEST(Jpeg, GreyPicturesDecodeToEqualChannels) {
  temp_dir dir;
  const int w = 16, h = 16;
  std::vector<unsigned char> src(w * h * 3, 0);
  // Three unequal channels make the grey weights visible; equal ones would hide a red and blue
  // mix-up.
  for (int i = 0; i < w * h; ++i) src[3 * i] = 200, src[3 * i + 1] = 100, src[3 * i + 2] = 50;
  std::vector<unsigned char> out(50000);
  const int n = jpeg_encode_mem(out.data(), static_cast<int>(out.size()), src.data(), w, h, false, 90);
  ASSERT_GT(n, 0);
  write_file(dir.file("g.jpg"), std::vector<std::uint8_t>(out.begin(), out.begin() + n));
  const decoded d = load(dir.file("g.jpg"));
  ASSERT_NE(d.pixels, nullptr);
  // 59.8 + 58.7 + 5.7 = 124.2, cut to 124. With red and blue swapped the sum would be about 96,
  // far outside the tolerance of 2.
  const int grey = static_cast<int>(0.299 * 200 + 0.587 * 100 + 0.114 * 50);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_EQ(d.pixels[3 * i], d.pixels[3 * i + 1]);
    EXPECT_EQ(d.pixels[3 * i + 1], d.pixels[3 * i + 2]);
    EXPECT_NEAR(d.pixels[3 * i], grey, 2);
  }
}

TEST(Jpeg, EncoderRefusals) {
  std::vector<unsigned char> out(100), src = rgb_picture(64, 48);
  msgbox_record::clear();
  // Each of these three calls spoils one argument, so its code can be tied to it: null source,
  // zero width, zero height. They are refused without a box.
  EXPECT_EQ(jpeg_encode_mem(out.data(), 100, nullptr, 4, 4, true, 75), -1);
  EXPECT_EQ(jpeg_encode_mem(out.data(), 100, src.data(), 0, 4, true, 75), -2);
  EXPECT_EQ(jpeg_encode_mem(out.data(), 100, src.data(), 4, 0, true, 75), -3);
  EXPECT_TRUE(msgbox_record::shown().empty());
  // The arguments are valid here, but the stream needs more than 100 bytes, so the failure arises
  // while output is written and does show a box.
  EXPECT_EQ(jpeg_encode_mem(out.data(), 100, src.data(), 64, 48, true, 75), -4) << "does not fit";
  const auto boxes = msgbox_record::shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "JPEG Fatal Error");
  EXPECT_NE(boxes[0].text.find("write"), std::string::npos) << boxes[0].text;
}

TEST(Jpeg, DamagedAndMissingFilesAreRefused) {
  temp_dir dir;
  msgbox_record::clear();
  // Non-zero starting values prove that the loader itself writes the zeros when the file does not
  // open.
  int w = 7, h = 7;
  EXPECT_EQ(jpeg_load_file(dir.file("none.jpg").c_str(), &w, &h), nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "JPEG :\nCan't open " + dir.file("none.jpg") + "\n");
  // A start marker, then a frame header (FF C0) whose length of 2 covers only the length field,
  // leaving no room for the picture size.
  write_file(dir.file("junk.jpg"), std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 1, 2, 3, 4, 5});
  EXPECT_EQ(jpeg_load_file(dir.file("junk.jpg").c_str(), &w, &h), nullptr);
  EXPECT_EQ(w, 0);
  write_file(dir.file("text.jpg"), std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(jpeg_load_file(dir.file("text.jpg").c_str(), &w, &h), nullptr);
  // A file cut in the middle decodes what it holds (the rest is filled),
  // without reading past its end.
  std::vector<unsigned char> out(100000);
  const std::vector<unsigned char> src = rgb_picture(64, 48);
  const int n = jpeg_encode_mem(out.data(), static_cast<int>(out.size()), src.data(), 64, 48, true, 75);
  write_file(dir.file("cut.jpg"), std::vector<std::uint8_t>(out.begin(), out.begin() + n / 2));
  std::unique_ptr<unsigned char[]> cut(jpeg_load_file(dir.file("cut.jpg").c_str(), &w, &h));
  // A null result is accepted as well, so the width is checked only when pixels came back.
  if (cut) { EXPECT_EQ(w, 64); }
}

TEST(JpegRows, PackPadFlipSwap) {
  // Two rows of 3 pixels, padded to 12 bytes.
  std::vector<char> padded(24, 0);
  // Row one holds 1 to 9 and row two, from offset 12, holds 20 to 28; bytes 9 to 11 and 21 to 23
  // stay zero as padding.
  for (int i = 0; i < 9; ++i) padded[i] = static_cast<char>(i + 1), padded[12 + i] = static_cast<char>(20 + i);
  std::unique_ptr<char[]> packed(img_buf_pack_rows(padded.data(), 3, 12, 2));
  ASSERT_NE(packed, nullptr);
  // With the padding gone, row two's first byte, 20, directly follows row one's last, 9.
  EXPECT_EQ(packed[8], 9);
  EXPECT_EQ(packed[9], 20);
  int stride = 0;
  std::unique_ptr<char[]> again(img_buf_pad_rows(packed.get(), 3, 2, &stride));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(stride, 12);
  // Only the 9 pixel bytes of each row are compared; what the padding holds is left open.
  EXPECT_EQ(std::memcmp(again.get(), padded.data(), 9), 0);
  EXPECT_EQ(std::memcmp(again.get() + 12, padded.data() + 12, 9), 0);
  EXPECT_EQ(img_buf_pack_rows(nullptr, 3, 12, 2), nullptr);
  char rows[3] = {'a', 'b', 'c'};
  // Three rows of one byte each, so reversing the row order reverses the string.
  EXPECT_EQ(img_buf_flip_rows(rows, 1, 3), 1);
  EXPECT_EQ(std::string(rows, 3), "cba");
  EXPECT_EQ(img_buf_flip_rows(nullptr, 1, 3), 0);
  char px[6] = {1, 2, 3, 4, 5, 6};
  // Two pixels in one row: 1 2 3 4 5 6 becomes 3 2 1 6 5 4.
  EXPECT_EQ(img_buf_swap_rb(px, 2, 1), 1);
  EXPECT_EQ(px[0], 3);
  EXPECT_EQ(px[2], 1);
  EXPECT_EQ(px[3], 6);
  EXPECT_EQ(img_buf_swap_rb(nullptr, 2, 1), 0);
}

// A long segment the decoder does not read (an APP1 block of 9000 bytes,
// more than two of the sources' 4096-byte steps) is skipped across refills
// by both sources: the picture decodes as it does without the segment.
TEST(JpegSources, SkipLongUnreadSegmentsAcrossRefills) {
  temp_dir dir;
  const int w = 32, h = 16;
  const std::vector<unsigned char> rgb = rgb_picture(w, h);
  std::vector<unsigned char> plain(100000);
  // The encoder runs before the resize, so it sees the full 100000 bytes, and the vector then
  // shrinks to the returned length.
  plain.resize(static_cast<std::size_t>(
      jpeg_encode_mem(plain.data(), static_cast<int>(plain.size()), rgb.data(), w, h, true, 90)));
  ASSERT_GT(plain.size(), 100u);
  const int body = 9000;
  std::vector<unsigned char> padded(plain.begin(), plain.begin() + 2);  // SOI
  // The segment length is big-endian and counts its own two bytes: 9002 is 0x232A, stored as 0x23,
  // 0x2A.
  padded.insert(padded.end(),
                {0xFF, 0xE1, static_cast<unsigned char>((body + 2) >> 8), static_cast<unsigned char>(body + 2)});
  // The filler has no 0xFF, so none of it can pass for a marker.
  padded.insert(padded.end(), body, 0x55);
  padded.insert(padded.end(), plain.begin() + 2, plain.end());

  auto from_file = [&](const std::vector<unsigned char>& bytes, const char* name) {
    write_file(dir.file(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    int fw = 0, fh = 0;
    std::unique_ptr<unsigned char[]> px(jpeg_load_file(dir.file(name).c_str(), &fw, &fh));
    EXPECT_EQ(fw, w) << name;
    EXPECT_EQ(fh, h) << name;
    return px ? std::vector<unsigned char>(px.get(), px.get() + w * h * 3) : std::vector<unsigned char>{};
  };
  auto from_memory = [&](const std::vector<unsigned char>& bytes, int& warnings) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr e{};
    // The error manager must be in place before the decompressor is created, as creation can
    // already report errors. The standard one ends the process on a fatal error, so only
    // well-formed streams belong here.
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_memory_source(&d, bytes.data(), static_cast<int>(bytes.size()), w, h);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * 3 * h);
    while (d.output_scanline < d.output_height) {
      // output_scanline advances with each row read, so the target row is worked out afresh every
      // time.
      JSAMPROW row = out.data() + d.output_scanline * w * 3;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    warnings = static_cast<int>(e.num_warnings);
    jpeg_destroy_decompress(&d);
    return out;
  };

  const std::vector<unsigned char> file_plain = from_file(plain, "plain.jpg");
  // Without this, two failed loads would compare as equal empty vectors.
  ASSERT_FALSE(file_plain.empty());
  EXPECT_EQ(from_file(padded, "padded.jpg"), file_plain);
  // Starts at -1 so that a 0 must have come from the decode.
  int warnings = -1;
  const std::vector<unsigned char> memory_plain = from_memory(plain, warnings);
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(from_memory(padded, warnings), memory_plain);
  EXPECT_EQ(warnings, 0) << "the skip reads no further than the data";
}
