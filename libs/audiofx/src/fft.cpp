/*
 * Reorders the points by bit-reversed index, then combines them in passes of doubling length,
 * which requires points to be a power of two.
 */
#include "fft.h"

#include <cmath>
#include <utility>

namespace audiofx {

void fft_in_place(float* data, int points, int sign) {
  // Bit-reversal permutation of the complex pairs.
  for (int i = 1, j = 0; i < points; ++i) {
    int bit = points >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    // Swapping only when i < j exchanges each pair once: with 8 points, 1 and 4 change places at i
    // = 1 and are left alone at i = 4.
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
  }
  // Butterflies of half-length m, twiddles advanced by complex multiplication.
  for (int m = 1; m < points; m <<= 1) {
    const double arg = 3.14159265358979323846 / m;
    const float wr = static_cast<float>(std::cos(arg));
    const float wi = static_cast<float>(sign * std::sin(arg));
    // The twiddle restarts at 1 in each pass.
    float ur = 1, ui = 0;
    for (int j = 0; j < m; ++j) {
      for (int i = j; i < points; i += 2 * m) {
        float* p1 = data + 2 * i;
        float* p2 = data + 2 * (i + m);
        const float tr = p2[0] * ur - p2[1] * ui;
        const float ti = p2[0] * ui + p2[1] * ur;
        p2[0] = p1[0] - tr;
        p2[1] = p1[1] - ti;
        p1[0] += tr;
        p1[1] += ti;
      }
      const float t = ur * wr - ui * wi;
      ui = ur * wi + ui * wr;
      ur = t;
    }
  }
}

}  // namespace audiofx
