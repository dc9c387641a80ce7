// Output of a decoded picture: the optional deblocking pass into the
// post-processing picture, then conversion into one of the output layouts.
#include <algorithm>
#include <cstring>

#include "mpeg4_postproc.h"
#include "mpeg4_state.h"

namespace m4v {
namespace {

struct yuv_view {
  const std::uint8_t* y;
  const std::uint8_t* cb;
  const std::uint8_t* cr;
  int y_pitch, c_pitch;
};

// BT.601 studio range in the converters' 16-bit fixed point: each term is
// (value << 3) x constant, keeping the upper 16 bits.
int fixed_term(int value, int constant) { return ((value * 8) * constant) >> 16; }

void yuv_to_rgb(int Y, int Cb, int Cr, int& r, int& g, int& b) {
  const int y = std::max(Y - 16, 0), u = Cb - 128, v = Cr - 128;
  const int luma = fixed_term(y, 9576);
  r = std::clamp(luma + fixed_term(v, 13123), 0, 255);
  g = std::clamp(luma - fixed_term(u, 3218) - fixed_term(v, 6686), 0, 255);
  b = std::clamp(luma + fixed_term(u, 16591), 0, 255);
}

void put_rgb(std::uint8_t* p, int format, int r, int g, int b) {
  switch (format) {
    case MPEG4DEC_FORMAT_RGB32:
    case MPEG4DEC_FORMAT_RGB32_TOPDOWN:
      p[0] = static_cast<std::uint8_t>(b);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(r);
      p[3] = 0;
      break;
    case MPEG4DEC_FORMAT_RGB24:
    case MPEG4DEC_FORMAT_RGB24_TOPDOWN:
      p[0] = static_cast<std::uint8_t>(b);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(r);
      break;
    case MPEG4DEC_FORMAT_RGB555:
    case MPEG4DEC_FORMAT_RGB555_TOPDOWN: {
      const unsigned v = (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      break;
    }
    default: {  // RGB565: green keeps its top 5 bits, so its lowest bit is 0
      const unsigned v = (b >> 3) | ((g >> 3) << 6) | ((r >> 3) << 11);
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      break;
    }
  }
}

int rgb_bytes(int format) {
  switch (format) {
    case MPEG4DEC_FORMAT_RGB32:
    case MPEG4DEC_FORMAT_RGB32_TOPDOWN: return 4;
    case MPEG4DEC_FORMAT_RGB24:
    case MPEG4DEC_FORMAT_RGB24_TOPDOWN: return 3;
    default: return 2;
  }
}

bool bottom_up(int format) { return format >= MPEG4DEC_FORMAT_RGB32 && format <= MPEG4DEC_FORMAT_RGB565; }

void convert(const yuv_view& v, int w, int h, int format, std::uint8_t* out, int stride) {
  const int cw = w / 2, ch = h / 2;
  if (format == MPEG4DEC_FORMAT_PLANAR) {
    for (int y = 0; y < h; ++y) std::memcpy(out + y * stride, v.y + y * v.y_pitch, static_cast<std::size_t>(w));
    std::uint8_t* cr = out + stride * h;
    std::uint8_t* cb = out + stride * h * 5 / 4;
    for (int y = 0; y < ch; ++y) {
      std::memcpy(cr + y * (stride / 2), v.cr + y * v.c_pitch, static_cast<std::size_t>(cw));
      std::memcpy(cb + y * (stride / 2), v.cb + y * v.c_pitch, static_cast<std::size_t>(cw));
    }
    return;
  }
  if (format == MPEG4DEC_FORMAT_YUY2 || format == MPEG4DEC_FORMAT_UYVY) {
    const bool yuy2 = format == MPEG4DEC_FORMAT_YUY2;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* ly = v.y + y * v.y_pitch;
      const std::uint8_t* cb = v.cb + (y / 2) * v.c_pitch;
      const std::uint8_t* cr = v.cr + (y / 2) * v.c_pitch;
      std::uint8_t* o = out + static_cast<std::ptrdiff_t>(y) * 2 * stride;
      for (int x = 0; x + 1 < w; x += 2, o += 4) {
        if (yuy2) {
          o[0] = ly[x], o[1] = cb[x / 2], o[2] = ly[x + 1], o[3] = cr[x / 2];
        } else {
          o[0] = cb[x / 2], o[1] = ly[x], o[2] = cr[x / 2], o[3] = ly[x + 1];
        }
      }
    }
    return;
  }
  // RGB rows are padded to whole 32-bit words, as the rows of a DIB.
  const int bpp = rgb_bytes(format);
  const int row_bytes = (w * bpp + 3) & ~3;
  for (int y = 0; y < h; ++y) {
    const int out_row = bottom_up(format) ? h - 1 - y : y;
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(out_row) * row_bytes;
    const std::uint8_t* ly = v.y + y * v.y_pitch;
    const std::uint8_t* cb = v.cb + (y / 2) * v.c_pitch;
    const std::uint8_t* cr = v.cr + (y / 2) * v.c_pitch;
    for (int x = 0; x < w; ++x, o += bpp) {
      int r, g, b;
      yuv_to_rgb(ly[x], cb[x / 2], cr[x / 2], r, g, b);
      put_rgb(o, format, r, g, b);
    }
  }
}

}  // namespace

void render_picture(const picture& pic, decoder_state& st, std::uint8_t* pp_block, void* out, int stride) {
  const int w = st.width, h = st.height;
  yuv_view v{pic.y.origin, pic.cb.origin, pic.cr.origin, pic.y.pitch, pic.cb.pitch};
  if (st.pp_filters && pp_block) {
    const int f = st.pp_filters;
    std::uint8_t* y = pp_block;
    std::uint8_t* cb = pp_block + w * h;
    std::uint8_t* cr = cb + (w / 2) * (h / 2);
    deblock_plane(pic.y.origin, pic.y.pitch, y, w, h, f & 1, f & 2, 4, st);
    deblock_plane(pic.cb.origin, pic.cb.pitch, cb, w / 2, h / 2, f & 4, f & 8, 3, st);
    deblock_plane(pic.cr.origin, pic.cr.pitch, cr, w / 2, h / 2, f & 4, f & 8, 3, st);
    v = {y, cb, cr, w, w / 2};
  }
  convert(v, w, h, st.output_format, static_cast<std::uint8_t*>(out), stride);
}

}  // namespace m4v
