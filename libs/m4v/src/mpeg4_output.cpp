// Output of a decoded picture: the optional deblocking pass into the
// post-processing picture, then conversion into one of the output layouts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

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

// ---- deblocking ---------------------------------------------------------
// One segment s0..s9 across a block edge between s4 and s5, reached through
// a step (1 across vertical edges, the pitch across horizontal ones).
void filter_segment(std::uint8_t* s, std::ptrdiff_t step, bool dc_mode, int qp) {
  auto at = [&](int n) -> int { return s[(n - 1) * step]; };  // at(1) is s1
  if (dc_mode) {
    if (std::abs(at(1) - at(8)) >= 2 * qp) return;
    int p[10];
    for (int n = 0; n < 10; ++n) p[n] = at(n);
    const int left = std::abs(p[0] - p[1]) < qp ? p[0] : p[1];
    const int right = std::abs(p[8] - p[9]) < qp ? p[9] : p[8];
    static constexpr int weight[9] = {1, 1, 2, 2, 4, 2, 2, 1, 1};
    for (int n = 1; n <= 8; ++n) {
      int sum = 0;
      for (int k = -4; k <= 4; ++k) {
        const int m = n + k;
        sum += weight[k + 4] * (m < 1 ? left : m > 8 ? right : p[m]);
      }
      s[(n - 1) * step] = static_cast<std::uint8_t>((sum + 8) >> 4);
    }
    return;
  }
  const int h = (at(4) - at(5)) / 2;
  if (h == 0) return;
  const int a0 = 2 * (at(3) - at(6)) - 5 * (at(4) - at(5));
  if (std::abs(a0) >= 8 * qp) return;
  const int a1 = 2 * at(1) - 5 * at(2) + 5 * at(3) - 2 * at(4);
  const int a2 = 2 * at(5) - 5 * at(6) + 5 * at(7) - 2 * at(8);
  const int diff = std::abs(a0) - std::min(std::abs(a1), std::abs(a2));
  if (diff <= 0) return;
  const int d = (5 * diff + 32) >> 6;
  if (d <= 0) return;
  int dd;
  if (h > 0 && a0 < 0) {
    dd = std::min(d, h);
  } else if (h < 0 && a0 > 0) {
    dd = std::max(-d, h);
  } else {
    return;
  }
  s[3 * step] = static_cast<std::uint8_t>(at(4) - dd);
  s[4 * step] = static_cast<std::uint8_t>(at(5) + dd);
}

int flat_pairs(const std::uint8_t* s, std::ptrdiff_t step) {
  int count = 0;
  for (int n = 0; n < 7; ++n) count += std::abs(s[n * step] - s[(n + 1) * step]) <= 1;
  return count;
}

// The vertical block edges of a strip of 4 rows starting at `row`.
void filter_vertical_edges(std::uint8_t* plane, int pitch, int w, int row, int mb_shift, const decoder_state& st) {
  for (int x = 8; x + 4 < w; x += 8) {  // s0 and s9 must lie inside the plane
    int flat = 0;
    for (int r = 0; r < 4; ++r) flat += flat_pairs(plane + (row + r) * pitch + x - 4, 1);
    const int qp = st.qscale[(row >> mb_shift) * max_mb_cols + (x >> mb_shift)];
    for (int r = 0; r < 4; ++r) filter_segment(plane + (row + r) * pitch + x - 4, 1, flat >= 16, qp);
  }
}

// The horizontal edge at `edge` (rows edge - 4 .. edge + 3 exist).
void filter_horizontal_edge(std::uint8_t* plane, int pitch, int w, int edge, int strip_row, int mb_shift,
                            const decoder_state& st) {
  for (int x = 0; x + 8 <= w; x += 8) {
    int flat = 0;
    for (int c = 0; c < 8; ++c) flat += flat_pairs(plane + (edge - 4) * pitch + x + c, pitch);
    const int qp = st.qscale[(strip_row >> mb_shift) * max_mb_cols + (x >> mb_shift)];
    for (int c = 0; c < 8; ++c) filter_segment(plane + (edge - 4) * pitch + x + c, pitch, flat >= 33, qp);
  }
}

void deblock_plane(const std::uint8_t* src, int src_pitch, std::uint8_t* dst, int w, int h, bool vertical,
                   bool horizontal, int mb_shift, const decoder_state& st) {
  for (int row = 0; row < h; row += 4) {
    const int rows = std::min(4, h - row);
    for (int r = 0; r < rows; ++r)
      std::memcpy(dst + (row + r) * w, src + (row + r) * src_pitch, static_cast<std::size_t>(w));
    if (rows < 4) break;
    if (vertical && w > 8) filter_vertical_edges(dst, w, w, row, mb_shift, st);
    // The first strip of a lower block has now been copied: filter its top edge.
    if (horizontal && row % 8 == 4 && row > 9) filter_horizontal_edge(dst, w, w, row - 4, row, mb_shift, st);
  }
}

}  // namespace

int filters_for_level(int level) {
  if (level <= 0) return 0;
  if (level < 10) return 1;
  if (level < 20) return 3;
  if (level < 30) return 19;
  if (level < 40) return 23;
  if (level < 50) return 31;
  return 63;
}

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
