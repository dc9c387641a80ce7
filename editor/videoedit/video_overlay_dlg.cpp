/*
 * Edits a second video laid over the unit's picture. Two pages hold the choices: range_page the
 * stretch of the unit, source_page the overlaid clip and its frame list. OnInitDialog gives the
 * request to the pages and reads back what they settled; take_parameters later collects the range,
 * part and rectangle again, and render_effect draws work_effect onto a frame. The frame list in
 * work_effect is copied from the source page, again when the source changes or a play begins, and
 * is freed with the dialog.
 */
#include "videoedit/video_overlay_dlg.h"

#include <cstdio>

#include "shared/resource.h"
#include "effects/veffect_render.h"
#include "project/project_tables.h"
#include "videoedit/overlay_lists.h"
#include "videoedit/second_video_values.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

namespace {

constexpr DWORD OWNER_DRAWN_LIST = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;

// The frame's tab (1000) holds the preview; the pages have their own tab.
const dialog_template_registration SECOND_VIDEO_TEMPLATE{
    {IDD_SECOND_VIDEO, "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 333, 389},
    {
        rc::pushbutton("播放", IDC_FX_EDIT_PLAY, 7, 8, 40, 20),
        rc::pushbutton("停止", IDC_FX_EDIT_STOP, 47, 8, 40, 20),
        rc::pushbutton("上幅", IDC_FX_EDIT_PREVIOUS, 87, 8, 40, 20),
        rc::pushbutton("下幅", IDC_FX_EDIT_NEXT, 127, 8, 40, 20),
        rc::pushbutton("确认", IDC_FX_EDIT_CONFIRM, 244, 8, 40, 20),
        rc::pushbutton("放弃", IDC_FX_EDIT_CANCEL, 286, 8, 40, 20),
        rc::ltext("运动方式", IDC_SECOND_VIDEO_MOTION_LABEL, 7, 34, 32, 9),
        rc::combobox(IDC_SECOND_VIDEO_MOTION, 45, 32, 145, 92, OWNER_DRAWN_LIST),
        rc::ltext("", IDC_SECOND_VIDEO_SPEED_TEXT, 194, 32, 40, 12),
        rc::control("", IDC_SECOND_VIDEO_SPEED, TRACKBAR_CLASS, WS_TABSTOP, 238, 34, 30, 11),
        rc::autocheckbox("运动循环", IDC_SECOND_VIDEO_LOOP, 271, 34, 52, 12, BS_PUSHLIKE),
        rc::control("", IDC_FX_EDIT_TABS, "SysTabControl32", 0, 7, 51, 319, 200),
        rc::control("", IDC_SECOND_VIDEO_PREVIEW_TABS, "SysTabControl32", 0, 7, 253, 319, 121),
    }};

const dialog_template_registration SECOND_VIDEO_PREVIEW_TEMPLATE{
    {IDD_SECOND_VIDEO_PREVIEW, "", WS_CHILD, 0, 0, 314, 184}, {}};

// Filled by position: the six zeros hold the places of the range control ids, and dropping one
// would shift the entries after it.
const fxedit_table SECOND_VIDEO_TABLE{
    IDD_SECOND_VIDEO,
    CMD_EDIT_SECOND_VIDEO,
    IDD_SECOND_VIDEO_PREVIEW,
    false,
    "  视频叠加位置及大小调整  ",
    IDC_PLACEMENT_VIEW,
    0,
    0,
    0,
    0,
    0,
    0,  // the range controls live on the pages
    "视频叠加 请按鼠标左键拖动改变位置及大小",
    "视频叠加 按鼠标左键拖动改变位置及大小",
    "试看视频叠加的视频效果",
    "添加或确认修改视频叠加并关闭窗口",
    "查看上一幅视频叠加效果",
    "查看下一幅视频叠加效果",
    "",
    "",
    "",
    "",
    "",
    true,
    false,
    false,
};

}  // namespace

BEGIN_MESSAGE_MAP(Cvideooverlaydlg, Cfxeditdlg)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

Cvideooverlaydlg::Cvideooverlaydlg() : Cfxeditdlg(SECOND_VIDEO_TABLE) { effect_kind = VEFFECT_SECOND_VIDEO; }

Cvideooverlaydlg::~Cvideooverlaydlg() { free_overlay_frames(); }

void Cvideooverlaydlg::DoDataExchange(CDataExchange* dx) {
  Cfxeditdlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SECOND_VIDEO_MOTION, motion_list_);
  DDX_Control(dx, IDC_SECOND_VIDEO_SPEED, speed_slider_);
  DDX_Control(dx, IDC_SECOND_VIDEO_LOOP, loop_check_);
  DDX_Control(dx, IDC_SECOND_VIDEO_MOTION_LABEL, motion_label_);
  DDX_Control(dx, IDC_SECOND_VIDEO_SPEED_TEXT, speed_label_);
  DDX_Control(dx, IDC_SECOND_VIDEO_PREVIEW_TABS, pages);
}

