/*
 * Lets the user choose a picture, its fitting, motion, speed and colours for an overlay or
 * background, and previews the result on the current frame. The cur_ values mirror the controls,
 * work_effect is the record the preview is drawn from, and param1 to param4, motion_sel,
 * speed_value and loop_flag carry the settings in and out. OnInitDialog sets defaults,
 * show_for_kind then loads stored values once, and each handler updates work_effect before asking
 * for a redraw. hand_over finally writes the settings back. Changes to the picture, fitting or
 * rectangle also pass through build_overlay.
 */
#include "videoedit/picture_overlay_dlg.h"

#include <cstdio>

#include "shared/resource.h"
#include "videoedit/overlay_lists.h"
#include "videoedit/picture_overlay_values.h"

#include "controls/resources.h"

#include "platform/commdlg.h"
#include "platform/dialog_template.h"
#include "platform/msgbox.h"

namespace {

// With CBS_HASSTRINGS the combo box keeps the item texts itself although its rows are drawn by the
// owner, so text messages still work on these lists.
constexpr DWORD OWNER_DRAWN_LIST = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;

// The tolerance slider and the fill colour button lie on the same spot, from x 248 on.
// OnInitDialog shows one and hides the other by effect kind, so moving one of them usually means
// moving both.
const dialog_template_registration PICTURE_OVERLAY_TEMPLATE{
    {IDD_PICTURE_OVERLAY, "图片叠加", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 335, 391},
    {
        rc::pushbutton("播放", IDC_FX_EDIT_PLAY, 7, 8, 40, 20),
        rc::pushbutton("停止", IDC_FX_EDIT_STOP, 47, 8, 40, 20),
        rc::pushbutton("上幅", IDC_FX_EDIT_PREVIOUS, 87, 8, 40, 20),
        rc::pushbutton("下幅", IDC_FX_EDIT_NEXT, 127, 8, 40, 20),
        rc::pushbutton("确认", IDC_FX_EDIT_CONFIRM, 244, 8, 40, 20),
        rc::pushbutton("放弃", IDC_FX_EDIT_CANCEL, 286, 8, 40, 20),
        rc::ltext("图片", IDC_PICTURE_CAPTION, 7, 34, 20, 9),
        rc::ltext("选择图片", IDC_PICTURE_PATH, 30, 32, 200, 12),
        rc::pushbutton("选择", IDC_PICTURE_CHOOSE, 234, 31, 40, 14),
        rc::ltext("处理方式", IDC_PICTURE_FIT_LABEL, 7, 50, 34, 9),
        rc::combobox(IDC_PICTURE_FIT, 43, 48, 110, 80, OWNER_DRAWN_LIST),
        rc::autocheckbox("选择透明", IDC_PICTURE_KEY, 158, 48, 44, 12, BS_PUSHLIKE),
        rc::ltext("透明色", IDC_PICTURE_KEY_COLOUR, 205, 48, 40, 12),
        rc::control("", IDC_PICTURE_KEY_TOLERANCE, TRACKBAR_CLASS, WS_TABSTOP, 248, 48, 78, 12),
        rc::pushbutton("选择填充色", IDC_PICTURE_FILL_COLOUR, 248, 47, 60, 14),
        rc::ltext("运动方式", IDC_PICTURE_MOTION_LABEL, 7, 66, 34, 9),
        rc::combobox(IDC_PICTURE_MOTION, 43, 64, 110, 92, OWNER_DRAWN_LIST),
        rc::ltext("", IDC_PICTURE_SPEED_TEXT, 158, 64, 40, 12),
        rc::control("", IDC_PICTURE_SPEED, TRACKBAR_CLASS, WS_TABSTOP, 200, 64, 70, 12),
        rc::autocheckbox("运动循环", IDC_PICTURE_LOOP, 274, 64, 52, 12, BS_PUSHLIKE),
        rc::control("Tab1", IDC_FX_EDIT_TABS, "SysTabControl32", 0, 7, 82, 320, 206),
        rc::ltext("图片叠加在单元开始结束选择", IDC_PICTURE_RANGE_CAPTION, 7, 295, 105, 9),
        rc::autocheckbox("编辑", IDC_PICTURE_RANGE_EDIT, 114, 293, 30, 12, BS_PUSHLIKE),
        rc::autocheckbox("开始位置", IDC_PICTURE_RANGE_START, 146, 293, 46, 12, BS_PUSHLIKE),
        rc::autocheckbox("结束位置", IDC_PICTURE_RANGE_END, 194, 293, 46, 12, BS_PUSHLIKE),
        rc::pushbutton("确定", IDC_PICTURE_RANGE_CONFIRM, 242, 293, 30, 12),
        rc::combobox(IDC_PICTURE_RANGE_SCALE, 274, 292, 53, 60, OWNER_DRAWN_LIST),
        rc::ltext("", IDC_PICTURE_RANGE_FRAME, 7, 308, 320, 62, SS_SUNKEN),
    }};

const dialog_template_registration PICTURE_PREVIEW_TEMPLATE{{IDD_PICTURE_PREVIEW, "", WS_CHILD, 0, 0, 314, 190}, {}};

// The values are matched to the members of fxedit_table by position alone. Several neighbours have
// the same type, so two swapped entries would still compile.
const fxedit_table PICTURE_TABLE{
    IDD_PICTURE_OVERLAY,
    CMD_EDIT_PICTURE_OVERLAY,
    IDD_PICTURE_PREVIEW,
    false,
    "  图片位置及大小编辑  ",
    IDC_PLACEMENT_VIEW_PICTURE,
    IDC_PICTURE_RANGE_FRAME,
    IDC_PICTURE_RANGE_EDIT,
    IDC_PICTURE_RANGE_START,
    IDC_PICTURE_RANGE_END,
    IDC_PICTURE_RANGE_CONFIRM,
    IDC_PICTURE_RANGE_SCALE,
    "图片叠加  请按鼠标左键拖动改变位置及大小",
    "图片叠加  请按鼠标左键拖动改变位置及大小",
    "试看选择图片叠加的视频效果",
    "添加或确认修改叠加图片功能并关闭窗口",
    "查看上一幅图片视频叠加效果",
    "查看下一幅图片视频叠加效果",
    "选择叠加  起点%.2f秒 终点%.2f",
    "选择叠加 起点%.2f秒 终点%.2f",
    "开始编辑选择叠加开始结束位置  ",
    "取消编辑选择叠加开始结束位置  ",
    "确认叠加  起点%.2f秒 终点%.2f",
    false,
    false,
    true,
};

constexpr const char* BACKGROUND_HINT = "图形背景  请按鼠标左键拖动改变位置及大小";

// The range is set without a repaint and the position with one, so the slider is not drawn in
// between. The range must come first, because a trackbar forces a position into the range it has
// at that moment.
void slider_look(Cskinslider& s, int lo, int hi, int pos) {
  s.SendMessage(TBM_SETRANGE, FALSE, MAKELPARAM(lo, hi));
  s.SendMessage(TBM_SETPOS, TRUE, pos);
  s.set_thumb_colour(0x0000FF);
  s.set_selection_colour(0xFF3737);
  s.set_channel_colour(0x00FF00);
}

int slider_pos(Cskinslider& s) { return static_cast<int>(s.SendMessage(TBM_GETPOS)); }

}  // namespace

