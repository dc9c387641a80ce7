// Skin sets: the files a skin consists of, loading one whole or not at all,
// the metrics and caption button places its pictures give, and stepping
// through the skins.
#include "skin/player_skin.h"

#include "platform/winuser.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One flat grey: the tests look only at sizes, never at the colour.
skin_picture sized(int width, int height) {
  skin_picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(std::size_t(width) * std::size_t(height), 0x00404040);
  return p;
}

// The sizes of the program's own skin.
player_skin_set builtin_set() {
  // In the order of player_skin_part: dialog, caption, left, right, bottom, close, minimise. Frame
  // pictures hold two versions and buttons three cells, so the caption is 66 / 2 = 33 high and a
  // button cell 63 / 3 = 21 wide.
  return {sized(100, 30), sized(179, 66), sized(20, 58), sized(24, 56), sized(57, 26), sized(63, 21), sized(63, 21)};
}

// Skin `n` in `folder`/skin as BMP files made by ffmpeg, sizes unlike skin
// 0's (even, as the colour source rounds odd sides down).
void make_file_skin(const std::string& folder, int n) {
  std::filesystem::create_directories(folder + "/skin");
  // Same order as builtin_set. The caption gives a height of 40 / 2 = 20, the right edge a width
  // of 16 / 2 = 8, and the minimise button a cell 48 / 3 = 16 wide.
  const int sizes[PLAYER_SKIN_PART_COUNT][2] = {{80, 20}, {200, 40}, {30, 60}, {16, 60}, {60, 10}, {30, 16}, {48, 18}};
  const auto names = player_skin_file_names(folder, n);
  for (int i = 0; i < PLAYER_SKIN_PART_COUNT; ++i)
    ASSERT_TRUE(zarvtest::run_ffmpeg("-f lavfi -i color=c=green:s=" + std::to_string(sizes[i][0]) + "x" +
                                     std::to_string(sizes[i][1]) + ":d=1 -frames:v 1 -pix_fmt bgr24 '" + names[i] +
                                     "'"));
}

// The file names must come in the order of player_skin_part, since loading and the other tests
// index them by part.
TEST(PlayerSkinFiles, SevenPicturesPerSkinInTheSkinFolder) {
  const auto names = player_skin_file_names("/opt/player", 2);
  const char* expected[PLAYER_SKIN_PART_COUNT] = {"/opt/player/skin/dlg2.bmp",    "/opt/player/skin/top2.bmp",
                                                  "/opt/player/skin/left2.bmp",   "/opt/player/skin/right2.bmp",
                                                  "/opt/player/skin/bottom2.bmp", "/opt/player/skin/close2.bmp",
                                                  "/opt/player/skin/min2.bmp"};
  for (int i = 0; i < PLAYER_SKIN_PART_COUNT; ++i) EXPECT_EQ(names[i], expected[i]) << i;
}

TEST(PlayerSkinMetrics, BuiltinSkinGivesTheFrameAndButtonPlaces) {
  const player_skin_metrics m = player_skin_measure(builtin_set());
  EXPECT_EQ(m.caption_height, 33);
  EXPECT_EQ(m.left_width, 10);
  EXPECT_EQ(m.right_width, 12);
  EXPECT_EQ(m.bottom_height, 13);
  const RECT close = player_caption_button_rect(m, 400, 0), minimise = player_caption_button_rect(m, 400, 1);
  // In a window 400 wide the close button starts at 400 - 23 = 377 and the minimise button at 400
  // - 45 = 355; both cells are 21 square and start at row 4.
  EXPECT_EQ((std::array{close.left, close.top, close.right, close.bottom}), (std::array{377, 4, 398, 25}));
  EXPECT_EQ((std::array{minimise.left, minimise.top, minimise.right, minimise.bottom}), (std::array{355, 4, 376, 25}));
  const RECT text = player_caption_text_rect(m, 300, false), raised = player_caption_text_rect(m, 300, true);
  // The right end is 300 - 84 + 10 = 226, where 84 is the caption's right cap; the bottom is 33 -
  // 6 = 27. The raised style shifts top and bottom by 5 and leaves the sides alone.
  EXPECT_EQ((std::array{text.left, text.top, text.right, text.bottom}), (std::array{68, -3, 226, 27}));
  EXPECT_EQ((std::array{raised.left, raised.top, raised.right, raised.bottom}), (std::array{68, 2, 226, 32}));
}

