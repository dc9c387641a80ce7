/*
 * Shows and edits the parameters of one picture adjustment or fade, with a live preview.
 * OnInitDialog gives the controls their look and neutral settings; show_for_kind fits them to
 * effect_kind, with default values when adding and the request's values when modifying. The
 * handlers copy changes into the cur_ or param members and into work_effect, the record behind the
 * preview. hand_over moves the final settings into the public fields, and values_for_record packs
 * those, so it belongs after hand_over.
 */
#include "videoedit/video_fx_dlg.h"

#include "shared/resource.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include "platform/dialog_template.h"

#include <cstdio>

namespace {

// TBS_ENABLESELRANGE is what lets a trackbar keep the range given to SetSelection.
constexpr DWORD SLIDER_STYLE = TBS_HORZ | TBS_NOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP;
constexpr DWORD COMBO_STYLE = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;

// Positions are in dialog units: the tab runs from y 68 to 301 and the range row starts at 304, so
// a taller tab would run into it. A combo's height, such as 92, includes its dropped list.
const dialog_template_registration VIDEO_FX_TEMPLATE{
    {IDD_VIDEO_FX, "视频效果调整", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 352, 397},
    {
        rc::ltext("", IDC_VIDEO_FX_NAME_1, 7, 10, 60, 12),
        rc::ltext("", IDC_VIDEO_FX_VALUE_1, 68, 9, 36, 13, SS_SUNKEN),
        rc::control("Slider1", IDC_VIDEO_FX_VALUE_1_SLIDER, TRACKBAR_CLASS, SLIDER_STYLE, 104, 11, 112, 12),
        rc::ltext("", IDC_VIDEO_FX_NAME_2, 7, 24, 60, 12),
        rc::ltext("", IDC_VIDEO_FX_VALUE_2, 68, 23, 36, 13, SS_SUNKEN),
        rc::control("Slider1", IDC_VIDEO_FX_VALUE_2_SLIDER, TRACKBAR_CLASS, SLIDER_STYLE, 104, 25, 112, 12),
        rc::ltext("", IDC_VIDEO_FX_NAME_3, 7, 38, 60, 12),
        rc::ltext("", IDC_VIDEO_FX_VALUE_3, 68, 37, 36, 13, SS_SUNKEN),
        rc::control("Slider1", IDC_VIDEO_FX_VALUE_3_SLIDER, TRACKBAR_CLASS, SLIDER_STYLE, 104, 38, 112, 12),
        rc::pushbutton("确认", IDC_FX_EDIT_CONFIRM, 305, 9, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("放弃", IDC_FX_EDIT_CANCEL, 305, 30, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("播放", IDC_FX_EDIT_PLAY, 222, 9, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("停止", IDC_FX_EDIT_STOP, 264, 9, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("上幅", IDC_FX_EDIT_PREVIOUS, 222, 30, 40, 20, BS_OWNERDRAW),
        rc::pushbutton("下幅", IDC_FX_EDIT_NEXT, 264, 30, 40, 20, BS_OWNERDRAW),
        rc::ltext("运动方式", IDC_VIDEO_FX_MOTION_LABEL, 7, 55, 32, 9),
        rc::control("", IDC_VIDEO_FX_MOTION, "ComboBox", COMBO_STYLE, 45, 52, 119, 92),
        rc::ltext("", IDC_VIDEO_FX_SPEED_TEXT, 167, 53, 36, 12),
        rc::control("Slider4", IDC_VIDEO_FX_SPEED, TRACKBAR_CLASS, SLIDER_STYLE, 205, 55, 28, 11),
        rc::autocheckbox("运动循环", IDC_VIDEO_FX_LOOP, 243, 54, 50, 11),
        rc::ltext("Static", IDC_VIDEO_FX_RANGE_FRAME, 7, 318, 338, 66),
        rc::ltext("视频效果调整在单元开始结束选择", IDC_VIDEO_FX_RANGE_CAPTION, 7, 308, 120, 8),
        rc::autocheckbox("编辑", IDC_VIDEO_FX_RANGE_EDIT, 129, 306, 31, 11),
        rc::autocheckbox("开始位置", IDC_VIDEO_FX_RANGE_START, 160, 306, 47, 11),
        rc::autocheckbox("结束位置", IDC_VIDEO_FX_RANGE_END, 207, 306, 48, 11),
        rc::pushbutton("确定", IDC_VIDEO_FX_RANGE_CONFIRM, 254, 304, 34, 13, BS_OWNERDRAW),
        rc::control("", IDC_VIDEO_FX_RANGE_SCALE, "ComboBox", COMBO_STYLE, 289, 304, 56, 54),
        rc::control("Tab1", IDC_FX_EDIT_TABS, WC_TABCONTROL, WS_TABSTOP, 7, 68, 338, 233),
    }};

// The preview page: a child without controls, filled by the placement view.
const dialog_template_registration VIDEO_FX_PREVIEW_TEMPLATE{{IDD_VIDEO_FX_PREVIEW, "", WS_CHILD, 0, 0, 330, 214}, {}};

// Filled by position, so the entries must stay in the order of fxedit_table's members. The texts
// with two %.2f take the start first and the end second, both as floating-point seconds.
const fxedit_table VIDEO_FX_TABLE{
    IDD_VIDEO_FX,
    CMD_EDIT_EFFECT_DIALOG,
    IDD_VIDEO_FX_PREVIEW,
    true,
    "  视频调整位置及大小  ",
    IDC_PLACEMENT_VIEW,
    IDC_VIDEO_FX_RANGE_FRAME,
    IDC_VIDEO_FX_RANGE_EDIT,
    IDC_VIDEO_FX_RANGE_START,
    IDC_VIDEO_FX_RANGE_END,
    IDC_VIDEO_FX_RANGE_CONFIRM,
    IDC_VIDEO_FX_RANGE_SCALE,
    "视频编辑",
    "视频效果 请按鼠标左键拖动改变位置及大小",
    "试看视频调整的视频效果",
    "添加或确认修改视频调整功能并关闭窗口",
    "查看上一幅视频调整效果",
    "查看下一幅视频调整效果",
    "选择视频效果调整  起点%.2f秒 终点%.2f",
    "选择视频效果调整 起点%.2f秒 终点%.2f",
    "开始编辑选择视频效果调整开始结束位置  ",
    "取消编辑选择视频效果调整开始结束位置  ",
    "确认视频效果调整  起点%.2f秒 终点%.2f",
    false,
    false,
    true,
};

// The motion list (index = the record's motion code).
constexpr const char* MOTION_TEXTS[] = {
    "无任何动作",         "自右向左进入",           "自下向上进入",           "自右下角向左上角进入",
    "自左向右展开",       "自上向下展开",           "自左上角向右下角展开",   "水平中间展开(拉幕)",
    "垂直中间展开(拉幕)", "水平中间展开(拉幕)消失", "垂直中间展开(拉幕)消失", "左上角消失",
    "右下角消失"};

// The three value sliders' colours: red, green, blue.
constexpr COLORREF SLIDER_SELECTION[3] = {0x2020FF, 0x20FF20, 0xFF2020};
// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF SLIDER_CHANNEL[3] = {0x0000FF, 0x00FF00, 0xFF0000};
constexpr COLORREF VALUE_TEXT[3] = {0x00FFFF, 0xFFFFFF, 0x00FFFF};
// Index i names the same row in these three arrays, in the label and slider arrays and in param1
// to param3.
constexpr UINT NAME_IDS[3] = {IDC_VIDEO_FX_NAME_1, IDC_VIDEO_FX_NAME_2, IDC_VIDEO_FX_NAME_3};
constexpr UINT VALUE_IDS[3] = {IDC_VIDEO_FX_VALUE_1, IDC_VIDEO_FX_VALUE_2, IDC_VIDEO_FX_VALUE_3};
constexpr UINT SLIDER_IDS[3] = {IDC_VIDEO_FX_VALUE_1_SLIDER, IDC_VIDEO_FX_VALUE_2_SLIDER, IDC_VIDEO_FX_VALUE_3_SLIDER};

void show(CWnd& w, bool on) { w.ShowWindow(on ? SW_SHOW : SW_HIDE); }

}  // namespace

// A trackbar reports to its parent with WM_HSCROLL, so one handler serves the three value sliders
// and the speed slider.
BEGIN_MESSAGE_MAP(Cvideofxdlg, Cfxeditdlg)
ON_WM_HSCROLL()
ON_CBN_SELCHANGE(IDC_VIDEO_FX_MOTION, on_motion_select)
ON_BN_CLICKED(IDC_VIDEO_FX_LOOP, on_loop)
END_MESSAGE_MAP()

Cvideofxdlg::Cvideofxdlg() : Cfxeditdlg(VIDEO_FX_TABLE) {}
Cvideofxdlg::~Cvideofxdlg() = default;

// Ties the members to the template's controls; before the first exchange they have no window, so
// no code may set their look or position earlier.
void Cvideofxdlg::DoDataExchange(CDataExchange* dx) {
  Cfxeditdlg::DoDataExchange(dx);
  for (int i = 0; i < 3; ++i) {
    DDX_Control(dx, int(NAME_IDS[i]), name_labels[i]);
    DDX_Control(dx, int(VALUE_IDS[i]), value_labels[i]);
    DDX_Control(dx, int(SLIDER_IDS[i]), value_sliders[i]);
  }
  DDX_Control(dx, IDC_VIDEO_FX_MOTION_LABEL, motion_label);
  DDX_Control(dx, IDC_VIDEO_FX_SPEED_TEXT, speed_text);
  DDX_Control(dx, IDC_VIDEO_FX_RANGE_CAPTION, range_caption);
  DDX_Control(dx, IDC_VIDEO_FX_MOTION, motion_list);
  DDX_Control(dx, IDC_VIDEO_FX_SPEED, speed_slider);
  DDX_Control(dx, IDC_VIDEO_FX_LOOP, loop_check);
}

int Cvideofxdlg::fps_of_unit() const {
  const unit_rec* u = unit();
  return videofx_fps_of_unit(u != nullptr ? u->frame_rate : 0.0);
}

// Counts frames with video_end exclusive: 100 to 350 gives 250. Without a unit the length is 0.
int Cvideofxdlg::unit_length() const {
  const unit_rec* u = unit();
  return u != nullptr ? u->video_end - u->video_start : 0;
}

// The cur_ members are set before they are copied into work_effect and the controls. The value
// sliders' range and position here are only a start, since show_for_kind sets both for the rows it
// shows.
BOOL Cvideofxdlg::OnInitDialog() {
  init_frame();
  cur_motion = 0;
  cur_speed = 100;
  cur_loop = 0;
  init_status_bar(table().first_hint);
  for (int i = 0; i < 3; ++i) {
    Cskinslider& s = value_sliders[i];
    s.SetRange(1, 255);
    s.SetTicFreq(1);
    s.SetSelection(64, 176);
    s.set_thumb_colour(0x00FFFF);
    s.set_selection_colour(SLIDER_SELECTION[i]);
    s.set_channel_colour(SLIDER_CHANNEL[i]);
    s.SetPos(128);
    value_labels[i]
        .set_font_name("楷体")
        .set_font_size(12)
        .set_back_colour(SLIDER_CHANNEL[i])
        .set_text_colour(VALUE_TEXT[i]);
    name_labels[i]
        .set_font_name("楷体")
        .set_font_size(12)
        .set_back_colour(SLIDER_CHANNEL[i])
        .set_text_colour(0)
        .set_font_3d(TRUE, 1);
  }
  init_work_effect();
  work_effect.motion = std::uint8_t(cur_motion);
  work_effect.motion_repeat = std::uint8_t(cur_loop);
  // The period is one byte; the speed slider's upper limit of 255 keeps it from wrapping.
  work_effect.motion_period = std::uint8_t(cur_speed);
  speed_text.set_back_colour(0xF28420).set_text_colour(0x080808).set_font_size(12).set_font_3d(TRUE, 1).set_text(
      "无运动");
  motion_label.set_text_colour(0xC42020).set_transparent(TRUE);
  init_buttons();
  speed_slider.SetRange(4, 255);
  // Replaced by cur_speed further down, so the slider ends up at 100.
  speed_slider.SetPos(10);
  speed_slider.SetSelection(10, 100);
  speed_slider.SetTicFreq(2);
  speed_slider.set_thumb_colour(0x0000FF);
  speed_slider.set_selection_colour(0xFF3737);
  speed_slider.set_channel_colour(0x00FF00);
  loop_check.set_tooltip_text("图片叠加的是否选择循环运动", TRUE);
  loop_check.draw_transparent(FALSE);
  motion_list.ResetContent();
  motion_list.clear_items();
  motion_list.set_text_colour(0x37FFFF);
  motion_list.set_back_colour(g_ui_color);
  for (const char* text : MOTION_TEXTS) motion_list.add_item(text);
  motion_list.EnableWindow(TRUE);
  motion_list.SetCurSel(cur_motion);
  speed_slider.SetPos(cur_speed);
  loop_check.set_check(cur_loop >= 1 ? 1 : 0, FALSE);
  if (cur_motion > 0) show_speed_text();
  range_caption.set_text_colour(0xC42020).set_transparent(TRUE);
  init_scale_list();
  init_preview_page();
  init_first_frame();
  create_range_view();
  return TRUE;
}

void Cvideofxdlg::show_speed_text() {
  char text[32];
  std::snprintf(text, sizeof text, "速度%d", cur_speed);
  speed_text.set_text(text);
}

// Only row 0 is worded for the effect's own kind; rows 1 and 2 are written as RGB values whatever
// the kind is.
void Cvideofxdlg::show_value(int i, int value) {
  value_labels[i].set_text(videofx_value_text(i == 0 ? effect_kind : VEFFECT_RGB, value, fps_of_unit()));
  value_labels[i].Invalidate(TRUE);
}

// Fits the window to effect_kind. A nonzero edit_mode means an existing effect: its motion, loop
// and speed come from the request and the params stay as given. With 0, a shown row starts at its
// add_value.
void Cvideofxdlg::show_for_kind() {
  // Kinds from VEFFECT_FADE_IN up get no motion, so its five controls are hidden for them.
  const bool adjustment = effect_kind < VEFFECT_FADE_IN;
  for (CWnd* w : {static_cast<CWnd*>(&motion_list), static_cast<CWnd*>(&loop_check), static_cast<CWnd*>(&speed_text),
                  static_cast<CWnd*>(&speed_slider), static_cast<CWnd*>(&motion_label)})
    show(*w, adjustment);
  // Hidden first, because the loop below skips rows the kind does not use and would leave them as
  // an earlier kind had them.
  for (int i = 0; i < 3; ++i) {
    show(name_labels[i], false);
    show(value_labels[i], false);
    show(value_sliders[i], false);
  }
  const videofx_kind_info k = videofx_kind(effect_kind, unit_length(), fps_of_unit());
  int* params[3] = {&param1, &param2, &param3};
  if (edit_mode != 0) {
    cur_motion = motion_sel;
    motion_list.SetCurSel(cur_motion);
    cur_loop = loop_flag > 0 ? 1 : 0;
    loop_check.set_check(cur_loop, TRUE);
    cur_speed = speed_value;
    // The range goes in before the position, which a trackbar limits to its current range.
    speed_slider.SetRange(4, 255);
    speed_slider.SetPos(cur_speed);
    show_speed_text();
    work_effect.motion = std::uint8_t(cur_motion);
    work_effect.motion_repeat = std::uint8_t(cur_loop);
    work_effect.motion_period = std::uint8_t(cur_speed);
  } else if (effect_kind == VEFFECT_MOSAIC) {
    // Reaches the record below only if the second row is not shown; a shown row gets its add_value
    // in the loop.
    param2 = 100;
  }
  for (int i = 0; i < 3; ++i) {
    const videofx_slider& s = k.value[i];
    if (!s.shown) continue;
    name_labels[i].set_text(s.name);
    show(name_labels[i], true);
    show(value_labels[i], true);
    show(value_sliders[i], true);
    value_sliders[i].SetRange(s.min, s.max);
    if (edit_mode == 0) *params[i] = s.add_value;
    value_sliders[i].SetPos(*params[i]);
    show_value(i, value_sliders[i].GetPos());
  }
  // Copied after the loop, which may just have set the params to their defaults.
  work_effect.param1 = param1;
  work_effect.param2 = param2;
  work_effect.param3 = param3;
  SetWindowText(videofx_caption(effect_kind, edit_mode != 0).c_str());
}

void Cvideofxdlg::hand_over() {
  param1 = value_sliders[0].GetPos();
  param2 = value_sliders[1].GetPos();
  param3 = value_sliders[2].GetPos();
  // These come from the cur_ members, not the controls: a speed slider moved while no motion is
  // chosen does not count.
  motion_sel = cur_motion;
  loop_flag = cur_loop;
  speed_value = cur_speed;
}

// Reads motion_sel, loop_flag and speed_value, not the cur_ members, so a motion chosen in the
// window shows up only after hand_over.
videofx_values Cvideofxdlg::values_for_record() const {
  videofx_values v;
  v.kind = effect_kind;
  v.x = place_x, v.y = place_y, v.w = place_w, v.h = place_h;
  v.start_frame = start_frame, v.end_frame = end_frame;
  v.param1 = param1, v.param2 = param2, v.param3 = param3;
  v.motion = motion_sel, v.loop = loop_flag, v.speed = speed_value;
  v.source_width = source_width, v.source_height = source_height;
  return v;
}

void Cvideofxdlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // A null bar means the window's own scroll bar; it matches no slider, and only the default
  // handling runs.
  const HWND from = bar != nullptr ? bar->m_hWnd : nullptr;
  int* params[3] = {&param1, &param2, &param3};
  std::int32_t* fields[3] = {&work_effect.param1, &work_effect.param2, &work_effect.param3};
  for (int i = 0; i < 3; ++i) {
    if (from != value_sliders[i].m_hWnd) continue;
    *params[i] = value_sliders[i].GetPos();
    show_value(i, *params[i]);
    *fields[i] = *params[i];
    render_preview(cur_frame >= 0);
  }
  // With motion 0 the drag is not taken over: from 100 to 40 cur_speed stays 100, and choosing a
  // motion puts the slider back there.
  if (from == speed_slider.m_hWnd && cur_motion > 0) {
    cur_speed = speed_slider.GetPos();
    work_effect.motion_period = std::uint8_t(cur_speed);
    show_speed_text();
    if (g_playing == 0) render_preview(cur_frame >= 0);
  }
  Default();
}

// Entry 0 is no motion; cur_speed is kept meanwhile and shown again with the next motion.
void Cvideofxdlg::on_motion_select() {
  cur_motion = motion_list.GetCurSel();
  if (cur_motion > 0) {
    speed_slider.SetPos(cur_speed);
    show_speed_text();
  } else {
    speed_text.set_text("无运动");
  }
  speed_text.Invalidate(TRUE);
  // During a playback the choice is handed over later but neither the record nor the preview changes.
  if (g_playing == 0 && preview_view != nullptr && preview_view->frame_picture != nullptr) {
    work_effect.motion = std::uint8_t(cur_motion);
    render_preview(cur_frame >= 0);
  }
}

// Unlike the motion, the loop flag goes into the record even during a playback; only the redraw is
// left out.
void Cvideofxdlg::on_loop() {
  cur_loop = loop_check.get_check() ? 1 : 0;
  work_effect.motion_repeat = std::uint8_t(cur_loop);
  if (g_playing == 0) render_preview(cur_frame >= 0);
}
