// YUV 4:2:0 to RGB with the BT.601 video-range matrix, done with lookup
// tables in 16.16 fixed point. The converters plug into the decoder's
// convert interface (see mpeg2_binding.h): the decoder calls the start
// operation once per picture or field and the copy operation for every
// 16-line slice, and the pictures land in RGB frame buffers.
#pragma once
#include <cstdint>

// Picture structures handed to a converter's start operation.
enum { PICTURE_TOP_FIELD = 1, PICTURE_BOTTOM_FIELD = 2, PICTURE_FRAME = 3 };

// What a converter set-up reports. Called first with id null (only
// id_size is filled), then with the private state of id_size bytes.
struct convert_desc {
  void* id = nullptr;
  unsigned id_size = 0;
  unsigned buf_size[3] = {};
  void (*start)(void* id, uint8_t* const* dest, int structure) = nullptr;
  void (*copy)(void* id, uint8_t* const* src, unsigned v_offset) = nullptr;
};
using convert_setup_fn = void (*)(int width, int height, uint32_t accel, void* arg, convert_desc* desc);

enum { RGB_ORDER_RGB = 0, RGB_ORDER_BGR = 1 };

// The set-up function for (order, bits per pixel 15/16/24/32); null for any
// other pair.
convert_setup_fn yuv2rgb_select(int order, int bits);
