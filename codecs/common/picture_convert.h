// Conversion of decoded pictures into the caller-owned layouts that the
// decoder libraries hand out, and of caller pictures into encoder input.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstdint>

namespace codecs {

// The layouts the callers ask for.
enum class picture_layout {
  bgr24_packed,         // rows top first, 3 x width bytes a row
  bgr24_padded,         // rows top first, (3 x width + 3) & ~3 bytes a row
  bgr24_padded_bottom,  // as a DIB: bottom row first, padded rows
  yuy2,                 // packed Y0 U Y1 V, rows top first, 2 x width bytes
};

int picture_row_bytes(picture_layout layout, int width);
// Bytes of a picture of that size in that layout.
long long picture_bytes(picture_layout layout, int width, int height);

// Converts frame into out; returns the bytes written, or -1 when the
// picture does not fit into capacity or cannot be converted.
int convert_picture(const AVFrame* frame, picture_layout layout, std::uint8_t* out, long long capacity);

// Scales a source picture of the given planes into dst (already allocated
// with av_frame_get_buffer in its own format and size). False on failure.
bool scale_into(const std::uint8_t* const src_planes[4], const int src_strides[4], AVPixelFormat src_format,
                int src_width, int src_height, AVFrame* dst);

}  // namespace codecs
