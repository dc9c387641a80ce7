#include "fft/fft.h"

#include <bit>
#include <cmath>
#include <utility>

namespace {

bool power_of_two(int n) { return n > 0 && std::has_single_bit(static_cast<unsigned>(n)); }

// Decimation in time: the values in bit-reversed order, then butterflies of
// half-length m = 1, 2, 4, ... Each stage advances its twiddle factor by one
// complex multiplication per step instead of a sine and cosine per factor.
// The arithmetic runs in T throughout, so the float transform of the audio
// effects keeps single precision.
template <typename T>
void transform(basic_fft_complex<T>* x, int n, int sign) {
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (int m = 1; m < n; m <<= 1) {
    const double arg = 3.14159265358979323846 / m;
    const T wr = static_cast<T>(std::cos(arg));
    const T wi = static_cast<T>(sign * std::sin(arg));
    T ur = 1, ui = 0;
    for (int j = 0; j < m; ++j) {
      for (int i = j; i < n; i += 2 * m) {
        basic_fft_complex<T>& a = x[i];
        basic_fft_complex<T>& b = x[i + m];
        const T tr = b.re * ur - b.im * ui;
        const T ti = b.re * ui + b.im * ur;
        b.re = a.re - tr;
        b.im = a.im - ti;
        a.re += tr;
        a.im += ti;
      }
      const T t = ur * wr - ui * wi;
      ui = ur * wi + ui * wr;
      ur = t;
    }
  }
}

template <typename T>
int checked_transform(basic_fft_complex<T>* data, int n, int sign) {
  if (!power_of_two(n)) return -1;
  transform(data, n, sign);
  return 0;
}

}  // namespace

int fft_radix2(fft_complex* data, int n, int sign) { return checked_transform(data, n, sign); }
int fft_radix2f(fft_complex_f* data, int n, int sign) { return checked_transform(data, n, sign); }
