/*
 * Checks the in-place FFT four ways: refused sizes, a directly summed discrete transform, a round
 * trip, and float against double. The generators have fixed seeds, so a failure can be repeated
 * with the same input.
 */
#include "fft/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST(Fft, RefusesSizesThatAreNoPowerOfTwo) {
  std::vector<fft_complex> d(1000, fft_complex{1, 0});
  EXPECT_EQ(fft_radix2(d.data(), 1000), -1);
  EXPECT_EQ(d[5].re, 1.0);
  fft_complex one{3, 4};
  EXPECT_EQ(fft_radix2(&one, 1), 0);
  EXPECT_EQ(one.re, 3);
  EXPECT_EQ(one.im, 4);
  // The size is refused before the data is touched, so a null pointer does no harm here.
  EXPECT_EQ(fft_radix2(nullptr, 0), -1);
}

TEST(Fft, MatchesTheDiscreteTransformAcrossSizes) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  // Going back to 16 after 64 shows that a result does not depend on the sizes transformed before.
  for (int n : {2, 4, 16, 8, 64, 16}) {  // sizes in any order, some again
    std::vector<fft_complex> x(n), X(n);
    for (auto& v : x) v = {u(rng), u(rng)};
    for (int k = 0; k < n; ++k) {
      double re = 0, im = 0;
      for (int j = 0; j < n; ++j) {
        // The minus sign matches FFT_FORWARD, the default direction of the call below.
        const double a = -2 * M_PI * j * k / n;
        re += x[j].re * std::cos(a) - x[j].im * std::sin(a);
        im += x[j].re * std::sin(a) + x[j].im * std::cos(a);
      }
      X[k] = {re, im};
    }
    ASSERT_EQ(fft_radix2(x.data(), n), 0);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(x[k].re, X[k].re, 1e-9) << n << " " << k;
      EXPECT_NEAR(x[k].im, X[k].im, 1e-9) << n << " " << k;
    }
  }
}

namespace {

template <typename T>
std::vector<basic_fft_complex<T>> random_values(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<T> u(-1, 1);
  std::vector<basic_fft_complex<T>> x(n);
  for (auto& v : x) v = {u(rng), u(rng)};
  return x;
}

// Every value of a, divided by scale, within tolerance of b's.
template <typename A, typename B>
void expect_near_all(const std::vector<A>& a, double scale, const std::vector<B>& b, double tolerance) {
  // Unequal sizes end the helper here, before the loop could index past the end of b.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_NEAR(a[k].re / scale, b[k].re, tolerance) << k;
    EXPECT_NEAR(a[k].im / scale, b[k].im, tolerance) << k;
  }
}

}  // namespace

TEST(Fft, InverseUndoesTheForwardTransformUpToTheSize) {
  const int n = 256;
  const std::vector<fft_complex> x = random_values<double>(n, 5);
  std::vector<fft_complex> y = x;
  ASSERT_EQ(fft_radix2(y.data(), n, FFT_FORWARD), 0);
  ASSERT_EQ(fft_radix2(y.data(), n, FFT_INVERSE), 0);
  // Neither direction scales, so the round trip returns 256 times the input, and dividing by n
  // recovers it.
  expect_near_all(y, n, x, 1e-12);
}

TEST(Fft, SinglePrecisionAgreesWithDoublePrecision) {
  const int n = 2048;
  std::vector<fft_complex_f> f = random_values<float>(n, 7);
  std::vector<fft_complex> d(n);
  // The copy is taken before f is transformed in place. Widening a float to double is exact, so
  // both transforms start from equal values and differ only by their arithmetic.
  for (int k = 0; k < n; ++k) d[k] = {f[k].re, f[k].im};
  ASSERT_EQ(fft_radix2f(f.data(), n, FFT_INVERSE), 0);
  ASSERT_EQ(fft_radix2(d.data(), n, FFT_INVERSE), 0);
  expect_near_all(f, 1, d, 1e-3);
  EXPECT_EQ(fft_radix2f(f.data(), 1000), -1);
}
