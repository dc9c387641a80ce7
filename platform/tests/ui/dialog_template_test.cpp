// Templates written the way every dialog of the programs writes its own:
// .rc-shaped rows beside the class and one registration object.
#include "platform/dialog_template.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A static-initialised icon, bitmap and template feed real CDialog windows, whose controls are
// then read back through window calls and compared with the rows they came from. The later tests
// leave windows aside and work on the lookup by id: defining, refusing a second definition,
// finding, and withdrawing when a registration object ends. ROWS_TEMPLATE has static lifetime, so
// IDD_ROWS is defined in every test here and its rows are shared. Changing a row means changing
// the expected values below as well.
constexpr UINT IDD_ROWS = 9101, IDD_OTHER = 9102;
constexpr UINT IDI_ROWS_SIGN = 9110, IDB_ROWS_STRIPE = 9111;
constexpr UINT IDC_ROWS_NAME = 1001, IDC_ROWS_VALUE = 1002, IDC_ROWS_MUTE = 1003, IDC_ROWS_KIND = 1004,
               IDC_ROWS_TITLE = 1005, IDC_ROWS_SIGN = 1006, IDC_ROWS_STRIPE = 1007, IDC_ROWS_TRACK = 1008;
constexpr COLORREF SIGN_COLOUR = RGB(200, 30, 40), STRIPE_COLOUR = RGB(20, 160, 60);

// The bool only gives the lambda a reason to run before main. Initialisation within one source
// file follows definition order, so both pictures are registered before ROWS_TEMPLATE, which
// refers to them by id.
const bool RESOURCES_REGISTERED = [] {
  platform_register_icon(IDI_ROWS_SIGN, [] { return ui_test::solid_icon(SIGN_COLOUR); });
  platform_register_bitmap(IDB_ROWS_STRIPE, [] { return ui_test::make_bitmap(24, 6, STRIPE_COLOUR, {}); });
  return true;
}();

// Numbers after the id are x, y, width and height in dialog units. The icon and bitmap rows stop
// after x and y because their size comes from the picture.
const dialog_template_registration ROWS_TEMPLATE{
    {IDD_ROWS, "参数设置", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 120},
    {
        rc::ctext("音量调整", IDC_ROWS_TITLE, 40, 4, 120, 10),
        rc::icon(IDI_ROWS_SIGN, IDC_ROWS_SIGN, 7, 4),
        rc::ltext("名称：", IDC_ROWS_NAME, 7, 20, 40, 10),
        rc::edittext(IDC_ROWS_VALUE, 50, 18, 60, 12, ES_AUTOHSCROLL),
        rc::autocheckbox("静音", IDC_ROWS_MUTE, 7, 36, 60, 10),
        rc::combobox(IDC_ROWS_KIND, 7, 50, 80, 60, CBS_DROPDOWNLIST),
        rc::control("", IDC_ROWS_TRACK, TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, 100, 50, 90, 14),
        rc::bitmap(IDB_ROWS_STRIPE, IDC_ROWS_STRIPE, 7, 70),
        rc::defpushbutton("确定", IDOK, 90, 100, 50, 14),
        rc::pushbutton("取消", IDCANCEL, 145, 100, 50, 14),
    }};

// GetWindowLongA returns a signed value; as a DWORD it can be masked and compared with the
// unsigned style constants.
DWORD style_of(HWND control) { return DWORD(GetWindowLongA(control, GWL_STYLE)); }

