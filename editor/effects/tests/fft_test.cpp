/*
 * Checks the frequency response in decibels that compute_response derives from filter taps,
 * against cases with a known formula, and what refused or empty input leaves in the response.
 */
#include "effects/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
  // Zero taps are accepted, unlike too many: the first point becomes 0 dB and the next one the
  // floor.
  EXPECT_EQ(g.compute_response(nullptr, 0), 512);
  EXPECT_EQ(g.response[0], 0.0);
  EXPECT_EQ(g.response[1], Cresponsegraph::FLOOR_DB);
}