BEGIN_MESSAGE_MAP(Cpictureoverlaydlg, Cfxeditdlg)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

Cpictureoverlaydlg::Cpictureoverlaydlg() : Cfxeditdlg(PICTURE_TABLE) {}

Cpictureoverlaydlg::~Cpictureoverlaydlg() { picover_free_extra(work_effect); }

// The members have no window until this exchange has run, so nothing may be sent to the controls
// before it.
void Cpictureoverlaydlg::DoDataExchange(CDataExchange* dx) {
  Cfxeditdlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_PICTURE_CHOOSE, choose_button_);
  DDX_Control(dx, IDC_PICTURE_FILL_COLOUR, fill_button_);
  DDX_Control(dx, IDC_PICTURE_KEY, key_check_);
  DDX_Control(dx, IDC_PICTURE_LOOP, loop_check_);
  DDX_Control(dx, IDC_PICTURE_FIT, fit_list_);
  DDX_Control(dx, IDC_PICTURE_MOTION, motion_list_);
  DDX_Control(dx, IDC_PICTURE_KEY_TOLERANCE, tolerance_slider_);
  DDX_Control(dx, IDC_PICTURE_SPEED, speed_slider_);
  DDX_Control(dx, IDC_PICTURE_PATH, path_label_);
  DDX_Control(dx, IDC_PICTURE_CAPTION, caption_label_);
  DDX_Control(dx, IDC_PICTURE_FIT_LABEL, fit_label_);
  DDX_Control(dx, IDC_PICTURE_KEY_COLOUR, key_label_);
  DDX_Control(dx, IDC_PICTURE_MOTION_LABEL, motion_label_);
  DDX_Control(dx, IDC_PICTURE_SPEED_TEXT, speed_label_);
  DDX_Control(dx, IDC_PICTURE_RANGE_CAPTION, range_label_);
}

