/*
 * Turns RLE8, JPEG and PNG frames into the engine's picture buffers. RLE8 runs are painted into
 * rle_pic, which persists from frame to frame. JPEG and PNG frames are decoded completely into a
 * temporary R, G, B picture, then flipped, reordered and fitted to the stream's size in work_pic,
 * and on request converted to YUY2 in display_pic. The engine's size and buffers must therefore be
 * set up before a frame comes in. Errors inside the JPEG and PNG libraries leave by longjmp and
 * come back as plain return values.
 */
#include "rkdivx_frames.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "jpeg/jpeg_managers.h"
#include "picture/rgbimage.h"
#include "platform/msgbox.h"
#include "yuv/yuv_convert.h"

namespace m4v {
namespace {

// The typical Huffman tables (luminance DC, chrominance DC, luminance AC,
// chrominance AC) as four DHT segments, for frames that leave them out.
const std::vector<std::uint8_t>& standard_dht() {
  // Built on first use and then shared by all frames.
  static const std::vector<std::uint8_t> block = [] {
    const std::uint8_t dc_bits[2][16] = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                         {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}};
    const std::uint8_t ac_bits[2][16] = {{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
                                         {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}};
    const std::uint8_t ac_luma[162] = {
        0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
        0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
        0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
        0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
        0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
        0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
        0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
        0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
        0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
    const std::uint8_t ac_chroma[162] = {
        0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
        0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
        0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
        0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
        0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
        0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
        0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
        0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
        0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
    std::vector<std::uint8_t> b;
    auto segment = [&](int cls_id, const std::uint8_t* bits, const std::uint8_t* values, int count) {
      // The length field counts itself (2), the class byte (1), the 16 code counts and the values,
      // but not the marker: 31 for a DC table, 181 for an AC table.
      const int len = 2 + 1 + 16 + count;
      b.insert(b.end(), {0xFF, 0xC4, static_cast<std::uint8_t>(len >> 8), static_cast<std::uint8_t>(len),
                         static_cast<std::uint8_t>(cls_id)});
      b.insert(b.end(), bits, bits + 16);
      b.insert(b.end(), values, values + count);
    };
    const std::uint8_t dc_values[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The high half of the first argument is the class (0 for DC, 1 for AC), the low half the
    // table number (0 luminance, 1 chrominance).
    segment(0x00, dc_bits[0], dc_values, 12);
    segment(0x01, dc_bits[1], dc_values, 12);
    segment(0x10, ac_bits[0], ac_luma, 162);
    segment(0x11, ac_bits[1], ac_chroma, 162);
    return b;
  }();
  return block;
}

// The frame with the standard tables behind its first DQT segment.
std::vector<std::uint8_t> with_tables(const std::uint8_t* frame, unsigned len) {
  std::vector<std::uint8_t> out(frame, frame + len);
  // Starts behind the two bytes of the start-of-image marker.
  std::size_t pos = 2;
  while (pos + 4 < len) {
    // Segments follow each other directly, so anything but 0xFF means the end of the headers; the
    // frame then stays as it was.
    if (frame[pos] != 0xFF) break;
    const std::size_t seg = (static_cast<std::size_t>(frame[pos + 2]) << 8) | frame[pos + 3];
    const bool dqt = frame[pos + 1] == 0xDB;
    // The stored length leaves out the two marker bytes. A DQT at 2 with length 67 ends at 71, and
    // the tables go in there.
    pos += seg + 2;
    if (dqt && pos <= len) {
      out.assign(frame, frame + pos);
      // The frame is not searched for tables of its own: a DHT segment further on replaces these,
      // as a later definition of the same table wins.
      out.insert(out.end(), standard_dht().begin(), standard_dht().end());
      out.insert(out.end(), frame + pos, frame + len);
      break;
    }
  }
  return out;
}

// A frame's header may claim any size, and everything below is sized from
// it: frames larger than the editor's JPEG reader takes are refused.
bool frame_size_allowed(unsigned width, unsigned height) {
  // Widened before multiplying, because 65535 x 65535 does not fit in 32 bits.
  return static_cast<long long>(width) * height <= JPEG_MAX_PIXELS;
}

// `mgr` must stay the first member: the library only knows a pointer to it, and jpeg_error_exit
// casts that pointer back to the whole struct to reach `jump`.
struct jpeg_error_jump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg does not expect this handler to return, so after showing the message it jumps back into
// decode_jpeg.
void jpeg_error_exit(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  MessageBoxA(nullptr, text, "JPEG Fatal Error", MB_OK);
  std::longjmp(reinterpret_cast<jpeg_error_jump*>(cinfo->err)->jump, 1);
}

// Decodes into rgb (3 bytes per pixel, top row first, R, G, B); false on
// any library error.
bool decode_jpeg(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& rgb, int& w, int& h) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_jump err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  // Set after jpeg_std_error, which fills in all handlers, including this one.
  err.mgr.error_exit = jpeg_error_exit;
  // Armed before the decompressor is created, since that step can fail too. The zeroed cinfo lets
  // the destroy call cope with an object that was never completed.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The size is the header's to tell: nothing to preset.
  jpeg_memory_source(&cinfo, data.data(), static_cast<int>(data.size()), 0, 0);
  jpeg_read_header(&cinfo, TRUE);
  if (!frame_size_allowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Has to stand between reading the header, which picks a default, and starting the decoder. It
  // guarantees the three bytes per pixel that the buffer is sized for.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The output size is only settled once decompression has started.
  w = static_cast<int>(cinfo.output_width);
  h = static_cast<int>(cinfo.output_height);
  rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// A top-down R, G, B picture of w x h as the engine's picture in work_pic:
// bottom-up B, G, R rows padded to 4 bytes, resized (nearest neighbour) to
// the stream's size when the frame has a size of its own.
void store_bottom_up(rkdivx_engine& e, const std::uint8_t* pixels, int w, int h, int src_row) {
  // Built at the frame's own size first; the resize to the stream's size follows only if the two
  // differ.
  Crgbimage picture(w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = pixels + static_cast<std::ptrdiff_t>(y) * src_row;
    std::uint8_t* d = picture.row(h - 1 - y);
    for (int x = 0; x < w; ++x, s += 3, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  if (w != e.width || h != e.height) img_resize(picture, e.width, e.height);
  // The smaller of the two sizes limits the copy, so neither buffer is overrun.
  std::memcpy(e.work_pic.data(), picture.data.data(), std::min(picture.data.size(), e.work_pic.size()));
}

// top_down 0 matches the padded, bottom-up rows that store_bottom_up leaves in work_pic.
void show_bottom_up(rkdivx_engine& e) {
  pvw_bgr_to_yuy2(e.width, e.height, e.work_pic.data(), e.display_pic.data(), 0);
}

struct png_source {
  const std::uint8_t* data;
  std::size_t size, pos;
};

void png_read_memory(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<png_source*>(png_get_io_ptr(png));
  // pos never exceeds size, so the subtraction cannot wrap, whereas pos + count might. png_error
  // does not return; it jumps to the setjmp in png_frame.
  if (count > src->size - src->pos) png_error(png, "short read");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

}  // namespace

// Reads the frame as pairs of run length and palette index, starting at the last row of `pic` and
// moving towards the first. With width 4 and height 2, the pair 3, 5 writes colour 5 to bytes 12
// to 20. Returns the picture's byte count, or -3 when a run would pass the end of the buffer.
int rle8_frame_decode(const std::uint8_t* frame, int len, int width, int height, std::uint8_t* pic, int size,
                      const std::uint8_t* palette, int palette_bytes) {
  const int row_bytes = 3 * width;
  int row = height - 1;
  int x = 0;
  // Needs a whole pair, so a single byte left at the end is ignored.
  for (int i = 0; i + 1 < len && row >= 0; i += 2) {
    const int count = frame[i], index = frame[i + 1];
    // A run length of 0 ends the row, and the next run starts at the left edge of the row before
    // it in memory.
    if (count == 0) {
      --row;
      x = 0;
      continue;
    }
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(row) * row_bytes + 3 * x;
    if (start + 3 * count > size) return -3;
    // Palette entries take four bytes, of which the first three are copied: 40 bytes of palette
    // allow indexes 0 to 9. A run with a higher index leaves its pixels unchanged but still moves
    // x along.
    if (index < palette_bytes / 4) {
      const std::uint8_t* entry = palette + 4 * index;
      for (int k = 0; k < count; ++k) std::memcpy(pic + start + 3 * k, entry, 3);
    }
    x += count;
  }
  return 3 * width * height;
}

bool rle8_frame(rkdivx_engine& e, const std::uint8_t* frame, unsigned len) {
  // Allocated once and then kept, so pixels that a frame does not write still show the previous
  // frame.
  if (e.rle_pic.empty()) e.rle_pic.assign(static_cast<std::size_t>(e.pic_size), 0);
  return rle8_frame_decode(frame, static_cast<int>(len), e.width, e.height, e.rle_pic.data(), e.pic_size, e.extra_data,
                           e.extra_len) != 0;
}

bool mjpeg_frame(rkdivx_engine& e, const std::uint8_t* frame, unsigned len, bool display) {
  // A JPEG begins with FF D8; anything else is refused before the library sees it.
  if (len < 4 || frame[0] != 0xFF || frame[1] != 0xD8) return false;
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!decode_jpeg(with_tables(frame, len), rgb, w, h)) return false;
  store_bottom_up(e, rgb.data(), w, h, 3 * w);
  if (display) show_bottom_up(e);
  return true;
}

// Decodes a PNG frame into work_pic and, if asked, display_pic. Returns 0, -8 or -9 when libpng
// cannot set up its structures, or -10 for any error while reading.
int png_frame(rkdivx_engine& e, const std::uint8_t* frame, unsigned len, bool display) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return -8;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return -9;
  }
  // Declared before setjmp, so that a jump back from libpng does not skip their construction and
  // they are destroyed normally on return.
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  png_source src{frame, len, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return -10;
  }
  png_set_read_fn(png, &src, png_read_memory);
  png_read_info(png, info);
  if (!frame_size_allowed(png_get_image_width(png, info), png_get_image_height(png, info)))
    png_error(png, "picture too large");
  // Every colour type becomes 8-bit R, G, B; transparency is composited
  // onto the engine's background colour.
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_gray_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_color_16 background{0, 31, 127, 255, 0};
  png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  // Applies the requested conversions to `info`; only after this does the row size describe the
  // converted pixels.
  png_read_update_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info));
  const int h = static_cast<int>(png_get_image_height(png, info));
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  // The buffers below count on three bytes per pixel, so any other layout ends in the same error
  // path as a damaged file.
  if (row_bytes != static_cast<std::size_t>(w) * 3) png_error(png, "unexpected row layout");
  pixels.assign(row_bytes * h, 0);
  // libpng writes through one pointer per row; these lead into the single block in `pixels`, top
  // row first.
  for (int y = 0; y < h; ++y) rows.push_back(pixels.data() + row_bytes * y);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  store_bottom_up(e, pixels.data(), w, h, static_cast<int>(row_bytes));
  if (display) show_bottom_up(e);
  return 0;
}

}  // namespace m4v
