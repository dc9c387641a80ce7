/*
 * Checks how a picture file is classified from its first sixteen bytes and what a load leaves in a
 * loaded_picture. The type test works on byte arrays in memory, while the loading tests write or
 * generate files in a temporary directory and pass them to picture_load. Several tests use one
 * loaded_picture for a row of loads, so the order of the calls matters: a check may rest on what
 * an earlier load left there. Tests that need real images make them with ImageMagick and are
 * skipped without it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "videoedit/picture_loading.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

using zarvtest::temp_dir;

namespace {

// GTEST_SKIP returns from the function it is expanded in, so this must stand directly in a test
// body. The name has to be a string literal, as it is joined to the text after it.
#define REQUIRE_TOOL(name) \
  if (!zarvtest::have_tool(name)) GTEST_SKIP() << name " is not installed"

// Pixels lie in memory as blue, green, red, so the third byte goes to the top and the result
// compares directly with a 0xRRGGBB constant.
std::uint32_t rgb_at(const Crgbimage& p, int x, int y) {
  const BYTE* q = p.row(y) + 3 * x;
  return static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[1]) << 8 | q[0];
}

// Whether two 0xRRGGBB colours differ by at most tol in every channel.
bool near(std::uint32_t a, std::uint32_t b, int tol) {
  // Shifts 0, 8 and 16 pick blue, green and red. The channels become int before the subtraction,
  // so 0xF0 against 0xFF gives -15 and not a huge unsigned value.
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)) > tol) return false;
  return true;
}

// The rest of the sixteen bytes stays zero. at + n must not pass 16; the largest use here is 6 + 4
// = 10.
zarvtest::bytes head_of(const char* start, std::size_t n, std::size_t at = 0) {
  zarvtest::bytes b(16, 0);
  std::memcpy(b.data() + at, start, n);
  return b;
}

}  // namespace

TEST(PictureLoading, TheTypeComesFromTheFirstSixteenBytesAndTheLaterRuleWins) {
  struct {
    const char* what;
    zarvtest::bytes head;
    int type;
  } cases[] = {
      {"JFIF at byte 6", head_of("JFIF", 4, 6), PICLOAD_JPEG},
      {"Exif at byte 6", head_of("Exif", 4, 6), PICLOAD_JPEG},
      {"GIF87a", head_of("GIF87a", 6), PICLOAD_GIF},
      {"GIF89a", head_of("GIF89a", 6), PICLOAD_GIF},
      {"GIF88a", head_of("GIF88a", 6), PICLOAD_UNKNOWN},
      {"BM", head_of("BM", 2), PICLOAD_BMP},
      {"start of image with APP1", head_of("\xFF\xD8\xFF\xE1", 4), PICLOAD_JPEG},
      {"start of image without APPn", head_of("\xFF\xD8\xFF\xDB", 4), PICLOAD_UNKNOWN},
      {"nothing", zarvtest::bytes(16, 'x'), PICLOAD_UNKNOWN},
  };
  for (const auto& c : cases) EXPECT_EQ(picture_detect_type(c.head.data()), c.type) << c.what;
  // "BM" overrides a JFIF mark; the start-of-image marker overrides them all.
  zarvtest::bytes both = head_of("JFIF", 4, 6);
  // Now "BM" stands at bytes 0 and 1 and "JFIF" still at 6 to 9, so two rules match the same head.
  both[0] = 'B', both[1] = 'M';
  EXPECT_EQ(picture_detect_type(both.data()), PICLOAD_BMP);
  zarvtest::bytes soi = head_of("\xFF\xD8\xFF\xE0", 4);
  std::memcpy(soi.data() + 6, "Exif", 4);
  EXPECT_EQ(picture_detect_type(soi.data()), PICLOAD_JPEG);
}

TEST(PictureLoading, ShortPathsShortFilesAndUndecodableFilesFailAndKeepThePicture) {
  temp_dir dir;
  loaded_picture into;
  // A picture and a count as if from an earlier load. The unusual colour lets the checks below
  // tell a kept picture from a replaced one.
  into.picture = std::make_unique<Crgbimage>(2, 2, 0x123456);
  into.anim_count = 1;
  EXPECT_EQ(picture_load("a.b", false, into), PICLOAD_BAD_PATH);
  EXPECT_EQ(picture_load(dir.file("missing.bmp").c_str(), false, into), PICLOAD_FAILED);
  const std::string tiny = dir.file("tiny.bmp");
  zarvtest::write_file(tiny, zarvtest::bytes(10, 'B'));
  // Ten bytes are fewer than the sixteen the type test reads, which has its own result, apart from
  // a file that cannot be opened.
  EXPECT_EQ(picture_load(tiny.c_str(), false, into), PICLOAD_TOO_SHORT);
  EXPECT_EQ(into.anim_count, 1) << "a file that fails the type test changes nothing";
  const std::string fake = dir.file("fake.bmp");
  // Sixteen bytes with the right mark pass the type test, so the failure comes from decoding.
  zarvtest::write_file(fake, head_of("BM", 2));
  EXPECT_EQ(picture_load(fake.c_str(), false, into), PICLOAD_FAILED);
  ASSERT_TRUE(into.picture);
  EXPECT_EQ(rgb_at(*into.picture, 1, 1), 0x123456u);
  // The old picture is still there after this failure, so a non-null picture does not mean that
  // the last load worked; the result and anim_count tell.
  EXPECT_EQ(into.anim_count, 0) << "past the type test nothing loaded counts";
  // A GIF signature with nothing behind it holds no frame: a failure.
  const std::string empty_gif = dir.file("empty.gif");
  zarvtest::write_file(empty_gif, head_of("GIF89a", 6));
  EXPECT_EQ(picture_load(empty_gif.c_str(), true, into), PICLOAD_FAILED);
  EXPECT_EQ(rgb_at(*into.picture, 0, 0), 0x123456u);
}

TEST(PictureLoading, BitmapsAndJpegsLoadEveryRowInTheirOwnColours) {
  REQUIRE_TOOL("convert");
  temp_dir dir;
  // Top half red, bottom half blue, one white pixel in the bottom-right corner.
  const std::string base =
      "convert -size 6x4 xc:red -fill blue -draw 'rectangle 0,2 5,3' -fill white -draw 'point 5,3' ";
  const std::string bmp = dir.file("p.bmp"), jpg = dir.file("p.jpg");
  ASSERT_TRUE(zarvtest::run_quiet(base + "BMP3:" + bmp));
  ASSERT_TRUE(
      zarvtest::run_quiet("convert -size 64x48 xc:red -fill blue -draw 'rectangle 0,24 63,47' -quality 98 " + jpg));
  loaded_picture into;
  ASSERT_EQ(picture_load(bmp.c_str(), true, into), PICLOAD_BMP);
  ASSERT_TRUE(into.picture);
  EXPECT_EQ(into.picture->width, 6);
  EXPECT_EQ(into.picture->height, 4);
  EXPECT_EQ(into.anim_count, 1);
  EXPECT_EQ(rgb_at(*into.picture, 0, 0), 0xFF0000u);
  // Row 0 is the top one: a picture loaded upside down would have red here. The single white pixel
  // below also rules out a left-right mirror.
  EXPECT_EQ(rgb_at(*into.picture, 0, 3), 0x0000FFu);
  EXPECT_EQ(rgb_at(*into.picture, 5, 3), 0xFFFFFFu);
  ASSERT_EQ(picture_load(jpg.c_str(), true, into), PICLOAD_JPEG);
  EXPECT_EQ(into.picture->width, 64);
  EXPECT_EQ(into.picture->height, 48);
  // JPEG is lossy, so the colours are compared within 12 per channel and well away from the red
  // and blue border at row 24.
  EXPECT_TRUE(near(rgb_at(*into.picture, 10, 5), 0xFF0000, 12)) << std::hex << rgb_at(*into.picture, 10, 5);
  EXPECT_TRUE(near(rgb_at(*into.picture, 10, 47), 0x0000FF, 12)) << "the bottom row is the picture's own";
}

TEST(PictureLoading, AnAnimatedGifKeepsEveryFrameOnlyWhereTheDialogAnimates) {
  REQUIRE_TOOL("convert");
  temp_dir dir;
  const std::string gif = dir.file("anim.gif");
  ASSERT_TRUE(zarvtest::run_quiet("convert -size 5x3 xc:red -size 5x3 xc:blue -size 5x3 xc:yellow " + gif));
  loaded_picture into;
  ASSERT_EQ(picture_load(gif.c_str(), true, into), PICLOAD_GIF);
  ASSERT_EQ(into.anim_count, 3);
  ASSERT_EQ(into.anim_frames.size(), 3u);
  EXPECT_EQ(rgb_at(*into.anim_frames[0], 2, 1), 0xFF0000u);
  EXPECT_EQ(rgb_at(*into.anim_frames[2], 2, 1), 0xFFFF00u);
  EXPECT_EQ(rgb_at(*into.picture, 4, 2), 0xFFFF00u) << "the picture is the last frame";
  // A picture background takes the first frame alone.
  loaded_picture still;
  // The flag is false here: the same file still reports itself as a GIF, but gives one frame.
  ASSERT_EQ(picture_load(gif.c_str(), false, still), PICLOAD_GIF);
  EXPECT_EQ(still.anim_count, 1);
  EXPECT_EQ(rgb_at(*still.picture, 0, 0), 0xFF0000u);
  // A failed JPEG after the animation leaves its frames counted as none.
  const std::string bad = dir.file("bad.jpg");
  // The head alone is recognised as a JPEG, so this load gets past the type test before it fails,
  // and that is what resets the count of 3.
  zarvtest::write_file(bad, head_of("\xFF\xD8\xFF\xE0", 4));
  EXPECT_EQ(picture_load(bad.c_str(), true, into), PICLOAD_FAILED);
  EXPECT_EQ(into.anim_count, 0);
}
