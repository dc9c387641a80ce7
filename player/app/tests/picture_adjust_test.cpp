// The picture adjustment windows as a user works them while an MPEG file
// plays: the settings menu's entries open them, a slider dragged changes the
// picture shown (read back through a frame grab of it), "放弃" brings the
// picture back, and the red, green and blue values follow their sliders.
#include "app/frame_grab.h"
#include "shared/player_bindings.h"
#include "app/player_dialog.h"
#include "shared/resource.h"
#include "shared/playback_state.h"

#include "player_window_fixture.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace player_test;
namespace fs = std::filesystem;

// What the user does in the adjustment window once it is up.
std::function<void(HWND)> g_in_window;
HWND g_window_seen = nullptr;
void act_in_window(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = GetActiveWindow();
  if (box == nullptr || box == g_player_hwnd || g_window_seen != nullptr) return;
  g_window_seen = box;
  g_in_window(box);
}

// Opens the window of the settings menu's entry and lets the user act in it.
void in_window(HWND player, UINT command, std::function<void(HWND)> user) {
  g_window_seen = nullptr;
  g_in_window = std::move(user);
  SetTimer(player, 79, 50, act_in_window);
  SendMessageA(player, WM_COMMAND, command, 0);
  KillTimer(player, 79);
  EXPECT_NE(g_window_seen, nullptr);
  EXPECT_FALSE(IsWindow(g_window_seen));
}

class PictureAdjustment : public player_window_test {
protected:
  // A grab of the picture shown now: the pixel (x, y) as red, green, blue.
  std::array<int, 3> shown_pixel(Cplayerdialog& dialog, int x, int y) {
    for (const auto& old : fs::directory_iterator(pictures)) fs::remove(old.path());
    Sleep(300);  // a few pictures with the new setting
    ui_test::pump();
    SendMessageA(dialog.m_hWnd, WM_COMMAND, ID_PLAYER_GRAB_PNG, 0);
    for (const auto& made : fs::directory_iterator(pictures)) {
      const zarvtest::decoded_picture p = zarvtest::pil_decode(made.path());
      if (p.width <= x || p.height <= y) break;
      const std::uint8_t* q = &p.rgb[(std::size_t(y) * p.width + x) * 3];
      return {q[0], q[1], q[2]};
    }
    ADD_FAILURE() << "no grab";
    return {-1, -1, -1};
  }
  std::string pictures;
};

TEST_F(PictureAdjustment, SlidersChangeTheShownPictureAndGiveUpBringsItBack) {
  ZARVTEST_REQUIRE_FFMPEG();
  if (!zarvtest::run_quiet(std::string(zarvtest::pil_python()) + " -c 'import PIL'")) GTEST_SKIP() << "no PIL";
  const std::string media = folder.file("still.mpg");
  // A blue picture with a white band at the top.
  ASSERT_TRUE(zarvtest::run_ffmpeg(
      "-f lavfi -i color=c=blue:s=320x240:r=25:d=30,drawbox=x=0:y=0:w=320:h=60:color=white:t=fill -f lavfi -i "
      "sine=frequency=440:sample_rate=44100:duration=30 -c:v mpeg2video -b:v 3000k -c:a mp2 -b:a 192k -f vob '" +
      media + "'"));
  pictures = folder.file("picture");
  fs::create_directory(pictures);
  g_cmdline_file = 1;
  std::snprintf(g_cmdline_path, sizeof g_cmdline_path, "%s", media.c_str());
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    std::snprintf(dialog.picture_folder, sizeof dialog.picture_folder, "%s", pictures.c_str());
    ASSERT_TRUE(
        wait_for([] { return g_play_running == 1 && g_zarvpsvideo.module != nullptr && g_video_desc.width == 320; }));
    Sleep(800);
    const auto before = shown_pixel(dialog, 160, 180);
    EXPECT_LT(before[0], 40) << "blue";
    EXPECT_GT(before[2], 200);

    // Red up to the end of its slider: the blue turns violet, the box shows 255.
    in_window(h, ID_PLAYER_PICTURE_RGB, [](HWND box) {
      EXPECT_EQ(platform_window_text(box), "图像RGB调整");
      EXPECT_EQ(text_of(box, IDC_RGB_RED_VALUE), "128");
      drag_slider(box, IDC_RGB_RED, 1.0);
      EXPECT_EQ(text_of(box, IDC_RGB_RED_VALUE), "255");
      EXPECT_EQ(text_of(box, IDC_RGB_GREEN_VALUE), "128");
      ui_test::render_to_png(box, "player_rgb_adjust.png");
      ui_test::click_control(box, IDC_RGB_CONFIRM);
    });
    const auto redder = shown_pixel(dialog, 160, 180);
    EXPECT_GT(redder[0], before[0] + 100) << "the picture shows the red offset";
    EXPECT_NEAR(redder[2], before[2], 12);

    // No saturation: the picture turns grey.
    in_window(h, ID_PLAYER_PICTURE_HUE, [](HWND box) {
      EXPECT_EQ(platform_window_text(box), "图像色调饱和度调整");
      drag_slider(box, IDC_HUE_SATURATION, 0.0);
      ui_test::render_to_png(box, "player_hue_saturation.png");
      ui_test::click_control(box, IDC_HUE_CONFIRM);
    });
    const auto grey = shown_pixel(dialog, 160, 180);
    EXPECT_NEAR(grey[0], grey[2], 12);
    EXPECT_NEAR(grey[1], grey[2], 12);

    // Contrast at its least: every pixel near the middle grey; "放弃" undoes it all.
    in_window(h, ID_PLAYER_PICTURE_CONTRAST, [&](HWND box) {
      EXPECT_EQ(platform_window_text(box), "图像对比度亮度调整");
      drag_slider(box, IDC_CONTRAST_CONTRAST, 0.0);
      ui_test::render_to_png(box, "player_contrast_brightness.png");
      ui_test::click_control(box, IDC_CONTRAST_GIVE_UP);
    });
    const auto back = shown_pixel(dialog, 160, 180);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], before[c], 12) << "channel " << c;
  });
}

TEST_F(player_window_test, WithoutAnMpegPlaybackTheAdjustmentsOpenNothing) {
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    g_window_seen = nullptr;
    g_in_window = [](HWND box) { ui_test::click_control(box, IDC_RGB_CONFIRM); };
    SetTimer(dialog.m_hWnd, 79, 50, act_in_window);
    for (UINT id = ID_PLAYER_PICTURE_RESET; id <= ID_PLAYER_PICTURE_EFFECT_LAST; ++id)
      SendMessageA(dialog.m_hWnd, WM_COMMAND, id, 0);
    ui_test::pump();
    KillTimer(dialog.m_hWnd, 79);
    EXPECT_EQ(g_window_seen, nullptr);
  });
}

}  // namespace
