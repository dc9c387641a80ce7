// The engine's one module-level state: the stream, the decoder chosen for
// it, the picture buffers and the bindings of the outside decoders.
#pragma once

#include <cstdint>
#include <vector>

#include <xvid.h>

#include "codecs/codec_api.h"
#include "m4v/rkdivx.h"
#include "platform/kernel.h"
#include "vfw_decompress.h"

namespace m4v {

constexpr int RKDIVX_EXTRA_BYTES = 2048;
constexpr int XVID_BUFFER_BYTES = 2097152;
constexpr int MPEG4_HANDLE = 24577;  // the decoder only needs a non-zero handle

using xvid_decore_fn = int (*)(void* handle, int op, void* param1, void* param2);
using xvid_global_fn = int (*)(void* handle, int op, void* param1, void* param2);

// The internal MPEG-4 decoder's parameter record and its six blocks.
struct mpeg4_instance {
  mpeg4dec_param param{};
  std::vector<std::uint8_t> blocks[6];
  bool open = false;
};

struct rkdivx_engine {
  video_stream_rec stream{};
  int kind = RKDIVX_KIND_NONE;
  int width = 0, height = 0;
  int pic_size = 0;
  std::vector<std::uint8_t> display_pic, work_pic, rle_pic;
  std::uint8_t extra_data[RKDIVX_EXTRA_BYTES] = {};
  int extra_len = 0;
  bool first_play = false;
  int pp_level = 30;

  mpeg4_instance mpeg4;

  HMODULE module = nullptr;  // whichever outside library the kind uses
  xvid_decore_fn xvid_decore = nullptr;
  xvid_global_fn xvid_global = nullptr;
  void* xvid_handle = nullptr;
  std::vector<std::uint8_t> xvid_buf;
  int xvid_fill = 0;

  zarv264decode_init_fn x264_init = nullptr;
  zarv264decode_close_fn x264_close = nullptr;
  zarv264decode_decode_fn x264_decode = nullptr;
  zarv264decode_decodeyuv_fn x264_decodeyuv = nullptr;

  h263de_exit_fn h263_exit = nullptr;
  h263de_init_fn h263_init = nullptr;
  h263de_frame_fn h263_frame = nullptr;
  h263de_framebgr_fn h263_framebgr = nullptr;

  HIC vfw = nullptr;
  BITMAPINFOHEADER vfw_in{}, vfw_out{};
};

rkdivx_engine& engine();

// ((3 x width + 3) with its two low bits cleared) x height.
int rgb_picture_bytes(int width, int height);

}  // namespace m4v