TEST(PlayerSkinMetrics, HitTestFindsTheCaptionButtons) {
  const player_skin_metrics m = player_skin_measure(builtin_set());
  // The points sit on the edges of the rectangles checked above: left and top belong to a button
  // (377, 4), right and bottom do not (398 and 25).
  const struct {
    POINT at;
    bool has_minimise;
    int expected;
  } cases[] = {
      {{380, 10}, true, HTCLOSE},    {{360, 10}, true, HTMINBUTTON}, {{399, 10}, true, HTNOWHERE},
      {{377, 4}, true, HTCLOSE},     {{398, 10}, true, HTNOWHERE},   {{380, 25}, true, HTNOWHERE},
      {{360, 10}, false, HTNOWHERE},  // the file manager has no minimise button
      {{200, 10}, true, HTNOWHERE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(player_skin_hit_test(m, 400, c.at, c.has_minimise), c.expected) << c.at.x << "," << c.at.y;
}

// An empty close picture must give an empty rectangle, so that a point which hits the button in
// the full set, (380, 10), now hits nothing. The minimise button ends at 376 and cannot claim it.
TEST(PlayerSkinMetrics, ButtonWithoutPictureIsNeverHit) {
  player_skin_set set = builtin_set();
  set[PLAYER_SKIN_CLOSE] = skin_picture{};
  const player_skin_metrics m = player_skin_measure(set);
  const RECT r = player_caption_button_rect(m, 400, 0);
  EXPECT_TRUE(r.left == r.right && r.top == r.bottom);
  EXPECT_EQ(player_skin_hit_test(m, 400, POINT{380, 10}, true), HTNOWHERE);
  // There are two buttons, 0 and 1; any further index has to give an empty rectangle too.
  const RECT other = player_caption_button_rect(m, 400, 2);
  EXPECT_TRUE(other.left == other.right);
}

TEST(PlayerSkinMetrics, NarrowCaptionKeepsATileColumn) {
  // A caption picture no wider than 160 still has one repeated column (77).
  player_skin_set set = builtin_set();
  set[PLAYER_SKIN_CAPTION] = sized(150, 40);
  const RECT text = player_caption_text_rect(player_skin_measure(set), 300, false);
  // The right cap starts after column 77, so it is 150 - 77 = 73 wide and begins at 300 - 73 =
  // 227; the text ends 10 further on, at 237.
  EXPECT_EQ(text.right, 300 - 150 + 77 + 10);
  EXPECT_EQ(text.bottom, 20 - 6);
}

class PlayerSkinLibrary : public ::testing::Test {
protected:
  // Declared before library, whose initialiser uses its path. Each test gets a fresh folder and a
  // library that starts on skin 0.
  zarvtest::temp_dir dir;
  player_skin_library library{dir.path(), builtin_set()};
};

TEST_F(PlayerSkinLibrary, FileSkinLoadsAndSteppingWrapsToTheBuiltinSkin) {
  ZARVTEST_REQUIRE_FFMPEG();
  make_file_skin(dir.path(), 1);
  make_file_skin(dir.path(), 2);
  // Three steps go 0, 1, 2 and back to 0; the caption width tells file skins (200) from the
  // built-in one (179).
  ASSERT_TRUE(library.step());
  EXPECT_EQ(library.index(), 1);
  EXPECT_EQ(library.pictures()[PLAYER_SKIN_CAPTION].width, 200);
  EXPECT_EQ(library.metrics().caption_height, 20);
  EXPECT_EQ(library.metrics().right_width, 8);
  // The minimise button's left side is 45 from the window's right edge and its cell 16 wide, so
  // its right side is 29 from it.
  EXPECT_EQ(library.metrics().buttons[1].right_from_right, 45 - 16);
  ASSERT_TRUE(library.step());
  EXPECT_EQ(library.index(), 2);
  ASSERT_TRUE(library.step());
  EXPECT_EQ(library.index(), 0);
  EXPECT_EQ(library.metrics().caption_height, 33);
  EXPECT_EQ(library.pictures()[PLAYER_SKIN_CAPTION].width, 179);
}

// Breaks one file of skin 2 at a time, at the start, the end and the middle of the set, and checks
// that skin 1's pictures survive each time.
TEST_F(PlayerSkinLibrary, MissingOrBadFileLeavesTheCurrentSkinWhole) {
  ZARVTEST_REQUIRE_FFMPEG();
  make_file_skin(dir.path(), 1);
  ASSERT_TRUE(library.load(1));
  const auto names2 = player_skin_file_names(dir.path(), 2);
  struct {
    const char* what;
    int part;
    const char* bytes;  // null: the file is missing
  } const cases[] = {
      {"no dialog background", PLAYER_SKIN_DIALOG, nullptr},
      {"missing minimise button", PLAYER_SKIN_MINIMISE, nullptr},
      {"damaged left edge", PLAYER_SKIN_LEFT, "BM\x10\x00garbage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes all seven files again, so the file spoiled by the previous case is back and only this
    // case's file is at fault.
    make_file_skin(dir.path(), 2);
    std::filesystem::remove(names2[c.part]);
    if (c.bytes != nullptr) std::ofstream(names2[c.part], std::ios::binary) << c.bytes;
    // Puts the number back to 1, so that the 2 expected below can only come from the failed load.
    ASSERT_TRUE(library.load(1));
    EXPECT_FALSE(library.load(2));
    EXPECT_EQ(library.failed_file(), names2[c.part]);
    // The number moves on (the caption style follows it); the pictures and
    // metrics stay those of skin 1, none of skin 2's files half applied.
    EXPECT_EQ(library.index(), 2);
    // The built-in widths are 179 and 100, so falling back to skin 0 would show here.
    EXPECT_EQ(library.pictures()[PLAYER_SKIN_CAPTION].width, 200);
    EXPECT_EQ(library.pictures()[PLAYER_SKIN_DIALOG].width, 80);
    EXPECT_EQ(library.metrics().caption_height, 20);
  }
}

TEST_F(PlayerSkinLibrary, WithoutSkinFolderTheBuiltinSkinStays) {
  EXPECT_FALSE(library.step());
  EXPECT_EQ(library.index(), 1);
  // All seven files are missing; the one reported is the dialog background, the first in part
  // order.
  EXPECT_EQ(library.failed_file(), player_skin_file_names(dir.path(), 1)[PLAYER_SKIN_DIALOG]);
  EXPECT_EQ(library.metrics().caption_height, 33);
  // The number moved to 1 despite the failure, so this step tries skin 2 and fails as well; the
  // next one wraps to 0.
  EXPECT_FALSE(library.step());
  EXPECT_TRUE(library.step());  // back to skin 0, which is always there
  EXPECT_EQ(library.index(), 0);
  // A successful load clears the name left by the failed one.
  EXPECT_TRUE(library.failed_file().empty());
}

}  // namespace
