/*
 * Checks the filter dialog's response curve both as numbers and as painted pixels, and the loading
 * of a bitmap file into an image. The painted tests put a graph in a real window, feed it taps
 * through compute_response and read colours back; the numeric ones call compute_response on a
 * graph that has no window and inspect its response array. The bitmap test stands apart, writing
 * its own small file and reading it back.
 */
#include "audioedit/response_graph.h"
#include "effects/rgbimage_gdi.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int W = 206, H = 117;  // an inner area of 200 x 110
// A COLORREF is 0x00BBGGRR, so red sits in the low byte and 0x00FFFF is red plus green.
constexpr COLORREF YELLOW = 0x00FFFF, RED = 0x0000FF;

// The graph as the filter dialog shows it: a visible child of a dialog-like parent.
struct shown_graph {
  // Declared before the graph so that it is destroyed after it: members go in reverse order, and
  // the child window needs its parent until then.
  CWnd parent;
  Cresponsegraph graph;
  shown_graph() {
    parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, W + 20, H + 20, nullptr, nullptr);
    graph.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 10 + W, 10 + H}, &parent, 1);
  }
  COLORREF at(int x, int y) {
    graph.Invalidate();
    return ui_test::pixel_at(graph.m_hWnd, x, y);
  }
  int count_in_column(int x, COLORREF colour) {
    graph.Invalidate();
    int n = 0;
    for (int y = 0; y < H; ++y) n += ui_test::pixel_at(graph.m_hWnd, x, y) == colour;
    return n;
  }
};

}  // namespace

TEST(ResponseGraph, BeforeAnyResponseOnlyTheBackgroundAndTheGrid) {
  shown_graph g;
  const COLORREF top = g.at(1, 0);
  // One-sided bounds: the blue of 0xE21000 is 226, so 218 or more passes, and its green of 16
  // allows 8 or more.
  EXPECT_LE(GetBValue(COLORREF(0xE21000)) - GetBValue(top), 8) << "the gradient starts near the graph's colour";
  EXPECT_LE(GetGValue(COLORREF(0xE21000)) - GetGValue(top), 8);
  EXPECT_NE(g.at(1, H - 1), COLORREF(0xE21000)) << "and darkens towards the bottom";
  EXPECT_GT(g.count_in_column(3, YELLOW), 0) << "a vertical grid line at the inner left";
  EXPECT_EQ(g.count_in_column(50, RED), 0) << "no curve yet";
}

TEST(ResponseGraph, SingleTapIsAFlatLineAtZeroDecibels) {
  shown_graph g;
  const double tap = 1.0;
  ASSERT_EQ(g.graph.compute_response(&tap, 1), 512);
  for (int x : {40, 100, 160}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(g.at(x, 10), RED);
    EXPECT_NE(g.at(x, 40), RED);
  }
  // Too many taps: refused, and the curve stays as it was.
  std::vector<double> many(1025, 0.0);
  EXPECT_EQ(g.graph.compute_response(many.data(), 1025), -1);
  EXPECT_EQ(g.at(100, 10), RED);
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
  // A copy, not a reference, so the comparison after the refused call can detect a change.
  const std::vector<double> before = g.response;
  // |H|^2 = cos^2(w / 2): half the power at a quarter of the rate.
  EXPECT_NEAR(g.response[256], 10 * std::log10(0.5), 1e-9);
  // Point k lies at w = pi * k / 512, so point 128 has w / 2 = pi / 8 and a level of about -0.69
  // dB.
  EXPECT_NEAR(g.response[128], 10 * std::log10(std::pow(std::cos(M_PI / 8), 2)), 1e-9);
  const std::vector<double> many(1025, 0.1);
  EXPECT_EQ(g.compute_response(many.data(), 1025), -1);
  EXPECT_EQ(g.response, before);
  // Zero taps are accepted, unlike too many: the old curve is replaced, with 0 dB at point 0 and
  // the floor at point 1.
  EXPECT_EQ(g.compute_response(nullptr, 0), 512);
  EXPECT_EQ(g.response[0], 0.0);
  EXPECT_EQ(g.response[1], Cresponsegraph::FLOOR_DB);
}

TEST(ImageFiles, BitmapFileLoadsAndOtherFlagsGiveNothing) {
  // A 2 x 2 bottom-up 24-bit BMP: bottom row blue, white; top row red, green.
  const unsigned char bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                               40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0,
                               0,                            // bottom row (B, G, R),
                                                             // padded to 8 bytes
                               0, 0, 255, 0, 255, 0, 0, 0};  // top row
  const std::string path = (std::filesystem::temp_directory_path() / "zarv_img_load.bmp").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bmp, 1, sizeof bmp, f);
  // Closing flushes the buffered bytes, so the loader finds the whole file.
  std::fclose(f);

  std::unique_ptr<Crgbimage> pic = img_load_bitmap(nullptr, path.c_str(), 1);
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->width, 2);
  ASSERT_EQ(pic->height, 2);
  // The image holds its top row first although the file stores the bottom row first. Pixels stay
  // B, G, R: byte 2 is the first pixel's red, byte 4 the second's green.
  const unsigned char* top = pic->data.data();
  EXPECT_EQ(top[2], 255) << "top-left is red";
  EXPECT_EQ(top[4], 255) << "top-right is green";
  const unsigned char* bottom = pic->data.data() + pic->stride;
  EXPECT_EQ(bottom[0], 255) << "bottom-left is blue";
  EXPECT_EQ(bottom[1], 0);

  // The file still exists and has just loaded with flag 1, so the null result comes from the flag;
  // removing the file earlier would hide that.
  EXPECT_EQ(img_load_bitmap(nullptr, path.c_str(), 3), nullptr);
  EXPECT_EQ(img_load_bitmap(nullptr, "/no/such/file.bmp", 1), nullptr);
  std::filesystem::remove(path);
}
