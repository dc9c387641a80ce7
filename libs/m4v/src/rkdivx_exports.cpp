// The exported video interface: initialisation by FOURCC, the per-frame
// decode into the display picture or the caller's buffer, header probing,
// the last picture, and the release of everything.
#include <algorithm>
#include <cstring>
#include <new>

#include "mpeg4_state.h"
#include "platform/msgbox.h"
#include "yuv/yuv_convert.h"
#include "rkdivx_engine.h"
#include "rkdivx_frames.h"
#include "video_display.h"

namespace m4v {

// The static is built on the first call and lives until the process ends. Every export works on
// this one object, so there is one stream at a time and a new initialisation overwrites the fields
// of the one before.
rkdivx_engine& engine() {
  static rkdivx_engine e;
  return e;
}

// Each row is rounded up to a multiple of 4 bytes: 322 x 240 has rows of 966 bytes padded to 968,
// which makes 232320 in all.
int rgb_picture_bytes(int width, int height) { return ((3 * width + 3) & ~3) * height; }

namespace {

constexpr const char* function_missing_2 = "取函数2错误，请检查是否该版本动态库";
constexpr const char* function_missing_3 = "取函数3错误，请检查是否该版本动态库";
constexpr const char* function_missing_4 = "取函数4错误，请检查是否该版本动态库";
constexpr const char* function_missing_5 = "取函数5错误，请检查是否该版本动态库";
constexpr const char* function_missing_7 = "取函数7错误，请检查是否该版本动态库";
constexpr const char* function_missing_888 = "取函数888错误，请检查是否该版本动态库";

void message(const char* text, const char* caption = "") { MessageBoxA(nullptr, text, caption, MB_OK); }

// The FOURCC table: all-lower or all-upper spellings only.
int kind_for(const char* fourcc, int other) {
  struct entry {
    const char* name;
    int kind;
  };
  static constexpr entry table[] = {
      {"divx", 1}, {"xvid", 2}, {"cvid", 3}, {"ffds", 4}, {"h264", 4}, {"x264", 4},
      {"h263", 5}, {"mjpg", 6}, {"ijpg", 6}, {"mpng", 7}, {"mrle", 8},
  };
  for (const entry& e : table) {
    char upper[5] = {};
    // Only letters are shifted to upper case; digits lie below 'a' and stay, so "h264" becomes
    // "H264".
    for (int i = 0; i < 4; ++i) upper[i] = static_cast<char>(e.name[i] >= 'a' ? e.name[i] - 32 : e.name[i]);
    // Exactly four characters are compared, so the FOURCC needs no terminating zero. A mixed
    // spelling such as "Divx" matches neither form and ends up as `other`.
    if (std::strncmp(fourcc, e.name, 4) == 0 || std::strncmp(fourcc, upper, 4) == 0) return e.kind;
  }
  return other;
}

// Packs the four characters with the first in the lowest byte, the order Video for Windows
// expects: "cvid" becomes 0x64697663. The casts to unsigned bytes keep a character above 127 from
// spreading its sign bit over the higher bytes.
DWORD fourcc_code(const char* f) {
  return static_cast<DWORD>(static_cast<std::uint8_t>(f[0])) |
         (static_cast<DWORD>(static_cast<std::uint8_t>(f[1])) << 8) |
         (static_cast<DWORD>(static_cast<std::uint8_t>(f[2])) << 16) |
         (static_cast<DWORD>(static_cast<std::uint8_t>(f[3])) << 24);
}

// A missing export leaves `out` null, and the null checks in rkdivx_close depend on that to skip
// functions that were never found.
template <typename F>
bool bind(HMODULE module, const char* name, F& out) {
  out = reinterpret_cast<F>(GetProcAddress(module, name));
  return out != nullptr;
}

void allocate(std::vector<std::uint8_t>& v, std::size_t bytes) { v.assign(bytes, 0); }

// The internal decoder: memory needs, blocks, initialisation, output.
void mpeg4_open(mpeg4_instance& m, int width, int height, int format, int pp_level) {
  m.param = {width, height, format, 15, {}};
  // The decoder is asked for its block sizes first, because the six blocks must exist and be
  // entered in the parameter record before the init call reads it.
  mpeg4dec_memory_needs needs{};
  mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_MEMORY_NEEDS, &m.param, &needs);
  for (int i = 0; i < 6; ++i) {
    m.blocks[i].assign(needs.size[i], 0);
    // The record points straight into the vectors, so they must not be resized while the decoder
    // is open.
    m.param.blocks[i] = m.blocks[i].data();
  }
  mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_INIT, &m.param, nullptr);
  mpeg4dec_postproc pp{pp_level};
  mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_SET_POSTPROC, &pp, nullptr);
  mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_SET_OUTPUT, &m.param, nullptr);
  m.open = true;
}

