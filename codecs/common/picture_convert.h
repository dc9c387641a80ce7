// Conversion of decoded pictures into the caller-owned layouts that the
// decoder libraries hand out, and of caller pictures into encoder input.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstddef>
#include <cstdint>

struct SwsContext;

namespace codecs {

// The layouts the callers ask for.
enum class picture_layout {
  bgr24_packed,         // rows top first, 3 x width bytes a row
  bgr24_padded,         // rows top first, (3 x width + 3) & ~3 bytes a row
  bgr24_padded_bottom,  // as a DIB: bottom row first, padded rows
  yuy2,                 // packed Y0 U Y1 V, rows top first, 2 x width bytes
};

int picture_row_bytes(picture_layout layout, int width);

// Samples held as 32-bit values (the YUV frames that the H.263 encoders
// take) to bytes, each limited to 0 .. 255.
void pack_int_samples(const int* src, std::uint8_t* dst, std::size_t n);
// Bytes of a picture of that size in that layout.
long long picture_bytes(picture_layout layout, int width, int height);

// One conversion context, kept by the library state that uses it so that
// repeated pictures of one size are cheap.
class picture_converter {
public:
  picture_converter() = default;
  ~picture_converter();
  picture_converter(const picture_converter&) = delete;
  picture_converter& operator=(const picture_converter&) = delete;

  // Converts frame into out; returns the bytes written, or -1 when the
  // picture does not fit into capacity or cannot be converted.
  int convert(const AVFrame* frame, picture_layout layout, std::uint8_t* out, long long capacity);

  // Converts a source picture of the given planes into dst (its planes,
  // size and format set). False on failure.
  bool scale_into(const std::uint8_t* const src_planes[4], const int src_strides[4], AVPixelFormat src_format,
                  int src_width, int src_height, AVFrame* dst);

private:
  SwsContext* context(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df);
  SwsContext* ctx_ = nullptr;
};

}  // namespace codecs
