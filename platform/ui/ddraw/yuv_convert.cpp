#include "yuv_convert.h"

#include "platform/ddraw.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace platform_detail {
namespace {

int clamp8(int v) { return std::clamp(v, 0, 255); }

// Y, U and V of the pixels of source row y at the given columns (one after
// another when `unstretched`).
void gather_row(const yuv_picture& p, int y, const std::vector<int>& columns, bool unstretched, std::int16_t* ys,
                std::int16_t* us, std::int16_t* vs) {
  const std::uint8_t* row = p.bits + static_cast<long>(y) * p.pitch;
  const std::size_t n = columns.size();
  if (p.fourcc == MAKEFOURCC('Y', 'V', '1', '2')) {
    // Y plane, then the V plane and the U plane at half size and half pitch.
    const long chroma_pitch = p.pitch / 2;
    const std::uint8_t* v_plane = p.bits + p.pitch * p.height + (y / 2) * chroma_pitch;
    const std::uint8_t* u_plane = v_plane + chroma_pitch * (p.height / 2);
    for (std::size_t i = 0; i < n; ++i) {
      const int x = columns[i];
      ys[i] = row[x], us[i] = u_plane[x / 2], vs[i] = v_plane[x / 2];
    }
    return;
  }
  // Pairs of pixels: Y0 U Y1 V (YUY2) or U Y0 V Y1 (UYVY).
  const bool uyvy = p.fourcc == MAKEFOURCC('U', 'Y', 'V', 'Y');
  const int luma = uyvy ? 1 : 0, u = uyvy ? 0 : 1, v = uyvy ? 2 : 3;
  std::size_t i = 0;
  // Unstretched from a whole pair on: eight pixels' 16 bytes at a time.
  if (unstretched && n > 0 && columns[0] % 2 == 0) {
    const __m128i low_bytes = _mm_set1_epi16(0xFF);
    for (; i + 8 <= n; i += 8) {
      const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (columns[0] + i) * 2));
      const __m128i lumas = uyvy ? _mm_srli_epi16(pairs, 8) : _mm_and_si128(pairs, low_bytes);
      const __m128i chromas = uyvy ? _mm_and_si128(pairs, low_bytes) : _mm_srli_epi16(pairs, 8);  // U V U V ...
      const __m128i us_twice =
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(chromas, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
      const __m128i vs_twice =
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(chromas, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + i), lumas);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(us + i), us_twice);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(vs + i), vs_twice);
    }
  }
  for (; i < n; ++i) {
    const int x = columns[i];
    const std::uint8_t* pair = row + (x & ~1) * 2;
    ys[i] = pair[luma + (x & 1) * 2], us[i] = pair[u], vs[i] = pair[v];
  }
}

// yuv_to_rgb of eight pixels: the same sums in 32-bit lanes, two 16-bit
// products at a time.
void eight_to_rgb(const std::int16_t* ys, const std::int16_t* us, const std::int16_t* vs, std::uint32_t* out) {
  auto load = [](const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i y = _mm_sub_epi16(load(ys), _mm_set1_epi16(16));
  const __m128i d = _mm_sub_epi16(load(us), _mm_set1_epi16(128));
  const __m128i e = _mm_sub_epi16(load(vs), _mm_set1_epi16(128));
  auto pair = [](int a, int b) {
    return _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(b) << 16) | (a & 0xFFFF)));
  };
  const __m128i round = _mm_set1_epi32(128), one = _mm_set1_epi16(1);
  // Sum of a * x + b * z + c * w + 128 over the halves, >> 8, as 16-bit lanes.
  auto channel = [&](__m128i x, __m128i z, __m128i k1, __m128i w, __m128i k2) {
    __m128i halves[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i first = h == 0 ? _mm_unpacklo_epi16(x, z) : _mm_unpackhi_epi16(x, z);
      const __m128i second = h == 0 ? _mm_unpacklo_epi16(w, one) : _mm_unpackhi_epi16(w, one);
      halves[h] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(first, k1), _mm_madd_epi16(second, k2)), 8);
    }
    return _mm_packs_epi32(halves[0], halves[1]);
  };
  const __m128i r = channel(y, e, pair(298, 409), e, pair(0, 128));
  const __m128i g = channel(y, d, pair(298, -100), e, pair(-208, 128));
  const __m128i b = channel(y, d, pair(298, 516), e, pair(0, 128));
  const __m128i zero = _mm_setzero_si128();
  const __m128i r8 = _mm_packus_epi16(r, zero), g8 = _mm_packus_epi16(g, zero), b8 = _mm_packus_epi16(b, zero);
  const __m128i bg = _mm_unpacklo_epi8(b8, g8), r0 = _mm_unpacklo_epi8(r8, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, r0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bg, r0));
}

}  // namespace

std::uint32_t yuv_to_rgb(int y, int u, int v) {
  const int c = 298 * (y - 16) + 128, d = u - 128, e = v - 128;
  const int r = clamp8((c + 409 * e) >> 8);
  const int g = clamp8((c - 100 * d - 208 * e) >> 8);
  const int b = clamp8((c + 516 * d) >> 8);
  return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

std::vector<int> stretch_map(int first, int span, int n) {
  std::vector<int> map(n);
  for (int i = 0; i < n; ++i) map[i] = first + static_cast<int>(static_cast<long>(i) * span / n);
  return map;
}

void yuv_stretch_to_rgb(const yuv_picture& p, const RECT& src, int dst_w, int dst_h, std::vector<std::uint32_t>& out) {
  out.resize(static_cast<std::size_t>(dst_w) * dst_h);
  const int src_w = src.right - src.left, src_h = src.bottom - src.top;
  const std::vector<int> columns = stretch_map(src.left, src_w, dst_w), rows = stretch_map(src.top, src_h, dst_h);
  std::vector<std::int16_t> samples(3 * static_cast<std::size_t>(dst_w) + 24);
  std::int16_t *ys = samples.data(), *us = ys + dst_w + 8, *vs = us + dst_w + 8;
  for (int y = 0; y < dst_h; ++y) {
    std::uint32_t* row = out.data() + static_cast<std::size_t>(y) * dst_w;
    // A row like the one before it (a stretch repeats rows) is copied.
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::memcpy(row, row - dst_w, static_cast<std::size_t>(dst_w) * 4);
      continue;
    }
    gather_row(p, rows[y], columns, src_w == dst_w, ys, us, vs);
    int x = 0;
    for (; x + 8 <= dst_w; x += 8) eight_to_rgb(ys + x, us + x, vs + x, row + x);
    for (; x < dst_w; ++x) row[x] = yuv_to_rgb(ys[x], us[x], vs[x]);
  }
}

}  // namespace platform_detail