// The open flag makes a call without an open decoder do nothing, so the initialisers can call this
// first without knowing what ran before. The release call comes before the blocks are freed, since
// the decoder works in that memory.
void mpeg4_close(mpeg4_instance& m) {
  if (!m.open) return;
  mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_RELEASE, nullptr, nullptr);
  for (auto& b : m.blocks) std::vector<std::uint8_t>().swap(b);
  m.open = false;
}

// Loads xvidcore and creates a decoder for the engine's size. The results are -12 without the
// library and -13 or -14 for a missing function. After such a failure the module stays in the
// engine, and rkdivx_close frees it.
int xvid_open(rkdivx_engine& e) {
  e.module = LoadLibraryA("xvidcore.dll");
  if (!e.module) {
    message("xvidcore.dll not found", "Error");
    return -12;
  }
  if (!bind(e.module, "xvid_decore", e.xvid_decore)) return -13;
  if (!bind(e.module, "xvid_global", e.xvid_global)) return -14;
  e.xvid_buf.assign(XVID_BUFFER_BYTES, 0);
  e.xvid_fill = 0;
  xvid_gbl_init_t init{};
  init.version = 0x10000;
  // The library-wide initialisation has to run before a decoder is created.
  e.xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  xvid_dec_create_t create{};
  create.version = 0x10000;
  create.width = e.width;
  create.height = e.height;
  e.xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
  // The create call returns the new decoder through the struct; each later decode and the final
  // destroy need this handle.
  e.xvid_handle = create.handle;
  return 0;
}

// Only loads the library and finds its four functions; initialise calls h263_init afterwards, once
// this has returned 0.
int h263_open(rkdivx_engine& e) {
  e.module = LoadLibraryA("h263decode.dll");
  if (!e.module) {
    message("装载动态库h263decode.dll错误");
    return -1;
  }
  if (!bind(e.module, "h263de_exit", e.h263_exit) || !bind(e.module, "h263de_init", e.h263_init)) {
    message(function_missing_5);
    return -2;
  }
  if (!bind(e.module, "h263de_frame", e.h263_frame) || !bind(e.module, "h263de_framebgr", e.h263_framebgr)) {
    message(function_missing_7);
    return -2;
  }
  return 0;
}

// Binds all four functions whatever the mode, so a library lacking one of them is refused even if
// that one would not be called. `rgb` only selects the text of the last message.
int x264_open(rkdivx_engine& e, bool rgb) {
  e.module = LoadLibraryA("zarvx264decode.dll");
  if (!e.module) {
    message("zarvx264decode.dll not found", "Error");
    return -12;
  }
  if (!bind(e.module, "zarv264decode_init", e.x264_init)) return message(function_missing_2), -2;
  if (!bind(e.module, "zarv264decode_close", e.x264_close)) return message(function_missing_3), -2;
  if (!bind(e.module, "zarv264decode_decode", e.x264_decode)) return message(function_missing_4), -2;
  if (!bind(e.module, "zarv264decode_decodeyuv", e.x264_decodeyuv))
    return message(rgb ? function_missing_4 : function_missing_888), -2;
  e.x264_init(e.width, e.height);
  return 0;
}