// Each test needs both the notification code and the control id, since a combo box sends other
// codes too; those go on to the base. The comma runs the handler and then reports the message as
// handled.
BOOL Cvideooverlaydlg::OnCommand(WPARAM w, LPARAM l) {
  if (HIWORD(w) == CBN_SELCHANGE && LOWORD(w) == IDC_SECOND_VIDEO_MOTION) return on_motion(), TRUE;
  if (HIWORD(w) == BN_CLICKED && LOWORD(w) == IDC_SECOND_VIDEO_LOOP) return on_loop(), TRUE;
  return Cfxeditdlg::OnCommand(w, l);
}

// A record of another kind changes nothing and leaves the present frames in place.
void Cvideooverlaydlg::copy_overlay_frames(const veffect_rec& from) {
  if (from.kind != VEFFECT_SECOND_VIDEO) return;
  work_effect.kind = VEFFECT_SECOND_VIDEO;
  second_video_copy_frames(work_effect, from);
}

void Cvideooverlaydlg::free_overlay_frames() { second_video_free_frames(work_effect); }

// Anything but a positive motion, including the -1 of an empty selection, shows the no-motion
// text.
void Cvideooverlaydlg::set_speed_text() {
  char text[32];
  std::snprintf(text, sizeof text, "速度%d", cur_speed);
  speed_label_.set_text(cur_motion > 0 ? text : "无运动");
  speed_label_.Invalidate();
}

BOOL Cvideooverlaydlg::OnInitDialog() {
  init_frame();
  init_status_bar(SECOND_VIDEO_TABLE.first_hint);
  cur_motion = 0, cur_speed = 10, cur_loop = 0;
  init_work_effect();
  work_effect.kind = VEFFECT_SECOND_VIDEO;
  pages.set_background_bitmap(IDB_SKIN_BACKGROUND);
  // The request is stored in the pages before they are added, so it is there however early they
  // start to use it.
  range_page.slot_index = source_page.slot_index = slot_index;
  range_page.unit_index = source_page.unit_index = unit_index;
  range_page.file_index = source_page.file_index = file_index;
  range_page.edit_mode = source_page.edit_mode = edit_mode;
  range_page.start_frame = start_frame;
  range_page.end_frame = end_frame;
  source_page.source_path = source_path;
  source_page.prev_first = param1, source_page.prev_end = param2, source_page.prev_first_ms = param3;
  pages.add_page("  原始视频  ", &range_page, IDD_SECOND_VIDEO_RANGE, -1, 0, 0);
  pages.add_page("  叠加视频  ", &source_page, IDD_SECOND_VIDEO_SOURCE, -1, 0, 0);
  pages.set_active_page(0);
  // The pages get this window's handle only after they were added, so the dialog itself fetches
  // what they settled: the range just below, the frame list and path after init_preview_page.
  range_page.dialog_hwnd = source_page.dialog_hwnd = m_hWnd;
  start_frame = range_page.start_frame;
  end_frame = range_page.end_frame;
  cur_frame = range_page.cur_frame;
  init_buttons();
  motion_label_.set_text_colour(0xC42020).set_transparent(TRUE);
  speed_label_.set_back_colour(0xF28420).set_text_colour(0x080808).set_font_size(12).set_font_3d(TRUE, 0);
  loop_check_.set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  loop_check_.set_tooltip_text("视频叠加的是否选择循环运动", TRUE);
  overlay_fill_list(motion_list_, second_video_motion_names(), 0);
  // The upper limit of 255 keeps the speed within the one-byte motion_period; MAKELPARAM takes the
  // lower limit first. FALSE skips a redraw here, as the next message redraws anyway.
  speed_slider_.SendMessage(TBM_SETRANGE, FALSE, MAKELPARAM(4, 255));
  speed_slider_.SendMessage(TBM_SETPOS, TRUE, cur_speed);
  speed_slider_.set_thumb_colour(0x0000FF);
  speed_slider_.set_selection_colour(0xFF3737);
  speed_slider_.set_channel_colour(0x00FF00);
  char text[32];
  std::snprintf(text, sizeof text, "速度%d", cur_speed);
  speed_label_.set_text(text);
  init_preview_page();
  copy_overlay_frames(source_page.source_effect);
  source_path = source_page.source_path;
  range_view_hwnd = range_page.picker != nullptr ? range_page.picker->m_hWnd : nullptr;
  SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, 1);
  return TRUE;
}