// Handles the clicks and list changes of this dialog's own controls and leaves the rest to the
// base class. The notification code is tested together with the id, since one control can send
// several kinds of notification.
BOOL Cpictureoverlaydlg::OnCommand(WPARAM w, LPARAM l) {
  const UINT id = LOWORD(w), note = HIWORD(w);
  if (note == BN_CLICKED) {
    switch (id) {
      case IDC_PICTURE_CHOOSE: return on_choose_picture(), TRUE;
      case IDC_PICTURE_KEY: return on_key_check(), TRUE;
      case IDC_PICTURE_LOOP: return on_loop_check(), TRUE;
      case IDC_PICTURE_FILL_COLOUR: return on_fill_colour(), TRUE;
      default: break;
    }
  }
  if (note == CBN_SELCHANGE && id == IDC_PICTURE_FIT) return on_fit_mode(), TRUE;
  if (note == CBN_SELCHANGE && id == IDC_PICTURE_MOTION) return on_motion(), TRUE;
  return Cfxeditdlg::OnCommand(w, l);
}

// A null argument shows the current speed, so cur_speed 10 gives "速度10"; otherwise the given words
// are shown. The buffer is filled only in the null case and read only then.
void Cpictureoverlaydlg::set_speed_text(const char* fixed) {
  char text[32];
  if (fixed == nullptr) std::snprintf(text, sizeof text, "速度%d", cur_speed);
  speed_label_.set_text(fixed != nullptr ? fixed : text);
  speed_label_.Invalidate();
}

// Only the background has lists of its own. An animated GIF uses the names of the plain picture,
// so its list rows mean the same as there.
void Cpictureoverlaydlg::fill_lists() {
  const int list_kind = effect_kind == VEFFECT_PICTURE_BACKGROUND ? effect_kind : VEFFECT_PICTURE;
  overlay_fill_list(motion_list_, picover_motion_names(list_kind), cur_motion);
  overlay_fill_list(fit_list_, picover_fit_names(list_kind), cur_fit_mode);
}

