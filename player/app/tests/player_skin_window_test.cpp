// The player's skins on its windows as the user meets them: the help
// menu's "换肤" steps the main window through skins 0, 1, 2 and back to 0,
// each drawn over the frame and caption from its pictures (skin 0 from the
// program, 1 and 2 from the "skin" folder beside it); the skin's close and
// minimise buttons do what they show; a damaged skin folder changes the
// caption style but leaves the pictures. Screenshots of each look are kept.
#include "app/about_hotkey_dialog.h"
#include "app/file_manager_dialog.h"
#include "app/player_dialog.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "app/rgb_adjust_dialog.h"
#include "skin/player_skin_frame.h"

#include "platform/kernel.h"

#include "player_window_fixture.h"

#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace player_test;

// The help menu's rows: "换肤" is the last, after a separator.
constexpr int NEXT_SKIN_ROW = 6;

void next_skin_from_the_help_menu(HWND player) {
  ui_test::act_in_menu({[] { ui_test::click_menu_item(NEXT_SKIN_ROW); }});
  ui_test::click_control(player, IDC_PLAYER_HELP);
  ui_test::pump();
}

COLORREF picture_at(const skin_picture& p, int x, int y) { return p.pixels[std::size_t(y) * p.width + x]; }

int window_height(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r.bottom - r.top;
}

// What of the frame a window shows: its children may lie over the right
// and bottom edges (the file manager's list and panel reach its sides), and
// the adjustment windows have no skin buttons.
struct frame_parts {
  bool right_and_bottom = true;
  bool close_button = true;
};

// The window shows the set's pictures where the frame painter puts them:
// the caption's left cap, the left, right and bottom edges in their
// repeated middles, and the close button's first cell.
void expect_frame_of(HWND h, const player_skin_set& set, frame_parts parts = {}) {
  const ui_test::picture shot = ui_test::capture(h);
  const int W = ui_test::window_width(h), H = window_height(h);
  const skin_picture &caption = set[PLAYER_SKIN_CAPTION], &left = set[PLAYER_SKIN_LEFT],
                     &right = set[PLAYER_SKIN_RIGHT], &bottom = set[PLAYER_SKIN_BOTTOM],
                     &close = set[PLAYER_SKIN_CLOSE];
  const int lw = left.width / 2, rw = right.width / 2, bh = bottom.height / 2;
  // Between the icon and the caption text.
  EXPECT_EQ(shot.at(lw + 40, 1), picture_at(caption, 40, 1)) << "caption";
  EXPECT_EQ(shot.at(lw + 40, 10), picture_at(caption, 40, 10)) << "caption";
  EXPECT_EQ(shot.at(2, H / 2), picture_at(left, 2, 40)) << "left edge";
  if (parts.right_and_bottom) {
    EXPECT_EQ(shot.at(W - rw + 2, H / 2), picture_at(right, 2, 40)) << "right edge";
    EXPECT_EQ(shot.at(W / 2, H - bh + 1), picture_at(bottom, 10, 1)) << "bottom edge";
  }
  const int cell = close.width / 3;
  const COLORREF button_middle = shot.at(W - 23 + cell / 2, 4 - 3 + close.height / 2);
  if (parts.close_button)
    EXPECT_EQ(button_middle, picture_at(close, cell / 2, close.height / 2)) << "close button";
  else
    EXPECT_NE(button_middle, picture_at(close, cell / 2, close.height / 2)) << "no close button";
}

// Pixels of the caption text's colour in the caption strip.
int caption_text_pixels(HWND h, COLORREF colour) {
  const ui_test::picture shot = ui_test::capture(h);
  const int W = ui_test::window_width(h);
  int n = 0;
  for (int y = 0; y < skin().skin_caption_height; ++y)
    for (int x = 60; x < W - 50; ++x) n += shot.at(x, y) == colour;
  return n;
}
constexpr COLORREF PLAIN_TEXT = RGB(0, 152, 0), RAISED_TEXT = RGB(255, 255, 0);