// The control's rectangle in the dialog's client coordinates.
RECT client_rect_of(HWND dialog, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // Each corner is converted by itself, since ScreenToClient works on one point and GetWindowRect
  // answers in screen coordinates.
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(dialog, &tl);
  ScreenToClient(dialog, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

}  // namespace

TEST(DialogTemplates, RowsBecomeTheControlsOfTheirStatementsAtTheirPlaces) {
  CDialog dialog(IDD_ROWS);
  ASSERT_TRUE(dialog.Create(IDD_ROWS));
  struct expected_control {
    UINT id;
    const char* class_name;
    const char* text;
    DWORD type_mask, type;
    bool tab_stop;
  };
  // The two image rows are left out and have a test of their own. Types are compared under a mask
  // because they are numbers, not single bits: SS_LEFT is 0, and CBS_DROPDOWNLIST is 3, which
  // contains the 2 of CBS_DROPDOWN. The edit row names no WS_TABSTOP yet is expected to have it,
  // so the statement itself must add it.
  const expected_control rows[] = {
      {IDC_ROWS_TITLE, "Static", "音量调整", SS_TYPEMASK, SS_CENTER, false},
      {IDC_ROWS_NAME, "Static", "名称：", SS_TYPEMASK, SS_LEFT, false},
      {IDC_ROWS_VALUE, "Edit", "", ES_AUTOHSCROLL, ES_AUTOHSCROLL, true},
      {IDC_ROWS_MUTE, "Button", "静音", BS_TYPEMASK, BS_AUTOCHECKBOX, true},
      {IDC_ROWS_KIND, "ComboBox", "", CBS_DROPDOWNLIST, CBS_DROPDOWNLIST, true},
      {IDC_ROWS_TRACK, TRACKBAR_CLASS, "", TBS_AUTOTICKS, TBS_AUTOTICKS, true},
      {IDOK, "Button", "确定", BS_TYPEMASK, BS_DEFPUSHBUTTON, true},
      {IDCANCEL, "Button", "取消", BS_TYPEMASK, BS_PUSHBUTTON, true},
  };
  for (const expected_control& e : rows) {
    SCOPED_TRACE(e.id);
    HWND h = GetDlgItem(dialog.m_hWnd, int(e.id));
    ASSERT_NE(h, nullptr);
    char class_name[64] = "";
    GetClassNameA(h, class_name, sizeof class_name);
    // Window class names ignore case, so the comparison does too.
    EXPECT_STRCASEEQ(class_name, e.class_name);
    EXPECT_EQ(platform_window_text(h), e.text);
    EXPECT_EQ(style_of(h) & e.type_mask, e.type);
    EXPECT_EQ((style_of(h) & WS_TABSTOP) != 0, e.tab_stop);
  }
  // Places are dialog units of the template's font, as MapDialogRect gives them.
  RECT expected{50, 18, 110, 30};
  // The input is the IDC_ROWS_VALUE row as edges: 50 + 60 = 110 and 18 + 12 = 30. The call
  // overwrites it with pixels.
  dialog.MapDialogRect(&expected);
  RECT edit = client_rect_of(dialog.m_hWnd, GetDlgItem(dialog.m_hWnd, IDC_ROWS_VALUE));
  EXPECT_EQ(edit.left, expected.left);
  EXPECT_EQ(edit.top, expected.top);
  EXPECT_EQ(edit.right, expected.right);
  EXPECT_EQ(edit.bottom, expected.bottom);
  dialog.DestroyWindow();
}

TEST(DialogTemplates, ImageStaticsShowTheirResourceAtItsOwnSize) {
  CDialog dialog(IDD_ROWS);
  ASSERT_TRUE(dialog.Create(IDD_ROWS));
  // The template has no WS_VISIBLE, so the dialog must be shown before its pixels can be read.
  dialog.ShowWindow(SW_SHOW);
  HWND sign = GetDlgItem(dialog.m_hWnd, IDC_ROWS_SIGN);
  HWND stripe = GetDlgItem(dialog.m_hWnd, IDC_ROWS_STRIPE);
  ASSERT_NE(sign, nullptr);
  ASSERT_NE(stripe, nullptr);
  RECT r = client_rect_of(dialog.m_hWnd, sign);
  EXPECT_EQ(r.right - r.left, 16);  // the icon's size, whatever the row gave
  EXPECT_EQ(r.bottom - r.top, 16);
  r = client_rect_of(dialog.m_hWnd, stripe);
  EXPECT_EQ(r.right - r.left, 24);
  EXPECT_EQ(r.bottom - r.top, 6);
  ui_test::pump();
  EXPECT_EQ(ui_test::child_pixel(dialog.m_hWnd, sign, 8, 8), SIGN_COLOUR);
  // Column 20 lies inside the 24-pixel stripe but beyond 16, so a bitmap cut to the icon's width
  // would fail here.
  EXPECT_EQ(ui_test::child_pixel(dialog.m_hWnd, stripe, 20, 3), STRIPE_COLOUR);
  // Both dialogs of one template show the one shared picture.
  CDialog second(IDD_ROWS);
  ASSERT_TRUE(second.Create(IDD_ROWS));
  // Equal handles prove the sharing; two icons that merely look alike would differ. Both dialogs
  // must still exist at this point.
  EXPECT_EQ(SendDlgItemMessageA(second.m_hWnd, IDC_ROWS_SIGN, STM_GETICON, 0, 0),
            SendMessageA(sign, STM_GETICON, 0, 0));
  second.DestroyWindow();
  dialog.DestroyWindow();
}

TEST(DialogTemplates, AnIdIsDefinedOnce) {
  // Nothing in this test withdraws the definition, so IDD_OTHER stays taken afterwards and other
  // tests need ids of their own.
  EXPECT_TRUE(platform_define_dialog_template({IDD_OTHER, "第一个"}, {rc::ltext("一", 1001, 0, 0, 20, 10)}));
  EXPECT_FALSE(platform_define_dialog_template({IDD_OTHER, "第二个"}, {rc::ltext("二", 1001, 0, 0, 20, 10)}));
  // The refusal also covers an id taken by a registration object, not just one taken by an earlier
  // call.
  EXPECT_FALSE(platform_define_dialog_template({IDD_ROWS, "参数"}, {}));
  const DIALOG_TEMPLATE* kept = platform_find_dialog_template(IDD_OTHER);
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->caption, "第一个");
  // Both attempts used one control with id 1001, so only the texts tell which definition was kept.
  ASSERT_EQ(kept->controls.size(), 1u);
  EXPECT_STREQ(kept->controls[0].text, "一");
  EXPECT_STREQ(platform_find_dialog_template(IDD_ROWS)->caption, "参数设置");
}

TEST(DialogTemplates, ARegistrationThatEndsTakesItsTemplateAwaySoTheIdCanBeDefinedAgain) {
  constexpr UINT IDD_LIBRARY = 9103;
  {
    // As a library loaded at run time holds it: its registration ends when it is unloaded.
    const dialog_template_registration first{{IDD_LIBRARY, "音效器"}, {rc::ltext("一", 1001, 0, 0, 20, 10)}};
    ASSERT_NE(platform_find_dialog_template(IDD_LIBRARY), nullptr);
    // While the registration lives its id is taken, and the failed attempt must not disturb it.
    EXPECT_FALSE(platform_define_dialog_template({IDD_LIBRARY, "别的"}, {}));
  }
  // The closing brace above ran the destructor, which freed the id. The template is looked up
  // afresh, as a pointer obtained inside the block would no longer be valid.
  EXPECT_EQ(platform_find_dialog_template(IDD_LIBRARY), nullptr);
  const dialog_template_registration again{{IDD_LIBRARY, "音效器"}, {rc::ltext("二", 1001, 0, 0, 20, 10)}};
  const DIALOG_TEMPLATE* loaded_again = platform_find_dialog_template(IDD_LIBRARY);
  ASSERT_NE(loaded_again, nullptr);
  // The second registration differs in its control text, so a leftover of the first would show
  // here.
  EXPECT_STREQ(loaded_again->controls[0].text, "二");
}
