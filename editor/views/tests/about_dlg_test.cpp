// The About box as the user meets it: opened modally, read, its links
// clicked, closed with the caption's close button. Its screenshot is kept
// as about_dlg.png in the test's build folder.
#include "views/about_dlg.h"

#include "app/editor_resources.h"
#include "shared/resource.h"
#include "project/settings_file.h"

#include "controls/skin_colour.h"
#include "controls/window_skin.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HWND icon_static(HWND dialog) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    if ((GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return c;
  return nullptr;
}

class AboutDialog : public testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    // As the main dialog sets them up: the skin loaded, in the UI colour.
    skin_load();
    skin_set_ui_colour(g_ui_color);
    Clinkstatic::shell_open = [this](const char* url, int) {
      opened.emplace_back(url);
      return 42;
    };
  }
  void TearDown() override { Clinkstatic::shell_open = nullptr; }

  std::vector<std::string> opened;
};

}  // namespace

TEST_F(AboutDialog, ShowsTheProductOpensItsLinksAndClosesWithTheCaptionButton) {
  Caboutdlg about;
  bool script_ran = false;
  INT_PTR result = ui_test::run_modal(about, [&] {
    script_ran = true;
    HWND h = about.m_hWnd;
    EXPECT_EQ(platform_window_text(h), "关于QuvelFLV编辑器");
    const std::pair<UINT, const char*> texts[] = {
        {IDC_ABOUT_PRODUCT, "QuvelFLV编辑器 V2.20"},
        {IDC_ABOUT_NOTICE, ABOUT_NOTICE},
        {IDC_ABOUT_FEEDBACK, "问题反馈"},
        {IDC_ABOUT_UPGRADE, "软件升级"},
    };
    for (auto [id, text] : texts) EXPECT_EQ(platform_window_text(GetDlgItem(h, int(id))), text) << id;

    // The program icon, drawn: the play mark's yellow in the middle of the film frame.
    HWND icon = icon_static(h);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ui_test::child_pixel(h, icon, 16, 16), RGB(255, 204, 36));

    // The caption's icon frame shows the program icon, which the box does not set itself.
    const ui_test::picture shot = ui_test::capture(h);
    const int left = skin().skin_left_width + 6;
    int play_mark = 0;
    for (int y = 3; y < 3 + GetSystemMetrics(SM_CYSMICON) + 2; ++y)
      for (int x = left; x < left + GetSystemMetrics(SM_CXSMICON); ++x) play_mark += shot.at(x, y) == RGB(255, 204, 36);
    EXPECT_GT(play_mark, 0);

    EXPECT_TRUE(ui_test::render_to_png(h, "about_dlg.png"));

    ui_test::click_control(h, IDC_ABOUT_FEEDBACK);
    ui_test::click_control(h, IDC_ABOUT_UPGRADE);
    EXPECT_EQ(opened, (std::vector<std::string>{ABOUT_FEEDBACK_URL, ABOUT_UPGRADE_URL}));

    // Minimise and maximise are drawn but do nothing; close ends the box.
    POINT minimise = skin_caption_button_point(h, SKIN_BUTTON_MINIMISE);
    ui_test::click(h, minimise.x, minimise.y);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(IsIconic(h));
    POINT close = skin_caption_button_point(h, SKIN_BUTTON_CLOSE);
    ui_test::click(h, close.x, close.y);
  });
  EXPECT_TRUE(script_ran);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(about.m_hWnd, nullptr);
}
