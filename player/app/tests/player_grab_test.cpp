// Frame grabs as a user makes them: a video plays, the hot keys and the
// settings menu's entries save its picture in the picture folder in each
// format. The files are read back by outside decoders (python3-PIL, ffmpeg,
// gifsicle) and set against ffmpeg's own decode of the video.
#include "app/frame_grab.h"
#include "shared/player_bindings.h"
#include "app/player_dialog.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "shared/playback_state.h"
#include "video/video_output.h"

#include "platform/winuser.h"

#include "player_window_fixture.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace player_test;
namespace fs = std::filesystem;

// A still picture whose halves differ (a red band on top, a blue block at
// the lower right), so that a grab upside down or mirrored shows at once.
const char* const STILL =
    "-f lavfi -i color=c=white:s=320x240:r=25:d=30,drawbox=x=0:y=0:w=320:h=60:color=red:t=fill,"
    "drawbox=x=200:y=150:w=100:h=70:color=blue:t=fill "
    "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 ";

// PSNR over the picture without the band where the logo lies.
double psnr_outside_logo(const zarvtest::decoded_picture& a, const zarvtest::decoded_picture& b) {
  const int top = a.height / 2 - 15;
  double se = 0;
  long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (y >= top && y < top + 30 && x < 100) continue;
      for (int c = 0; c < 3; ++c) {
        const double d =
            double(a.rgb[(std::size_t(y) * a.width + x) * 3 + c]) - b.rgb[(std::size_t(y) * b.width + x) * 3 + c];
        se += d * d;
        ++n;
      }
    }
  return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (se / double(n)));
}

// Red pixels of the logo in its band.
int logo_pixels(const zarvtest::decoded_picture& p) {
  int count = 0;
  const int top = p.height / 2 - 15;
  for (int y = top; y < top + 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const std::uint8_t* q = &p.rgb[(std::size_t(y) * p.width + x) * 3];
      if (q[0] > 150 && q[1] < 110 && q[2] < 110) ++count;
    }
  return count;
}

std::vector<fs::path> files_in(const std::string& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
  return out;
}

struct grab_case {
  const char* name;
  const char* output;  // ffmpeg's codecs after the still
  double psnr;         // the least PSNR against ffmpeg's decode (dB)
};

class FrameGrabs : public player_window_test, public testing::WithParamInterface<grab_case> {};

