/*
 * Checks how 24-bit pictures become palette pictures, from building a table through picking
 * entries to spreading the error. A test fills a Cpalettebitmap, may pass its dib() to a
 * Coctreequantizer for a table, then calls decrease_bpp, which changes the bitmap in place.
 * get_nearest_index is the yardstick: the finder's kernels and the plain reduction must pick the
 * same entry, ties included, and the diffused reduction must match a slow version built on it.
 * Random data comes from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "effects/nearest_colour.h"
#include "effects/octree_quantizer.h"
#include "effects/palette_bitmap.h"
#include "zarvtest/bytes.h"

namespace {

// A 24-bit bitmap whose pixels come from colours (0x00RRGGBB), row-major.
void fill24(Cpalettebitmap& bmp, int w, int h, const std::vector<DWORD>& colours) {
  // The list is repeated when the picture has more pixels, so it must not be empty. A failed
  // create leaves this helper only; the calling test goes on.
  ASSERT_NE(bmp.create(static_cast<unsigned>(w), h, 24, 0), nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.set_pixel_colour(x, y, colours[(y * w + x) % colours.size()]);
}

DWORD as_colour(const RGBQUAD& q) { return q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16); }

}  // namespace

TEST(Octree, OneColourGivesOneEntry) {
  Cpalettebitmap bmp;
  fill24(bmp, 7, 5, {0x336699});
  Coctreequantizer q(256, 7);
  ASSERT_TRUE(q.process_image(bmp.dib()));
  EXPECT_EQ(q.leaf_count(), 1u);
  RGBQUAD pal[256] = {};
  q.set_color_table(pal);
  EXPECT_EQ(as_colour(pal[0]), 0x336699u);
}

TEST(Octree, KnownColoursComeBackExactly) {
  const std::vector<DWORD> colours{0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF, 0x000000};
  Cpalettebitmap bmp;
  fill24(bmp, 12, 6, colours);
  Coctreequantizer q(256, 7);
  ASSERT_TRUE(q.process_image(bmp.dib()));
  ASSERT_EQ(q.leaf_count(), colours.size());
  RGBQUAD pal[256] = {};
  q.set_color_table(pal);
  // Sets are compared because the order of the leaves does not matter here; a colour missing from
  // the table would still show.
  std::set<DWORD> got;
  for (std::size_t i = 0; i < colours.size(); ++i) got.insert(as_colour(pal[i]));
  EXPECT_EQ(got, std::set<DWORD>(colours.begin(), colours.end()));
}

TEST(Octree, FewColoursMergeIntoWeightedAverages) {
  std::vector<DWORD> colours;
  for (int i = 0; i < 40; ++i)
    colours.push_back(static_cast<DWORD>((i * 6) << 16 | (255 - i * 6) << 8 | (i * 37 % 256)));
  Cpalettebitmap bmp;
  fill24(bmp, 40, 4, colours);
  Coctreequantizer q(8, 7);
  ASSERT_TRUE(q.process_image(bmp.dib()));
  EXPECT_LE(q.leaf_count(), 16u);
  // The filler {1, 2, 3, 4} reads as 0x030201 because blue comes first. Entry 7 must lose it and
  // entry 8 must keep it, which shows where the writing stops.
  RGBQUAD pal[17];
  std::fill(std::begin(pal), std::end(pal), RGBQUAD{1, 2, 3, 4});
  q.set_color_table(pal);
  EXPECT_NE(as_colour(pal[7]), 0x030201u);
  EXPECT_EQ(as_colour(pal[8]), 0x030201u) << "eight entries only";
}

TEST(Octree, RefusesOtherDepths) {
  // The header stands alone with no pixels behind it, so process_image has to refuse 16 bits
  // before it reads picture data.
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 1;
  h.biHeight = 1;
  h.biBitCount = 16;
  Coctreequantizer q(256, 7);
  EXPECT_FALSE(q.process_image(&h));
  EXPECT_FALSE(q.process_image(nullptr));
}

TEST(Octree, PalettePicturesUseTheirTable) {
  Cpalettebitmap bmp;
  ASSERT_NE(bmp.create(4, 2, 8, 0), nullptr);
  // Red 10, green 20 and blue 30 give 0x0A141E; the index 3 taken as a colour would not.
  bmp.set_palette_index(3, 10, 20, 30);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) bmp.set_pixel_index(x, y, 3);
  Coctreequantizer q(256, 8);
  ASSERT_TRUE(q.process_image(bmp.dib()));
  RGBQUAD pal[256];
  q.set_color_table(pal);
  EXPECT_EQ(q.leaf_count(), 1u);
  EXPECT_EQ(as_colour(pal[0]), 0x0A141Eu);
}

TEST(PaletteBitmap, DepthsStridesAndPixels) {
  Cpalettebitmap b;
  // Three bits are rounded up to four. A row then has 5 * 4 = 20 bits, three bytes, padded to a
  // stride of four. palette_size counts bytes: 16 entries of four.
  ASSERT_NE(b.create(5, 3, 3, 0), nullptr);
  EXPECT_EQ(b.depth(), 4);
  EXPECT_EQ(b.info.stride, 4u);
  EXPECT_EQ(b.palette_size(), 64u);
  // The right pixel is written first, so writing the left one must keep its neighbour's half byte.
  // The left pixel has the high half: 5 and A make 0x5A.
  b.set_pixel_index(1, 0, 0xA);
  b.set_pixel_index(0, 0, 0x5);
  EXPECT_EQ(b.bits()[0], 0x5A);
  EXPECT_EQ(b.get_pixel_index(1, 0), 0xAu);
  EXPECT_EQ(b.get_pixel_index(9, 9), 0u) << "outside: index 0 without a background";
  b.info.background_index = 2;
  EXPECT_EQ(b.get_pixel_index(-1, 0), 2u);
  Cpalettebitmap one;
  // The leftmost pixel is the highest bit, so pixel 0 gives 0x80 in the first byte and pixel 8
  // gives 0x80 in the second.
  ASSERT_NE(one.create(9, 1, 1, 0), nullptr);
  EXPECT_EQ(one.info.stride, 4u);
  one.set_pixel_index(0, 0, 1);
  one.set_pixel_index(8, 0, 1);
  EXPECT_EQ(one.bits()[0], 0x80);
  EXPECT_EQ(one.bits()[1], 0x80);
  Cpalettebitmap rgb;
  ASSERT_NE(rgb.create(5, 2, 24, 0), nullptr);
  EXPECT_EQ(rgb.info.stride, 16u);
  rgb.set_pixel_colour(4, 1, 0x112233);
  EXPECT_EQ(rgb.get_pixel_colour(4, 1), 0x112233u);
  EXPECT_EQ(rgb.palette(), nullptr);
  const unsigned char px[6] = {1, 2, 3, 4, 5, 6};
  Cpalettebitmap from;
  ASSERT_NE(from.create_from_bits(2, 1, 24, px, 6), nullptr);
  EXPECT_EQ(from.get_pixel_colour(1, 0), 0x060504u);
}

TEST(PaletteBitmap, NearestIndexAndImportantColours) {
  Cpalettebitmap b;
  ASSERT_NE(b.create(2, 2, 8, 0), nullptr);
  b.set_std_palette();
  // Both entries match exactly, so the answer shows the tie rule. Filling 13 before 12 makes sure
  // that the lower index wins and not the entry written first.
  b.set_palette_index(13, 0x44, 0x55, 0x66);
  b.set_palette_index(12, 0x44, 0x55, 0x66);
  EXPECT_EQ(b.get_nearest_index(0x445566), 12u) << "the lower equal entry";
  EXPECT_EQ(b.get_palette_colour(300), 0u);
  b.set_clr_important(300);
  EXPECT_EQ(b.header.biClrImportant, 0u);
  b.set_clr_important(10);
  EXPECT_EQ(b.header.biClrImportant, 10u);
  EXPECT_EQ(b.get_nearest_index(0x445566), 6u) << "only the first ten entries count now (008080)";
  Cpalettebitmap one;
  one.create(1, 1, 1, 0);
  one.set_clr_important(10);
  EXPECT_EQ(one.header.biClrImportant, 2u);
}

TEST(PaletteBitmap, DecreaseDepth) {
  Cpalettebitmap eight;
  ASSERT_NE(eight.create(2, 2, 8, 0), nullptr);
  EXPECT_FALSE(eight.decrease_bpp(24, false, nullptr, 0));
  Cpalettebitmap none;
  EXPECT_FALSE(none.decrease_bpp(8, false, nullptr, 0));
  Cpalettebitmap b;
  fill24(b, 3, 2, {0xFF0000, 0xFE0000, 0x123456});
  // A null palette selects the standard one, from black at 0 to white at 255. The two reds differ
  // by one step and still land on different entries, 249 and 40.
  ASSERT_TRUE(b.decrease_bpp(8, false, nullptr, 0));
  EXPECT_EQ(b.depth(), 8);
  EXPECT_EQ(b.get_pixel_index(0, 0), 249u) << "the standard palette's exact red";
  EXPECT_EQ(b.get_pixel_index(1, 0), 40u);
  EXPECT_EQ(b.get_palette_colour(0), 0u);
  EXPECT_EQ(b.get_palette_colour(255), 0xFFFFFFu);
}

TEST(PaletteBitmap, ErrorDiffusionSpreadsSevenTwoFourOneSixteenths) {
  Cpalettebitmap plain;
  fill24(plain, 2, 2, {0x646464});
  ASSERT_TRUE(plain.decrease_bpp(1, false, nullptr, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(plain.get_pixel_index(x, y), 0u);
  Cpalettebitmap diffused;
  fill24(diffused, 2, 2, {0x646464});
  // Divisions drop the fraction: 100 * 7 / 16 is 43 and makes 143, whose error against white is
  // 143 - 255 = -112. Two sixteenths of that are the -14 for the lower left pixel, four are the
  // -28 for the last one. The black 111 then passes on 111 * 7 / 16 = 48, and 126 is still nearer
  // to black.
  ASSERT_TRUE(diffused.decrease_bpp(1, true, nullptr, 0));
  // 100 -> black, error 100: right 143 (white), below 125 - 14 = 111
  // (black), lower right 106 - 28 + 48 = 126 (black).
  EXPECT_EQ(diffused.get_pixel_index(0, 0), 0u);
  EXPECT_EQ(diffused.get_pixel_index(1, 0), 1u);
  EXPECT_EQ(diffused.get_pixel_index(0, 1), 0u);
  EXPECT_EQ(diffused.get_pixel_index(1, 1), 0u);
  EXPECT_EQ(diffused.get_palette_colour(1), 0xFFFFFFu);
}

TEST(PaletteBitmap, FrameWriterPath) {
  // A 24-bit frame through the quantiser and the reduction to 8 bits keeps
  // its few colours exactly.
  const std::vector<DWORD> colours{0xFF8000, 0x0080FF, 0x10E010};
  Cpalettebitmap bmp;
  fill24(bmp, 16, 8, colours);
  Coctreequantizer q(256, 7);
  ASSERT_TRUE(q.process_image(bmp.dib()));
  RGBQUAD pal[256] = {};
  q.set_color_table(pal);
  // The table holds the picture's colours exactly, so each error is zero and diffusion must change
  // nothing.
  ASSERT_TRUE(bmp.decrease_bpp(8, true, pal, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(bmp.get_pixel_colour(x, y), colours[(y * 16 + x) % 3]) << x << "," << y;
}

TEST(PaletteBitmap, ReductionPicksWhatNearestIndexPicks) {
  std::uint32_t seed = 99;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  RGBQUAD pal[256];
  for (int i = 0; i < 256; ++i) {
    // Coarse values, so that equal distances and equal entries happen.
    pal[i] = RGBQUAD{static_cast<BYTE>(rnd() % 8 * 36), static_cast<BYTE>(rnd() % 8 * 36),
                     static_cast<BYTE>(rnd() % 8 * 36), 0};
  }
  for (unsigned important : {0u, 40u}) {
    Cpalettebitmap src;
    ASSERT_NE(src.create(64, 32, 24, 0), nullptr);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) src.set_pixel_colour(x, y, rnd() & 0xFFFFFF);
    Cpalettebitmap reference;
    ASSERT_NE(reference.create(1, 1, 8, 0), nullptr);
    reference.set_palette(pal, 256);
    if (important) reference.set_clr_important(important);
    // The wanted indexes are gathered first because decrease_bpp replaces the pixels of src.
    // Diffusion stays off, as it would alter the colours being looked up.
    std::vector<unsigned> want;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) want.push_back(reference.get_nearest_index(src.get_pixel_colour(x, y)));
    ASSERT_TRUE(src.decrease_bpp(8, false, pal, important));
    for (int y = 0, i = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x, ++i) ASSERT_EQ(src.get_pixel_index(x, y), want[i]) << x << "," << y;
  }
}

namespace {

// Palettes that make the nearest search hard: coarse values (equal
// distances, repeated entries), one tight cluster (long candidate lists), a
// single entry, and the octree's table of a gradient picture.
std::vector<std::vector<RGBQUAD>> awkward_palettes() {
  std::uint32_t seed = 7;
  auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  std::vector<std::vector<RGBQUAD>> palettes(3);
  // Six levels per channel give 216 colours for 256 entries, so some must repeat. The second
  // palette stays within nine levels per channel, such as 200 to 208 for red.
  for (int i = 0; i < 256; ++i) {
    palettes[0].push_back(RGBQUAD{static_cast<BYTE>(rnd() % 6 * 51), static_cast<BYTE>(rnd() % 6 * 51),
                                  static_cast<BYTE>(rnd() % 6 * 51), 0});
    palettes[1].push_back(RGBQUAD{static_cast<BYTE>(120 + rnd() % 9), static_cast<BYTE>(60 + rnd() % 9),
                                  static_cast<BYTE>(200 + rnd() % 9), 0});
  }
  palettes[2].push_back(RGBQUAD{10, 200, 30, 0});
  Cpalettebitmap gradient;
  gradient.create(64, 64, 24, 0);
  // Red follows x, green y and blue their exclusive or, so all 4096 pixels differ and the octree
  // has to merge colours to fit its table.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      gradient.set_pixel_colour(x, y, static_cast<DWORD>(x * 4 << 16 | y * 4 << 8 | (x ^ y) * 4));
  Coctreequantizer q(256, 7);
  q.process_image(gradient.dib());
  std::vector<RGBQUAD> table(256);
  q.set_color_table(table.data());
  palettes.push_back(table);
  return palettes;
}

}  // namespace

TEST(NearestColour, EveryKernelFindsWhatNearestIndexFinds) {
  // The kernel choice belongs to the class, not to one finder, so it outlasts this test. The value
  // returned here is handed back at the end.
  const bool had_kernel = nearest_colour_finder::use_vector_kernel(true);
  // A lattice through the colour cube, its points moved off the cell
  // boundaries now and then, and the corners.
  std::vector<std::array<int, 3>> colours;
  for (int r = 0; r < 256; r += 7)
    for (int g = 0; g < 256; g += 7)
      for (int b = 0; b < 256; b += 7) colours.push_back({r + (g & 3), g, b + (r & 1)});
  colours.push_back({255, 255, 255});
  for (const std::vector<RGBQUAD>& palette : awkward_palettes()) {
    // Besides the whole palette, its first 37 entries are tried, an odd count that does not divide
    // evenly into vector lanes. The one-entry palette gives 1 both times.
    for (unsigned count :
         {static_cast<unsigned>(palette.size()), std::min(37u, static_cast<unsigned>(palette.size()))}) {
      Cpalettebitmap reference;
      ASSERT_NE(reference.create(1, 1, 8, 0), nullptr);
      reference.set_palette(palette.data(), static_cast<int>(palette.size()));
      reference.set_clr_important(count);
      std::vector<unsigned> want;
      for (const auto& [r, g, b] : colours)
        want.push_back(reference.get_nearest_index(static_cast<DWORD>(r << 16 | g << 8 | b)));
      for (bool vector : {true, false}) {
        // The kernel is set before the finder is built, which works whether the constructor or
        // find looks at the choice.
        nearest_colour_finder::use_vector_kernel(vector);
        nearest_colour_finder finder(palette.data(), count);
        for (std::size_t i = 0; i < colours.size(); ++i) {
          const auto& [r, g, b] = colours[i];
          ASSERT_EQ(finder.find(r, g, b), want[i])
              << r << "," << g << "," << b << " of " << count << (vector ? " (vector)" : " (portable)");
        }
      }
    }
  }
  nearest_colour_finder finder(nullptr, 0);
  EXPECT_EQ(finder.find(1, 2, 3), 0u) << "no palette: index 0, as get_nearest_index";
  nearest_colour_finder::use_vector_kernel(had_kernel);
}

// The reduction with error diffusion, written out pixel by pixel as it is
// defined: this picture's colour, its nearest entry, the error shared out to
// the right, lower left, lower and lower right pixels of this picture.
std::vector<unsigned> diffused_by_definition(Cpalettebitmap& src, const RGBQUAD* palette, unsigned bits) {
  Cpalettebitmap out;
  out.create(static_cast<unsigned>(src.width()), src.height(), bits, 0);
  out.set_palette(palette, 1 << bits);
  std::vector<unsigned> indexes;
  const int w = src.width(), h = src.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // src already holds the shares of the pixels handled before, so this is the corrected
      // colour.
      const DWORD c = src.get_pixel_colour(x, y);
      const unsigned index = out.get_nearest_index(c);
      indexes.push_back(index);
      const DWORD q = out.get_palette_colour(index);
      auto share = [&](int px, int py, int weight) {
        // Shares that would fall left, right or below the picture are lost. No share goes upwards,
        // so py needs no lower check.
        if (px < 0 || px >= w || py >= h) return;
        const DWORD v = src.get_pixel_colour(px, py);
        DWORD to = 0;
        for (int k = 0; k < 24; k += 8) {
          const int e = static_cast<int>((c >> k) & 0xFF) - static_cast<int>((q >> k) & 0xFF);
          // The quotient is cut towards zero and the sum is limited after each share, so the order
          // of the shares counts: 250 with +20 and then -10 becomes 255 and then 245, while
          // limiting only once at the end would give 255.
          to |= static_cast<DWORD>(std::clamp(static_cast<int>((v >> k) & 0xFF) + weight * e / 16, 0, 255)) << k;
        }
        src.set_pixel_colour(px, py, to);
      };
      share(x + 1, y, 7);
      share(x - 1, y + 1, 2);
      share(x, y + 1, 4);
      share(x + 1, y + 1, 1);
    }
  return indexes;
}

TEST(PaletteBitmap, ErrorDiffusionOfWholePicturesFollowsTheDefinition) {
  std::uint32_t seed = 5;
  auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  const auto palettes = awkward_palettes();
  for (unsigned bits : {8u, 4u, 1u}) {
    for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 9}, std::pair{9, 1}, std::pair{64, 16}}) {
      for (const std::vector<RGBQUAD>& base : palettes) {
        // The table has 256 entries at each depth, so the one-entry palette is filled up with
        // black. At four bits the first 16 entries count, at one bit the first two.
        std::vector<RGBQUAD> palette(256, RGBQUAD{0, 0, 0, 0});
        std::copy(base.begin(), base.end(), palette.begin());
        // Bright, dark and in-between pixels: the shares reach both limits.
        Cpalettebitmap a, b;
        // Two equal copies are needed because the reference writes its errors into a, while
        // decrease_bpp must start from the untouched colours.
        ASSERT_NE(a.create(static_cast<unsigned>(w), h, 24, 0), nullptr);
        ASSERT_NE(b.create(static_cast<unsigned>(w), h, 24, 0), nullptr);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const DWORD c = (rnd() % 3 == 0) ? (rnd() & 1 ? 0xFFFFFF : 0) : rnd() & 0xFFFFFF;
            a.set_pixel_colour(x, y, c);
            b.set_pixel_colour(x, y, c);
          }
        const std::vector<unsigned> want = diffused_by_definition(a, palette.data(), bits);
        ASSERT_TRUE(b.decrease_bpp(bits, true, palette.data(), 0));
        ASSERT_EQ(b.depth(), static_cast<int>(bits));
        for (int y = 0, i = 0; y < h; ++y)
          for (int x = 0; x < w; ++x, ++i)
            ASSERT_EQ(b.get_pixel_index(x, y), want[i])
                << bits << " bits, " << w << " x " << h << " at " << x << "," << y;
      }
    }
  }
}

namespace {

// Test pictures of three kinds: smooth gradients, noise, and hard-edged
// stripes of pure colours (stride padded to four bytes).
std::vector<BYTE> kept_picture(int w, int h, int n, int kind) {
  // Rounds up to a multiple of four: w = 201 needs 603 bytes and gets 604, w = 1 needs 3 and gets
  // 4.
  const int stride = (3 * w + 3) & ~3;
  std::vector<BYTE> p(static_cast<std::size_t>(stride) * h);
  std::mt19937 rng(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = &p[y * stride + 3 * x];
      if (kind == 0) {
        q[0] = (x + 2 * n) & 0xFF;
        q[1] = (y * 2 + n) & 0xFF;
        q[2] = static_cast<BYTE>(128 + 127 * std::sin((x + y + 4 * n) * 0.02));
      } else if (kind == 1) {
        q[0] = static_cast<BYTE>(rng());
        q[1] = static_cast<BYTE>(rng());
        q[2] = static_cast<BYTE>(rng());
      } else {
        // Blocks of 7 by 5 pixels switch blue and red between 0 and 255 in opposition, while green
        // rises by 9 per column and wraps at 256.
        const BYTE v = (x / 7 + y / 5) % 2 ? 255 : 0;
        q[0] = v;
        q[1] = (x * 9) & 0xFF;
        q[2] = v ^ 0xFF;
      }
    }
  return p;
}

}  // namespace

// The reduction pinned to the first implementation's output (a hash of the
// pixels and palettes): 8, 4 and 1 bits, with and without diffusion, with
// the fixed palettes, an octree table and an octree table of which only the
// first entries count, pictures down to one pixel across or down; then an
// 8-bit picture reduced again.
TEST(PaletteBitmap, ReductionGivesTheFirstImplementationsPixels) {
  // Each hash is the starting value of the next, so the nesting of the loops and the order of the
  // calls are part of the result. A mismatch at the end shows that something changed, but not in
  // which case.
  std::uint64_t hash = zarvtest::FNV_START;
  for (int kind = 0; kind < 3; ++kind)
    for (auto [w, h] : {std::pair{64, 48}, std::pair{201, 151}, std::pair{1, 3}, std::pair{3, 1}})
      for (unsigned bits : {8u, 4u, 1u})
        for (bool diffuse : {false, true})
          for (int table_kind = 0; table_kind < 3; ++table_kind) {
            std::vector<BYTE> pixels = kept_picture(w, h, kind * 7 + static_cast<int>(bits), kind);
            Cpalettebitmap bmp;
            bmp.create_from_bits(static_cast<unsigned>(w), h, 24, pixels.data(), static_cast<unsigned>(pixels.size()));
            RGBQUAD table[256] = {};
            const RGBQUAD* use = nullptr;
            unsigned important = 0;
            if (table_kind >= 1) {
              Coctreequantizer q(1u << bits, 7);
              q.process_image(bmp.dib());
              q.set_color_table(table);
              use = table;
              // 200 of 256 or 9 of 16 entries count here; at one bit, 2 is the whole table.
              if (table_kind == 2) important = bits == 8 ? 200 : bits == 4 ? 9 : 2;
            }
            ASSERT_TRUE(bmp.decrease_bpp(bits, diffuse, use, important));
            hash = zarvtest::fnv1a(bmp.bits(), bmp.header.biSizeImage, hash);
            hash = zarvtest::fnv1a(bmp.palette(), bmp.palette_size(), hash);
          }
  std::vector<BYTE> pixels = kept_picture(50, 40, 3, 1);
  for (unsigned bits : {4u, 1u}) {
    Cpalettebitmap bmp;
    bmp.create_from_bits(50, 40, 24, pixels.data(), static_cast<unsigned>(pixels.size()));
    // The first step leaves an indexed picture, so the second has to read its colours through a
    // palette. Only the pixels enter the hash here.
    ASSERT_TRUE(bmp.decrease_bpp(8, true, nullptr, 0));
    ASSERT_TRUE(bmp.decrease_bpp(bits, true, nullptr, 0));
    hash = zarvtest::fnv1a(bmp.bits(), bmp.header.biSizeImage, hash);
  }
  EXPECT_EQ(hash, 0x1d1b656465a9168eu);
}
