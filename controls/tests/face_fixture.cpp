/*
 * Builds a modeless dialog of skinned controls in memory, gives each control a fixed look, and
 * reads its pixels back for tests. FaceDialog::SetUp registers the templates, creates the dialog
 * and shows it; during creation DoDataExchange ties the control ids to members and OnInitDialog
 * sets colours, fill styles, combo items and tab pages. Tests then change a member, invalidate the
 * control and call control_picture, which cuts that control out of a capture of the whole window.
 * TearDown destroys the window before the dialog object goes.
 */
#include "face_fixture.h"

#include "controls/resources.h"

#include "platform/commctrl.h"

#include <algorithm>
#include <vector>

void register_face_dialog() {
  // SetUp calls this for each test, so the flag keeps the templates to one registration per
  // process.
  static bool done = false;
  if (done) return;
  done = true;
  DIALOG_TEMPLATE t;
  t.id = IDD_FACE_TEST;
  t.caption = SKIN_BUILD_IS_AUDIOFX ? "音效器控件演示" : "播放器控件演示";
  t.cx = 260;
  t.cy = 170;
  t.controls = {
      {"Button", "确认", IDC_FACE_OUTLINE, BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 50, 16},
      {"Button", "", IDC_FACE_GRADIENT, BS_PUSHBUTTON | WS_TABSTOP, 65, 10, 30, 16},
      {"Button", "播放", IDC_FACE_PLAY, BS_PUSHBUTTON | WS_TABSTOP, 100, 10, 50, 16},
      {"Button", "停止", IDC_FACE_STOP, BS_PUSHBUTTON | WS_TABSTOP, 155, 10, 50, 16},
      {"Static", "均衡器音效", IDC_FACE_TITLE, SS_CENTERIMAGE, 10, 32, 90, 14},
      {"Static", "", IDC_FACE_LABEL_STYLE, SS_CENTERIMAGE, 105, 32, 60, 14},
      {"Static", "http://zarv.example/音效", IDC_FACE_LABEL_LINK, SS_LEFT, 170, 32, 85, 12},
      {"ComboBox", "", IDC_FACE_COMBO, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_TABSTOP, 10, 52, 90, 60},
      {WC_TABCONTROL, "", IDC_FACE_TABS, WS_TABSTOP, 105, 52, 150, 112},
  };
  platform_register_dialog_template(t);
  for (UINT id : {UINT(IDD_FACE_PAGE_ONE), UINT(IDD_FACE_PAGE_TWO)}) {
    DIALOG_TEMPLATE page;
    page.id = id;
    // The pages are child windows because the tab control hosts them.
    page.style = WS_CHILD;
    page.cx = 80;
    page.cy = 60;
    page.controls = {{"Static", id == IDD_FACE_PAGE_ONE ? "回声与混响" : "压缩与失真", 100, SS_LEFT, 5, 5, 70, 10}};
    platform_register_dialog_template(page);
  }
}

Cfacetestdialog::Cfacetestdialog() : Cskindialog(IDD_FACE_TEST, nullptr) {
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  buttons_ = skin_button_set::close_only();
  buttons_.on_close = [this] { closes++; };
#elif ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  buttons_ = skin_button_set::most_dialogs();
  buttons_.on_close = [this] { closes++; };
#endif
}

Cfacetestdialog::~Cfacetestdialog() {
  // The list stays null if OnInitDialog never ran. Otherwise it is freed here, after TearDown has
  // destroyed the tab control that uses it.
  if (tab_images != nullptr) ImageList_Destroy(tab_images);
}

namespace {

// A 32 x 32 tab icon: a shaded disc of one colour on a transparent ground.
HICON disc_icon(COLORREF colour) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HBITMAP pixels = CreateCompatibleBitmap(dc, 32, 32);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pixels));
  // One bit per pixel, four bytes per row. A clear bit is opaque, so the mask starts fully opaque
  // and the loop sets the bits outside the disc.
  std::vector<BYTE> mask_bits(32 * 4, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The disc is centred on (15, 15) with radius 13, so it spans 2 to 28 both ways.
      const int dx = x - 15, dy = y - 15, d2 = dx * dx + dy * dy;
      const bool inside = d2 <= 13 * 13;
      // The highlight peaks up and left of the centre: pixel (9, 9) gains 90, the centre gains 90
      // - 36 - 36 = 18, and the lower right gains nothing.
      const int light = inside ? std::max(0, 90 - (dx + 6) * (dx + 6) - (dy + 6) * (dy + 6)) : 0;
      // Channels are capped at 255, since RGB keeps only the low byte and a brighter sum would
      // wrap to dark. Pixels outside are black, so that under a set mask bit they leave the ground
      // unchanged.
      dc.SetPixel(x, y,
                  inside ? RGB(std::min(255, GetRValue(colour) + light), std::min(255, GetGValue(colour) + light),
                               std::min(255, GetBValue(colour) + light))
                         : 0x000000);
      // The leftmost pixel is the high bit: x = 10 sets 0x20 in the row's second byte.
      if (!inside) mask_bits[std::size_t(y) * 4 + x / 8] |= BYTE(0x80 >> (x % 8));
    }
  SelectObject(dc, old);
  return ui_test::icon_from(pixels, mask_bits, 32);
}

}  // namespace

void Cfacetestdialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FACE_OUTLINE, outline);
  DDX_Control(dx, IDC_FACE_GRADIENT, gradient);
  DDX_Control(dx, IDC_FACE_PLAY, play);
  DDX_Control(dx, IDC_FACE_STOP, stop);
  DDX_Control(dx, IDC_FACE_TITLE, title);
  DDX_Control(dx, IDC_FACE_LABEL_STYLE, label_style);
  DDX_Control(dx, IDC_FACE_LABEL_LINK, label_link);
  DDX_Control(dx, IDC_FACE_COMBO, combo);
  DDX_Control(dx, IDC_FACE_TABS, tabs);
}