player_skin_set file_skin(int n) {
  player_skin_load_result loaded = player_skin_load_files(platform_program_dir(), n);
  EXPECT_TRUE(loaded.set.has_value()) << "skin " << n << " is missing " << loaded.failed_file;
  return loaded.set ? *loaded.set : player_skin_set{};
}

class PlayerSkins : public player_window_test {};

TEST_F(PlayerSkins, SkinZeroGivesTheFrameItsMeasuresAndTheButtonsTheirPlaces) {
  // The program's own pictures, at their sizes.
  const player_skin_set builtin = player_builtin_skin();
  const int sizes[PLAYER_SKIN_PART_COUNT][2] = {{100, 30}, {179, 66}, {20, 58}, {24, 56}, {57, 26}, {63, 21}, {63, 21}};
  for (int i = 0; i < PLAYER_SKIN_PART_COUNT; ++i) {
    EXPECT_EQ(builtin[i].width, sizes[i][0]) << i;
    EXPECT_EQ(builtin[i].height, sizes[i][1]) << i;
  }
  // Black is the key: the outer top corner of an edge is cut away, the
  // caption's strip itself is not.
  EXPECT_EQ(picture_at(builtin[PLAYER_SKIN_LEFT], 0, 0), RGB(0, 0, 0));
  for (int x = 0; x < 179; ++x)
    for (int y = 0; y < 33; ++y)
      ASSERT_NE(picture_at(builtin[PLAYER_SKIN_CAPTION], x, y), RGB(0, 0, 0)) << x << "," << y;

  player_skin_begin(platform_program_dir(), builtin);
  const skin_state& s = skin();
  EXPECT_EQ(s.skin_enabled, 1);
  EXPECT_EQ((std::array{s.skin_caption_height, s.skin_left_width, s.skin_right_width, s.skin_bottom_height}),
            (std::array{33, 10, 12, 13}));
  EXPECT_EQ((std::array{s.caption_tiles.start, s.caption_tiles.end, s.left_tiles.start, s.left_tiles.end,
                        s.right_tiles.start, s.right_tiles.end, s.bottom_tiles.start, s.bottom_tiles.end}),
            (std::array{76, 95, 33, 45, 33, 43, 0, 57}));

  // On a window 400 wide: close from 377 to 398, minimise from 355 to 376, both from 4 to 25.
  HWND w = ui_test::make_window("player_skin_probe", DefWindowProcA, WS_POPUP, RECT{0, 0, 400, 120});
  ASSERT_NE(w, nullptr);
  RECT close, minimise;
  skin_caption_button_rect(&close, w, SKIN_BUTTON_CLOSE);
  skin_caption_button_rect(&minimise, w, SKIN_BUTTON_MINIMISE);
  EXPECT_EQ((std::array{close.left, close.top, close.right, close.bottom}), (std::array{377, 4, 398, 25}));
  EXPECT_EQ((std::array{minimise.left, minimise.top, minimise.right, minimise.bottom}), (std::array{355, 4, 376, 25}));
  DestroyWindow(w);
}

TEST_F(PlayerSkins, TheHelpMenuStepsThroughTheThreeSkinsAndEachIsDrawn) {
  const player_skin_set looks[3] = {player_builtin_skin(), file_skin(1), file_skin(2)};
  ASSERT_FALSE(testing::Test::HasFailure());
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ui_test::pump();
    EXPECT_EQ(player_skin_index(), 0);
    expect_frame_of(h, looks[0]);
    EXPECT_GT(caption_text_pixels(h, PLAIN_TEXT), 20) << "green caption text on skin 0";
    EXPECT_TRUE(ui_test::render_to_png(h, "player_skin0.png"));

    for (int n : {1, 2, 0}) {
      SCOPED_TRACE(n);
      next_skin_from_the_help_menu(h);
      EXPECT_EQ(g_skin_index, n);
      EXPECT_EQ(player_skin_index(), n);
      expect_frame_of(h, looks[n]);
      const bool raised = n >= 1;
      EXPECT_GT(caption_text_pixels(h, raised ? RAISED_TEXT : PLAIN_TEXT), 20);
      EXPECT_EQ(caption_text_pixels(h, raised ? PLAIN_TEXT : RAISED_TEXT), 0);
      if (n != 0) { EXPECT_TRUE(ui_test::render_to_png(h, "player_skin" + std::to_string(n) + ".png")); }
    }
  });
}