// When adding, only the caption is set. When modifying, the request's motion, loop and speed go to
// the controls and into the record.
void Cvideooverlaydlg::show_for_kind() {
  SetWindowText(edit_mode != 0 ? "修改并编辑二路视频" : "增加二路视频");
  if (edit_mode == 0) return;
  cur_motion = motion_sel;
  motion_list_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(cur_motion));
  cur_loop = loop_flag > 0 ? 1 : 0;
  loop_check_.set_check(cur_loop, TRUE);
  cur_speed = speed_value;
  if (cur_motion > 0) {
    speed_slider_.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(4, 255));
    speed_slider_.SendMessage(TBM_SETPOS, TRUE, cur_speed);
  }
  set_speed_text();
  work_effect.motion = static_cast<std::uint8_t>(cur_motion);
  work_effect.motion_repeat = static_cast<std::uint8_t>(cur_loop);
  work_effect.motion_period = static_cast<std::uint8_t>(cur_speed);
}

// The position update: the part, the range and the rectangle from the pages and the view.
void Cvideooverlaydlg::take_parameters() {
  work_effect.param1 = source_page.source_effect.param1;
  work_effect.param2 = source_page.source_effect.param2;
  work_effect.param3 = source_page.source_effect.param3;
  work_effect.param4 = 0;
  start_frame = range_page.start_frame;
  end_frame = range_page.end_frame;
  if (preview_view != nullptr) {
    place_x = preview_view->rect_x, place_y = preview_view->rect_y;
    place_w = preview_view->rect_w, place_h = preview_view->rect_h;
  }
  // The range is half-open: with 50 to 100, frame 99 stays, while frame 100 leads to
  // find_first_frame(50, 100). An empty range leaves cur_frame alone.
  if ((cur_frame < start_frame || cur_frame >= end_frame) && start_frame < end_frame)
    find_first_frame(start_frame, end_frame);
}

// With frame_time giving 2000 at the range's start and 3500 at cur_frame, pos is 1500, so the
// overlay's timing does not depend on where the range lies in the unit.
void Cvideooverlaydlg::render_effect(Crgbimage& picture) {
  // The second video is placed by the time since the range's start.
  const int pos = static_cast<int>(frame_time(cur_frame) - frame_time(start_frame));
  veffect_apply(work_effect, 0, picture, pos, 0);
}

// Looks the command up in a table of handlers without captures, each given the dialog as d. False
// means the command is not in the table, which leaves it to the caller.
bool Cvideooverlaydlg::on_own_command(WPARAM code, LPARAM argument) {
  using D = Cvideooverlaydlg;
  static constexpr command_row<D> COMMANDS[] = {
      {CMD_OVERLAY_REDRAW, [](D& d, UINT, LPARAM) { d.render_preview(d.cur_frame >= 0); }},
      {CMD_OVERLAY_SOURCE_CHANGED,
       [](D& d, UINT, LPARAM) {
         d.copy_overlay_frames(d.source_page.source_effect);
         d.source_path = d.source_page.source_path;
       }},
      {CMD_OVERLAY_EXTRACTING,
       [](D& d, UINT, LPARAM state) {
         // State 1 locks the stop button along with the other controls, 2 unlocks both, and other
         // values do nothing.
         if (state == 1) {
           d.enable_playback_controls(FALSE);
           d.stop_button.EnableWindow(FALSE);
         } else if (state == 2) {
           d.enable_playback_controls(TRUE);
           d.stop_button.EnableWindow(TRUE);
         }
       }},
      {CMD_EDIT_PLAYBACK,
       [](D& d, UINT, LPARAM state) {
         // Here state 1 leaves the stop button as it is, so a running playback can still be ended;
         // state 2 enables it and redraws the window.
         if (state == 1) {
           d.enable_playback_controls(FALSE);
         } else if (state == 2) {
           d.enable_playback_controls(TRUE);
           d.stop_button.EnableWindow(TRUE);
           d.Invalidate(TRUE);
         }
       }},
  };
  return dispatch_command(COMMANDS, *this, UINT(code), argument, false) != command_result::unknown;
}