// Opens an installed Video for Windows codec by the stream's FOURCC and starts it with a fixed
// pair of formats. Those formats stay in the engine because ICDecompress is given the same two
// headers for every frame.
int vfw_open(rkdivx_engine& e, bool rgb) {
  const DWORD handler = fourcc_code(e.stream.compressor);
  std::memcpy(&e.vfw_in, e.stream.bitmap_info, sizeof e.vfw_in);
  // The output header starts as a copy of the input, which keeps width and height; only the fields
  // describing the pixel format are replaced.
  e.vfw_out = e.vfw_in;
  e.vfw_out.biSize = 40;
  e.vfw_out.biPlanes = 1;
  e.vfw_out.biBitCount = rgb ? 24 : 16;
  e.vfw_out.biCompression = rgb ? BI_RGB : FOURCC_YUY2;
  // For 640 x 480 in YUY2 this is 2 x 480 x 640 = 614400 bytes.
  e.vfw_out.biSizeImage = static_cast<DWORD>(e.vfw_out.biBitCount / 8 * e.vfw_out.biHeight * e.vfw_out.biWidth);
  HIC opened = ICOpen(ICTYPE_VIDEO, handler, ICMODE_DECOMPRESS);
  if (!opened) {
    message("打开解码器错误");
    return -2;
  }
  if (rgb) {
    ICClose(opened);
    // ICOpen goes by the handler code alone, while ICLocate looks for a codec that accepts both
    // the input and the 24-bit output format. The first handle therefore only shows that the
    // handler exists and is closed again.
    opened = ICLocate(ICTYPE_VIDEO, handler, &e.vfw_in, &e.vfw_out, ICMODE_DECOMPRESS);
    if (!opened) {
      message("打开解码器错误1");
      return -2;
    }
  }
  // Stored before the query and begin messages, so that rkdivx_close can close the codec when one
  // of them fails.
  e.vfw = opened;
  if (ICSendMessage(e.vfw, ICM_DECOMPRESS_QUERY, &e.vfw_in, &e.vfw_out) != ICERR_OK) {
    message("查询解码器错误");
    return -2;
  }
  if (ICSendMessage(e.vfw, ICM_DECOMPRESS_BEGIN, &e.vfw_in, &e.vfw_out) != ICERR_OK) {
    message("开始解码器错误");
    return -3;
  }
  return 0;
}

// The steps shared by rkdivx_init and rkdivx_initrgb.
int initialise(const video_stream_rec& stream, bool rgb) {
  rkdivx_engine& e = engine();
  e.stream = stream;
  // An unknown FOURCC goes to Video for Windows in either mode; both fallback kinds are opened by
  // vfw_open and decoded by the same case.
  e.kind = kind_for(stream.compressor, rgb ? RKDIVX_KIND_CVID : RKDIVX_KIND_VFW);
  if (!rgb && stream.compressor[0] == 0 && stream.compressor[1] == 0) {
    e.kind = RKDIVX_KIND_NONE;
    return -1;
  }
  // Picture sizes the buffers below cannot describe are refused outright.
  if (stream.width <= 0 || stream.height <= 0 || stream.width > 8192 || stream.height > 8192) return -1;
  e.width = stream.width;
  e.height = stream.height;
  // The largest accepted picture, 8192 x 8192, takes 201326592 bytes, which still fits an int.
  e.pic_size = rgb_picture_bytes(e.width, e.height);
  const bool still = e.kind == RKDIVX_KIND_MJPEG || e.kind == RKDIVX_KIND_PNG || e.kind == RKDIVX_KIND_RLE8;
  // In YUY2 mode these kinds need a second buffer, because their frames are first built or
  // converted in work_pic and only then reach display_pic.
  if (still && !rgb) allocate(e.work_pic, static_cast<std::size_t>(e.pic_size) + 2000);
  if (e.kind == RKDIVX_KIND_MPEG4) {
    // Releases a decoder left from an earlier stream before its blocks are replaced.
    mpeg4_close(e.mpeg4);
    mpeg4_open(e.mpeg4, e.width, e.height, rgb ? MPEG4DEC_FORMAT_RGB24 : MPEG4DEC_FORMAT_YUY2, e.pp_level);
  }
  if (!rgb) std::vector<std::uint8_t>().swap(e.rle_pic);
  int r = 0;
  if (e.kind == RKDIVX_KIND_XVID) r = xvid_open(e);
  if (e.kind == RKDIVX_KIND_H263) {
    r = h263_open(e);
    if (r == 0) {
      e.h263_init();
      if (!rgb) allocate(e.work_pic, static_cast<std::size_t>(e.pic_size) + 2000);
    }
  }
  if (e.kind == RKDIVX_KIND_H264) r = x264_open(e, rgb);
  if (e.kind == RKDIVX_KIND_VFW || e.kind == RKDIVX_KIND_CVID) r = vfw_open(e, rgb);
  // A failed open returns before the output buffer is allocated. What was loaded so far stays in
  // the engine for rkdivx_close.
  if (r != 0) return r;
  if (rgb) {
    // 24-bit mode allocates work_pic for rkdivx_playbuf, YUY2 mode display_pic for rkdivx_play and
    // rkdivx_getpic. Each of these exports refuses to run while its buffer is empty.
    allocate(e.work_pic, static_cast<std::size_t>(e.pic_size) + 2000);
  } else {
    // YUY2 alone needs 2 x width x height bytes, but the H.263 case first decodes into this buffer
    // and announces 6 x width x height. For 320 x 240 that is 460800, and 462800 are allocated.
    allocate(e.display_pic, 2 * static_cast<std::size_t>(e.pic_size) + 2000);
  }
  e.first_play = true;
  return 0;
}