TEST_P(FrameGrabs, EachFormatSavesThePictureUprightAndEqualToTheFrame) {
  ZARVTEST_REQUIRE_FFMPEG();
  if (!zarvtest::run_quiet(std::string(zarvtest::pil_python()) + " -c 'import PIL'")) GTEST_SKIP() << "no PIL";
  const grab_case c = GetParam();
  const std::string media = folder.file(c.name);
  ASSERT_TRUE(zarvtest::run_ffmpeg(std::string(STILL) + c.output + " '" + media + "'"));
  const zarvtest::decoded_picture frame = zarvtest::ffmpeg_decode(media);
  ASSERT_EQ(frame.width, 320);
  const std::string pictures = folder.file("picture");
  fs::create_directory(pictures);
  g_cmdline_file = 1;
  std::snprintf(g_cmdline_path, sizeof g_cmdline_path, "%s", media.c_str());

  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    std::snprintf(dialog.picture_folder, sizeof dialog.picture_folder, "%s", pictures.c_str());
    ASSERT_TRUE(wait_for([] {
      return g_play_running == 1 && g_video_desc.width == 320 &&
             (g_zarvpsvideo.module != nullptr || g_video_hwnd.load() != nullptr);
    })) << text_of(h, IDC_PLAYER_STATUS);
    Sleep(1000);
    ui_test::pump();
    // Hot keys as the layer delivers them (the key itself is pressed in the
    // test below), menu entries as the settings menu sends them.
    struct {
      int format;
      UINT message, id;
      LPARAM keys;
    } const grabs[] = {{GRAB_BMP, WM_COMMAND, ID_PLAYER_GRAB_BMP, 0},
                       {GRAB_JPEG, WM_HOTKEY, IDH_GRAB_JPEG, MAKELPARAM(MOD_ALT, 'J')},
                       {GRAB_PNG, WM_HOTKEY, IDH_GRAB_PNG, MAKELPARAM(MOD_ALT, 'P')},
                       {GRAB_GIF, WM_COMMAND, ID_PLAYER_GRAB_GIF, 0}};
    for (const auto& g : grabs) {
      SCOPED_TRACE(grab_extension(g.format));
      for (const auto& old : files_in(pictures)) fs::remove(old);
      SendMessageA(h, g.message, g.id, g.keys);
      // Read at once: the playback's own progress takes the line again soon.
      const std::string status = text_of(h, IDC_PLAYER_STATUS);
      ui_test::pump();
      const std::vector<fs::path> made = files_in(pictures);
      ASSERT_EQ(made.size(), 1u) << status;
      EXPECT_EQ(made[0].extension().string(), std::string(".") + grab_extension(g.format));
      fs::copy_file(made[0], zarvtest::artefact_folder() + "grab_" + c.name + made[0].extension().string(),
                    fs::copy_options::overwrite_existing);
      EXPECT_EQ(status, std::string("保存") + grab_format_name(g.format) + "文件到" + made[0].string() + "中");
      for (const auto& got : {zarvtest::pil_decode(made[0]), zarvtest::ffmpeg_decode(made[0])}) {
        ASSERT_EQ(got.width, 320);
        ASSERT_EQ(got.height, 240);
        EXPECT_GT(psnr_outside_logo(got, frame), c.psnr);
        EXPECT_GT(logo_pixels(got), 20) << "the logo is stamped";
      }
      if (g.format == GRAB_GIF && zarvtest::have_tool("gifsicle")) {
        int code = 0;
        zarvtest::capture("gifsicle --info '" + made[0].string() + "' 2>&1", code);
        EXPECT_EQ(code, 0);
      }
    }
    EXPECT_EQ(g_grab_by_hotkey.load(), 1);

    // A folder that cannot take the file: said so, never "saved".
    std::snprintf(dialog.picture_folder, sizeof dialog.picture_folder, "%s/gone", pictures.c_str());
    SendMessageA(h, WM_COMMAND, ID_PLAYER_GRAB_PNG, 0);
    const std::string status = text_of(h, IDC_PLAYER_STATUS);
    EXPECT_NE(status.find("失败"), std::string::npos) << status;
    EXPECT_EQ(status.find("保存PNG文件到"), std::string::npos) << status;
  });
}

INSTANTIATE_TEST_SUITE_P(
    ThreeEngines, FrameGrabs,
    testing::Values(grab_case{"still.mpg", "-c:v mpeg2video -b:v 3000k -c:a mp2 -b:a 192k -f vob", 26.0},
                    // The MPEG-4 library hands over its picture in full-range
                    // colours (white 235): about 23 dB from ffmpeg's decode.
                    grab_case{"still.avi", "-c:v mpeg4 -vtag XVID -b:v 1500k -c:a pcm_s16le -f avi", 21.0},
                    grab_case{"still.flv", "-c:v flv -b:v 1500k -c:a libmp3lame -ar 22050 -ac 1", 26.0},
                    grab_case{"still.amv",
                              "-c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ar 22050 -ac 1 -block_size 882 "
                              "-strict -1 -f amv",
                              24.0}),
    [](const auto& info) { return std::string(info.param.name).substr(6); });

TEST_F(player_window_test, AGrabWhileNothingPlaysLeavesNoFileAndNoMessage) {
  const std::string pictures = folder.file("picture");
  fs::create_directory(pictures);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    std::snprintf(dialog.picture_folder, sizeof dialog.picture_folder, "%s", pictures.c_str());
    const std::string before = text_of(dialog.m_hWnd, IDC_PLAYER_STATUS);
    // The four grab keys are the player's.
    for (UINT key : {'B', 'J', 'G', 'P'}) EXPECT_TRUE(platform_hot_key_pressed(MOD_ALT, key));
    SendMessageA(dialog.m_hWnd, WM_COMMAND, ID_PLAYER_MENU_GRAB_BMP, 0);
    ui_test::pump();
    EXPECT_TRUE(files_in(pictures).empty());
    EXPECT_EQ(text_of(dialog.m_hWnd, IDC_PLAYER_STATUS), before);
    EXPECT_TRUE(msgbox_record::shown().empty());
  });
}

}  // namespace
