/*
 * Builds the dialog that the copy tests run on: a two-row list, two sliders and a static control,
 * with fixed colours and positions that tests can look for in the drawn pixels. SetUp registers
 * the template, creates the dialog and shows it, and OnInitDialog fills the controls once
 * DoDataExchange has tied them to the members. Two helpers supply a resource's pixel colours and a
 * child's place in its parent.
 */
#include "copy_fixture.h"

#include "controls/skin_build.h"
#include "controls/window_skin.h"

#include "platform/kernel.h"

void register_copy_dialog() {
  // SetUp runs for each test, but the template is registered once per process.
  static bool done = false;
  if (done) return;
  done = true;
  DIALOG_TEMPLATE t;
  t.id = IDD_COPY_TEST;
  t.caption = SKIN_BUILD_IS_VIEWER ? "播放器控件" : "音效控件";
  t.cx = 260;
  t.cy = 150;
  t.controls = {
      {WC_LISTVIEW, "", IDC_COPY_LIST, LVS_REPORT | WS_TABSTOP, 10, 10, 160, 80},
      {TRACKBAR_CLASS, "", IDC_COPY_SLIDER, TBS_AUTOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP, 10, 108, 120, 18},
      {TRACKBAR_CLASS, "", IDC_COPY_MARKED_SLIDER, TBS_NOTICKS | WS_TABSTOP, 140, 108, 110, 18},
      {"Static", "把鼠标放在这里", IDC_COPY_TOOL, SS_LEFT | SS_NOTIFY, 190, 12, 62, 12},
  };
  platform_register_dialog_template(t);
}

void Ccopytestdialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_COPY_LIST, list);
  DDX_Control(dx, IDC_COPY_SLIDER, slider);
  DDX_Control(dx, IDC_COPY_MARKED_SLIDER, marked_slider);
  DDX_Control(dx, IDC_COPY_TOOL, tool);
}

BOOL Ccopytestdialog::OnInitDialog() {
  // In MFC the base call runs DoDataExchange, so the list and slider members have no windows to
  // work on before it.
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  list.fill_style = 22;
  list.fill_colour = stripe_colour;
  // zarvaudiofx's effect list sits its bars over its own edge.
  list.bar_offset = SKIN_BUILD_IS_AUDIOFX ? TRUE : FALSE;
  list.insert_column(0, "文件", LVCFMT_LEFT, 90, 0);
  list.insert_column(1, "时长", LVCFMT_CENTER, 70, 1);
  list.insert_column(2, "大小", LVCFMT_RIGHT, 60, 2);
  const char* rows[][3] = {{"片头.flv", "00:12", "2.1 MB"}, {"正片.flv", "45:06", "310 MB"}};
  for (auto& r : rows) {
    const int i = list.insert_item(list.GetItemCount(), r[0]);
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
    list.set_item_text(i, 1, r[1]);
    list.set_item_text(i, 2, r[2]);
#else
    list.SetItemText(i, 1, r[1]);
    list.SetItemText(i, 2, r[2]);
#endif
  }
  // Row -1 addresses the column instead of one row: cell (0, 1) shows this colour without a call
  // of its own.
  list.set_item_back_colour(-1, 1, cell_colour, FALSE);
  list.set_item_text_colour(-1, 1, 0x0000FF, FALSE);
  list.attach_skin_scrollbars();
  slider.SetRange(0, 100);
  slider.SetPos(40);
  slider.SetTicFreq(10);
  slider.SetSelection(20, 60);
  slider.set_thumb_colour(0xC08040);
  // The slider tests repeat this colour and the 20 to 60 selection as literals, so change them
  // together.
  slider.set_selection_colour(0x3070E0);
  marked_slider.SetRange(0, 100);
  marked_slider.SetPos(75);
  marked_slider.notch_style = 1;
  marked_slider.set_thumb_colour(0x40A060);
  return TRUE;
}

// Reads a pixel straight from the resource bytes, without the bitmap loader. It takes the data as
// 24-bit, uncompressed and bottom-up with no palette, and returns CLR_INVALID for a missing or
// short resource or a point outside the picture.
COLORREF resource_pixel(UINT id, int x, int y) {
  const std::vector<BYTE>* dib = platform_find_resource(nullptr, RT_BITMAP, id);
  if (dib == nullptr || dib->size() < 40) return CLR_INVALID;
  auto read32 = [&](std::size_t at) {
    return int(std::uint32_t((*dib)[at]) | std::uint32_t((*dib)[at + 1]) << 8 | std::uint32_t((*dib)[at + 2]) << 16 |
               std::uint32_t((*dib)[at + 3]) << 24);
  };
  const int w = read32(4), h = read32(8);
  if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  const int stride = (w * 3 + 3) & ~3;
  // Row y is counted from the top but stored from the bottom, so y = 0 is the last row in the
  // data.
  const BYTE* px = dib->data() + 40 + std::size_t(h - 1 - y) * stride + std::size_t(x) * 3;
  return RGB(px[2], px[1], px[0]);
}

RECT rect_in_parent(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  HWND parent = GetParent(child);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(parent, &a);
  ScreenToClient(parent, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

void CopyDialogTest::SetUp() {
#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
  skin_load();  // the player loads a skin of its own, outside the library
#endif
  // Create looks the template up by its id, so it must be registered by then.
  register_copy_dialog();
  ASSERT_TRUE(dlg.Create(IDD_COPY_TEST));
  dlg.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOW);
  // Lets pending messages, painting among them, run before a test reads pixels.
  ui_test::pump();
}
