/*
 * Makes small GIF files with ImageMagick, with ffmpeg or byte by byte, loads them through
 * gif_load_pictures and checks the composed pictures pixel by pixel. The loader returns the number
 * of pictures, or -1 when it gets none, and each picture covers the whole screen of the file
 * rather than the frame's own area. Expected colours are either worked out from the frame layout
 * and disposal or taken from another decoder's raw RGB output. Tests that need an external tool
 * are skipped where it is not installed.
 */
#include <gtest/gtest.h>

#include <string>

#include "videoedit/gif_compositor.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

using zarvtest::capture;
using zarvtest::have_tool;
using zarvtest::temp_dir;

namespace {

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// before any file is made. The name must be a string literal, because it is joined to the message
// at compile time.
#define REQUIRE_TOOL(name) \
  if (!have_tool(name)) GTEST_SKIP() << name " is not installed"

// The picture's pixel at (x, y) as 0xRRGGBB.
std::uint32_t rgb_at(const Crgbimage& p, int x, int y) {
  // Pixels are stored blue first, so q[2] is the red byte.
  const BYTE* q = p.row(y) + 3 * x;
  return static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[1]) << 8 | q[0];
}

// GREEN is also what the tests expect wherever no frame has drawn or a disposal has cleared the
// screen.
constexpr std::uint32_t GREEN = 0x00FF00, RED = 0xFF0000, BLUE = 0x0000FF, WHITE = 0xFFFFFF;

// Compares each picture with raw RGB frames of the same size, pixel by pixel.
void expect_frames_equal(const gif_pictures& got, const std::string& raw, int w, int h) {
  const std::size_t frame_bytes = static_cast<std::size_t>(w) * h * 3;
  // A remainder would mean the tool's output was cut off in the middle of a frame.
  ASSERT_EQ(raw.size() % frame_bytes, 0u);
  // Empty output from a failed tool counts as zero frames and fails here, since the callers have
  // already checked that pictures were loaded.
  ASSERT_EQ(got.frames.size(), raw.size() / frame_bytes);
  for (std::size_t f = 0; f < got.frames.size(); ++f) {
    // Wrong pixels are counted, so a bad frame gives one message instead of one for each pixel.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The raw frames have red first and no padding between rows, unlike the picture's own
        // rows.
        const auto* r = reinterpret_cast<const unsigned char*>(raw.data() + f * frame_bytes + (y * w + x) * 3);
        const std::uint32_t want = static_cast<std::uint32_t>(r[0]) << 16 | r[1] << 8 | r[2];
        if (rgb_at(*got.frames[f], x, y) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "frame " << f;
  }
}

TEST(GifCompositor, EachFrameUsesItsOwnColourTable) {
  REQUIRE_TOOL("convert");
  temp_dir dir;
  const std::string path = dir.file("tables.gif");
  // Frames 2 and 3 bring local tables: their colours are not in the global one.
  ASSERT_TRUE(zarvtest::run_quiet("convert -size 4x4 xc:red -size 4x4 xc:blue -size 4x4 xc:lime " + path));
  gif_pictures out;
  ASSERT_EQ(gif_load_pictures(path.c_str(), true, out), 3);
  EXPECT_EQ(rgb_at(*out.frames[0], 1, 1), RED);
  EXPECT_EQ(rgb_at(*out.frames[1], 1, 1), BLUE);
  EXPECT_EQ(rgb_at(*out.frames[2], 3, 3), GREEN);
  // A still picture of an animated file is its first frame.
  ASSERT_EQ(gif_load_pictures(path.c_str(), false, out), 1);
  EXPECT_EQ(rgb_at(*out.frames[0], 2, 2), RED);
}

TEST(GifCompositor, ThePreviousFramesDisposalComesBeforeTheNextFrame) {
  REQUIRE_TOOL("convert");
  temp_dir dir;
  // A red screen, a blue 3 x 3 square at (2, 2) with a disposal, then a white
  // pixel at (0, 0) that leaves the square's area to the disposal.
  struct {
    const char* dispose;
    // The colour expected in the square once its disposal is done: None leaves it blue, Background
    // clears it to green, Previous brings back the red from before it was drawn.
    std::uint32_t square_after;
  } cases[] = {{"None", BLUE}, {"Background", GREEN}, {"Previous", RED}};
  for (const auto& c : cases) {
    const std::string path = dir.file(std::string(c.dispose) + ".gif");
    // ImageMagick applies -dispose to the images read after it, so only the blue square gets the
    // tested disposal, not the red screen.
    ASSERT_TRUE(zarvtest::run_quiet("convert -size 8x6 xc:red -dispose " + std::string(c.dispose) +
                                    " -page 8x6+2+2 -size 3x3 xc:blue -dispose None -page +0+0 -size 1x1 xc:white " +
                                    path));
    gif_pictures out;
    ASSERT_EQ(gif_load_pictures(path.c_str(), true, out), 3) << c.dispose;
    EXPECT_EQ(rgb_at(*out.frames[1], 3, 3), BLUE) << c.dispose << ": a frame is drawn before its own disposal";
    EXPECT_EQ(rgb_at(*out.frames[1], 1, 1), RED) << c.dispose;
    EXPECT_EQ(rgb_at(*out.frames[2], 3, 3), c.square_after) << c.dispose;
    // The square covers 2 .. 4 both ways; (4, 4) is its last pixel, so a disposal area one pixel
    // short fails here.
    EXPECT_EQ(rgb_at(*out.frames[2], 4, 4), c.square_after) << c.dispose;
    EXPECT_EQ(rgb_at(*out.frames[2], 0, 0), WHITE) << c.dispose;
    EXPECT_EQ(rgb_at(*out.frames[2], 6, 5), RED) << c.dispose;
  }
}

TEST(GifCompositor, ASmallFirstFrameSitsAtItsOwnPlace) {
  REQUIRE_TOOL("convert");
  temp_dir dir;
  const std::string path = dir.file("small.gif");
  // The 3 x 2 frame at (4, 3) covers x 4 .. 6 and y 3 .. 4 of an 8 x 6 screen.
  ASSERT_TRUE(zarvtest::run_quiet("convert -size 3x2 xc:blue -repage 8x6+4+3 " + path));
  // The still and the animated way of loading must place the frame alike.
  for (bool animate : {false, true}) {
    gif_pictures out;
    ASSERT_EQ(gif_load_pictures(path.c_str(), animate, out), 1);
    EXPECT_EQ(out.screen_width, 8);
    EXPECT_EQ(out.screen_height, 6);
    const Crgbimage& p = *out.frames[0];
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= 4 && x < 7 && y >= 3 && y < 5;
        EXPECT_EQ(rgb_at(p, x, y), inside ? BLUE : GREEN) << x << "," << y;
      }
  }
}