// Builds the dialog in a fixed order: frame and controls, default values, work_effect, then pages,
// buttons and range view. The defaults are those of a new effect; show_for_kind replaces them when
// an existing one is modified.
BOOL Cpictureoverlaydlg::OnInitDialog() {
  init_frame();
  caption_label_.set_text_colour(0x1020C0).set_transparent(TRUE);
  fit_label_.set_text_colour(0x1020C0).set_transparent(TRUE);
  motion_label_.set_text_colour(0x1020C0).set_transparent(TRUE);
  key_colour = 0x00FF00;
  cur_key_enabled = 0, cur_key_tolerance = 1, cur_fit_mode = 0, cur_motion = 0, cur_speed = 10, cur_loop = 0;
  init_status_bar(effect_kind == VEFFECT_PICTURE_BACKGROUND ? BACKGROUND_HINT : PICTURE_TABLE.first_hint);
  init_work_effect();
  // Written after init_work_effect so that these defaults are what remains in the record. They
  // must agree with the slider positions set below, tolerance 1 and speed 10.
  work_effect.motion = static_cast<std::uint8_t>(cur_motion);
  work_effect.motion_repeat = static_cast<std::uint8_t>(cur_loop);
  work_effect.motion_period = static_cast<std::uint8_t>(cur_speed);
  work_effect.param1 = cur_fit_mode;
  work_effect.param2 = cur_key_enabled;
  work_effect.param3 = cur_key_tolerance;
  // Pure green has no red or blue part, so it reads the same in both byte orders and needs no
  // colour_swap_rb, unlike other colours.
  work_effect.param4 = 0x00FF00;
  slider_look(tolerance_slider_, 1, 255, 1);
  slider_look(speed_slider_, 4, 255, 10);
  key_label_.set_back_colour(key_colour).set_text_colour(0).set_font_size(12).set_font_3d(TRUE, 0);
  for (Cskinlabel* l : {&path_label_, &speed_label_})
    l->set_back_colour(0xF28420).set_text_colour(0x080808).set_font_size(12).set_font_3d(TRUE, 0);
  key_check_.set_icon(IDI_RANGE_EDIT_IN, IDI_RANGE_EDIT_OUT);
  key_check_.set_tooltip_text("图片叠加的是否透明选择", TRUE);
  loop_check_.set_icon(IDI_RANGE_EDIT_IN, IDI_RANGE_EDIT_OUT);
  loop_check_.set_tooltip_text("图片叠加的是否选择循环运动", TRUE);
  fill_lists();
  // Kinds outside these three get no motion: list, loop and speed are disabled and the label says
  // so. For a stored GIF, show_for_kind disables them later, once its picture is loaded.
  if (effect_kind == VEFFECT_PICTURE || effect_kind == VEFFECT_PICTURE_BACKGROUND || effect_kind == VEFFECT_GIF) {
    motion_list_.EnableWindow(TRUE);
    set_speed_text(nullptr);
  } else {
    motion_list_.EnableWindow(FALSE);
    loop_check_.EnableWindow(FALSE);
    speed_slider_.EnableWindow(FALSE);
    set_speed_text("无运动");
  }
  const char* range_caption = effect_kind == VEFFECT_PICTURE_BACKGROUND ? "背景图像在单元开始结束选择"
                              : effect_kind == VEFFECT_GIF              ? "动画GIF叠加在单元开始结束选择"
                                                                        : "图像叠加在单元开始结束选择";
  range_label_.set_text(range_caption).set_text_colour(0xC42020).set_transparent(TRUE);
  init_preview_page();
  // preview_view is used without a null test, so init_preview_page has to come before this line.
  preview_view->effect_kind = effect_kind;
  // The page gets its owner window and kind before it is added and its view created, so both are
  // already set when that code runs.
  picture_page.owner = m_hWnd;
  picture_page.kind = effect_kind;
  tabs.add_page("  图片显示  ", &picture_page, IDD_PICTURE_PAGE, -1, 0, 0);
  tabs.set_active_page(0);
  picture_page.create_view();
  init_buttons();
  choose_button_.set_icon(IDI_CHOOSE_PICTURE, 0);
  choose_button_.set_tooltip_text("选择需叠加的图片（BMP/JPG/GIF）", TRUE);
  fill_button_.set_tooltip_text("选择背景填充颜色", TRUE);
  // A background has a fill colour where the other kinds have a transparent colour. Hidden
  // controls are disabled as well, which keeps them out of the keyboard's tab order.
  const bool background = effect_kind == VEFFECT_PICTURE_BACKGROUND;
  fill_button_.ShowWindow(background ? SW_SHOW : SW_HIDE);
  fill_button_.EnableWindow(background);
  tolerance_slider_.ShowWindow(background ? SW_HIDE : SW_SHOW);
  tolerance_slider_.EnableWindow(!background);
  key_label_.set_text(background ? "填充色" : "透明色");
  key_check_.ShowWindow(background ? SW_HIDE : SW_SHOW);
  key_check_.EnableWindow(!background);
  init_scale_list();
  create_range_view();
  init_first_frame();
  return TRUE;
}

