#include "effects/fft.h"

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
  EXPECT_EQ(fft_radix2(nullptr, 0), -1);
}

TEST(Fft, MatchesTheDiscreteTransformAcrossSizes) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {2, 4, 16, 8, 64, 16}) {  // size changes rebuild the factors
    std::vector<fft_complex> x(n), X(n);
    for (auto& v : x) v = {u(rng), u(rng)};
    for (int k = 0; k < n; ++k) {
      double re = 0, im = 0;
      for (int j = 0; j < n; ++j) {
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

TEST(ResponseGraph, SingleTapIsFlat) {
  Cresponsegraph g;
  EXPECT_EQ(g.response_count, 0);
  const double tap = 1.0;
  ASSERT_EQ(g.compute_response(&tap, 1), 512);
  ASSERT_EQ(g.response_count, 512);
  for (double v : g.response) EXPECT_NEAR(v, 0.0, 1e-9);
}

TEST(ResponseGraph, TooManyTapsKeepThePreviousResponse) {
  Cresponsegraph g;
  const std::vector<double> half(2, 0.5);
  ASSERT_EQ(g.compute_response(half.data(), 2), 512);
  const std::vector<double> before = g.response;
  // |H|^2 = cos^2(w / 2): half the power at a quarter of the rate.
  EXPECT_NEAR(g.response[256], 10 * std::log10(0.5), 1e-9);
  EXPECT_NEAR(g.response[128], 10 * std::log10(std::pow(std::cos(M_PI / 8), 2)), 1e-9);
  const std::vector<double> many(1025, 0.1);
  EXPECT_EQ(g.compute_response(many.data(), 1025), -1);
  EXPECT_EQ(g.response, before);
  EXPECT_EQ(g.compute_response(nullptr, 0), 512);
  EXPECT_EQ(g.response[0], 0.0);
  EXPECT_EQ(g.response[1], Cresponsegraph::FLOOR_DB);
}
