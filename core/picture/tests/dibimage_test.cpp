/*
 * Pins pixel results of Cdibimage and of the hue and saturation routines. Many tests build a
 * picture with flat or from_rows, run an operation that changes it in place and read single
 * channels back through chan, so consecutive calls on one picture build on each other. The later
 * hue and saturation tests compare whole buffers with hue_saturation_reference or a stored hash
 * instead. Coordinates have y 0 at the top, although memory runs bottom-up.
 */
#include "picture/dibimage.h"
#include "picture/hue_saturation.h"
#include "zarvtest/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// A 24-bit picture with every channel of every pixel set to v.
Cdibimage flat(int w, int h, int v) {
  Cdibimage d;
  d.create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) d.rows[y][x] = static_cast<BYTE>(v);
  return d;
}

// Builds a 24-bit grey picture from values listed as they appear, top row first. The first row
// sets the width, so the list must not be empty and no row may be longer than the first.
Cdibimage from_rows(const std::vector<std::vector<int>>& grey) {
  Cdibimage d;
  d.create(static_cast<int>(grey[0].size()), static_cast<int>(grey.size()), 24);
  for (std::size_t y = 0; y < grey.size(); ++y)
    for (std::size_t x = 0; x < grey[y].size(); ++x)
      for (int c = 0; c < 3; ++c) d.rows[y][3 * x + c] = static_cast<BYTE>(grey[y][x]);
  return d;
}

// Channel c is 0 for blue, 1 for green and 2 for red. The factor 3 makes it valid for 24-bit
// pictures only.
int chan(const Cdibimage& d, int x, int y, int c = 0) { return d.rows[y][3 * x + c]; }

}  // namespace

TEST(Dibimage, CreateLaysRowsOutBottomUp) {
  Cdibimage d;
  EXPECT_FALSE(d.create(4, -2, 24));
  ASSERT_TRUE(d.create(0, 2, 0)) << "the display's width and depth";
  EXPECT_EQ(d.width(), GetDeviceCaps(nullptr, HORZRES));
  EXPECT_EQ(d.depth(), GetDeviceCaps(nullptr, BITSPIXEL));
  ASSERT_TRUE(d.create(5, 3, 24));
  // Five pixels take 15 bytes, and rows are padded to a multiple of 4.
  EXPECT_EQ(Cdibimage::row_bytes(24, 5), 16);
  EXPECT_EQ(d.rows[0], d.bits + 2 * 16) << "image row 0 is the last row in memory";
  EXPECT_EQ(d.rows[2], d.bits);
}

TEST(Dibimage, PixelsAndColours) {
  Cdibimage d;
  ASSERT_TRUE(d.create(2, 1, 24));
  // The second pixel starts at byte 3. Its bytes are blue, green, red, and get_pixel puts blue
  // lowest and red highest.
  d.rows[0][3] = 0x11, d.rows[0][4] = 0x22, d.rows[0][5] = 0x33;
  EXPECT_EQ(d.get_pixel(1, 0), 0x332211u);
  EXPECT_EQ(d.pixel_colour(0x332211), 0x332211u);
  Cdibimage p4;
  ASSERT_TRUE(p4.create(3, 1, 4, BI_RGB, nullptr, true));
  // Two pixels share a byte at 4 bits, with the left one in the high half: 0x5A holds 5 and then
  // 10.
  p4.rows[0][0] = 0x5A;
  EXPECT_EQ(p4.get_pixel(0, 0), 5u);
  EXPECT_EQ(p4.get_pixel(1, 0), 10u);
  // The ramp multiplies the index by 17, so 15 gives 255 and 1 gives 0x11.
  EXPECT_EQ(p4.pixel_colour(15), 0xFFFFFFu) << "grey ramp of 16 entries";
  EXPECT_EQ(p4.pixel_colour(1), 0x111111u);
  const DWORD masks565[3] = {0xF800, 0x07E0, 0x001F};
  Cdibimage p16;
  ASSERT_TRUE(p16.create(1, 1, 16, BI_BITFIELDS, masks565));
  // Channels are shifted up without filling the low bits: 31 becomes 0xF8 and the six-bit green 63
  // becomes 0xFC.
  EXPECT_EQ(p16.pixel_colour(0xFFFF), 0xF8FCF8u);
  Cdibimage p555;
  ASSERT_TRUE(p555.create(1, 1, 16));
  // Without masks a 16-bit pixel has five bits a channel, so full green gives 0xF8 here and not
  // 0xFC.
  EXPECT_EQ(p555.pixel_colour(0x7FFF), 0xF8F8F8u);
}

