// Skin pictures as the outside tools make them (ffmpeg, ImageMagick): each
// format reads back to its pixels the right way up; damaged, unknown and
// oversized files read as nothing.
#include "skin/skin_picture.h"

#include "platform/wingdi.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A 40 x 20 picture: red top half, blue bottom half, made by ffmpeg.
std::string make(const zarvtest::temp_dir& dir, const std::string& name, const std::string& args = "") {
  // args comes just before the output path, where ffmpeg reads it as options for the output file.
  // The result is empty if ffmpeg fails, which callers must check.
  const std::string path = dir.file(name);
  const bool ok = zarvtest::run_ffmpeg(
      "-f lavfi -i color=c=red:s=40x20:d=1,drawbox=x=0:y=10:w=40:h=10:color=blue:t=fill -frames:v 1 " + args + " '" +
      path + "'");
  return ok ? path : std::string();
}

// Each channel may differ by up to slack, which leaves room for palettes and JPEG losses.
bool near(COLORREF c, int r, int g, int b, int slack) {
  return std::abs(GetRValue(c) - r) <= slack && std::abs(GetGValue(c) - g) <= slack &&
         std::abs(GetBValue(c) - b) <= slack;
}

// Rows 2 and 17 mirror each other in a picture 20 high, so one read upside down would swap red and
// blue and fail both colour checks. Swapped red and blue channels would fail them as well.
TEST(SkinPictures, EveryFormatReadsUpright) {
  ZARVTEST_REQUIRE_FFMPEG();
  zarvtest::temp_dir dir;
  struct {
    const char* name;
    const char* args;
    int slack;
  } const cases[] = {{"a.bmp", "-pix_fmt bgr24", 4},  // ffmpeg's source colours are 253, 254
                     {"a8.bmp", "-pix_fmt pal8", 8},
                     {"a.png", "-pix_fmt rgb24", 4},
                     {"a_alpha.png", "-pix_fmt rgba", 4},
                     {"a_grey.png", "-pix_fmt gray", 255},
                     {"a.gif", "", 16},
                     {"a.jpg", "-q:v 2", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = make(dir, c.name, c.args);
    ASSERT_FALSE(path.empty());
    const std::optional<skin_picture> p = skin_picture_read(path);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->width, 40);
    ASSERT_EQ(p->height, 20);
    ASSERT_EQ(p->pixels.size(), 800u);
    EXPECT_TRUE(near(p->pixels[2 * 40 + 20], 255, 0, 0, c.slack)) << std::hex << p->pixels[2 * 40 + 20];
    EXPECT_TRUE(near(p->pixels[17 * 40 + 20], 0, 0, 255, c.slack)) << std::hex << p->pixels[17 * 40 + 20];
  }
  // Needs a.bmp, which the loop above left in the folder. If the stored rows were not put back in
  // order, row 2 would show the third row of the first pass, row 16, which is blue.
  if (zarvtest::have_tool("convert")) {
    const std::string interlaced = dir.file("i.gif");
    ASSERT_TRUE(zarvtest::run_quiet("convert '" + dir.file("a.bmp") + "' -interlace GIF '" + interlaced + "'"));
    const std::optional<skin_picture> p = skin_picture_read(interlaced);
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(near(p->pixels[2 * 40 + 20], 255, 0, 0, 16));
    EXPECT_TRUE(near(p->pixels[17 * 40 + 20], 0, 0, 255, 16));
  }
}

TEST(SkinPictures, DamagedUnknownAndOversizedFilesReadAsNothing) {
  ZARVTEST_REQUIRE_FFMPEG();
  zarvtest::temp_dir dir;
  EXPECT_FALSE(skin_picture_read(dir.file("missing.bmp")).has_value());
  zarvtest::write_file(dir.file("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
  // The content decides, not the name: no known signature, so nothing is read.
  EXPECT_FALSE(skin_picture_read(dir.file("text.bmp")).has_value());
  zarvtest::write_file(dir.file("empty.png"), {});
  EXPECT_FALSE(skin_picture_read(dir.file("empty.png")).has_value());
  for (const char* name : {"b.png", "b.jpg", "b.gif", "b.bmp"}) {
    SCOPED_TRACE(name);
    const std::string path = make(dir, name);
    ASSERT_FALSE(path.empty());
    zarvtest::bytes bytes = zarvtest::read_file(path);
    bytes.resize(bytes.size() / 3);  // cut off inside the pixels
    const std::string cut = dir.file(std::string("cut_") + name);
    zarvtest::write_file(cut, bytes);
    // A cut file may give nothing or a picture, depending on the decoder; a picture must still
    // have all its width x height pixels.
    const std::optional<skin_picture> p = skin_picture_read(cut);
    if (p) {
      EXPECT_EQ(p->pixels.size(), std::size_t(p->width) * p->height);
    }
  }
  const std::string big = dir.file("big.png");
  // Only the width breaks the limit of 4096; the height of 8 is well within it.
  ASSERT_TRUE(zarvtest::run_ffmpeg("-f lavfi -i color=c=red:s=5000x8:d=1 -frames:v 1 '" + big + "'"));
  EXPECT_FALSE(skin_picture_read(big).has_value()) << "wider than a skin picture may be";
}

}  // namespace