// Appends a frame to the xvid buffer; false when it would not fit.
bool xvid_append(rkdivx_engine& e, const void* frame, unsigned len) {
  // The frame must leave at least one byte free: with 2000000 bytes waiting, 97151 more are taken
  // and 97152 are refused. xvid_fill is not advanced here; xvid_decode adds the length itself and
  // must follow with the same len.
  if (len >= static_cast<unsigned>(XVID_BUFFER_BYTES - e.xvid_fill)) return false;
  if (len) std::memcpy(e.xvid_buf.data() + e.xvid_fill, frame, len);
  return true;
}

// One xvid decode over the buffer; the unused rest moves to its front.
int xvid_decode(rkdivx_engine& e, unsigned len, int csp, void* picture, int stride, int& frame_type) {
  xvid_dec_frame_t f{};
  f.version = 0x10000;
  f.bitstream = e.xvid_buf.data();
  // Covers the bytes left by the previous call plus the frame just appended.
  f.length = e.xvid_fill + static_cast<int>(len);
  f.output.csp = csp;
  f.output.plane[0] = picture;
  f.output.stride[0] = stride;
  xvid_dec_stats_t stats{};
  stats.version = 0x10000;
  const int used = e.xvid_decore(e.xvid_handle, XVID_DEC_DECODE, &f, &stats);
  // xvid_fill keeps its old value on this path, so the next append overwrites the frame that
  // failed.
  if (used < 1) return -10;
  // With 100 bytes waiting and a frame of 900, a decoder that uses 950 leaves 50, and the next
  // frame is appended behind them. The min keeps the rest from going negative if more is reported
  // than was given.
  const int rest = f.length - std::min(used, f.length);
  // Source and target can overlap, which memmove allows and memcpy does not.
  if (rest > 0) std::memmove(e.xvid_buf.data(), e.xvid_buf.data() + used, static_cast<std::size_t>(rest));
  e.xvid_fill = rest;
  frame_type = stats.type;
  return 0;
}

// Runs one export; running out of memory ends that call with `failure`
// (the host ends its playback) instead of ending the process.
template <typename F>
int guarded(int failure, F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) { return failure; }
}

}  // namespace

}  // namespace m4v

using namespace m4v;

// Prepares YUY2 output for rkdivx_play. Returns 0, a negative code from the steps of initialise,
// or -11 when memory runs out.
ZARV_EXPORT int rkdivx_init(video_stream_rec stream) {
  return guarded(-11, [&] { return initialise(stream, false); });
}
// Prepares 24-bit output for rkdivx_playbuf, with the same result codes as rkdivx_init.
ZARV_EXPORT int rkdivx_initrgb(video_stream_rec stream) {
  return guarded(-11, [&] { return initialise(stream, true); });
}

// Opens a decoder from a kind and a size, without a stream record. Only the MPEG-4 and xvid kinds
// are supported; others give -1. No picture buffers are allocated here.
ZARV_EXPORT int rkdivx_init0(int kind, int width, int height) {
  return guarded(-11, [&] {
    rkdivx_engine& e = engine();
    e.kind = kind;
    e.width = width;
    e.height = height;
    e.first_play = true;
    if (kind == RKDIVX_KIND_MPEG4) {
      // Kept in the engine, so that rkdivx_close releases it like any other.
      mpeg4_close(e.mpeg4);
      mpeg4_open(e.mpeg4, width, height, MPEG4DEC_FORMAT_YUY2, e.pp_level);
      return 0;
    }
    if (kind == RKDIVX_KIND_XVID) return xvid_open(e);
    return -1;
  });
}