// Sent to the dialog itself and answered in on_own_command before this returns, so work_effect
// must be up to date before the call. The handler ignores the argument.
void Cpictureoverlaydlg::redraw() { ::SendMessageA(m_hWnd, WM_EDITCMD, CMD_OVERLAY_REDRAW, 33); }

// Makes the overlay in work_effect from the loaded picture at the view's present size; without a
// view the last place_w and place_h are used. key_colour is a COLORREF with red in the low byte,
// while the effect holds 0x00RRGGBB: red 0x0000FF is passed on as 0xFF0000.
void Cpictureoverlaydlg::build_overlay() {
  if (preview_view != nullptr) place_w = preview_view->rect_w, place_h = preview_view->rect_h;
  picover_build(work_effect, picture_page.loaded, place_w, place_h, source_width, source_height, cur_fit_mode,
                colour_swap_rb(key_colour));
}

// Runs its body once, so a later call cannot overwrite what the user has changed since. With
// edit_mode 0 it prepares a new effect, otherwise it loads the stored one into the controls and
// work_effect.
void Cpictureoverlaydlg::show_for_kind() {
  if (shown_once_) return;
  shown_once_ = true;
  if (edit_mode == 0) {
    picture_path.clear();
    // A background is built and drawn even before a picture is chosen; the other kinds wait for
    // one.
    if (effect_kind == VEFFECT_PICTURE_BACKGROUND) {
      build_overlay();
      redraw();
    } else {
      SetWindowText("增加图片叠加效果");
    }
    confirm_button.SetWindowText("添加");
    return;
  }
  // Modify: the stored values into the controls, then the stored picture.
  key_colour = fill_start_colour = colour_swap_rb(static_cast<std::uint32_t>(param4));
  key_label_.set_back_colour(key_colour);
  cur_fit_mode = param1;
  fit_list_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(cur_fit_mode));
  cur_key_enabled = param2 > 0 ? 1 : 0;
  key_check_.set_check(cur_key_enabled, TRUE);
  cur_key_tolerance = param3;
  tolerance_slider_.SendMessage(TBM_SETPOS, TRUE, cur_key_tolerance);
  cur_speed = speed_value;
  const bool gif = effect_kind == VEFFECT_GIF;
  // For a GIF motion_sel holds the frame count, not a list row. With 12 frames the list shows row
  // 0 while cur_motion, and below it work_effect.motion, become 12.
  cur_motion = motion_sel;
  motion_list_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(gif ? 0 : cur_motion));
  cur_loop = !gif && loop_flag > 0 ? 1 : 0;
  loop_check_.set_check(cur_loop, TRUE);
  // Needs cur_speed and cur_motion set, and may change cur_speed. The record is therefore filled
  // after it, with the speed that is really used.
  apply_speed_range();
  work_effect.motion = static_cast<std::uint8_t>(cur_motion);
  work_effect.motion_repeat = static_cast<std::uint8_t>(cur_loop);
  work_effect.motion_period = static_cast<std::uint8_t>(cur_speed);
  work_effect.param1 = cur_fit_mode, work_effect.param2 = cur_key_enabled, work_effect.param3 = cur_key_tolerance;
  work_effect.param4 = param4;
  // Comes after apply_speed_range, which may have written a speed number into the label that a GIF
  // must not show.
  set_speed_text(gif ? "无运动" : nullptr);
  const bool background = effect_kind == VEFFECT_PICTURE_BACKGROUND;
  // A picture or GIF is loaded only if its path has more than 3 characters, while a background
  // always tries. A failed load clears picture_path, so the dialog does not go on naming a file it
  // could not read.
  if (background || picture_path.size() > 3) {
    if (picture_page.load_picture(picture_path.c_str()) > 0) {
      path_label_.set_text(picture_path);
      // The copy is cut to the size of the field and always ends in a zero byte.
      std::snprintf(work_effect.second_video_path, sizeof work_effect.second_video_path, "%s", picture_path.c_str());
      if (!background) {
        build_overlay();
        redraw();
      }
      motion_list_.EnableWindow(!gif);
      loop_check_.EnableWindow(!gif);
      speed_slider_.EnableWindow(!gif);
    } else {
      picture_path.clear();
    }
    // A background is built here whether or not its picture could be loaded, which is why the
    // branch above leaves it out and it is not built twice.
    if (background) {
      build_overlay();
      redraw();
    }
  }
  SetWindowText(background ? "修改图片背景视频叠加效果" : gif ? "修改动画GIF图片叠加效果" : "修改图片叠加效果");
  confirm_button.SetWindowText("修改");
}