// Play, confirm, cancel, previous and next go with the pages' range controls.
void Cvideooverlaydlg::enable_for_playback(BOOL on) {
  range_edit_button.EnableWindow(FALSE);
  lock_pages(on ? FALSE : TRUE);
}

void Cvideooverlaydlg::lock_pages(BOOL locked) {
  range_page.lock(locked);
  source_page.lock(locked);
}

// A play takes the source page's newest frame list first.
bool Cvideooverlaydlg::refuse(LPARAM action) {
  // Taken only while nothing plays, so the frame list is not exchanged under a playback. The
  // result is false for any action, so none is turned down.
  if (action == EDITACT_PLAY && g_playing == 0) copy_overlay_frames(source_page.source_effect);
  return false;
}

// The params come from work_effect, which take_parameters fills from the source page, so that must
// have run after the last change. Range and path are read from the pages directly.
void Cvideooverlaydlg::hand_over() {
  param1 = work_effect.param1;
  param2 = work_effect.param2;
  param3 = work_effect.param3;
  param4 = work_effect.param4;
  motion_sel = cur_motion;
  speed_value = static_cast<int>(speed_slider_.SendMessage(TBM_GETPOS));
  loop_flag = loop_check_.get_check() ? 1 : 0;
  start_frame = range_page.start_frame;
  end_frame = range_page.end_frame;
  source_path = source_page.source_path;
}

// The slider goes back to cur_speed first. With a motion chosen that position is read back into
// the record; with 0 the old period stays, so the speed survives a change to no motion and back.
void Cvideooverlaydlg::on_motion() {
  cur_motion = static_cast<int>(motion_list_.SendMessage(CB_GETCURSEL));
  speed_slider_.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(4, 255));
  speed_slider_.SendMessage(TBM_SETPOS, TRUE, cur_speed);
  work_effect.motion = static_cast<std::uint8_t>(cur_motion);
  if (cur_motion != 0) {
    cur_speed = static_cast<int>(speed_slider_.SendMessage(TBM_GETPOS));
    work_effect.motion_period = static_cast<std::uint8_t>(cur_speed);
  }
  set_speed_text();
  // The table's row for this command ignores the argument, so 33 has no effect there.
  SendMessage(WM_EDITCMD, CMD_OVERLAY_REDRAW, 33);
}

void Cvideooverlaydlg::on_loop() {
  cur_loop = loop_check_.get_check() ? 1 : 0;
  work_effect.motion_repeat = static_cast<std::uint8_t>(cur_loop);
  SendMessage(WM_EDITCMD, CMD_OVERLAY_REDRAW, 33);
}

// The speed is taken over whatever the motion is, so with motion 0 a drag to 40 still sets
// motion_period to 40.
void Cvideooverlaydlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar != nullptr && bar->m_hWnd == speed_slider_.m_hWnd) {
    cur_speed = static_cast<int>(speed_slider_.SendMessage(TBM_GETPOS));
    work_effect.motion_period = static_cast<std::uint8_t>(cur_speed);
    char text[32];
    std::snprintf(text, sizeof text, "速度%d", cur_speed);
    speed_label_.set_text(text);
    speed_label_.Invalidate();
    SendMessage(WM_EDITCMD, CMD_OVERLAY_REDRAW, 33);
  }
  Cfxeditdlg::OnHScroll(code, pos, bar);
}