TEST(Dibimage, BrightnessAndContrast) {
  Cdibimage d = from_rows({{100, 200, 0, 255}, {1, 2, 3, 4}});
  LONG progress = -1;
  // Brightness is a percentage and 100 changes nothing. At 200 the value 100 doubles to 200, while
  // 200 would reach 400 and is held at 255.
  d.adjust_brightness(100, &progress);
  EXPECT_EQ(chan(d, 0, 0), 100);
  EXPECT_EQ(progress, 100);
  d.adjust_brightness(200, &progress);
  EXPECT_EQ(chan(d, 0, 0), 200);
  EXPECT_EQ(chan(d, 1, 0), 255);
  Cdibimage c = from_rows({{0, 255, 128, 10}, {0, 0, 0, 0}});
  c.adjust_contrast(100, &progress);
  EXPECT_EQ(chan(c, 1, 0), 255);
  // Contrast scales the distance from 128: at 50 the value 0 becomes 128 - 64 = 64, and 255
  // becomes 128 + 63.5, cut to 191. At 0 everything collapses to 128.
  c.adjust_contrast(50, &progress);
  EXPECT_EQ(chan(c, 0, 0), 64);
  EXPECT_EQ(chan(c, 1, 0), 191);
  EXPECT_EQ(chan(c, 2, 0), 128);
  c.adjust_contrast(0, &progress);
  EXPECT_EQ(chan(c, 0, 0), 128);
}

TEST(Dibimage, RgbOffsetsClampPerChannel) {
  Cdibimage d = flat(2, 2, 100);
  LONG progress = 0;
  // The offsets come in the order red, green, blue, the reverse of the bytes in memory, so 200
  // shows up in channel 2 and -150 in channel 0.
  d.adjust_rgb(200, 0, -150, &progress);
  EXPECT_EQ(chan(d, 0, 0, 2), 255);
  EXPECT_EQ(chan(d, 0, 0, 1), 100);
  EXPECT_EQ(chan(d, 0, 0, 0), 0);
}

TEST(Dibimage, HueSaturation) {
  Cdibimage d;
  ASSERT_TRUE(d.create(3, 1, 24));
  const int colours[3][3] = {{10, 200, 90}, {255, 0, 0}, {33, 66, 99}};
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 3; ++c) d.rows[0][3 * x + c] = static_cast<BYTE>(colours[x][c]);
  LONG progress = 0;
  // The neutral setting still goes through the conversion and back, so a channel may come out one
  // lower but not higher.
  d.adjust_hue_saturation(100, 100, &progress);
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(chan(d, x, 0, c), colours[x][c]);
      EXPECT_GE(chan(d, x, 0, c), colours[x][c] - 1);
    }
  // The first call may have changed the pixels, so the colours are written again before the second
  // setting.
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 3; ++c) d.rows[0][3 * x + c] = static_cast<BYTE>(colours[x][c]);
  d.adjust_hue_saturation(100, 0, &progress);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(chan(d, x, 0, 0), chan(d, x, 0, 1));
    EXPECT_EQ(chan(d, x, 0, 1), chan(d, x, 0, 2));
  }
  // Pure blue (B 255, G 0, R 0): L = 0.5, grey 127.
  EXPECT_EQ(chan(d, 1, 0, 0), 127);
}

