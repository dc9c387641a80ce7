/*
 * Builds the templates of a skinned test dialog and its two tab pages in code, gives the dialog's
 * controls their looks and contents, and moves the mouse for the tests. The templates have to be
 * registered before the dialog is created by its id. During creation the base class's
 * initialisation runs the data exchange, which ties the member objects to the controls; only then
 * does OnInitDialog style and fill them. The tests compare painted pixels with the colours,
 * positions and texts set here, so both have to change together.
 */
#include "dialog_fixture.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

void register_test_dialog() {
  // Fixtures call this before every test, but the templates stay registered for the whole process,
  // so later calls return at once.
  static bool done = false;
  if (done) return;
  done = true;
  DIALOG_TEMPLATE t;
  t.id = IDD_CONTROLS_TEST;
  t.caption = "皮肤控件演示";
  t.cx = 300;
  t.cy = 200;
  // Each row gives class, text, id, style, then x, y, width and height in dialog units. The first
  // control with WS_TABSTOP gets the focus when the dialog opens, so IDC_PLAIN has to stay ahead
  // of the others. The combo's height of 60 includes its dropped list.
  t.controls = {
      {"Button", "确认", IDC_PLAIN, BS_PUSHBUTTON | WS_TABSTOP, 10, 30, 50, 16},
      {"Button", "播放", IDC_GRADIENT, BS_PUSHBUTTON | WS_TABSTOP, 65, 30, 50, 16},
      {"Button", "静音", IDC_CHECK, BS_AUTOCHECKBOX | WS_TABSTOP, 120, 30, 50, 16},
      {"Button", "停止", IDC_DISABLED, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 175, 30, 50, 16},
      {"Static", "普通标签", IDC_LABEL_PLAIN, SS_LEFT, 10, 55, 60, 12},
      {"Static", "斜面标签", IDC_LABEL_BAR, SS_CENTERIMAGE, 75, 55, 60, 12},
      {"Static", "渐变标签", IDC_LABEL_GRADIENT, SS_CENTERIMAGE, 140, 55, 60, 12},
      {"Static", "面板", IDC_LABEL_PANEL, SS_CENTERIMAGE, 205, 55, 80, 40},
      {"Static", "链接标签", IDC_LABEL_LINK, SS_LEFT, 10, 75, 60, 12},
      {PROGRESS_CLASS, "", IDC_PROGRESS_RED, 0, 10, 100, 180, 10},
      {PROGRESS_CLASS, "", IDC_PROGRESS_BLUE, 0, 10, 115, 180, 10},
      {"ComboBox", "", IDC_COMBO, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_TABSTOP, 10, 135, 90, 60},
      {TRACKBAR_CLASS, "", IDC_SLIDER, TBS_AUTOTICKS | WS_TABSTOP, 110, 133, 90, 18},
      {WC_TABCONTROL, "", IDC_TABS, WS_TABSTOP, 205, 100, 90, 95},
      {"Static", "官方网站", IDC_LINK, SS_LEFT, 75, 75, 60, 12},
      {WC_LISTVIEW, "", IDC_LIST, LVS_REPORT | WS_TABSTOP, 10, 152, 175, 36},
  };
  platform_register_dialog_template(t);
  // The pages are child dialogs, to live inside the tab control. Their ids are handed to add_page
  // in OnInitDialog, so they are registered together with the main template.
  for (UINT id : {UINT(IDD_PAGE_ONE), UINT(IDD_PAGE_TWO)}) {
    DIALOG_TEMPLATE page;
    page.id = id;
    page.style = WS_CHILD;
    page.cx = 80;
    page.cy = 60;
    page.controls = {{"Static", id == IDD_PAGE_ONE ? "第一页" : "第二页", 100, SS_LEFT, 5, 5, 60, 10}};
    platform_register_dialog_template(page);
  }
}

// Each id needs its row in the template above, since DDX_Control attaches the member to an
// existing window.
void Ctestskindialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_PLAIN, plain);
  DDX_Control(dx, IDC_GRADIENT, gradient);
  DDX_Control(dx, IDC_CHECK, check);
  DDX_Control(dx, IDC_DISABLED, disabled);
  DDX_Control(dx, IDC_LABEL_PLAIN, label_plain);
  DDX_Control(dx, IDC_LABEL_BAR, label_bar);
  DDX_Control(dx, IDC_LABEL_GRADIENT, label_gradient);
  DDX_Control(dx, IDC_LABEL_PANEL, label_panel);
  DDX_Control(dx, IDC_LABEL_LINK, label_link);
  DDX_Control(dx, IDC_PROGRESS_RED, progress_red);
  DDX_Control(dx, IDC_PROGRESS_BLUE, progress_blue);
  DDX_Control(dx, IDC_COMBO, combo);
  DDX_Control(dx, IDC_SLIDER, slider);
  DDX_Control(dx, IDC_TABS, tabs);
  DDX_Control(dx, IDC_LIST, list);
  DDX_Control(dx, IDC_LINK, link);
}

