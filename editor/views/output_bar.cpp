/*
 * Sets up a dialog bar with two combos, three buttons and a scrolling timeline view. OnInitDialog
 * fills and colours the controls, creates the timeline over a hidden static and publishes its
 * window handle in g_timeline_hwnd. After that a combo choice is copied into the view, whose
 * scroll width is recomputed before it repaints, and two of the buttons pass a command to the main
 * window. The view pointer is null until OnInitDialog has run, so later users test it first.
 */
#include "views/output_bar.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "engine/progress_window.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/my_edit_out_view.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration OUTPUT_BAR_TEMPLATE{
    {IDD_OUTPUT_BAR, "", WS_CHILD, 0, 0, 531, 93},
    {
        rc::combobox(IDC_OUTPUT_BAR_DISPLAY, 1, 0, 80, 60, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED),
        rc::combobox(IDC_OUTPUT_BAR_SCALE, 1, 15, 79, 60, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED),
        rc::pushbutton("编辑输出文件", IDC_OUTPUT_BAR_RENDER, 0, 32, 80, 19),
        rc::pushbutton("播放", IDC_OUTPUT_BAR_PREVIEW, 0, 52, 40, 20),
        rc::pushbutton("停止", IDC_OUTPUT_BAR_STOP, 40, 52, 40, 20),
        rc::ltext("Static", IDC_OUTPUT_BAR_VIEW_AREA, 84, 1, 445, 92, WS_BORDER),
    }};

void combo_look(Cskincombo& combo, std::initializer_list<const char*> items) {
  combo.SendMessage(CB_RESETCONTENT);
  combo.clear_items();
  combo.text_style = 1;
  combo.fill_style = 21;
  combo.select_colour = 0x0000FF;
  combo.set_text_colour(0x00FFFF);
  combo.set_back_colour(g_ui_color);
  for (const char* item : items) combo.add_item(item);
  // CB_SETCURSEL sent from code raises no CBN_SELCHANGE, so the change handlers do not run here;
  // the caller sets `scale` and `display` to match item 0 itself.
  combo.SendMessage(CB_SETCURSEL, 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(Coutputbar, Cskindialog)
ON_WM_MOVE()
ON_CBN_SELCHANGE(IDC_OUTPUT_BAR_SCALE, on_scale_changed)
ON_CBN_SELCHANGE(IDC_OUTPUT_BAR_DISPLAY, on_display_changed)
ON_BN_CLICKED(IDC_OUTPUT_BAR_RENDER, on_render)
ON_BN_CLICKED(IDC_OUTPUT_BAR_PREVIEW, on_preview)
ON_BN_CLICKED(IDC_OUTPUT_BAR_STOP, on_stop)
END_MESSAGE_MAP()

Coutputbar::Coutputbar(CWnd* parent) : Cskindialog(IDD_OUTPUT_BAR, parent) {}

// The timeline view has gone with the bar's window (it deletes itself):
// only its handle is forgotten here.
Coutputbar::~Coutputbar() {
  view = nullptr;
  for (CWnd* w :
       {static_cast<CWnd*>(&display_combo), static_cast<CWnd*>(&scale_combo), static_cast<CWnd*>(&stop_button),
        static_cast<CWnd*>(&preview_button), static_cast<CWnd*>(&render_button)})
    if (::IsWindow(w->m_hWnd)) w->DestroyWindow();
}

void Coutputbar::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_OUTPUT_BAR_STOP, stop_button);
  DDX_Control(dx, IDC_OUTPUT_BAR_PREVIEW, preview_button);
  DDX_Control(dx, IDC_OUTPUT_BAR_RENDER, render_button);
  DDX_Control(dx, IDC_OUTPUT_BAR_DISPLAY, display_combo);
  DDX_Control(dx, IDC_OUTPUT_BAR_SCALE, scale_combo);
}