TEST(GifCompositor, MatchesAReferenceDecoderOnOffsetTransparentFrames) {
  ZARVTEST_REQUIRE_FFMPEG();
  temp_dir dir;
  const std::string path = dir.file("ff.gif");
  // ffmpeg writes the changed part of each frame only, at an offset, with
  // transparent pixels where nothing changed.
  ASSERT_TRUE(zarvtest::run_ffmpeg("-f lavfi -i testsrc=size=32x24:rate=5 -frames:v 6 " + path));
  gif_pictures out;
  ASSERT_EQ(gif_load_pictures(path.c_str(), true, out), 6);
  const std::string raw = capture("ffmpeg -v error -i " + path + " -f rawvideo -pix_fmt rgb24 -");
  expect_frames_equal(out, raw, 32, 24);
}

TEST(GifCompositor, InterlacedRowsComeBackInOrder) {
  REQUIRE_TOOL("convert");
  temp_dir dir;
  const std::string path = dir.file("interlaced.gif");
  // Eleven rows put something in all four interlace passes: rows 0 and 8, then 4, then 2, 6, 10,
  // then the odd rows. A wrong start or step in one pass moves rows.
  ASSERT_TRUE(zarvtest::run_quiet("convert -size 5x11 gradient:red-blue -colors 16 -interlace GIF " + path));
  // Without this check a file written without interlacing would let the test pass and prove
  // nothing.
  ASSERT_NE(capture("identify -format '%[interlace]' " + path).find("GIF"), std::string::npos);
  gif_pictures out;
  ASSERT_EQ(gif_load_pictures(path.c_str(), true, out), 1);
  expect_frames_equal(out, capture("convert " + path + " -depth 8 rgb:-"), 5, 11);
}

TEST(GifCompositor, LongAnimationsKeepTheFirst255Frames) {
  ZARVTEST_REQUIRE_FFMPEG();
  temp_dir dir;
  const std::string path = dir.file("long.gif");
  // More frames than the limit, so the count below can only come from the cap.
  ASSERT_TRUE(zarvtest::run_ffmpeg("-f lavfi -i testsrc=size=16x8:rate=25 -frames:v 300 " + path));
  gif_pictures out;
  EXPECT_EQ(gif_load_pictures(path.c_str(), true, out), GIF_MAX_ANIM_FRAMES);
}

TEST(GifCompositor, FilesWithoutAFrameAreRefused) {
  temp_dir dir;
  gif_pictures out;
  EXPECT_EQ(gif_load_pictures(dir.file("missing.gif").c_str(), true, out), -1);
  EXPECT_EQ(gif_load_pictures(nullptr, true, out), -1);
  // A screen and a global table, then the trailer at once.
  const zarvtest::bytes empty{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3B};
  const std::string empty_path = dir.file("empty.gif");
  zarvtest::write_file(empty_path, empty);
  EXPECT_EQ(gif_load_pictures(empty_path.c_str(), true, out), -1);
  EXPECT_EQ(gif_load_pictures(empty_path.c_str(), false, out), -1);
  EXPECT_TRUE(out.frames.empty());
  // A frame cut off in its image data.
  zarvtest::bytes cut = empty;
  // Drops the trailer, which would otherwise end the file before the added frame.
  cut.pop_back();
  cut.insert(cut.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 4});
  const std::string cut_path = dir.file("cut.gif");
  zarvtest::write_file(cut_path, cut);
  EXPECT_EQ(gif_load_pictures(cut_path.c_str(), false, out), -1);
}

}  // namespace