// Fits the speed slider to the current kind and motion. If picover_speed_range answers 20 for a
// speed of 10, then cur_speed, motion_period and the label all become 20; an unchanged speed
// leaves them alone. The position is set last, when the new range is in force.
void Cpictureoverlaydlg::apply_speed_range() {
  const picover_speed s = picover_speed_range(effect_kind, cur_motion, cur_speed);
  speed_slider_.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(s.min, s.max));
  if (s.speed != cur_speed) {
    cur_speed = s.speed;
    work_effect.motion_period = static_cast<std::uint8_t>(cur_speed);
    set_speed_text(nullptr);
  }
  speed_slider_.SendMessage(TBM_SETPOS, TRUE, cur_speed);
}

void Cpictureoverlaydlg::on_choose_picture() {
  CFileDialog dialog(TRUE, nullptr, "*.BMP;*.JPG;*.GIF", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                     "图片|*.JPG;*.GIF;*.BMP|All|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  choose_picture(dialog.GetPathName());
}

// Loads first and changes the dialog's state only after success, so a file that cannot be opened
// leaves kind, path and overlay settings as they were.
void Cpictureoverlaydlg::choose_picture(const char* path) {
  if (picture_page.load_picture(path) <= 0) {
    MessageBoxA(m_hWnd, "图形打开失败", PICTURE_OPEN_CAPTION, MB_OK);
    return;
  }
  picture_path = path;
  path_label_.set_text(picture_path);
  path_label_.Invalidate();
  const int n = picture_page.loaded.anim_count;
  const int was = effect_kind;
  // The number of frames decides whether the effect becomes a GIF or a plain picture, and
  // work_effect.kind must follow before the overlay is built.
  effect_kind = picover_kind_after_load(effect_kind, n);
  work_effect.kind = effect_kind;
  // Set before switch_kind, which copies the frame count from motion_sel into work_effect.motion.
  if (effect_kind == VEFFECT_GIF) motion_sel = n;
  if (effect_kind != was) {
    if (effect_kind == VEFFECT_PICTURE) motion_sel = 0;
    // Only a real change of kind resets the motion controls; choosing another picture of the same
    // kind keeps the user's motion, loop and speed.
    switch_kind();
  }
  build_overlay();
  redraw();
}

// Adapts controls and record to the new effect_kind. A GIF locks the motion controls and stores
// its frame count as the motion; any other kind starts again with no loop, motion 0 and speed 10.
void Cpictureoverlaydlg::switch_kind() {
  if (effect_kind == VEFFECT_GIF) {
    motion_list_.SendMessage(CB_SETCURSEL, 0);
    cur_motion = 0;
    work_effect.motion = static_cast<std::uint8_t>(motion_sel);
    motion_list_.EnableWindow(FALSE);
    loop_check_.EnableWindow(FALSE);
    speed_slider_.EnableWindow(FALSE);
    set_speed_text("动画无运动");
    SetWindowText("修改动画GIF图片叠加效果");
    return;
  }
  // The mirrored, handed-over and recorded values are reset together, because each set is read at
  // a different time: by the handlers, at the end and by the preview.
  cur_loop = 0, cur_motion = 0, cur_speed = 10;
  motion_sel = 0, loop_flag = 0, speed_value = 10;
  work_effect.motion = 0, work_effect.motion_repeat = 0, work_effect.motion_period = 10;
  overlay_fill_list(motion_list_, picover_motion_names(VEFFECT_PICTURE), 0);
  motion_list_.EnableWindow(TRUE);
  loop_check_.EnableWindow(TRUE);
  loop_check_.set_check(0, TRUE);
  speed_slider_.EnableWindow(TRUE);
  speed_slider_.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(4, 255));
  speed_slider_.SendMessage(TBM_SETPOS, TRUE, 10);
  set_speed_text(nullptr);
  SetWindowText("修改图片叠加效果");
}

