// The shared progress window as the jobs drive it: shown hidden-first and
// top-most, its caption, status line and both bars set from a worker thread
// (carried out on the UI thread), a range above 65535 with PBM_SETRANGE32,
// and its cancel button asking the job to stop. Its screenshot is kept as
// progress_dlg.png.
#include "outputui/progress_dlg.h"

#include "app/editor_resources.h"
#include "shared/resource.h"
#include "project/project_tables.h"

#include "controls/window_skin.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class ProgressDialog : public testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    skin_load();
    ASSERT_TRUE(dialog.create());
  }
  void TearDown() override {
    dialog.DestroyWindow();
    g_playing = 0;
  }
  int position(UINT id) { return int(dialog.SendDlgItemMessage(int(id), PBM_GETPOS)); }
  std::string text(UINT id) { return platform_window_text(GetDlgItem(dialog.m_hWnd, int(id))); }

  Cprogressdialog dialog;
};

}  // namespace

TEST_F(ProgressDialog, AWorkerShowsItAdvancesItsBarsAndHidesIt) {
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_NE(dialog.GetExStyle() & WS_EX_TOPMOST, 0u);
  EXPECT_EQ(text(IDC_PROGRESS_STATUS), "欢迎使用QuvelFLV编辑器");
  EXPECT_FALSE(::IsWindowVisible(GetDlgItem(dialog.m_hWnd, int(IDC_PROGRESS_CANCEL))));

  // The render's way: caption, status, the project bar over units x 100 and
  // the unit bar over its frames, the conversion's bytes beyond 16 bits.
  const HWND window = dialog.m_hWnd;
  const HWND status = GetDlgItem(window, int(IDC_PROGRESS_STATUS));
  const HWND overall = GetDlgItem(window, int(IDC_PROGRESS_OVERALL));
  const HWND detail = GetDlgItem(window, int(IDC_PROGRESS_DETAIL));
  const HWND cancel = GetDlgItem(window, int(IDC_PROGRESS_CANCEL));
  std::atomic<bool> halfway{false}, done{false};
  std::thread worker([&] {
    ShowWindow(window, SW_SHOW);
    SetWindowTextA(window, "输出FLV文件 宽320高240 MP3[1 2]");
    SetWindowTextA(status, "输出文件/tmp/a.flv");
    ShowWindow(cancel, SW_SHOW);
    EnableWindow(cancel, TRUE);
    SendMessageA(overall, PBM_SETRANGE, 0, MAKELPARAM(0, 300));
    SendMessageA(detail, PBM_SETRANGE32, 0, 5000000);
    for (int step = 1; step <= 150; ++step) SendMessageA(overall, PBM_SETPOS, step, 0);
    SendMessageA(detail, PBM_SETPOS, 2500000, 0);
    halfway = true;
    while (!done) Sleep(5);
    ShowWindow(window, SW_HIDE);
  });
  ASSERT_TRUE(ui_test::pump_until([&] { return halfway.load(); }, 5000));
  ui_test::pump();
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ(platform_window_text(window), "输出FLV文件 宽320高240 MP3[1 2]");
  EXPECT_EQ(text(IDC_PROGRESS_STATUS), "输出文件/tmp/a.flv");
  EXPECT_EQ(position(IDC_PROGRESS_OVERALL), 150);
  EXPECT_EQ(position(IDC_PROGRESS_DETAIL), 2500000);
  // Half of each bar is drawn in its colour's shades (red, blue), the rest not.
  RECT bar;
  GetWindowRect(overall, &bar);
  const int w = bar.right - bar.left, h = bar.bottom - bar.top;
  EXPECT_NE(ui_test::child_pixel(window, overall, w / 4, h / 2),
            ui_test::child_pixel(window, overall, 3 * w / 4, h / 2));
  EXPECT_TRUE(ui_test::render_to_png(window, "progress_dlg.png"));

  // "取消" asks the running job to stop.
  g_playing = 1;
  ui_test::click_control(window, IDC_PROGRESS_CANCEL);
  EXPECT_EQ(g_playing, 0);
  done = true;
  while (dialog.IsWindowVisible()) ui_test::pump();
  worker.join();
  EXPECT_FALSE(dialog.IsWindowVisible());
}