// Keeps a copy of the stream's extra bytes. rle8_frame reads them as its palette, four bytes per
// colour, so they have to be set before the first RLE8 frame is decoded.
ZARV_EXPORT void rkdivx_setadddata(const void* data, int len) {
  rkdivx_engine& e = engine();
  // The store holds 2048 bytes; longer data keeps its first 2048.
  e.extra_len = std::clamp(len, 0, RKDIVX_EXTRA_BYTES);
  if (e.extra_len > 0 && data) std::memcpy(e.extra_data, data, static_cast<std::size_t>(e.extra_len));
}

ZARV_EXPORT int rkdivx_gethdr(const void* bytes, int len, mpeg4_header_rec* out) {
  static mpeg4_header_rec record{};
  if (!bytes || !out) return -1;
  // The caller's record is written only after the probe succeeds; on failure it keeps its
  // contents.
  if (probe_headers(bytes, len, record) != 0) return -1;
  *out = record;
  return 0;
}

ZARV_EXPORT int rkdivx_sethdr(const mpeg4_header_rec* hdr) {
  // The entry point takes an untyped, non-const parameter for all its operations, hence the cast.
  mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_LOAD_HEADER, const_cast<mpeg4_header_rec*>(hdr), nullptr);
  return 0;
}

// Decodes one frame into display_pic as YUY2 and shows it. Returns 0 or, for xvid, the positive
// frame type; -99 means that the engine or the display rectangle is not ready, -10 that decoding
// failed, and other values come from the frame decoders or the display.
ZARV_EXPORT int rkdivx_play(const void* frame, unsigned len, int show) {
  return guarded(-10, [&] {
    rkdivx_engine& e = engine();
    if (!display_rect_valid() || e.kind < 0 || e.kind > RKDIVX_KIND_RLE8) return -99;
    if (e.display_pic.empty()) return -99;  // no picture buffers (rkdivx_init0 alone)
    if (e.first_play) {
      // The display is opened with the first frame rather than at initialisation. If that fails,
      // first_play stays set and the next call tries again.
      const int r = display_open(e);
      if (r != 0) return r;
      e.first_play = false;
    }
    int frame_type = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(frame);
    switch (e.kind) {
      case RKDIVX_KIND_MPEG4: {
        mpeg4dec_frame f{e.display_pic.data(), frame, static_cast<std::int32_t>(len), show, show == 1 ? e.width : 0};
        mpeg4_header_rec out{};
        if (len != 0 && mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_DECODE, &f, &out) != 0) return -10;
        // With show 0 the frame is decoded, so that later frames can build on it, but nothing is
        // drawn.
        if (show == 0) return 0;
        break;  // len 0 shows the picture decoded before once more
      }
      case RKDIVX_KIND_RLE8:
        if (!rle8_frame(e, bytes, len)) return -1;
        // rle_pic holds tightly packed rows with the top row first, hence top_down 1. The
        // conversion cannot run in place, so it goes through work_pic.
        pvw_bgr_to_yuy2(e.width, e.height, e.rle_pic.data(), e.work_pic.data(), 1);
        // pic_size is more than the 2 x width x height bytes of YUY2, and both buffers are larger
        // than pic_size.
        std::memcpy(e.display_pic.data(), e.work_pic.data(), static_cast<std::size_t>(e.pic_size));
        break;
      case RKDIVX_KIND_MJPEG:
        if (!mjpeg_frame(e, bytes, len, true)) return -1;
        break;
      case RKDIVX_KIND_PNG: {
        const int r = png_frame(e, bytes, len, true);
        if (r != 0) return r;
        break;
      }
      case RKDIVX_KIND_H264:
        if (e.x264_decodeyuv(bytes, static_cast<int>(len), e.display_pic.data()) < 0) return -10;
        break;
      case RKDIVX_KIND_H263:
        // The decoder delivers B, G, R pixels into display_pic, which are converted into work_pic
        // and copied back as YUY2.
        e.h263_frame(bytes, static_cast<int>(len), e.display_pic.data(), e.width * e.height * 6);
        pvw_bgr_to_yuy2(e.width, e.height, e.display_pic.data(), e.work_pic.data(), 1);
        std::memcpy(e.display_pic.data(), e.work_pic.data(), static_cast<std::size_t>(e.pic_size));
        break;
      case RKDIVX_KIND_VFW:
      case RKDIVX_KIND_CVID:
        if (ICDecompress(e.vfw, 0, &e.vfw_in, frame, len, &e.vfw_out, e.display_pic.data()) != ICERR_OK) return -10;
        break;
      case RKDIVX_KIND_XVID:
        if (!xvid_append(e, frame, len)) return -10;
        if (xvid_decode(e, len, XVID_CSP_YUY2, e.display_pic.data(), 2 * e.width, frame_type) != 0) return -10;
        // A type of 0 or below means that the data held no picture, for example only stream
        // headers. The window messages are still handled, but the display stays as it was.
        if (frame_type <= 0) {
          display_pump(e);
          return 0;
        }
        break;
    }
    const int shown = display_show(e);
    if (shown != 0) return shown;
    display_pump(e);
    // Only xvid reports a frame type here, so for this kind a positive result is not an error.
    return e.kind == RKDIVX_KIND_XVID ? frame_type : 0;
  });
}