TEST_F(PlayerSkins, TheFileManagerIsRepaintedWithTheNewSkinAndItsSkinCloseHidesIt) {
  const player_skin_set midnight = file_skin(1);
  ASSERT_FALSE(testing::Test::HasFailure());
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ASSERT_NE(g_file_manager, nullptr);
    HWND fm = g_file_manager->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(fm));
    next_skin_from_the_help_menu(h);
    ui_test::pump();
    expect_frame_of(fm, midnight, {.right_and_bottom = false});
    EXPECT_GT(caption_text_pixels(fm, RAISED_TEXT), 20);
    EXPECT_TRUE(ui_test::render_to_png(fm, "player_file_manager_skin1.png"));

    // The manager has the close button only: the minimise place is caption.
    const int W = ui_test::window_width(fm);
    EXPECT_EQ(ui_test::hit_test_at(fm, W - 23 + 10, 10), HTCLOSE);
    EXPECT_NE(ui_test::hit_test_at(fm, W - 45 + 10, 10), HTMINBUTTON);
    const POINT close = skin_caption_button_point(fm, SKIN_BUTTON_CLOSE);
    ui_test::click(fm, close.x, close.y);
    EXPECT_FALSE(IsWindowVisible(fm));
    EXPECT_TRUE(IsWindow(fm)) << "hidden, not destroyed";
    EXPECT_EQ(static_cast<Cfilemanagerdialog*>(g_file_manager)->shown, 0);
    EXPECT_TRUE(IsWindow(h));
  });
}

TEST_F(PlayerSkins, TheSkinsMinimiseButtonMinimisesAndItsCloseEndsTheProgram) {
  Cplayerdialog dialog;
  bool closed_by_skin = false;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ui_test::pump();
    const int W = ui_test::window_width(h);
    // The places the built-in skin gives a window W wide.
    EXPECT_EQ(ui_test::hit_test_at(h, W - 20, 10), HTCLOSE);
    EXPECT_EQ(ui_test::hit_test_at(h, W - 40, 10), HTMINBUTTON);
    EXPECT_NE(ui_test::hit_test_at(h, W - 1, 10), HTCLOSE);
    EXPECT_NE(ui_test::hit_test_at(h, W - 1, 10), HTMINBUTTON);

    const POINT minimise = skin_caption_button_point(h, SKIN_BUTTON_MINIMISE);
    ui_test::click(h, minimise.x, minimise.y);
    EXPECT_TRUE(wait_for([&] { return IsIconic(h) != FALSE; }));
    ShowWindow(h, SW_RESTORE);
    ui_test::pump();
    ASSERT_FALSE(IsIconic(h));

    const POINT close = skin_caption_button_point(h, SKIN_BUTTON_CLOSE);
    ui_test::click(h, close.x, close.y);
    // The exit operation ran: it gave up the window and the file manager.
    closed_by_skin = g_player_hwnd == nullptr && g_file_manager == nullptr;
  });
  EXPECT_TRUE(closed_by_skin);
}