BOOL Cfacetestdialog::OnInitDialog() {
  // This comes first because the calls below, such as combo.SetCurSel, need the control windows
  // attached through DoDataExchange.
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  const UINT background = IDB_FX_SKIN_BACKGROUND;
#else
  const UINT background = IDB_SKIN_BACKGROUND;
#endif
  set_background_bitmap(background);

  // One grey face in every state, no border: only the caption and its copies differ.
  for (BYTE slot : {SKINBTN_COLOUR_HOT_BACK, SKINBTN_COLOUR_NORMAL_BACK, SKINBTN_COLOUR_FOCUS_BACK})
    outline.set_colour(slot, 0x808080, FALSE);
  outline.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0x202020, FALSE);
  // A COLORREF is 0x00BBGGRR, so this is a red of 192, not a blue.
  outline.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000C0, FALSE);
  outline.set_draw_border(FALSE, FALSE);
  // All three states share one style and colour, so hover and focus leave the face alone.
  // GradientFacesHaveNoShadow repeats 21 and 0x804010 for its expected picture; change them
  // together.
  gradient.normal_fill_style = gradient.hot_fill_style = gradient.focus_fill_style = 21;
  gradient.normal_fill_colour = gradient.hot_fill_colour = gradient.focus_fill_colour = 0x804010;
  play.normal_fill_style = 21;
  play.hot_fill_style = 22;
  play.focus_fill_style = 21;
  play.normal_fill_colour = play.focus_fill_colour = 0xC48010;
  play.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  play.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0x402000, FALSE);
  stop.normal_fill_style = stop.focus_fill_style = 8;
  stop.hot_fill_style = 7;
  stop.normal_fill_colour = stop.focus_fill_colour = 0x3040B0;
  stop.text_effect = SKINBTN_TEXT_DARK_OUTLINE;
  stop.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0xFFFFFF, FALSE);

  title.set_background_bitmap(background);
  title.fill_style = 17;
  title.set_back_colour(0x9B4408);
  title.set_text_colour(0x010101);
  title.set_font_size(12);
  title.set_font_3d(TRUE, 0);
  // PanelStyleNumbersDrawPlainGradients repeats this style and back colour, so they must change
  // together.
  label_style.fill_style = 188;
  label_style.set_back_colour(0x604020);
  label_link.set_link(TRUE, TRUE);
  label_link.set_text_colour(0xEE0000);

  // The order matters: tests draw items 0 and 1 by index.
  for (const char* item : {"Normal自然模式", "摇滚", "流行", "古典"}) combo.add_item(item);
  combo.SetCurSel(0);
  // Several tests overwrite these combo settings; that does not carry over, as each test gets a
  // new dialog.
  combo.fill_style = 3;
  combo.set_back_colour(0x806040);
  combo.text_style = 2;
  combo.set_text_colour(0x0000C8);

  tabs.tab_fill_style = 21;
  tabs.selected_tab_colour = 0xFC5C20;
  tabs.tab_colour = 0x20C020;
  tabs.text_colour = 0x010101;
  tabs.text_effect = 1;
  // Tabs with 32 x 32 images, as the effects window has them.
  tab_images = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 2, 2);
  for (COLORREF c : {COLORREF(0x2060D0), COLORREF(0x30A040)}) {
    HICON icon = disc_icon(c);
    ImageList_AddIcon(tab_images, icon);
    // The image list keeps its own copy, so the icon made by disc_icon is released at once.
    DestroyIcon(icon);
  }
  tabs.set_image_list(tab_images);
  tabs.add_page("音效1", &page_one, IDD_FACE_PAGE_ONE, 0, 0, 0);
  tabs.add_page("音效2", &page_two, IDD_FACE_PAGE_TWO, 1, 0, 0);
  return TRUE;
}

void FaceDialog::SetUp() {
#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
  skin_load();
#endif
  // The templates must be registered before Create asks for one by id.
  register_face_dialog();
  // A failure here leaves SetUp and skips the test body, but TearDown still runs.
  ASSERT_TRUE(dlg.Create(IDD_FACE_TEST));
  dlg.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOW);
  ui_test::pump();
}

void FaceDialog::TearDown() { dlg.DestroyWindow(); }

ui_test::picture FaceDialog::control_picture(HWND control) {
  // Handles pending paints first, so a change followed by Invalidate shows in the capture.
  ui_test::pump();
  const ui_test::picture all = ui_test::capture(dlg.m_hWnd);
  RECT w, c;
  GetWindowRect(dlg.m_hWnd, &w);
  GetClientRect(control, &c);
  POINT at{0, 0};
  // The capture starts at the window's outer corner, so the control's client origin is taken to
  // screen coordinates and the window's corner subtracted. With the window at (40, 40) and a
  // control at screen (58, 90), copying starts at (18, 50).
  ClientToScreen(control, &at);
  ui_test::picture part;
  part.width = c.right;
  part.height = c.bottom;
  for (int y = 0; y < c.bottom; ++y)
    for (int x = 0; x < c.right; ++x) part.pixels.push_back(all.at(at.x - w.left + x, at.y - w.top + y));
  return part;
}

void face_move_mouse(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
  // SendMessage returns after the handler has run, so a test can check hot() straight away without
  // pumping. The message carries client coordinates, while SetCursorPos needs screen ones.
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}