// Decodes one frame into work_pic as 24-bit pixels and copies it to dst, without touching the
// display. out_size receives the byte count for the requested size. out_type is set only for
// MPEG-4 and xvid frames.
ZARV_EXPORT int rkdivx_playbuf(const void* frame, unsigned len, int show, void* dst, int* out_size, int out_width,
                               int out_height, int* out_type) {
  return guarded(-10, [&] {
    rkdivx_engine& e = engine();
    if (e.kind < 0 || e.kind > RKDIVX_KIND_RLE8 || e.work_pic.empty() || !dst || !out_size || !out_type) return -99;
    const auto* bytes = static_cast<const std::uint8_t*>(frame);
    int frame_type = 0;
    switch (e.kind) {
      case RKDIVX_KIND_MPEG4: {
        // The width passed on is the caller's out_width, where rkdivx_play passes the engine's
        // own.
        mpeg4dec_frame f{e.work_pic.data(), frame, static_cast<std::int32_t>(len), show, show == 1 ? out_width : 0};
        mpeg4_header_rec out{};
        if (len != 0) {
          if (mpeg4dec_entry(MPEG4_HANDLE, MPEG4DEC_OP_DECODE, &f, &out) != 0) {
            *out_size = 0;
            return -10;
          }
          *out_type = out.vop_coding_type;
        }
        // The frame has been decoded for the sake of later ones; a size of 0 tells the caller that
        // dst holds no new picture.
        if (show == 0) {
          *out_size = 0;
          return 0;
        }
        break;
      }
      case RKDIVX_KIND_RLE8:
        if (!rle8_frame(e, bytes, len)) return -1;
        std::memcpy(e.work_pic.data(), e.rle_pic.data(), static_cast<std::size_t>(e.pic_size));
        break;
      case RKDIVX_KIND_MJPEG:
        if (!mjpeg_frame(e, bytes, len, false)) return -1;
        break;
      case RKDIVX_KIND_PNG: {
        const int r = png_frame(e, bytes, len, false);
        if (r != 0) return r;
        break;
      }
      case RKDIVX_KIND_H264: e.x264_decode(bytes, static_cast<int>(len), e.work_pic.data()); break;
      case RKDIVX_KIND_H263: e.h263_framebgr(bytes, static_cast<int>(len), e.work_pic.data(), e.pic_size); break;
      case RKDIVX_KIND_VFW:
      case RKDIVX_KIND_CVID:
        if (ICDecompress(e.vfw, 0, &e.vfw_in, frame, len, &e.vfw_out, e.work_pic.data()) != ICERR_OK) {
          *out_size = 0;
          return -10;
        }
        break;
      case RKDIVX_KIND_XVID:
        if (xvid_append(e, frame, len)) {
          const int stride = (3 * out_width + 3) & ~3;
          if (xvid_decode(e, len, XVID_CSP_BGR, e.work_pic.data(), stride, frame_type) != 0) {
            *out_size = 0;
            return -10;
          }
          if (frame_type <= 0) {
            *out_size = 0;
            return 0;
          }
        }
        break;
    }
    // The copy never reads past the work picture, whatever size is asked for.
    const int row = (3 * out_width + 3) & ~3;
    // For a 320 x 240 stream and out_width 320, row is 960 and 230400 / 960 allows 240 rows; a
    // larger out_height still copies 240. A row of 0 gives no rows and avoids the division.
    const int rows = std::min(out_height, row > 0 ? e.pic_size / row : 0);
    auto* out = static_cast<std::uint8_t*>(dst);
    // These three kinds are copied in the order the decoder wrote them, always with pic_size
    // bytes, so dst must hold that many whatever out_width and out_height say.
    if (e.kind == RKDIVX_KIND_XVID || e.kind == RKDIVX_KIND_H264 || e.kind == RKDIVX_KIND_H263) {
      std::memcpy(out, e.work_pic.data(), static_cast<std::size_t>(e.pic_size));
    } else {
      // The remaining kinds are copied in reverse row order: of 240 rows, row 239 of work_pic
      // becomes row 0 of dst. JPEG and PNG pictures, stored bottom-up, thus arrive with the top
      // row first.
      for (int r = 0; r < rows; ++r)
        std::memcpy(out + static_cast<std::ptrdiff_t>(r) * row,
                    e.work_pic.data() + static_cast<std::ptrdiff_t>(rows - 1 - r) * row, static_cast<std::size_t>(row));
    }
    *out_size = row * out_height;
    if (e.kind == RKDIVX_KIND_XVID) {
      *out_type = frame_type;
      return frame_type;
    }
    return 0;
  });
}