BOOL Ctestskindialog::OnInitDialog() {
  // Has to come first: until the base class has run the data exchange the members have no windows,
  // and calls such as SetRange32 or SetCurSel below would reach nothing.
  Cskindialog::OnInitDialog();
  // The client drag test counts on this being off at the start and switches it on itself.
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  gradient.normal_fill_style = 21;
  gradient.hot_fill_style = 22;
  gradient.normal_fill_colour = 0xC48010;
  gradient.fill_shadow = 1;
  gradient.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  gradient.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0x402000, FALSE);
  check.normal_fill_style = 7;
  check.hot_fill_style = 8;
  disabled.normal_fill_style = 21;
  label_bar.fill_style = 3;
  label_bar.set_back_colour(0xA06020);
  label_gradient.fill_style = 9;
  label_gradient.set_back_colour(0x806040);
  label_gradient.set_text_colour(0xFFFFFF);
  label_panel.fill_style = 188;
  label_panel.set_back_colour(0x604020);
  label_panel.set_text_colour(0xFFFFFF);
  label_link.set_link(TRUE, FALSE);
  label_link.set_text_colour(0xEE0000);
  progress_red.set_bar_colour(0x0000FF);
  progress_blue.set_bar_colour(0xFF0000);
  // The range comes before the positions, which are limited to it. Red then fills 60 of 100 parts,
  // blue its whole length.
  progress_red.SetRange32(0, 100);
  progress_blue.SetRange32(0, 100);
  progress_red.SetPos(60);
  progress_blue.SetPos(100);
  for (const char* item : {"FLV 视频", "MP4 视频", "GIF 动画"}) combo.add_item(item);
  combo.SetCurSel(1);
  combo.fill_style = 22;
  combo.set_back_colour(0x806040);
  combo.text_style = 1;
  slider.SetRange(0, 100);
  slider.SetPos(40);
  slider.SetTicFreq(10);
  slider.set_thumb_colour(0xC08040);
  tabs.compact_tabs = 1;
  tabs.tab_fill_style = 21;
  tabs.text_effect = 2;
  tabs.text_colour = 0xFFFFFF;
  list.fill_style = 22;
  list.fill_colour = colour_lighten(skin_ui_colour(), 52);
  list.tall_rows = TRUE;
  list.header.bitmap_set = 1;
  list.insert_column(0, "单元", LVCFMT_LEFT, 60, 0);
  list.insert_column(1, "开始", LVCFMT_CENTER, 70, 1);
  list.insert_column(2, "长度", LVCFMT_RIGHT, 60, 2);
  // The second column mixes numbers and words; as plain text "10" would sort before "9", as
  // numbers after it.
  const char* rows[][3] = {{"1", "9", "12.5%"}, {"2", "10", "3%"}, {"3", "abc", "50%"}, {"4", "b", "7%"}};
  for (auto& r : rows) {
    // Inserting at the current count appends the row, and the index returned is the one its other
    // two cells are set by.
    const int i = list.insert_item(list.GetItemCount(), r[0]);
    list.SetItemText(i, 1, r[1]);
    list.SetItemText(i, 2, r[2]);
  }
  list.set_item_back_colour(-1, 1, 0x37FF37, FALSE);
  list.set_item_text_colour(-1, 1, 0x0000FF, FALSE);
  list.attach_skin_scrollbars();
  tabs.add_page("视频", &page_one, IDD_PAGE_ONE, -1, 0, 0);
  tabs.add_page("音频", &page_two, IDD_PAGE_TWO, -1, 0, 0);
  // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop.
  return TRUE;
}

POINT screen_point(HWND control, int x, int y) {
  POINT p{x, y};
  ClientToScreen(control, &p);
  return p;
}

void move_mouse(HWND window, int x, int y) {
  const POINT p = screen_point(window, x, y);
  // The cursor goes first, in screen coordinates, so a handler that asks for the cursor position
  // finds the point the message names in client coordinates. The message is sent, not posted, and
  // has been handled on return.
  SetCursorPos(p.x, p.y);
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}