TEST(Dibimage, Mosaic) {
  Cdibimage d;
  ASSERT_TRUE(d.create(10, 10, 24));
  // Only blue is given a pattern, and only blue is checked. The values run from 0 to 99, so each
  // pixel is different.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) d.rows[y][3 * x] = static_cast<BYTE>(10 * y + x);
  LONG progress = 0;
  // Ten is not a multiple of 4, so the last column and row of blocks are 2 pixels wide or high and
  // average only the pixels they have.
  d.mosaic(4, &progress);
  // Block (0..3, 0..3): mean of 10y + x = 15 + 1.5 -> 16 (truncated 16.5).
  EXPECT_EQ(chan(d, 0, 0), 16);
  EXPECT_EQ(chan(d, 3, 3), 16);
  // Last column of blocks: x 8..9, rows 0..3: mean 15 + 8.5 = 23.5 -> 23.
  EXPECT_EQ(chan(d, 9, 0), 23);
  // Last block 8..9 x 8..9: mean 85 + 8.5 = 93.5 -> 93.
  EXPECT_EQ(chan(d, 8, 8), 93);
  Cdibimage same = flat(5, 5, 7);
  // One odd pixel makes a wrongly applied block visible: the mean of the whole picture would be
  // 169 / 25, cut to 6, not 1.
  same.rows[0][0] = 1;
  same.mosaic(1, &progress);
  same.mosaic(5, &progress);
  EXPECT_EQ(chan(same, 0, 0), 1) << "block 1 and block = width change nothing";
}

TEST(Dibimage, Sharpen) {
  Cdibimage d = from_rows({{50, 50, 50}, {100, 90, 120}});
  LONG progress = 0;
  // Each pixel moves away from its right neighbour by the given factor. The flat row has no
  // differences to amplify and stays at 50.
  d.sharpen(2, &progress);
  EXPECT_EQ(chan(d, 0, 0), 50);
  EXPECT_EQ(chan(d, 2, 0), 50);
  // 100 + 2 * (100 - 90) = 120; 90 + 2 * (90 - 120) = 30; the last stays.
  EXPECT_EQ(chan(d, 0, 1), 120);
  EXPECT_EQ(chan(d, 1, 1), 30);
  EXPECT_EQ(chan(d, 2, 1), 120);
}

TEST(Dibimage, WeatheringSmearsLeftward) {
  Cdibimage d = from_rows({{10, 20, 60}, {0, 0, 0}});
  LONG progress = 0;
  // The running sum gives up the value just written, 40, and not the original 60, so bright pixels
  // trail on to the left; a plain mean of 20 and 10 would be 15.
  d.weathering(1, &progress);
  // g = 2: pixel 2 = (60 + 20) / 2 = 40; pixel 1: S = 80 + 10 - 40 = 50 -> 25.
  EXPECT_EQ(chan(d, 2, 0), 40);
  EXPECT_EQ(chan(d, 1, 0), 25);
  EXPECT_EQ(chan(d, 0, 0), 10);
  Cdibimage refused = from_rows({{10, 20, 60}, {0, 0, 0}});
  // With a width of 3 the longest accepted length is 1, so this call must leave the picture alone.
  refused.weathering(2, &progress);
  EXPECT_EQ(chan(refused, 2, 0), 60) << "length above width - 2";
}

