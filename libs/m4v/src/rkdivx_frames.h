// The still-picture frame kinds: motion JPEG, PNG and RLE8, decoded into
// the engine's 24-bit pictures.
#pragma once

#include <cstdint>

#include "rkdivx_engine.h"

namespace m4v {

// RLE8 into rle_pic (made on first use, kept across frames); false when no
// picture came out.
bool rle8_frame(rkdivx_engine& e, const std::uint8_t* frame, unsigned len);
// RLE8 pairs into pic (rows of 3 x width bytes, the first coded line in the
// last row); 3 x width x height, or -3 when a run would pass the end.
int rle8_frame_decode(const std::uint8_t* frame, int len, int width, int height, std::uint8_t* pic, int size,
                      const std::uint8_t* palette, int palette_bytes);
// Motion JPEG into work_pic as bottom-up B, G, R rows padded to 4 bytes;
// for display also converted into display_pic. False when no picture.
bool mjpeg_frame(rkdivx_engine& e, const std::uint8_t* frame, unsigned len, bool display);
// PNG likewise; 0, or -8, -9, -10 on its failures.
int png_frame(rkdivx_engine& e, const std::uint8_t* frame, unsigned len, bool display);

}  // namespace m4v