// Returns the number of bytes written, or -1 if dst is null or too small or there is no display
// picture. Since display_pic is allocated only for YUY2 output, this belongs with rkdivx_init and
// not rkdivx_initrgb.
ZARV_EXPORT int rkdivx_getpic(void* dst, int cap) {
  rkdivx_engine& e = engine();
  // The converter knows nothing of cap and writes padded rows for the full height, which is
  // exactly the extent of pic_size.
  if (!dst || cap < e.pic_size || e.display_pic.empty()) return -1;
  // The shown picture is YUY2; the caller stores a 24-bit picture (B, G, R,
  // rows padded to 4 bytes, top row first).
  pvw_yuy2_to_bgr(e.width, e.height, e.display_pic.data(), static_cast<std::uint8_t*>(dst));
  return e.pic_size;
}

// Shuts down the decoder of the current kind, then the library, the buffers and the display. It
// also cleans up after an initialisation that stopped halfway, since each step first checks what
// was really opened.
ZARV_EXPORT int rkdivx_close() {
  rkdivx_engine& e = engine();
  switch (e.kind) {
    case RKDIVX_KIND_H264:
      if (e.x264_close) e.x264_close();
      break;
    case RKDIVX_KIND_MPEG4: mpeg4_close(e.mpeg4); break;
    case RKDIVX_KIND_VFW:
    case RKDIVX_KIND_CVID:
      if (e.vfw) {
        // Ends the decompression begun in vfw_open before the codec itself is closed.
        ICSendMessage(e.vfw, ICM_DECOMPRESS_END, nullptr, nullptr);
        ICClose(e.vfw);
      }
      break;
    case RKDIVX_KIND_XVID:
      if (e.xvid_decore && e.xvid_handle) e.xvid_decore(e.xvid_handle, XVID_DEC_DESTROY, nullptr, nullptr);
      break;
    case RKDIVX_KIND_H263:
      if (e.h263_exit) e.h263_exit();
      break;
    default: break;
  }
  // Comes after the switch, because the decoders' own close functions live in this library.
  if (e.module) FreeLibrary(e.module);
  e.module = nullptr;
  e.vfw = nullptr;
  e.xvid_handle = nullptr;
  // The function pointers lead into the freed library; with them cleared, a second close skips
  // those calls.
  e.xvid_decore = nullptr;
  e.x264_close = nullptr;
  e.h263_exit = nullptr;
  // Swapping with an empty vector gives the memory back, which clear() would not do. The empty
  // buffers also make the play exports return -99 until the next initialisation.
  std::vector<std::uint8_t>().swap(e.xvid_buf);
  e.xvid_fill = 0;
  std::vector<std::uint8_t>().swap(e.display_pic);
  std::vector<std::uint8_t>().swap(e.work_pic);
  std::vector<std::uint8_t>().swap(e.rle_pic);
  display_close(e);
  return 0;
}