// Skin 1 of the program's own files in `folder`/skin, with the file of
// `damaged_stem` cut short after its headers.
void copy_skin_one(const std::string& folder, const std::string& damaged_stem) {
  std::filesystem::create_directories(folder + "/skin");
  const auto from = player_skin_file_names(platform_program_dir(), 1);
  const auto to = player_skin_file_names(folder, 1);
  for (int i = 0; i < PLAYER_SKIN_PART_COUNT; ++i) {
    if (to[i].find("/" + damaged_stem + "1.bmp") != std::string::npos) {
      // The header of a bitmap file over too few bytes for its pixels.
      static const char truncated[18] = {'B', 'M', 0x36, 0x10, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0, 0, 0};
      std::ofstream(to[i], std::ios::binary).write(truncated, sizeof truncated);
      continue;
    }
    std::filesystem::copy_file(from[i], to[i], std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(PlayerSkins, ADamagedOrMissingSkinLeavesThePicturesAndTakesTheNewCaptionStyle) {
  const player_skin_set builtin = player_builtin_skin();
  struct {
    const char* what;
    const char* damaged;  // the file of skin 1 that is no picture; null: no skin folder at all
  } const cases[] = {{"no skin folder", nullptr}, {"a damaged caption", "top"}, {"a damaged minimise button", "min"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zarvtest::temp_dir program;
    if (c.damaged != nullptr) copy_skin_one(program.path(), c.damaged);
    Cplayerdialog dialog;
    run_player(dialog, [&] {
      HWND h = dialog.m_hWnd;
      player_skin_use_folder(program.path());
      next_skin_from_the_help_menu(h);
      EXPECT_EQ(player_skin_index(), 1);
      expect_frame_of(h, builtin);
      EXPECT_GT(caption_text_pixels(h, RAISED_TEXT), 20) << "the caption style follows the number";
      // The step after it goes on as usual: skin 2 is missing too, then skin 0.
      next_skin_from_the_help_menu(h);
      next_skin_from_the_help_menu(h);
      EXPECT_EQ(player_skin_index(), 0);
      expect_frame_of(h, builtin);
      EXPECT_GT(caption_text_pixels(h, PLAIN_TEXT), 20);
    });
  }
}

TEST_F(PlayerSkins, AnAdjustmentWindowKeepsThePlainCaptionOnSkinOneAndHasNoSkinButtons) {
  const player_skin_set midnight = file_skin(1), wine = file_skin(2);
  ASSERT_FALSE(testing::Test::HasFailure());
  player_skin_begin(platform_program_dir(), player_builtin_skin());
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    player_skin_load(n);
    Crgbadjustdialog box;
    ui_test::run_modal(box, [&] {
      HWND h = box.m_hWnd;
      ui_test::pump();
      expect_frame_of(h, n == 1 ? midnight : wine, {.close_button = false});
      EXPECT_GT(caption_text_pixels(h, n == 1 ? PLAIN_TEXT : RAISED_TEXT), 20);
      const int W = ui_test::window_width(h);
      EXPECT_NE(ui_test::hit_test_at(h, W - 20, 10), HTCLOSE);
      EXPECT_TRUE(ui_test::render_to_png(h, "player_rgb_adjust_skin" + std::to_string(n) + ".png"));
      ui_test::click_control(h, IDC_RGB_CONFIRM);
    });
  }
  player_skin_load(0);
}

TEST_F(PlayerSkins, TheAboutBoxsSkinCloseEndsItAsBackDoes) {
  player_skin_begin(platform_program_dir(), player_builtin_skin());
  player_skin_load(2);
  Cabouthotkeydialog box;
  const INT_PTR result = ui_test::run_modal(box, [&] {
    HWND h = box.m_hWnd;
    ui_test::pump();
    EXPECT_GT(caption_text_pixels(h, RAISED_TEXT), 20);
    EXPECT_TRUE(ui_test::render_to_png(h, "player_about_keys_skin2.png"));
    const POINT close = skin_caption_button_point(h, SKIN_BUTTON_CLOSE);
    ui_test::click(h, close.x, close.y);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(box.m_hWnd, nullptr);
  player_skin_load(0);
}

}  // namespace