BOOL Coutputbar::OnInitDialog() {
  // Has to come first: MFC attaches the control members through DoDataExchange in the base
  // OnInitDialog, and the combos and buttons below have no window before that.
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  combo_look(scale_combo, {"关键帧显示", "时间5秒显示", "时间0.5秒显示"});
  scale = 0;
  g_timeline_shows_audio = 0;
  combo_look(display_combo, {"视频效果显示", "音频效果显示"});
  display = 0;

  // The timeline covers the area of static 1001, inside the bar.
  view = new myeditoutview;
  view->display = display;
  RECT area{};
  if (CWnd* frame = GetDlgItem(IDC_OUTPUT_BAR_VIEW_AREA)) {
    frame->GetWindowRect(&area);
    ScreenToClient(&area);
    // Only a place holder: the timeline covers it.
    frame->ShowWindow(SW_HIDE);
  }
  view_x = area.left;
  view_y = 0;
  view_right = area.right;
  view_bottom = area.bottom;
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{view_x, view_y, view_right, view_bottom}, this,
               IDC_OUTPUT_TIMELINE);
  // CScrollView needs its mapping mode and scroll size before the first paint, which UpdateWindow
  // below can trigger at once, so what the view needs for painting is set up ahead of that call.
  view->SetScrollSizes(MM_TEXT, SIZE{100, 40});
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // Face and character set stay those of the default GUI font; a positive lfHeight asks for a cell
  // height, here 12 and then 16.
  font.lfHeight = 12;
  view->small_font.CreateFontIndirect(&font);
  font.lfHeight = 16;
  view->large_font.CreateFontIndirect(&font);
  view->drawing_dc = ::GetDC(view->m_hWnd);
  view->UpdateWindow();
  view->Invalidate();
  g_timeline_hwnd = view->m_hWnd;

  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  const face faces[] = {{&preview_button, IDI_PLAY, "试看编辑生成的输出效果"},
                        {&stop_button, IDI_STOP, "停止试看或转换"},
                        {&render_button, IDI_RENDER, "编辑生成相应的输出文件"}};
  for (const face& f : faces) {
    Cskinbutton& b = *f.button;
    b.set_icon(f.icon, 0);
    b.set_tooltip_text(f.tooltip, TRUE);
    b.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0xFFFFFF, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0x00FFFF, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_BACK, 0xFFFFFF, FALSE);
    b.set_colour(SKINBTN_COLOUR_HOT_BACK, 0xFF370F, FALSE);
    b.set_colour(SKINBTN_COLOUR_FOCUS_BACK, 0xFF370F, FALSE);
    // The three states share one fill colour, so in the fill only the style, 22 against 21, marks
    // the hot state. apply_ui_color has to renew the same three fields.
    b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = g_ui_color;
    b.focus_fill_style = 21;
    b.hot_fill_style = 22;
    b.normal_fill_style = 21;
    b.text_effect = SKINBTN_TEXT_DARK_OUTLINE;
    b.fill_shadow = 1;
  }
  return TRUE;
}

// MoveWindow takes a width and a height, so view_right and view_bottom play no part after
// creation. For a bar of 1000 by 160 the timeline becomes 894 by 154, still at view_x, view_y.
void Coutputbar::layout(int width, int height) {
  if (CWnd* frame = GetDlgItem(IDC_OUTPUT_BAR_VIEW_AREA)) frame->MoveWindow(view_x, view_y, width - 102, height - 6);
  if (view != nullptr && ::IsWindow(view->m_hWnd)) view->MoveWindow(view_x, view_y, width - 106, height - 6);
}

// The buttons hold the colour in fields of their own, so g_ui_color must have its new value before
// this call and shows on them only through it.
void Coutputbar::apply_ui_color() {
  for (Cskinbutton* b : {&render_button, &preview_button, &stop_button}) {
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->Invalidate();
  }
  Invalidate();
  if (view != nullptr) view->Invalidate();
  for (Cskincombo* c : {&display_combo, &scale_combo}) {
    c->set_back_colour(g_ui_color);
    c->Invalidate();
  }
}

void Coutputbar::OnMove(int, int) {
  Default();
  Invalidate(TRUE);
}

void Coutputbar::on_scale_changed() {
  const int s = static_cast<int>(scale_combo.SendMessage(CB_GETCURSEL));
  if (s < 0 || view == nullptr) return;
  view->scale = s;
  view->SetScrollSizes(MM_TEXT, SIZE{timeline_scale_scroll_width(view->data(), s), 40});
  view->Invalidate(TRUE);
  scale = s;
}

// The item index doubles as the display value, so the item order set in OnInitDialog has to agree
// with TIMELINE_AUDIO. view->scale is left alone while audio is shown, so going back to video
// gives the width for the scale last picked.
void Coutputbar::on_display_changed() {
  const int d = static_cast<int>(display_combo.SendMessage(CB_GETCURSEL));
  if (d < 0 || view == nullptr) return;
  display = d;
  g_timeline_shows_audio = d;
  view->display = d;
  // Each display is as wide as it paints.
  const int width = d == TIMELINE_AUDIO ? timeline_audio_scroll_width() + 142
                                        : timeline_scale_scroll_width(view->data(), view->scale);
  view->SetScrollSizes(MM_TEXT, SIZE{width, 40});
  view->Invalidate(TRUE);
}

// Does nothing without units and slots, or while g_playing is exactly 1. SendMessage is
// synchronous: the click handler returns only once the main window has handled the command.
void Coutputbar::on_render() {
  if (g_unit_count <= 0 || g_slot_count <= 0 || g_playing == 1) return;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_RENDER, 1);
}

void Coutputbar::on_preview() {
  if (g_unit_count <= 0 || g_slot_count <= 0 || g_playing == 1) return;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_PREVIEW_OUTPUT, 1);
}

// A request only: the running job sees it and ends itself.
void Coutputbar::on_stop() { progress_cancel(); }