TEST(Dibimage, BlurAveragesWindowsWithEdgeCopies) {
  Cdibimage d = from_rows({{0, 0, 0, 0}, {0, 90, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  LONG progress = 0;
  // The window at (0, 0) reaches outside the picture, where it sees copies of the zero edge, and
  // still includes the 90 at (1, 1). The windows at (3, 3) and (3, 0) start at column 2 and miss
  // it.
  d.blur(3, &progress);
  // Every window of 3 x 3 that holds the 90 gives 10.
  EXPECT_EQ(chan(d, 0, 0), 10);
  EXPECT_EQ(chan(d, 2, 2), 10);
  EXPECT_EQ(chan(d, 3, 3), 0);
  EXPECT_EQ(chan(d, 3, 0), 0);
  // Size 2: margins 1 before, 0 after: pixel (x, y) averages (x-1..x, y-1..y).
  Cdibimage e = from_rows({{40, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  e.blur(2, &progress);
  EXPECT_EQ(chan(e, 0, 0), 40) << "the edge copies are 40 too";
  // The window holds columns 0 and 1 of row 0 and of its copy above: (40 + 0 + 40 + 0) / 4 = 20.
  // At (1, 1) the 40 counts once, which gives 10.
  EXPECT_EQ(chan(e, 1, 0), 20);
  EXPECT_EQ(chan(e, 1, 1), 10);
  EXPECT_EQ(chan(e, 2, 2), 0);
  Cdibimage uniform = flat(6, 5, 77);
  // An even size has unequal margins; a flat picture shows that the divisor matches the number of
  // pixels summed, edge copies included.
  uniform.blur(4, &progress);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(chan(uniform, x, y), 77);
}

TEST(Dibimage, FlipMirrorInvert) {
  Cdibimage d = from_rows({{1, 2, 3}, {4, 5, 6}});
  LONG progress = 0;
  // The three steps act on one picture: the flip brings 4 to the corner, the mirror brings 6, and
  // inverting gives 255 - 6 = 249.
  d.flip(&progress);
  EXPECT_EQ(chan(d, 0, 0), 4);
  d.mirror(&progress);
  EXPECT_EQ(chan(d, 0, 0), 6);
  d.invert(&progress);
  EXPECT_EQ(chan(d, 0, 0), 249);
}

TEST(Dibimage, InvertTurnsEveryChannelAndKeepsRowPaddingAndTheFourthByte) {
  // 24-bit rows of 5 pixels end in a padding byte; 32-bit pixels keep their
  // fourth byte.
  for (int depth : {24, 32}) {
    Cdibimage d;
    ASSERT_TRUE(d.create(5, 3, depth));
    // The factor 37 is odd, so the values repeat only after 256 bytes, and a byte taken from a
    // wrong place in these small buffers is noticed. Padding is filled as well.
    for (DWORD i = 0; i < d.header.biSizeImage; ++i) d.bits[i] = static_cast<BYTE>(i * 37 + 11);
    const std::vector<BYTE> before(d.bits, d.bits + d.header.biSizeImage);
    LONG progress = 0;
    d.invert(&progress);
    const int bpp = depth / 8;
    for (int y = 0; y < 3; ++y) {
      // The saved copy is in memory order, bottom row first, so the row's offset comes from its
      // pointer and not from y.
      const std::size_t row = static_cast<std::size_t>(d.rows[y] - d.bits);
      for (int b = 0; b < (5 * bpp + 3) / 4 * 4; ++b) {
        // At 24 bits byte 15 is padding and fails the first test; at 32 bits each fourth byte
        // fails the second.
        const bool channel = b < 5 * bpp && b % bpp < 3;
        const BYTE was = before[row + b];
        EXPECT_EQ(d.rows[y][b], channel ? 255 - was : was) << depth << "-bit, row " << y << ", byte " << b;
      }
    }
  }
}

TEST(Dibimage, SixteenBitPicturesOnlyFlipAndMirror) {
  Cdibimage d;
  ASSERT_TRUE(d.create(4, 4, 16));
  // The bytes count from 1 to 32, so no two are alike and a change to one of them shows.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) d.rows[y][x] = static_cast<BYTE>(y * 8 + x + 1);
  const std::vector<BYTE> before(d.bits, d.bits + d.header.biSizeImage);
  LONG progress = 0;
  d.adjust_rgb(10, 10, 10, &progress);
  d.adjust_brightness(150, &progress);
  d.adjust_contrast(50, &progress);
  d.adjust_hue_saturation(50, 50, &progress);
  d.invert(&progress);
  d.mosaic(2, &progress);
  d.weathering(1, &progress);
  d.sharpen(1, &progress);
  d.blur(2, &progress);
  EXPECT_EQ(std::vector<BYTE>(d.bits, d.bits + d.header.biSizeImage), before);
  d.mirror(&progress);
  // The last pixel of the row, bytes 7 and 8, comes first with its two bytes still in order:
  // mirroring moves whole pixels.
  EXPECT_EQ(d.rows[0][0], 7);
  EXPECT_EQ(d.rows[0][1], 8);
}

TEST(Dibimage, ColourTablePicturesAdjustTheTable) {
  Cdibimage d;
  ASSERT_TRUE(d.create(2, 2, 8, BI_RGB, nullptr, true));
  d.rows[0][0] = 100;
  LONG progress = 0;
  d.invert(&progress);
  EXPECT_EQ(d.rows[0][0], 100) << "the index stays";
  // Entry 100 of the grey ramp was 100 and becomes 155, which is 0x9B in each channel.
  EXPECT_EQ(d.pixel_colour(100), 0x9B9B9Bu);
}

TEST(Dibimage, RectCopyPasteFillAndMargins) {
  Cdibimage d = from_rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  Cdibimage part;
  // The rectangle is cut to the picture, which leaves columns and rows 1 and 2. A picture is
  // refused as its own target.
  ASSERT_TRUE(d.copy_rect(&part, RECT{1, 1, 9, 9}));
  EXPECT_EQ(part.width(), 2);
  EXPECT_EQ(chan(part, 0, 0), 5);
  EXPECT_FALSE(d.copy_rect(&d, RECT{0, 0, 1, 1}));
  // The 2 x 2 part 5, 6, 8, 9 now covers the top left corner, so (1, 1) holds 9 and (1, 0) holds
  // 6.
  EXPECT_TRUE(d.paste_rect(part, 0, 0));
  EXPECT_EQ(chan(d, 1, 1), 9);
  RECT r{0, 0, 1, 1};
  // The right and bottom edges are exclusive, so this rectangle is a single pixel.
  d.fill(0x202020, &r);
  EXPECT_EQ(chan(d, 0, 0), 0x20);
  EXPECT_EQ(chan(d, 1, 0), 6);
  // The margins are left, top, right, bottom: the size becomes 4 x 6 and the old corner moves to
  // (1, 2).
  ASSERT_TRUE(d.add_margins(1, 2, 0, 1));
  EXPECT_EQ(d.width(), 4);
  EXPECT_EQ(d.height(), 6);
  EXPECT_EQ(chan(d, 1, 2), 0x20);
  ASSERT_TRUE(d.remove_margins(1, 2, 0, 1));
  EXPECT_EQ(d.width(), 3);
  EXPECT_EQ(chan(d, 0, 0), 0x20);
  // Taking 2 columns on the left and 1 on the right would leave none of the 3.
  EXPECT_FALSE(d.remove_margins(2, 0, 1, 0));
}

// The double-precision path and its four-pixel kernel against the
// extended-precision definition, over a lattice through the colour cube
// (every channel value appears), every dark colour, and the slider's usual
// settings, including those that leave hue or saturation unchanged, where
// most channels fall on whole numbers and the extended precision decides
// them.
TEST(HueSaturation, EveryPathGivesTheExtendedPrecisionResult) {
  std::vector<BYTE> colours;
  // The step is odd, so the low byte runs through all 256 values. With the colours added below
  // there are 187041, one more than a multiple of four, so the kernel also meets a leftover pixel.
  for (int i = 0; i < (1 << 24); i += 97) {
    colours.push_back(static_cast<BYTE>(i));
    colours.push_back(static_cast<BYTE>(i >> 8));
    colours.push_back(static_cast<BYTE>(i >> 16));
  }
  for (int v = 0; v < 256; ++v) colours.insert(colours.end(), {static_cast<BYTE>(v), static_cast<BYTE>(v / 3), 255});
  // Every dark colour: unchanged channels below 16 are where double
  // precision hands over most often.
  for (int b = 0; b < 24; ++b)
    for (int g = 0; g < 24; ++g)
      for (int r = 0; r < 24; ++r)
        colours.insert(colours.end(), {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r)});
  const int count = static_cast<int>(colours.size() / 3);
  // The switch outlives the test, so the earlier setting is kept here and put back at the end.
  const bool had_kernel = hue_saturation_use_vector_kernel(true);
  for (auto [hue, saturation] :
       {std::pair{100, 100}, std::pair{120, 80}, std::pair{50, 50}, std::pair{0, 200}, std::pair{200, 0},
        std::pair{170, 100}, std::pair{100, 150}, std::pair{31, 143}, std::pair{250, 100}, std::pair{100, 0}}) {
    // Percentages become fractions of 128, rounded down: 100 is exactly 128, 120 gives 153 and 80
    // gives 102.
    const int kh = hue * 128 / 100, ks = saturation * 128 / 100;
    std::vector<BYTE> want = colours;
    // The reference changes a pixel in place, so it works on a copy and colours stays intact as
    // input for both paths.
    for (int i = 0; i < count; ++i) hue_saturation_reference(&want[3 * i], kh, ks);
    for (bool vector : {true, false}) {
      hue_saturation_use_vector_kernel(vector);
      std::vector<BYTE> got = colours;
      hue_saturation_run(got.data(), count, 3, kh, ks);
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(got[3 * i + c], want[3 * i + c])
              << hue << "/" << saturation << (vector ? " vector" : " portable") << ", colour "
              << int(colours[3 * i + 2]) << "," << int(colours[3 * i + 1]) << "," << int(colours[3 * i]) << " channel "
              << c;
    }
  }
  hue_saturation_use_vector_kernel(had_kernel);
}

// Pictures of 24 and 32 bits (runs of 3 and 4 bytes a pixel, rows of a
// width that is not a multiple of four) and a colour table, against the
// definition pixel by pixel.
TEST(HueSaturation, PicturesOfEveryDepthAgreeWithTheDefinition) {
  for (int bpp : {24, 32, 8}) {
    Cdibimage d;
    ASSERT_TRUE(d.create(7, 3, bpp));
    std::vector<BYTE> want;
    std::uint32_t seed = 3;
    // A fixed seed and a plain recurrence give the same bytes on each run, so a failure can be
    // repeated. The top byte is used because the low bits of such a sequence have short periods.
    auto next = [&] { return static_cast<BYTE>((seed = seed * 1664525u + 1013904223u) >> 24); };
    if (bpp == 8) {
      std::vector<RGBQUAD> table(256);
      for (RGBQUAD& q : table) q = RGBQUAD{next(), next(), next(), 0};
      ASSERT_EQ(d.set_colour_table(0, 256, table.data()), 256u);
      for (const RGBQUAD& q : table) want.insert(want.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
    } else {
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
          for (int c = 0; c < 3; ++c) want.push_back(d.rows[y][bpp / 8 * x + c] = next());
    }
    for (std::size_t i = 0; i < want.size(); i += 3)
      hue_saturation_reference(&want[i], 140 * 128 / 100, 60 * 128 / 100);
    // Starts at -1, so the 100 expected below must have been written by the call.
    LONG progress = -1;
    d.adjust_hue_saturation(140, 60, &progress);
    EXPECT_EQ(progress, 100);
    std::vector<BYTE> got;
    if (bpp == 8) {
      std::vector<RGBQUAD> table(256);
      ASSERT_EQ(d.get_colour_table(0, 256, table.data()), 256u);
      for (const RGBQUAD& q : table) got.insert(got.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
    } else {
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
          for (int c = 0; c < 3; ++c) got.push_back(d.rows[y][bpp / 8 * x + c]);
    }
    EXPECT_EQ(got, want) << bpp << " bits";
  }
}

// The adjustment pinned to the first implementation's output (a hash of
// the pixels): a 256 x 256 picture of colours spread through the cube, at
// settings that leave hue or saturation unchanged, lower and raise them,
// and go beyond the slider's range both ways.
TEST(HueSaturation, PicturesGetTheFirstImplementationsPixels) {
  std::uint64_t hash = zarvtest::FNV_START;
  for (auto [hue, saturation] :
       {std::pair{100, 100}, std::pair{120, 80}, std::pair{100, 0}, std::pair{50, 50}, std::pair{0, 200},
        std::pair{30, 140}, std::pair{100, 130}, std::pair{170, 100}, std::pair{300, 300}, std::pair{-20, 60}}) {
    Cdibimage d;
    ASSERT_TRUE(d.create(256, 256, 24, 0, nullptr, false));
    std::uint32_t k = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x, ++k) {
        // An odd factor maps different k to different 24-bit values, so the 65536 pixels all have
        // different colours.
        const std::uint32_t colour = (k * 2654435761u) & 0xFFFFFF;
        BYTE* p = d.rows[y] + 3 * x;
        p[0] = static_cast<BYTE>(colour);
        p[1] = static_cast<BYTE>(colour >> 8);
        p[2] = static_cast<BYTE>(colour >> 16);
      }
    d.adjust_hue_saturation(hue, saturation, nullptr);
    // The hash carries on from picture to picture, so the expected value depends on the order of
    // the settings as well. Rows are taken from the top, and at 768 bytes they have no padding.
    for (int y = 0; y < 256; ++y) hash = zarvtest::fnv1a(d.rows[y], 3 * 256, hash);
  }
  EXPECT_EQ(hash, 0x38383ff120ad35e1u);
}
