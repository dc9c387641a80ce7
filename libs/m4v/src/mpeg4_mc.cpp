/*
 * Builds square prediction blocks at whole or half-pel positions by calling through tables of
 * function pointers filled at compile time. predict_halfpel picks the scalar or the SSE2 table on
 * each call, then indexes it by block size, interpolation and rounding. Those three are template
 * arguments of the kernels, so no pixel loop tests them at run time. The scalar kernel spells out
 * the arithmetic, and the SSE2 one has to give the same bytes.
 */
#include "mpeg4_mc.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mpeg4_simd.h"

namespace m4v {
namespace {

using kernel = void (*)(std::uint8_t*, std::ptrdiff_t, const std::uint8_t*, std::ptrdiff_t);

// Interpolation of a kernel: which neighbours each pixel averages with.
enum mc_mode { COPY = 0, HORIZONTAL = 1, VERTICAL = 2, BOTH = 3 };

template <int size, int mode, int rounding>
struct scalar_kernel {
  static void run(std::uint8_t* dst, std::ptrdiff_t dst_pitch, const std::uint8_t* src, std::ptrdiff_t pitch) {
    for (int j = 0; j < size; ++j, src += pitch, dst += dst_pitch) {
      if constexpr (mode == COPY) {
        // dst and src must not overlap.
        std::memcpy(dst, src, size);
      } else if constexpr (mode == BOTH) {
        for (int i = 0; i < size; ++i)
          dst[i] = static_cast<std::uint8_t>(
              (src[i] + src[i + 1] + src[i + pitch] + src[i + pitch + 1] + 2 - rounding) >> 2);
      } else {
        const std::ptrdiff_t step = mode == HORIZONTAL ? 1 : pitch;
        for (int i = 0; i < size; ++i) dst[i] = static_cast<std::uint8_t>((src[i] + src[i + step] + 1 - rounding) >> 1);
      }
    }
  }
};

#if defined(__SSE2__)
// A block row: 16 bytes, or 8 in the low half.
template <int size>
__m128i load_row(const std::uint8_t* p) {
  if constexpr (size == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Reads just eight bytes and zeroes the upper half.
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
template <int size>
void store_row(std::uint8_t* p, __m128i v) {
  if constexpr (size == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    // Writes only eight bytes, so pixels right of an 8-wide block survive.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  }
}

// (a + b + 1 - rounding) >> 1 per byte: pavgb rounds up, and rounding down
// takes back the half that an odd sum gained.
template <int rounding>
__m128i average(__m128i a, __m128i b) {
  const __m128i up = _mm_avg_epu8(a, b);
  if constexpr (rounding == 0) return up;
  // For 1 and 2, pavgb gives 2 and the xor's low bit is 1, leaving 1; for 1 and 3 that bit is 0
  // and 2 stands.
  return _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// Horizontal pair sums of one row in 16-bit halves (the high half only for
// 16-wide blocks).
template <int size>
void pair_sums(const std::uint8_t* p, __m128i& lo, __m128i& hi) {
  // Widened to 16 bits because a pair can sum to 510, too much for a byte.
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = load_row<size>(p), b = load_row<size>(p + 1);
  lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
  if constexpr (size == 16) hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
}

template <int size, int mode, int rounding>
struct sse2_kernel {
  static void run(std::uint8_t* dst, std::ptrdiff_t dst_pitch, const std::uint8_t* src, std::ptrdiff_t pitch) {
    if constexpr (mode == COPY || mode == HORIZONTAL) {
      for (int j = 0; j < size; ++j, src += pitch, dst += dst_pitch) {
        const __m128i a = load_row<size>(src);
        store_row<size>(dst, mode == COPY ? a : average<rounding>(a, load_row<size>(src + 1)));
      }
    } else if constexpr (mode == VERTICAL) {
      // Every source row is loaded once: the lower row of one output becomes the upper row of the
      // next.
      __m128i above = load_row<size>(src);
      for (int j = 0; j < size; ++j, dst += dst_pitch) {
        src += pitch;
        const __m128i below = load_row<size>(src);
        store_row<size>(dst, average<rounding>(above, below));
        above = below;
      }
    } else {
      // Each row's pair sums serve the output rows above and below it.
      const __m128i bias = _mm_set1_epi16(2 - rounding);
      // The high halves start at zero because pair_sums leaves them unwritten for 8-wide blocks,
      // yet they are still copied below.
      __m128i lo0, hi0 = _mm_setzero_si128(), lo1, hi1 = _mm_setzero_si128();
      pair_sums<size>(src, lo0, hi0);
      for (int j = 0; j < size; ++j, dst += dst_pitch) {
        src += pitch;
        pair_sums<size>(src, lo1, hi1);
        // Pixels 1, 1, 2, 2 sum to 6: bias 2 gives 8 >> 2 = 2, bias 1 gives 7 >> 2 = 1. The
        // largest result is 1022 >> 2 = 255, so the pack never saturates.
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo0, lo1), bias), 2);
        const __m128i hi = size == 16 ? _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi0, hi1), bias), 2) : lo;
        store_row<size>(dst, _mm_packus_epi16(lo, hi));
        lo0 = lo1;
        hi0 = hi1;
      }
    }
  }
};
#endif

// The sixteen kernels of one implementation, indexed [size is 16][mode][rounding].
using kernel_set = std::array<std::array<std::array<kernel, 2>, 4>, 2>;

template <template <int, int, int> class impl, int size, int mode>
constexpr std::array<kernel, 2> by_rounding() {
  return {impl<size, mode, 0>::run, impl<size, mode, 1>::run};
}
template <template <int, int, int> class impl, int size>
constexpr std::array<std::array<kernel, 2>, 4> by_mode() {
  // The order must follow the values of mc_mode, which serve as the index.
  return {by_rounding<impl, size, COPY>(), by_rounding<impl, size, HORIZONTAL>(), by_rounding<impl, size, VERTICAL>(),
          by_rounding<impl, size, BOTH>()};
}
template <template <int, int, int> class impl>
constexpr kernel_set kernels() {
  // Size 8 comes first because size == 16 is 0 for it.
  return {by_mode<impl, 8>(), by_mode<impl, 16>()};
}

constexpr kernel_set SCALAR_KERNELS = kernels<scalar_kernel>();
#if defined(__SSE2__)
constexpr kernel_set SSE2_KERNELS = kernels<sse2_kernel>();
#endif

}  // namespace

void predict_halfpel(std::uint8_t* dst, std::ptrdiff_t dst_pitch, const std::uint8_t* src, std::ptrdiff_t src_pitch,
                     int size, int half_x, int half_y, int rounding) {
#if defined(__SSE2__)
  const kernel_set& set = simd_level_in_use() >= simd_level::sse2 ? SSE2_KERNELS : SCALAR_KERNELS;
#else
  const kernel_set& set = SCALAR_KERNELS;
#endif
  // half_x = 0 and half_y = 1 give 2, VERTICAL; both set give 3, BOTH. Only rounding is masked, so
  // half_x and half_y must be 0 or 1. Any size but 16 runs an 8 x 8 kernel.
  set[size == 16][half_x | half_y << 1][rounding & 1](dst, dst_pitch, src, src_pitch);
}

}  // namespace m4v