// Without a picture the choice is only remembered in cur_fit_mode, and the next build_overlay uses
// it.
void Cpictureoverlaydlg::on_fit_mode() {
  cur_fit_mode = static_cast<int>(fit_list_.SendMessage(CB_GETCURSEL));
  if (!has_picture()) return;
  build_overlay();
  work_effect.param1 = param1 = cur_fit_mode;
  redraw();
}

void Cpictureoverlaydlg::on_motion() {
  cur_motion = static_cast<int>(motion_list_.SendMessage(CB_GETCURSEL));
  // The new motion may allow a different speed range, so the speed is adjusted before anything is
  // drawn.
  apply_speed_range();
  work_effect.motion = static_cast<std::uint8_t>(cur_motion);
  if (!has_picture()) return;
  build_overlay();
  redraw();
}

// Only the flag in the record changes; the overlay picture is not cut again. The flag is stored
// even without a picture, so that it applies to one chosen later.
void Cpictureoverlaydlg::on_key_check() {
  cur_key_enabled = key_check_.get_check() ? 1 : 0;
  work_effect.param2 = cur_key_enabled;
  if (has_picture()) redraw();
}

void Cpictureoverlaydlg::on_loop_check() {
  cur_loop = loop_check_.get_check() ? 1 : 0;
  work_effect.motion_repeat = static_cast<std::uint8_t>(cur_loop);
  redraw();
}

// Tells the sliders apart by window handle and reads the position from the slider itself, since
// pos carries a position only for thumb messages. Without a picture a tolerance change is not
// recorded here; hand_over reads the slider again.
void Cpictureoverlaydlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  const HWND from = bar != nullptr ? bar->m_hWnd : nullptr;
  if (from == tolerance_slider_.m_hWnd && has_picture()) {
    cur_key_tolerance = slider_pos(tolerance_slider_);
    work_effect.param3 = cur_key_tolerance;
    redraw();
  } else if (from == speed_slider_.m_hWnd) {
    cur_speed = slider_pos(speed_slider_);
    work_effect.motion_period = static_cast<std::uint8_t>(cur_speed);
    set_speed_text(nullptr);
    redraw();
  }
  Cfxeditdlg::OnHScroll(code, pos, bar);
}

