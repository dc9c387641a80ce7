/*
 * Puts the shape controls on top of the shared effect editor frame, which is configured through
 * SHAPE_TABLE. OnInitDialog builds the colour bar, fills the parameters of work_effect and styles
 * the controls, and show_for_kind fits the lists to the shape being edited. From then on a user's
 * choice changes colour, line_width, fill_style or colour_effect and sends WM_EDITCMD with
 * CMD_EDIT_POSITION to the dialog itself. hand_over copies the rectangle and these members into
 * work_effect, which record_for_owner reads, so it has to run first.
 */
#include "videoedit/shape_overlay_dlg.h"

#include "shared/resource.h"
#include "project/settings_file.h"

#include "platform/commdlg.h"
#include "platform/dialog_template.h"

#include <algorithm>

namespace {

constexpr DWORD COMBO_STYLE = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;

const dialog_template_registration SHAPE_TEMPLATE{
    {IDD_SHAPE_OVERLAY, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 340, 399},
    {
        rc::pushbutton("确认", IDC_FX_EDIT_CONFIRM, 252, 8, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("放弃", IDC_FX_EDIT_CANCEL, 293, 8, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("播放", IDC_FX_EDIT_PLAY, 8, 9, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("停止", IDC_FX_EDIT_STOP, 48, 9, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("上幅", IDC_FX_EDIT_PREVIOUS, 88, 9, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("下幅", IDC_FX_EDIT_NEXT, 128, 9, 40, 20, BS_OWNERDRAW),
        rc::ltext("线宽度", IDC_SHAPE_WIDTH_LABEL, 9, 55, 26, 9),
        rc::control("", IDC_SHAPE_WIDTH, "ComboBox", COMBO_STYLE, 38, 52, 81, 92),
        rc::ltext("运动方式", IDC_SHAPE_MOTION_LABEL, 171, 55, 32, 9),
        rc::control("", IDC_SHAPE_COLOUR_EFFECT, "ComboBox", COMBO_STYLE, 207, 52, 126, 92),
        rc::ltext("", IDC_SHAPE_STATUS, 9, 40, 320, 10),
        rc::ltext("选择颜色", IDC_SHAPE_COLOUR, 251, 29, 79, 9),
        rc::ltext("", IDC_SHAPE_RANGE_FRAME, 7, 320, 326, 66),
        rc::ltext("图形叠加在单元开始结束选择", IDC_SHAPE_RANGE_CAPTION, 7, 308, 104, 8),
        rc::autocheckbox("编辑", IDC_SHAPE_RANGE_EDIT, 112, 306, 31, 11),
        rc::autocheckbox("开始位置", IDC_SHAPE_RANGE_START, 144, 306, 49, 11),
        rc::autocheckbox("结束位置", IDC_SHAPE_RANGE_END, 193, 306, 48, 11),
        rc::pushbutton("确定", IDC_SHAPE_RANGE_CONFIRM, 239, 305, 34, 13, BS_OWNERDRAW),
        rc::control("", IDC_SHAPE_RANGE_SCALE, "ComboBox", COMBO_STYLE, 274, 304, 59, 63),
        rc::control("Tab1", IDC_FX_EDIT_TABS, WC_TABCONTROL, WS_TABSTOP, 5, 67, 330, 236),
    }};

const dialog_template_registration SHAPE_PREVIEW_TEMPLATE{{IDD_SHAPE_PREVIEW, "", WS_CHILD, 0, 0, 322, 217}, {}};

// The values are matched to the fields of fxedit_table by position alone, so a field added or
// moved there needs the same change here. The texts with two %.2f take the start and end in
// seconds, in that order.
const fxedit_table SHAPE_TABLE{
    IDD_SHAPE_OVERLAY,
    CMD_EDIT_SHAPE_DIALOG,
    IDD_SHAPE_PREVIEW,
    true,
    "  图形位置及大小调整  ",
    IDC_PLACEMENT_VIEW,
    IDC_SHAPE_RANGE_FRAME,
    IDC_SHAPE_RANGE_EDIT,
    IDC_SHAPE_RANGE_START,
    IDC_SHAPE_RANGE_END,
    IDC_SHAPE_RANGE_CONFIRM,
    IDC_SHAPE_RANGE_SCALE,
    "图形叠加 请按鼠标左键拖动改变位置及大小",
    "图形叠加 请按鼠标左键拖动改变位置及大小",
    "试看选择视频图形叠加的视频效果",
    "添加或确认修改视频图形叠加效果功能并关闭窗口",
    "查看上一幅视频图形叠加效果",
    "查看下一幅视频图形叠加效果",
    "选择图形叠加  起点%.2f秒 终点%.2f",
    "选择图形叠加 起点%.2f秒 终点%.2f",
    "开始编辑选择视频效果调整开始结束位置  ",
    "取消编辑选择视频效果调整开始结束位置  ",
    "确认视频效果调整  起点%.2f秒 终点%.2f",
    true,
    true,
    false,
};

constexpr const char* WIDTH_TEXTS[] = {"1像数", "3像数", "5像数"};
// The row number itself is stored as fill_style, so reordering these texts would change the
// meaning of stored records. COLOUR_EFFECT_TEXTS is bound to colour_effect in the same way.
constexpr const char* FILL_TEXTS[] = {"平面填充", "水平立体填充", "垂直立体填充", "立体填充",     "右斜填充",
                                      "左斜填充", "水平立体凸形", "水平立体凹形", "垂直立体凸形", "垂直立体凹形"};
constexpr const char* COLOUR_EFFECT_TEXTS[] = {"无颜色变化", "随机变色", "颜色逐步渐亮"};

template <std::size_t N>
void fill(Cskincombo& list, const char* const (&texts)[N], int selection) {
  // show_for_kind refills the lists on every call, so old rows must go first or the choices would
  // pile up.
  list.ResetContent();
  list.clear_items();
  for (const char* t : texts) list.add_item(t);
  list.SetCurSel(selection);
}

}  // namespace

// shape_button_colour counts from SHAPE_FIRST_COLOUR_COMMAND, so ID_SHAPE_COLOUR_FIRST must be the
// same number, or the buttons would set their neighbours' colours. The custom button has its own
// entry because it opens a dialog first.
BEGIN_MESSAGE_MAP(Cshapeoverlaydlg, Cfxeditdlg)
ON_CBN_SELCHANGE(IDC_SHAPE_WIDTH, on_width_select)
ON_CBN_SELCHANGE(IDC_SHAPE_COLOUR_EFFECT, on_colour_effect_select)
ON_COMMAND_RANGE(ID_SHAPE_COLOUR_FIRST, ID_SHAPE_COLOUR_LAST, on_colour)
ON_COMMAND(ID_SHAPE_COLOUR_CUSTOM, on_custom_colour)
END_MESSAGE_MAP()

Cshapeoverlaydlg::Cshapeoverlaydlg() : Cfxeditdlg(SHAPE_TABLE) {}
Cshapeoverlaydlg::~Cshapeoverlaydlg() = default;

void Cshapeoverlaydlg::DoDataExchange(CDataExchange* dx) {
  Cfxeditdlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SHAPE_WIDTH_LABEL, width_label);
  DDX_Control(dx, IDC_SHAPE_MOTION_LABEL, effect_label);
  DDX_Control(dx, IDC_SHAPE_STATUS, frame_status);
  DDX_Control(dx, IDC_SHAPE_COLOUR, colour_swatch);
  DDX_Control(dx, IDC_SHAPE_RANGE_CAPTION, range_caption);
  DDX_Control(dx, IDC_SHAPE_WIDTH, width_list);
  DDX_Control(dx, IDC_SHAPE_COLOUR_EFFECT, colour_effect_list);
}

// The bar lies along the top with borders of 8, 40, 0 and 10 pixels; its
// top border grows so that the bar starts under the row of play buttons.
bool Cshapeoverlaydlg::create_colour_bar() {
  RECT borders{8, 40, 0, 10};
  if (HWND play = ::GetDlgItem(m_hWnd, IDC_FX_EDIT_PLAY); play != nullptr) {
    RECT r;
    ::GetWindowRect(play, &r);
    // GetWindowRect answers in screen coordinates, while the borders are counted from the dialog's
    // client area.
    ScreenToClient(&r);
    // A play button ending at client y 47 moves the bar to 48; one ending at 30 leaves it at 40.
    borders.top = std::max<LONG>(borders.top, r.bottom + 1);
  }
  if (!colour_bar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC, borders))
    return false;
  colour_bar.SetSizes(SIZE{17, 14}, SIZE{10, 10});
  if (!colour_bar.LoadToolBar(IDR_SHAPE_COLOURS)) return false;
  colour_bar.ShowWindow(SW_SHOW);
  // A dialog, unlike a frame window, does not lay out its control bars by itself.
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  // SetButtonStyle takes positions, not command ids, so positions 0 to 16 must be the colour
  // buttons. The check group makes a click on one release the others.
  for (int i = 0; i < SHAPE_COLOUR_BUTTONS; ++i) colour_bar.SetButtonStyle(i, TBBS_CHECKGROUP);
  return true;
}

BOOL Cshapeoverlaydlg::OnInitDialog() {
  init_frame();
  // Without its colour bar the dialog stops setting itself up: the user can only give up.
  if (!create_colour_bar()) return TRUE;
  // Add mode starts from fixed defaults; in modify mode the values set by the caller before the
  // window was created are kept.
  if (edit_mode == 0) {
    colour = 0x0000FF;
    line_width = 1;
    fill_style = 0;
    colour_effect = 0;
  }
  press_colour_button(SHAPE_FIRST_COLOUR_COMMAND);
  init_status_bar(table().first_hint);
  init_work_effect();
  // Writes into work_effect, so it has to follow init_work_effect.
  take_parameters();
  width_label.set_text_colour(0xC03E02).set_transparent(TRUE);
  effect_label.set_text_colour(0xC03E02).set_transparent(TRUE);
  frame_status.set_font_name("楷体").set_font_size(12).set_back_colour(0x5C3410).set_text_colour(0).set_font_3d(TRUE,
                                                                                                                1);
  colour_swatch.set_font_name("楷体").set_font_size(12).set_back_colour(colour).set_text_colour(0).set_font_3d(TRUE, 1);
  for (Cskincombo* list : {&width_list, &colour_effect_list}) {
    list->set_text_colour(0x37FFFF);
    list->set_back_colour(g_ui_color);
  }
  init_buttons();
  set_status(0, table().first_hint);
  range_caption.set_text_colour(0xC42020).set_transparent(TRUE);
  init_scale_list();
  init_preview_page();
  create_range_view();
  return TRUE;
}

// The record keeps red in the high byte, the reverse of a COLORREF: the default red 0x0000FF is
// stored as 0xFF0000. Line width and fill style are both written whatever the kind.
void Cshapeoverlaydlg::take_parameters() {
  work_effect.param1 = line_width;
  work_effect.param2 = fill_style;
  work_effect.param3 = colour_effect;
  work_effect.param4 = shape_rgb_of(colour);
}

void Cshapeoverlaydlg::hand_over() {
  take_rect_from_view();
  take_parameters();
}

// The range comes from the dialog's own start_frame and end_frame, which replace those in
// work_effect.
veffect_rec Cshapeoverlaydlg::record_for_owner() const {
  return shape_record(work_effect, source_width, source_height, start_frame, end_frame);
}

// Releases all 17 commands, 32858 to 32874, before pressing one, so no earlier choice stays down.
// Setting the state from code sends no WM_COMMAND, so on_colour is not triggered.
void Cshapeoverlaydlg::press_colour_button(unsigned command) {
  for (int i = 0; i < SHAPE_COLOUR_BUTTONS; ++i)
    colour_bar.GetToolBarCtrl().CheckButton(int(SHAPE_FIRST_COLOUR_COMMAND) + i, FALSE);
  colour_bar.GetToolBarCtrl().CheckButton(int(command), TRUE);
}

void Cshapeoverlaydlg::show_for_kind() {
  fill(colour_effect_list, COLOUR_EFFECT_TEXTS, colour_effect);
  SetWindowText(shape_caption(effect_kind, edit_mode != 0));
  confirm_button.set_tooltip_text(edit_mode == 0 ? "添加视频图形效果功能并关闭窗口" : "确认修改图形效果功能并关闭窗口",
                                  TRUE);
  width_list.ResetContent();
  width_list.clear_items();
  // One list serves two purposes: widths for line, ellipse and rectangle, fill styles for the
  // filled rectangle. A filled ellipse has neither, so the list stays empty and is disabled and
  // hidden with its label.
  const bool widths = shape_has_widths(effect_kind), fills = effect_kind == VEFFECT_FILLED_RECTANGLE;
  if (widths) fill(width_list, WIDTH_TEXTS, shape_width_selection(line_width));
  if (fills) fill(width_list, FILL_TEXTS, fill_style);
  for (CWnd* w : {static_cast<CWnd*>(&width_label), static_cast<CWnd*>(&width_list)}) {
    w->EnableWindow(widths || fills);
    w->ShowWindow(widths || fills ? SW_SHOW : SW_HIDE);
  }
  // The bar has no window if its creation failed, and its buttons cannot be reached then.
  if (colour_bar.m_hWnd != nullptr) press_colour_button(shape_colour_button(colour));
  SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, 1);
}

void Cshapeoverlaydlg::show_frame_status(const std::string& text) {
  frame_status.set_text(text);
  frame_status.Invalidate(TRUE);
}

void Cshapeoverlaydlg::show_drag_status(const std::string& text) {
  colour_swatch.set_text(text);
  colour_swatch.Invalidate(TRUE);
  set_status(1, text);
}

// Reads the shared list by the same kind test that show_for_kind filled it with. For a kind with
// neither widths nor fills it returns without a refresh.
void Cshapeoverlaydlg::on_width_select() {
  if (shape_has_widths(effect_kind))
    line_width = shape_width_of_selection(width_list.GetCurSel());
  else if (effect_kind == VEFFECT_FILLED_RECTANGLE)
    fill_style = width_list.GetCurSel();
  else
    return;
  SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, 1);
}

void Cshapeoverlaydlg::on_colour_effect_select() {
  colour_effect = colour_effect_list.GetCurSel();
  SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, 1);
}

// Both the fixed buttons and the colour dialog end here. The mask drops the top byte of the
// COLORREF, and colour is set before the message so that a take_parameters call during it sees the
// new value.
void Cshapeoverlaydlg::take_colour(COLORREF c) {
  colour = c & 0xFFFFFF;
  SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, 1);
  colour_swatch.set_back_colour(colour);
  colour_swatch.Invalidate(TRUE);
}

void Cshapeoverlaydlg::on_colour(UINT command) { take_colour(shape_button_colour(command)); }

void Cshapeoverlaydlg::on_custom_colour() {
  CColorDialog dialog(colour, 0, this);
  // Cancelling leaves colour and the preview as they were.
  if (dialog.DoModal() != IDOK) return;
  take_colour(dialog.GetColor());
}
