// The colour dialog as the user meets it: shown with the current colour's
// button checked, a preset chosen, a slider dragged (a preview until it is
// released) and stepped with the keyboard (a preview only), the custom
// button going back to the colour of the last showing, the caption's close
// hiding it. Its screenshot is kept as color_dlg.png.
#include "views/color_dlg.h"

#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "shared/resource.h"
#include "project/settings_file.h"

#include "controls/skin_colour.h"
#include "controls/window_skin.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<WPARAM, LPARAM>> received;

LRESULT CALLBACK owner_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_EDITCMD) {
    received.emplace_back(w, l);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}

class ColourDialog : public testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    skin_load();
    skin_set_ui_colour(g_ui_color);
    received.clear();
    owner = ui_test::make_window("zarv_colour_owner", owner_proc, WS_POPUP, RECT{0, 0, 10, 10});
    ASSERT_TRUE(dialog.create());
    dialog.owner_window = owner;
  }
  void TearDown() override {
    dialog.DestroyWindow();
    DestroyWindow(owner);
    g_ui_color = DEFAULT_UI_COLOR;
  }

  void show() {
    dialog.shown = 1;
    dialog.ShowWindow(SW_SHOW);
    ui_test::pump();
  }
  bool checked(UINT id) { return dialog.SendDlgItemMessage(int(id), BM_GETCHECK) == BST_CHECKED; }
  std::vector<UINT> checked_buttons() {
    std::vector<UINT> out;
    for (UINT id = IDC_COLOR_PRESET_1; id <= IDC_COLOR_PRESET_5; ++id)
      if (checked(id)) out.push_back(id);
    return out;
  }
  std::string text(UINT id) { return platform_window_text(GetDlgItem(dialog.m_hWnd, int(id))); }
  int position(UINT id) { return int(dialog.SendDlgItemMessage(int(id), TBM_GETPOS)); }

  // A drag of the slider's thumb to the channel's x (client coordinates),
  // released or still held.
  void drag(UINT id, int to_x, bool release) {
    HWND slider = GetDlgItem(dialog.m_hWnd, int(id));
    RECT thumb;
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int y = (thumb.top + thumb.bottom) / 2;
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((thumb.left + thumb.right) / 2, y));
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to_x, y));
    if (release) SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(to_x, y));
    ui_test::pump();
  }

  HWND owner = nullptr;
  Ccolordlg dialog;
};

}  // namespace

TEST_F(ColourDialog, PresetsSlidersAndTheCustomButtonSetTheUiColour) {
  g_ui_color = 0x108010;  // the second preset
  show();
  EXPECT_EQ(platform_window_text(dialog.m_hWnd), "颜色设置");
  EXPECT_EQ(checked_buttons(), (std::vector<UINT>{IDC_COLOR_PRESET_2}));
  EXPECT_EQ(text(IDC_COLOR_RED_VALUE), "16");
  EXPECT_EQ(text(IDC_COLOR_GREEN_VALUE), "128");
  EXPECT_EQ(text(IDC_COLOR_BLUE_VALUE), "16");
  EXPECT_EQ(position(IDC_COLOR_GREEN), 128);
  EXPECT_EQ(text(IDC_COLOR_RED_LABEL), "R颜色值");
  EXPECT_TRUE(ui_test::render_to_png(dialog.m_hWnd, "color_dlg.png"));
  EXPECT_TRUE(received.empty());  // showing applies nothing

  // A preset applies at once and tells the owner.
  ui_test::click_control(dialog.m_hWnd, IDC_COLOR_PRESET_3);
  EXPECT_EQ(g_ui_color, 0x106074u);
  EXPECT_EQ(checked_buttons(), (std::vector<UINT>{IDC_COLOR_PRESET_3}));
  EXPECT_EQ(text(IDC_COLOR_RED_VALUE), "116");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::pair<WPARAM, LPARAM>{CMD_MAIN_COLOR_CHANGED, 1}));

  // Dragging the green slider previews in the custom button only ...
  drag(IDC_COLOR_GREEN, 2, false);
  EXPECT_EQ(g_ui_color, 0x106074u);
  EXPECT_EQ(checked_buttons(), (std::vector<UINT>{IDC_COLOR_PRESET_5}));
  EXPECT_EQ(text(IDC_COLOR_GREEN_VALUE), std::to_string(position(IDC_COLOR_GREEN)));
  EXPECT_EQ(received.size(), 1u);
  // ... and its release applies the three sliders.
  HWND green = GetDlgItem(dialog.m_hWnd, int(IDC_COLOR_GREEN));
  SendMessageA(green, WM_LBUTTONUP, 0, MAKELPARAM(2, 5));
  ui_test::pump();
  const COLORREF dragged = COLORREF(116 | (position(IDC_COLOR_GREEN) << 8) | (16 << 16));
  EXPECT_LT(position(IDC_COLOR_GREEN), 96);
  EXPECT_EQ(g_ui_color, dragged);
  ASSERT_EQ(received.size(), 2u);

  // A keyboard step previews without applying.
  SetFocus(green);
  ui_test::press_key(green, VK_RIGHT);
  EXPECT_EQ(g_ui_color, dragged);
  EXPECT_EQ(received.size(), 2u);

  // The custom button gives back the colour of the last showing.
  ui_test::click_control(dialog.m_hWnd, IDC_COLOR_PRESET_5);
  EXPECT_EQ(g_ui_color, 0x108010u);
  EXPECT_EQ(received.size(), 3u);

  // Shown again with a colour of its own, the custom button takes it.
  dialog.ShowWindow(SW_HIDE);
  g_ui_color = 0x204080;
  show();
  EXPECT_EQ(checked_buttons(), (std::vector<UINT>{IDC_COLOR_PRESET_5}));
  EXPECT_EQ(dialog.preset_colours[4], 0x204080u);
  EXPECT_EQ(text(IDC_COLOR_BLUE_VALUE), "32");

  // The caption's close hides it.
  const POINT close = skin_caption_button_point(dialog.m_hWnd, SKIN_BUTTON_CLOSE);
  ui_test::click(dialog.m_hWnd, close.x, close.y);
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_EQ(dialog.shown, 0);
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
}