// Orange RGB(255, 128, 0) is 0x0080FF as a COLORREF and is sent as 0xFF8000. The command's handler
// turns it back, rebuilds the overlay and stores the colour, so cancelling the colour dialog
// changes nothing.
void Cpictureoverlaydlg::on_fill_colour() {
  CColorDialog dialog(fill_start_colour, CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  key_colour = dialog.GetColor();
  ::SendMessageA(m_hWnd, WM_EDITCMD, CMD_OVERLAY_FILL_COLOR, static_cast<LPARAM>(colour_swap_rb(key_colour)));
}

// Answers the three overlay commands and returns true if the code was one of them, false for a
// code that is not in the table.
bool Cpictureoverlaydlg::on_own_command(WPARAM code, LPARAM argument) {
  using D = Cpictureoverlaydlg;
  // The key colour taken from the picture point x * 65536 + y.
  static constexpr auto pick_colour = [](D& d, UINT, LPARAM point) {
    // The point (100, 50) arrives as 6553650: divided by 65536 it gives 100, with the remainder
    // 50.
    const int x = static_cast<int>(point / 65536), y = static_cast<int>(point % 65536);
    const Crgbimage* p = d.picture_page.loaded.picture.get();
    // Leaves the colour as it was when no picture is loaded or the point lies outside it, since
    // the pixel is read straight from the buffer below.
    if (p == nullptr || x < 0 || y < 0 || x >= p->width || y >= p->height) return;
    // Rows are stride bytes apart, which need not be three times the width. The pixel is stored
    // blue, green, red, hence the reversed indexes in RGB.
    const BYTE* q = p->data.data() + static_cast<std::size_t>(y) * p->stride + 3 * x;
    d.key_colour = RGB(q[2], q[1], q[0]);
    d.key_label_.set_back_colour(d.key_colour);
    d.key_label_.Invalidate();
    d.work_effect.param4 = d.param4 = static_cast<int>(colour_swap_rb(d.key_colour));
    d.render_preview(d.cur_frame >= 0);
  };
  // The fill colour 0x00RRGGBB, the overlay built again at the view's rectangle.
  static constexpr auto fill_colour = [](D& d, UINT, LPARAM colour) {
    d.fill_start_colour = colour_swap_rb(static_cast<std::uint32_t>(colour));
    // build_overlay reads key_colour, so it must hold the new colour before the overlay is built.
    d.key_colour = d.fill_start_colour;
    if (d.preview_view != nullptr) {
      // build_overlay refreshes only the width and height from the view, so the corner is taken
      // here as well.
      d.place_x = d.preview_view->rect_x, d.place_y = d.preview_view->rect_y;
      d.place_w = d.preview_view->rect_w, d.place_h = d.preview_view->rect_h;
    }
    d.build_overlay();
    d.key_label_.set_back_colour(d.key_colour);
    d.key_label_.Invalidate();
    d.work_effect.param4 = d.param4 = static_cast<int>(colour);
    d.render_preview(d.cur_frame >= 0);
  };
  static constexpr command_row<D> COMMANDS[] = {
      {CMD_OVERLAY_REDRAW, [](D& d, UINT, LPARAM) { d.render_preview(d.cur_frame >= 0); }},
      {CMD_OVERLAY_PICK_COLOR, pick_colour},
      {CMD_OVERLAY_FILL_COLOR, fill_colour},
  };
  return dispatch_command(COMMANDS, *this, UINT(code), argument, false) != command_result::unknown;
}

// A new rectangle: the overlay picture is cut again to its size.
void Cpictureoverlaydlg::take_parameters() { build_overlay(); }

// True stops the action after telling the user that a picture is missing. Playing is let through
// without one, as the unit can be watched before a choice is made.
bool Cpictureoverlaydlg::refuse(LPARAM action) {
  if (action == EDITACT_PLAY || has_picture()) return false;
  MessageBoxA(m_hWnd, "没有选择图片 无法实现图片叠加", "QuvelFLV编辑器图片 叠加", MB_OK);
  return true;
}

// Copies the settings into the members the dialog was opened with. Tolerance and speed are read
// from the sliders, because a tolerance moved before a picture was chosen never reached
// cur_key_tolerance. param4 already has the stored byte order.
void Cpictureoverlaydlg::hand_over() {
  param1 = cur_fit_mode;
  param2 = cur_key_enabled;
  param3 = slider_pos(tolerance_slider_);
  param4 = work_effect.param4;
  // Mirrors show_for_kind, which expects the frame count in motion_sel for a GIF and the list row
  // for the other kinds.
  motion_sel = effect_kind == VEFFECT_GIF ? picture_page.loaded.anim_count : cur_motion;
  speed_value = slider_pos(speed_slider_);
  loop_flag = loop_check_.get_check() ? 1 : 0;
}

// FALSE locks the choose button, so a new picture cannot be picked with it and replace the overlay
// until it is enabled again.
void Cpictureoverlaydlg::enable_for_playback(BOOL on) { choose_button_.EnableWindow(on); }
