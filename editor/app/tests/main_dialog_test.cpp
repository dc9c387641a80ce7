// The main window as a user meets it: started, read, closed.
#include "app/main_dialog.h"

#include "app/editor_resources.h"
#include "app/resource.h"
#include "project/settings_file.h"

#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

class MainDialog : public testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    settings_set_folder(folder.path().c_str());
  }
  zarvtest::temp_dir folder;
};

}  // namespace

TEST_F(MainDialog, StartsIntoItsWindowAndEndsWithTheExitButton) {
  Cmaindialog dialog;
  const INT_PTR result = ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(platform_window_text(h), MAIN_TITLE_EMPTY);
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
  EXPECT_EQ(result, IDOK);
}
