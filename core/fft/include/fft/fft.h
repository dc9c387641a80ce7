// The radix-2 complex FFT of the audio effects and of the filter response
// graph: in place, unscaled in both directions.
#pragma once

template <typename T>
struct basic_fft_complex {
  T re;
  T im;
};
using fft_complex = basic_fft_complex<double>;
using fft_complex_f = basic_fft_complex<float>;

// The sign of the kernel's exponent: forward e^(-2 pi i jk / n), inverse
// e^(+2 pi i jk / n).
constexpr int FFT_FORWARD = -1;
constexpr int FFT_INVERSE = 1;

// Transforms the n values of data in place. 0, or -1 (data unchanged) when n
// is not a power of two; n = 1 leaves the value as it is.
int fft_radix2(fft_complex* data, int n, int sign = FFT_FORWARD);
int fft_radix2f(fft_complex_f* data, int n, int sign = FFT_FORWARD);
