/*
 * Runs the modal editor for one unit's video effects. OnInitDialog copies the unit into data,
 * builds the sound levels, renders the strips at once or in a worker, then creates the rows of the
 * left column and the hidden display. The menu commands open a parameter dialog for a new effect,
 * zooming rebuilds the levels, and show_frame draws one frame at full size. The worker and the
 * playback read the same data, so changes made while they run go through hold_lists, and both are
 * stopped before the window's end frees it. finish writes the working list back only on confirm.
 */
#include "videoedit/video_edit_dlg.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "effects/rgbimage_gdi.h"
#include "effects/veffect_render.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "videoedit/effect_list_ops.h"
#include "videoedit/effect_reports.h"
#include "videoedit/fx_edit_links.h"
#include "videoedit/my_pic_scroll_view.h"
#include "videoedit/overlay_editor_links.h"
#include "videoedit/video_edit_display.h"
#include "videoedit/video_edit_out_view.h"
#include "views/flv_audio_wnd.h"
#include "views/my_scroll_view.h"
#include "outputui/progress_dlg.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The toolbar over the left column and the timeline; the status and progress lines under them.
// The left column is as wide as a range strip (110 units), so that no strip is cut off.
const dialog_template_registration VIDEO_EDIT_TEMPLATE{
    {IDD_VIDEO_EDIT, "视频编辑", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 454, 289},
    {
        rc::pushbutton("增加效果", IDC_VIDEO_EDIT_ADD_ADJUSTMENT, 8, 11, 56, 22),
        rc::pushbutton("增加叠加", IDC_VIDEO_EDIT_ADD_OVERLAY, 64, 11, 56, 22),
        rc::pushbutton("增加图形", IDC_VIDEO_EDIT_ADD_SHAPE, 120, 11, 56, 22),
        rc::pushbutton("显示", IDC_VIDEO_EDIT_DISPLAY, 241, 11, 40, 22),
        rc::pushbutton("放大", IDC_VIDEO_EDIT_ZOOM_IN, 282, 11, 40, 22),
        rc::pushbutton("缩小", IDC_VIDEO_EDIT_ZOOM_OUT, 322, 11, 40, 22),
        rc::pushbutton("确认", IDC_VIDEO_EDIT_CONFIRM, 366, 11, 40, 22),
        rc::pushbutton("放弃", IDC_VIDEO_EDIT_CANCEL, 405, 11, 40, 22),
        rc::ltext("", IDC_VIDEO_EDIT_ROW_AREA, 7, 38, 111, 231, WS_BORDER),
        rc::ltext("", IDC_VIDEO_EDIT_TIMELINE_AREA, 118, 38, 329, 231, WS_BORDER),
        rc::ltext("", IDC_VIDEO_EDIT_STATUS, 7, 270, 353, 12),
        rc::ltext("", IDC_VIDEO_EDIT_PROGRESS, 363, 270, 84, 12),
        // Behind the buttons.
        rc::ltext("", IDC_VIDEO_EDIT_BUTTON_BAR, 7, 9, 440, 26),
    }};

// Row colours of the rows after row 0, by (r - 1) mod 4.
constexpr COLORREF ROW_COLOURS[4] = {0x20FFFF, 0x20FF20, 0xFFFF20, 0xFF2020};
// COLORREF is 0x00BBGGRR, so this is red 0x19, green 0x5C, blue 0xE8.
constexpr COLORREF SOURCE_ROW_COLOUR = 0xE85C19;

// GetWindowRect answers in screen coordinates; MoveWindow and Create for a child need them
// relative to the client area. The id must be that of a control in the template.
RECT client_rect_of(CWnd& window, UINT id) {
  RECT r{};
  window.GetDlgItem(int(id))->GetWindowRect(&r);
  window.ScreenToClient(&r);
  return r;
}

// Takes the stock GUI font's description and changes only its height. A positive lfHeight is the
// height of the character cell, not of the letters alone.
void default_gui_font(CFont& font, int height) {
  LOGFONTA f{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof f, &f);
  f.lfHeight = height;
  font.CreateFontIndirect(&f);
}

// Does nothing when there is no progress dialog. UpdateWindow paints it at once, because the
// message loop does not run while OnInitDialog is working.
void progress_line(const char* text, int overall) {
  Cprogressdialog* p = g_progress_dlg;
  if (p == nullptr) return;
  p->status_line.set_text(text);
  p->overall_bar.SendMessage(PBM_SETPOS, WPARAM(overall));
  ::UpdateWindow(p->m_hWnd);
}

}  // namespace

// Indexed by the EFFECT_DIALOG_ constants, so the order here must follow their values. The null
// first entry makes open_add_dialog return false for that index.
std::array<effect_editor_opener, 6> Cvideoeditdlg::editor_openers{
    nullptr, open_video_fx_editor, open_shape_editor, open_picture_editor, open_second_video_editor, open_text_editor};

BEGIN_MESSAGE_MAP(Cvideoeditdlg, Cskindialog)
ON_BN_CLICKED(IDC_VIDEO_EDIT_CANCEL, on_cancel)
ON_BN_CLICKED(IDC_VIDEO_EDIT_ZOOM_IN, on_zoom_in)
ON_BN_CLICKED(IDC_VIDEO_EDIT_ZOOM_OUT, on_zoom_out)
ON_BN_CLICKED(IDC_VIDEO_EDIT_CONFIRM, on_confirm)
ON_BN_CLICKED(IDC_VIDEO_EDIT_DISPLAY, on_display)
ON_COMMAND_RANGE(ID_VFX_RGB, ID_VFX_BLUR, on_add_effect)
ON_COMMAND_RANGE(ID_VFX_FADE_IN, ID_VFX_FADE_OUT, on_add_effect)
ON_COMMAND_RANGE(ID_VFX_ADD_PICTURE, ID_VFX_ADD_PICTURE, on_add_picture)
ON_COMMAND_RANGE(ID_VFX_ADD_PICTURE_BACKGROUND, ID_VFX_ADD_PICTURE_BACKGROUND, on_add_picture)
ON_COMMAND(ID_VFX_ADD_TEXT, on_add_text)
ON_COMMAND(ID_VFX_ADD_SECOND_VIDEO, on_add_second_video)
ON_COMMAND_RANGE(ID_VFX_SHAPE_LINE, ID_VFX_SHAPE_FILLED_RECTANGLE, on_add_shape)
ON_MESSAGE(WM_EDITCMD, on_window_editcmd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

Cvideoeditdlg::Cvideoeditdlg(CWnd* parent) : Cskindialog(IDD_VIDEO_EDIT, parent) {
  // Close takes the same path as the cancel button. The layout callback stores the new state
  // first, because layout() chooses its rectangles by maximised.
  caption_buttons_ = skin_button_set::resizable();
  caption_buttons_.on_close = [this] { on_cancel(); };
  caption_buttons_.on_layout = [this](bool on) {
    maximised = on ? 1 : 0;
    layout();
  };
}

// The playback ends before the preview record it reads is freed, and the worker before the members
// it reads are destroyed. This holds also for an object whose window was never created.
Cvideoeditdlg::~Cvideoeditdlg() {
  stop_playback();
  stop_worker();
  effect_preview_free(preview_effect);
}

// Whatever way the window goes, nothing it started may still read its data.
void Cvideoeditdlg::OnDestroy() {
  g_playing = 0;
  stop_playback();
  stop_worker();
  close_editors();
  destroy_display();
  destroy_rows();
  // WM_DESTROY reaches this window before its children, so the timeline's window still exists and
  // its DC can be returned.
  if (timeline != nullptr && timeline->draw_dc != nullptr) {
    ::ReleaseDC(timeline->m_hWnd, timeline->draw_dc);
    timeline->draw_dc = nullptr;
  }
  if (timeline != nullptr) timeline->set_data(nullptr);
  // With the pointers null, layout, move_rows, rebuild_rows, rebuild_levels and the zoom handlers
  // return at once if a late message still calls them.
  timeline = nullptr;
  row_panel = nullptr;
  Cskindialog::OnDestroy();
}

// Ties the members to their template controls, which has to happen before OnInitDialog styles
// them. frame_label is the bar behind the toolbar buttons.
void Cvideoeditdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_VIDEO_EDIT_BUTTON_BAR, frame_label);
  DDX_Control(dx, IDC_VIDEO_EDIT_STATUS, status_label);
  DDX_Control(dx, IDC_VIDEO_EDIT_PROGRESS, progress_label);
  DDX_Control(dx, IDC_VIDEO_EDIT_ADD_ADJUSTMENT, add_effect_button);
  DDX_Control(dx, IDC_VIDEO_EDIT_ADD_OVERLAY, add_overlay_button);
  DDX_Control(dx, IDC_VIDEO_EDIT_ADD_SHAPE, add_shape_button);
  DDX_Control(dx, IDC_VIDEO_EDIT_DISPLAY, display_button);
  DDX_Control(dx, IDC_VIDEO_EDIT_ZOOM_IN, zoom_in_button);
  DDX_Control(dx, IDC_VIDEO_EDIT_ZOOM_OUT, zoom_out_button);
  DDX_Control(dx, IDC_VIDEO_EDIT_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_VIDEO_EDIT_CANCEL, cancel_button);
}

// Returns the owning pointer itself by reference, so that close_editor can reset it and
// open_add_dialog can assign to it. A value without a case of its own means the effect dialog.
std::unique_ptr<effect_editor_link>& Cvideoeditdlg::editor_of(int which) {
  switch (which) {
    case EFFECT_DIALOG_PICTURE: return picture_dlg;
    case EFFECT_DIALOG_TEXT: return text_dlg;
    case EFFECT_DIALOG_SHAPE: return shape_dlg;
    case EFFECT_DIALOG_SECOND_VIDEO: return second_video_dlg;
    default: return effect_dlg;
  }
}

// A row outside the list gives an empty name. show_frame relies on this for a = -1, where no
// effect is applied and the caption has no name to show.
std::string Cvideoeditdlg::effect_name(int row) const {
  if (row < 0 || row >= data.working.size()) return "";
  return veffect_kind_name(data.working[row].kind);
}

void Cvideoeditdlg::set_status(const std::string& text) {
  status_label.SetWindowText(text.c_str());
  status_label.Invalidate(TRUE);
}

void Cvideoeditdlg::set_progress(const std::string& text) {
  progress_label.SetWindowText(text.c_str());
  progress_label.Invalidate(TRUE);
}

// ---- opening ---------------------------------------------------------------------------------------------

BOOL Cvideoeditdlg::OnInitDialog() {
  // The base call comes first: the labels and buttons used below must already be bound to their
  // controls.
  Cskindialog::OnInitDialog();
  confirmed = 0;
  maximised = 0;
  modify_row = -1;
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);

  frame_label.set_back_colour(g_ui_color);
  for (Cskinlabel* label : {&status_label, &progress_label})
    label->set_back_colour(g_ui_color).set_text_colour(0).set_font_size(12).set_font_3d(TRUE, 0);
  status_label.SetWindowText(VIDEO_EDIT_WELCOME);
  progress_label.SetWindowText(VIDEO_EDIT_PROGRESS_TEXT);

  // What differs from button to button; a menu of 0 makes a plain button without a drop-down.
  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
    short offset;
    COLORREF text;
    UINT menu;
  };
  const face faces[] = {
      {&add_effect_button, IDI_ADD_ADJUSTMENT, "增加视频调整效果", 10, 0, IDR_VIDEO_ADJUSTMENTS},
      {&add_overlay_button, IDI_ADD_OVERLAY, "增加视频图片/文字叠加效果", 10, 0, IDR_VIDEO_OVERLAYS},
      {&add_shape_button, IDI_ADD_SHAPE, "增加视频图形(线 圆及矩形等)叠加效果", 10, 0, IDR_VIDEO_SHAPES},
      {&display_button, IDI_DISPLAY, "显示或关闭视频调整效果", 10, 0, 0},
      {&zoom_in_button, IDI_ZOOM_IN, "显示更多视频叠加及调整效果", 10, 0x200000, 0},
      {&zoom_out_button, IDI_ZOOM_OUT, "减小视频叠加及调整效果", 40, 0x200000, 0},
      {&confirm_button, IDI_CONFIRM, "确认编辑的视频效果并返回", 10, 0x200000, 0},
      {&cancel_button, IDI_CANCEL, "放弃编辑的视频效果并返回", 10, 0x200000, 0},
  };
  for (const face& f : faces) {
    Cskinbutton& b = *f.button;
    b.set_icon(f.icon, 0);
    b.set_tooltip_text(f.tooltip, TRUE);
    b.offset_colour(SKINBTN_COLOUR_HOT_BACK, f.offset, FALSE);
    b.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_BACK, g_ui_color, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, f.text, FALSE);
    b.set_colour(SKINBTN_COLOUR_FOCUS_BACK, g_ui_color, FALSE);
    b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = g_ui_color;
    b.focus_fill_style = 21;
    b.hot_fill_style = 22;
    b.normal_fill_style = 21;
    b.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
    b.fill_shadow = 1;
    if (f.menu != 0) b.set_menu(f.menu, m_hWnd, TRUE, 0, 16, 16, 0xFF00FF, FALSE);
  }

  // Geometry of the template.
  const RECT confirm = client_rect_of(*this, IDC_VIDEO_EDIT_CONFIRM);
  // The template places are recorded before anything moves, because layout() puts the controls
  // back on them when the window leaves full screen.
  button_left = confirm.left, button_top = confirm.top;
  button_width = confirm.right - confirm.left, button_height = confirm.bottom - confirm.top;
  const RECT area = client_rect_of(*this, IDC_VIDEO_EDIT_TIMELINE_AREA);
  // panel_width is the timeline's left edge in the client area, so it includes the margin to the
  // left of the column.
  panel_width = area.left, area_top = area.top;
  area_width = area.right - area.left, area_height = area.bottom - area.top;
  const RECT column = client_rect_of(*this, IDC_VIDEO_EDIT_ROW_AREA);
  column_place_ = column;
  status_place_ = client_rect_of(*this, IDC_VIDEO_EDIT_STATUS);
  progress_place_ = client_rect_of(*this, IDC_VIDEO_EDIT_PROGRESS);
  frame_place_ = client_rect_of(*this, IDC_VIDEO_EDIT_BUTTON_BAR);
  cancel_place_ = client_rect_of(*this, IDC_VIDEO_EDIT_CANCEL);
  // These two controls only mark places: the timeline view and the row panel are created on their
  // rectangles.
  GetDlgItem(IDC_VIDEO_EDIT_TIMELINE_AREA)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_VIDEO_EDIT_ROW_AREA)->ShowWindow(SW_HIDE);

  // The timeline.
  timeline = new videoeditoutview;
  timeline->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, area, this, IDC_VIDEO_TIMELINE);
  timeline->SetScrollSizes(MM_TEXT, SIZE{100, 10});
  default_gui_font(timeline->label_font, 12);
  // Held as long as the view's window lives, and returned in OnDestroy.
  timeline->draw_dc = ::GetDC(timeline->m_hWnd);
  timeline->owner_hwnd = m_hWnd;
  // Set before rebuild_levels runs, which builds the sound columns for this zoom.
  timeline->zoom = 1;
  timeline->range_edit = false;

  // The thumbnails and strips are packed with the compression library the program bound at its start.
  if (compress == nullptr) compress = zirezo_binding.compress;
  // A function set before the window opens is kept; only a null one is taken from the binding.
  if (uncompress == nullptr) uncompress = zirezo_binding.uncompress;
  timeline->uncompress = uncompress;

  // The working data.
  if (Cprogressdialog* p = g_progress_dlg; p != nullptr) {
    // Five steps: 0 is shown here, 1 to 4 come from video_edit_open through its callback, and 5
    // when the rows are about to be made.
    p->overall_bar.SendMessage(PBM_SETRANGE32, 0, 5);
    p->SetWindowText("视频编辑开始");
    progress_line("开始初始化数据", 0);
    p->ShowWindow(SW_SHOW);
  }
  // The result that stands when the unit or slot index is out of range and video_edit_open is not
  // called at all.
  open_result = VIDEO_EDIT_BAD_RANGE;
  if (unit_index >= 0 && unit_index < g_unit_count && slot_index >= 0 && slot_index < SLOT_CAPACITY) {
    const auto& video = g_slot_windows[slot_index].video.view.video;
    const auto& audio = g_slot_windows[slot_index].audio.view.audio;
    // The source only points into the slot's own vectors. That is enough, as video_edit_open
    // copies what the window needs before it returns.
    const video_edit_source source{video.data(), int(video.size()), audio.data(), int(audio.size())};
    // Sound is left out when sound_file is -99 or the unit is silent; rebuild_levels makes the
    // same test for the levels.
    const bool has_sound = sound_file != -99 && g_unit_table[unit_index].sound_kind != AUDIOSRC_SILENCE;
    // The callback is a plain function pointer, so the lambda must not capture anything. It passes
    // on the stage and drops the position within it.
    open_result = video_edit_open(
        data, g_unit_table[unit_index], source, has_sound, picture_width, picture_height, uncompress,
        [](void*, int stage, int, int) { progress_line("开始初始化数据", stage); }, nullptr);
  }
  // On failure the row panel, the rows and the display do not exist yet, which is why the clean-up
  // code tests each pointer before using it. TRUE is still returned, as EndDialog has already set
  // the dialog to close.
  if (open_result != VIDEO_EDIT_OPEN_OK) {
    if (g_progress_dlg != nullptr) g_progress_dlg->ShowWindow(SW_HIDE);
    MessageBoxA(m_hWnd, video_edit_open_message(open_result), VIDEO_EDIT_CONFIRM_CAPTION, MB_OK);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Sound not yet extracted: the source audio window decodes it and answers with CMD_EDIT_SLOT_DATA_DONE.
  if (data.sound_requested && g_slot_table[slot_index].audio_wnd != nullptr) {
    Cflvaudiownd* source = g_slot_table[slot_index].audio_wnd;
    // The requester is set before the extraction starts, so that the answer has a window to go to.
    source->requester = m_hWnd;
    source->start_audio_extract();
  }
  rebuild_levels();
  timeline->set_data(&data);

  // The first strips: short units at once, long ones in the background.
  if (data.frame_count < VIDEO_EDIT_WORKER_FRAMES) {
    // Renders on this thread, from frame 0 up to the last. No keep_going is set, so the pass is
    // not asked to stop halfway.
    timeline_render_options o;
    o.end = data.frame_count;
    o.from_row = REFRESH_ALL_ROWS;
    o.compress = compress;
    o.uncompress = uncompress;
    timeline_render(data, o);
  } else {
    // From here on a second thread may be reading data, so later changes to the lists take the
    // lock.
    start_worker();
  }

  // The left column.
  row_panel = new myscrollview;
  row_panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, column, this, IDC_VIDEO_EDIT_LEFT_COLUMN);
  row_panel->SetScrollSizes(MM_TEXT, SIZE{100, 100});
  default_gui_font(row_panel->first_font, 12);
  LOGFONTA big{};
  big.lfHeight = 24;
  big.lfWeight = FW_BOLD;
  std::snprintf(big.lfFaceName, sizeof big.lfFaceName, "%s", "楷体_GB2312");
  row_panel->second_font.CreateFontIndirect(&big);
  row_panel->load_bitmap(IDB_SKIN_BACKGROUND);
  row_panel->background_colour = g_ui_color;
  row_panel->display_mode = 19;
  progress_line("开始生成控制窗口", 5);

  // The rows.
  for (int r = 0; r < VIDEO_EDIT_ROWS; ++r) {
    rows[std::size_t(r)].in_use = 0;
    rows[std::size_t(r)].dialog.reset();
    // Row 0 is tested first because (0 - 1) % 4 is -1 in C++, outside the table. Effect 0 is in
    // row 2 and gets ROW_COLOURS[1]; effect 3 is in row 5 and gets ROW_COLOURS[0].
    rows[std::size_t(r)].colour = r == 0 ? SOURCE_ROW_COLOUR : ROW_COLOURS[(r - 1) % 4];
  }
  const unit_rec& u = data.unit;
  create_fixed_row(0, "原始视频显示窗口",
                   text_printf("FLV [%.2f到%.2f秒]", u.video_start_ms * 0.001, u.video_end_ms * 0.001));
  create_fixed_row(1, "原始音频波形显示",
                   text_printf(u.sound_kind == AUDIOSRC_MP3 ? "MP3 [%.2f到%.2f秒]" : "FLV [%.2f到%.2f秒]",
                               u.audio_start_ms * 0.001, u.audio_end_ms * 0.001));
  // Effect k stands in row k + 2, after the two fixed rows, and the second test keeps that index
  // inside the table. The timeline is not scrolled yet, hence the 0.
  for (int k = 0; k < data.working.size() && k + 2 < VIDEO_EDIT_ROWS; ++k) place_effect_row(k, 0, false);

  // The display child, hidden until asked for.
  display = new Cvideoeditdisplay;
  // All of these are filled in before Create, because the display's OnInitDialog already reads the
  // picture sizes.
  display->owner_hwnd = m_hWnd;
  display->picture_width = picture_width;
  display->picture_height = picture_height;
  display->unit_index = unit_index;
  display->slot_index = slot_index;
  display->video_file = video_file;
  display->sound_file = sound_file;
  if (display->Create(IDD_VIDEO_EDIT_DISPLAY, nullptr)) {
    // Made top-most without moving, sizing or activating it, so the editing window keeps the
    // focus.
    display->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    display->shown = 0;
    display->ShowWindow(SW_HIDE);
  } else {
    // The editor works without the display: on_display and show_frame return at once when the
    // pointer is null.
    delete display;
    display = nullptr;
  }

  if (g_progress_dlg != nullptr) g_progress_dlg->ShowWindow(SW_HIDE);
  SetWindowText(zoom_text().c_str());
  progress_label.Invalidate(TRUE);
  return TRUE;
}

// Makes row 0 (picture) or row 1 (sound). These rows carry no effect, so their index stays 0 and
// mode is the row number, while effect rows have mode 2.
void Cvideoeditdlg::create_fixed_row(int r, const char* title, const std::string& range_text) {
  range_row& row = rows[std::size_t(r)];
  row.index = 0;
  row.mode = r;
  row.x = 0;
  row.y = r == 0 ? 28 : 108;
  row.in_use = 1;
  row.dialog = std::make_unique<Cfxrangedlg>();
  Cfxrangedlg& d = *row.dialog;
  d.row_colour = row.colour;
  d.row_kind = r == 0 ? FXRANGE_ROW_VIDEO : FXRANGE_ROW_SOUND;
  d.row_index = 0;
  d.owner = m_hWnd;
  d.Create(IDD_FX_RANGE, row_panel);
  d.MoveWindow(0, row.y, std::max(10, panel_width - 6), VIDEO_EDIT_FIXED_ROW_HEIGHT);
  // The texts are set after Create, since the labels are windows that exist only from then on.
  d.caption_label.SetWindowText(title);
  d.info_label.SetWindowText(range_text.c_str());
  d.ShowWindow(SW_SHOW);
}

// Creates the row of effect k or brings an existing one up to date. row.y is kept without the
// scroll offset and only the window is placed at y - scroll_y, so move_rows can work out the place
// again for any scroll position.
void Cvideoeditdlg::place_effect_row(int k, int scroll_y, bool final_mode) {
  range_row& row = rows[std::size_t(k) + 2];
  row.index = k;
  row.mode = 2;
  row.x = 0;
  row.y = VIDEO_EDIT_FIRST_EFFECT_Y + VIDEO_EDIT_EFFECT_ROW_STEP * k;
  // A dialog already there is reused. When an effect is removed from the middle of the list, the
  // rows stay and take the name of whichever effect now stands at k.
  if (!row.dialog) {
    row.in_use = 1;
    row.dialog = std::make_unique<Cfxrangedlg>();
    row.dialog->row_colour = row.colour;
    row.dialog->row_kind = FXRANGE_ROW_EFFECT;
    row.dialog->row_index = k;
    row.dialog->owner = m_hWnd;
    row.dialog->video_texts = 1;
    row.dialog->Create(IDD_FX_RANGE, row_panel);
  }
  Cfxrangedlg& d = *row.dialog;
  d.row_index = k;
  d.owner = m_hWnd;
  d.video_texts = 1;
  d.MoveWindow(0, row.y - scroll_y, std::max(10, panel_width - 6), VIDEO_EDIT_EFFECT_ROW_HEIGHT);
  // The upper bound is frame_count and not the last frame, because an effect's end is the frame
  // after its last one.
  d.slider.SetRange(0, data.frame_count, TRUE);
  d.caption_label.SetWindowText(effect_name(k).c_str());
  d.ShowWindow(SW_SHOW);
  d.Invalidate(TRUE);
  if (final_mode) d.set_mode(FXRANGE_MODE_FIXED);
}

// Brings the rows in line with the working list after it has changed; the argument is not used.
// The fixed rows only move with the scroll position.
void Cvideoeditdlg::rebuild_rows(int) {
  if (row_panel == nullptr || timeline == nullptr) return;
  row_panel->Invalidate(TRUE);
  const int s = timeline->GetScrollPosition().y;
  // Limited to the rows the table has. With 3 effects, rows 0 to 4 stay and the dialogs from row 5
  // on are destroyed.
  const int count = std::min(data.working.size(), VIDEO_EDIT_ROWS - 2);
  // Rows of effects that are gone go with them.
  for (int r = count + 2; r < VIDEO_EDIT_ROWS; ++r) {
    range_row& row = rows[std::size_t(r)];
    // The window is destroyed while its object still exists; reset() deletes the object
    // afterwards.
    if (row.dialog) row.dialog->DestroyWindow();
    row.dialog.reset();
    row.in_use = 0;
  }
  for (int r = 0; r < 2; ++r)
    if (rows[std::size_t(r)].dialog)
      rows[std::size_t(r)].dialog->MoveWindow(rows[std::size_t(r)].x, rows[std::size_t(r)].y - s,
                                              std::max(10, panel_width - 6), VIDEO_EDIT_FIXED_ROW_HEIGHT);
  for (int k = 0; k < count; ++k) place_effect_row(k, s, true);
}

// Changes only places and widths, not the rows' contents, so it serves after zooming and after a
// new layout.
void Cvideoeditdlg::move_rows() {
  if (row_panel == nullptr || timeline == nullptr) return;
  row_panel->Invalidate(TRUE);
  const int s = timeline->GetScrollPosition().y;
  RECT column{};
  row_panel->GetClientRect(&column);
  // Taken from the panel's present client area, since the panel is given a new rectangle in full
  // screen.
  const int w = std::max(10, int(column.right) - 2);
  for (int r = 0; r < VIDEO_EDIT_ROWS; ++r) {
    range_row& row = rows[std::size_t(r)];
    if (!row.dialog) continue;
    row.dialog->MoveWindow(row.x, row.y - s, w, r < 2 ? VIDEO_EDIT_FIXED_ROW_HEIGHT : VIDEO_EDIT_EFFECT_ROW_HEIGHT);
  }
}

// Hides all rows before destroying the first, so they vanish together. finish and OnDestroy both
// call this; the second call finds no dialogs and changes nothing.
void Cvideoeditdlg::destroy_rows() {
  for (range_row& row : rows)
    if (row.dialog && row.dialog->m_hWnd != nullptr) row.dialog->ShowWindow(SW_HIDE);
  for (range_row& row : rows) {
    if (row.dialog && row.dialog->m_hWnd != nullptr) {
      // CloseWindow only minimises a window; it is DestroyWindow that ends it.
      row.dialog->CloseWindow();
      row.dialog->DestroyWindow();
    }
    row.dialog.reset();
    row.in_use = 0;
  }
}

// The display object is deleted here, unlike its picture view, which goes with its own window. The
// null pointer makes a second call harmless, as finish and OnDestroy both come here.
void Cvideoeditdlg::destroy_display() {
  if (display == nullptr) return;
  if (display->m_hWnd != nullptr) {
    display->CloseWindow();
    display->DestroyWindow();
  }
  delete display;
  display = nullptr;
}

// ---- layout ----------------------------------------------------------------------------------------------

namespace {

void move_to(CWnd& window, const RECT& r) { window.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

// Full screen: the timeline and the column reach down to the screen's
// foot, the status lines under them, confirm and cancel at the right edge.
// Normal: every control back at its template place.
void Cvideoeditdlg::layout() {
  if (timeline == nullptr) return;
  const int L = panel_width, T = area_top;
  RECT area{L, T, L + area_width, T + area_height};
  RECT column = column_place_;
  if (maximised) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // On a 1920 x 1080 screen the timeline ends at x = 1908 and y = 1032. The status line starts
    // at y = 1032 and runs from x = 6 to 1786, exactly where the progress line begins.
    area = RECT{L, T, sw - 12, sh - 48};
    column = RECT{6, T, L, sh - 48};
    status_label.MoveWindow(6, sh - 48, sw - 140, 20);
    progress_label.MoveWindow(sw - 134, sh - 48, 120, 20);
    frame_label.MoveWindow(6, 14, sw - 20, T - 16);
    cancel_button.MoveWindow(sw - 16 - button_width, button_top, button_width, button_height);
    confirm_button.MoveWindow(sw - 16 - 2 * button_width, button_top, button_width, button_height);
  } else {
    move_to(status_label, status_place_);
    move_to(progress_label, progress_place_);
    move_to(frame_label, frame_place_);
    move_to(cancel_button, cancel_place_);
    confirm_button.MoveWindow(button_left, button_top, button_width, button_height);
  }
  // The hidden place markers follow the views, so that their rectangles stay the same.
  move_to(*GetDlgItem(IDC_VIDEO_EDIT_TIMELINE_AREA), area);
  move_to(*GetDlgItem(IDC_VIDEO_EDIT_ROW_AREA), column);
  move_to(*timeline, area);
  if (row_panel != nullptr) move_to(*row_panel, column);
  // Comes after the panel has its new rectangle, because move_rows reads the row width from it.
  move_rows();
  Invalidate(TRUE);
}

// ---- zoom and levels -------------------------------------------------------------------------------------

void Cvideoeditdlg::rebuild_levels() {
  // Computes the levels of all sound chunks for the present zoom, then has the timeline lay itself
  // out again. It must run after each change of zoom, as the number of columns depends on it.
  if (timeline == nullptr) return;
  timeline_sound sound;
  sound.silent = sound_file == -99 || data.unit.sound_kind == AUDIOSRC_SILENCE;
  sound.rate = sound_rate;
  // Any channel count other than 2 is treated as mono.
  sound.channels = sound_channels == 2 ? 2 : 1;
  {
    // The chunks, their maximum and the column total change under one lock, so a thread that takes
    // it finds all three belonging to the same zoom. The block ends before relayout, which runs
    // without the lock.
    auto lock = hold_lists();
    const timeline_level_max max =
        timeline_build_levels(data.chunks, 0, int(data.chunks.size()), timeline->zoom, sound, uncompress);
    data.level_max = max;
    // The width of the whole sound: chunks of 10, 10 and 4 columns give 24.
    int columns = 0;
    for (const timeline_chunk& c : data.chunks) columns += c.columns();
    data.total_columns = columns;
  }
  timeline->relayout();
}

// Zoom 1 is called normal size and the others are shown as zoom - 1, so zoom 3 reads [2] and the
// largest, 8, reads [7].
std::string Cvideoeditdlg::zoom_text() const {
  const unit_rec& u = data.unit;
  const int zoom = timeline != nullptr ? timeline->zoom : 1;
  if (zoom == 1)
    return text_printf("FLV编辑单元%d 正常大小显示 视频编辑%s[%.2f 到%.2f秒]", u.slot, u.source_path,
                       u.video_start_ms * 0.001, u.video_end_ms * 0.001);
  return text_printf("FLV编辑单元%d 放大[%d]倍 视频编辑%s[%.2f 到%.2f秒]", u.slot, zoom - 1, u.source_path,
                     u.video_start_ms * 0.001, u.video_end_ms * 0.001);
}

void Cvideoeditdlg::on_zoom_in() {
  if (timeline == nullptr) return;
  // Zoom runs from 1 to 8. At the limit the handler leaves before it closes the editors, so an
  // open dialog stays as it is.
  if (timeline->zoom + 1 > 8) {
    timeline->zoom = 8;
    return;
  }
  timeline->zoom += 1;
  close_editors();
  rebuild_levels();
  const std::string text = zoom_text();
  SetWindowText(text.c_str());
  set_status(text);
  move_rows();
  Invalidate(TRUE);
}

void Cvideoeditdlg::on_zoom_out() {
  if (timeline == nullptr) return;
  // The lower limit is 1, and there too nothing is closed or rebuilt.
  if (timeline->zoom - 1 <= 0) {
    timeline->zoom = 1;
    return;
  }
  timeline->zoom -= 1;
  free_preview_extra();
  close_picture_editors();
  rebuild_levels();
  const std::string text = zoom_text();
  SetWindowText(text.c_str());
  set_status(text);
  move_rows();
  Invalidate(TRUE);
}

// ---- the parameter dialogs -------------------------------------------------------------------------------

void Cvideoeditdlg::close_editor(int which) {
  // A reference, so that the reset at the end empties the member and not a copy. Without such a
  // dialog the function returns and leaves a running playback alone.
  std::unique_ptr<effect_editor_link>& d = editor_of(which);
  if (!d) return;
  // A preview draws into the dialog's page: it ends before the page goes.
  stop_playback();
  // A later preview must not draw into, or report to, windows that are gone.
  if (state_target != nullptr && state_target == d->window())
    preview_surface = position_target = state_target = nullptr;
  // The working picture is freed and the window closed while the link object still exists; reset()
  // deletes it last.
  d->free_working_picture();
  d->close();
  d.reset();
}

void Cvideoeditdlg::close_picture_editors() {
  // Leaves the shape and second video dialogs open; close_editors takes those as well.
  for (int which : {EFFECT_DIALOG_VIDEO_FX, EFFECT_DIALOG_PICTURE, EFFECT_DIALOG_TEXT}) close_editor(which);
}

void Cvideoeditdlg::close_editors() {
  close_picture_editors();
  for (int which : {EFFECT_DIALOG_SHAPE, EFFECT_DIALOG_SECOND_VIDEO}) close_editor(which);
  free_preview_extra();
}

void Cvideoeditdlg::free_preview_extra() {
  // The playback reads the record's block at every frame of its range.
  stop_playback();
  effect_preview_free(preview_effect);
}

// Gives the preview its own copy of a second video's frame list, so it does not depend on the life
// of the record's block. The record must not carry preview_effect's own block, as that is freed
// before the copy is read. Records of other kinds leave the preview untouched.
void Cvideoeditdlg::copy_preview_frames(veffect_rec record) {
  if (record.kind != VEFFECT_SECOND_VIDEO) return;
  free_preview_extra();
  if (record.extra_len <= 0 || record.extra == nullptr) return;
  const auto* from = static_cast<const vidx_entry_rec*>(record.extra);
  auto* to = static_cast<vidx_entry_rec*>(std::calloc(std::size_t(record.extra_len), sizeof(vidx_entry_rec)));
  if (to == nullptr) return;
  for (int i = 0; i < record.extra_len; ++i) {
    to[i] = from[i];
    // The entry was copied with its picture pointer. It is cleared at once, otherwise two lists
    // would own one picture and an entry outside the used part would keep a borrowed one.
    to[i].thumb = nullptr;
    to[i].thumb_len = 0;
    // The list keeps its full length so that frame numbers stay valid as indexes, but only the
    // used part gets pictures. With param1 = 10, param2 = 12 and 100 entries, only entries 10 and
    // 11 have one.
    const bool used = i >= record.param1 && i < record.param2;
    if (used && from[i].thumb_len > 0 && from[i].thumb != nullptr) {
      to[i].thumb = static_cast<std::uint8_t*>(std::malloc(std::size_t(from[i].thumb_len)));
      // When memory runs out for one picture, that entry stays without one, at length 0, and the
      // copying goes on.
      if (to[i].thumb != nullptr) {
        std::memcpy(to[i].thumb, from[i].thumb, std::size_t(from[i].thumb_len));
        to[i].thumb_len = from[i].thumb_len;
      }
    }
  }
  // preview_effect owns the list and its pictures from here on; free_preview_extra releases them.
  preview_effect.extra = to;
  preview_effect.extra_len = record.extra_len;
}

// Closes every open parameter dialog, then opens the one for a new effect with its starting place
// and size. It returns false when there is no opener for the index or the opener gives no dialog.
bool Cvideoeditdlg::open_add_dialog(int which, int kind, int width, int height) {
  close_editors();
  const effect_editor_opener open = editor_openers[std::size_t(which)];
  if (open == nullptr) return false;
  effect_editor_request r = editor_request(kind);
  r.x = 1, r.y = 1, r.width = width, r.height = height;
  // Passes on the index of the checked effect as the source of the new effect's range.
  r.range_source_index = checked_effect;
  if (kind == VEFFECT_SECOND_VIDEO && video_file >= 0 && video_file < g_infile_count)
    r.source_path = g_infile_table[video_file].path;
  editor_of(which) = open(r);
  return editor_of(which) != nullptr;
}

// Apart from the two fades, the kind is found by distance: ID_VFX_RGB + 2 gives VEFFECT_RGB + 2.
// The menu ids and the effect kinds must therefore keep the same order without gaps.
void Cvideoeditdlg::on_add_effect(UINT id) {
  const int kind = id == ID_VFX_FADE_IN    ? VEFFECT_FADE_IN
                   : id == ID_VFX_FADE_OUT ? VEFFECT_FADE_OUT
                                           : VEFFECT_RGB + int(id - ID_VFX_RGB);
  open_add_dialog(EFFECT_DIALOG_VIDEO_FX, kind, picture_width / 4, picture_height / 4);
}

void Cvideoeditdlg::on_add_picture(UINT id) {
  const int kind = id == ID_VFX_ADD_PICTURE_BACKGROUND ? VEFFECT_PICTURE_BACKGROUND : VEFFECT_PICTURE;
  // A quarter of the picture each way: 720 x 480 starts with 180 x 120.
  open_add_dialog(EFFECT_DIALOG_PICTURE, kind, picture_width / 4, picture_height / 4);
}

// Text starts with half the picture's width and a fixed height of 32, so 360 x 32 for a picture
// 720 wide.
void Cvideoeditdlg::on_add_text() { open_add_dialog(EFFECT_DIALOG_TEXT, VEFFECT_TEXT, picture_width / 2, 32); }

void Cvideoeditdlg::on_add_second_video() {
  open_add_dialog(EFFECT_DIALOG_SECOND_VIDEO, VEFFECT_SECOND_VIDEO, picture_width / 4, picture_height / 4);
}

void Cvideoeditdlg::on_add_shape(UINT id) {
  // Shape kinds follow their menu ids by distance as well, counted from the line.
  open_add_dialog(EFFECT_DIALOG_SHAPE, VEFFECT_LINE + int(id - ID_VFX_SHAPE_LINE), picture_width / 4,
                  picture_height / 4);
}

// ---- the display child -----------------------------------------------------------------------------------

void Cvideoeditdlg::on_display() {
  // Toggles the display. The working list's second videos need their frames only while it is up,
  // so they are copied on showing and released on hiding.
  if (display == nullptr) return;
  if (display->shown) {
    {
      auto lock = hold_lists();
      video_edit_free_all_overlay_frames(data.working);
    }
    display->hide();
    return;
  }
  if (data.working.size() == 0) return;
  // Set before ShowWindow, because the display's OnSize moves the picture view only while shown is
  // set.
  display->shown = 1;
  display->ShowWindow(SW_SHOW);
  auto lock = hold_lists();
  video_edit_copy_all_overlay_frames(data.working);
}

// Builds frame b of the unit with the working effects 0 to a applied; a = -1 gives the source
// picture alone. The thumbnail is enlarged to the picture's size first and the effects are drawn
// on that, because the working records hold full-size coordinates.
void Cvideoeditdlg::show_frame(int a, int b) {
  if (display == nullptr || display->picture_view == nullptr) return;
  if (b < 0 || b >= data.frame_count) return;
  const std::vector<std::uint8_t>& thumb = data.thumbs[std::size_t(b)];
  // A frame without a thumbnail leaves the display as it was. The test also keeps the copy below
  // in bounds: 128 rows of 576 bytes need 73728.
  if (thumb.size() < TIMELINE_THUMB_BYTES) return;
  auto* picture = new Crgbimage(TIMELINE_THUMB_SRC_W, TIMELINE_THUMB_SRC_H, 0xFFFFFF);
  for (int y = 0; y < TIMELINE_THUMB_SRC_H; ++y)
    std::memcpy(picture->row(y), thumb.data() + std::size_t(y) * TIMELINE_THUMB_SRC_W * 3, TIMELINE_THUMB_SRC_W * 3);
  const int w = std::max(1, picture_width), h = std::max(1, picture_height);
  img_resize(*picture, w, h);
  const int first = data.first_frame;
  {
    auto lock = hold_lists();
    // Applied in list order, so a later effect works on the result of the earlier ones. The lock
    // keeps the list from changing during the loop.
    for (int i = 0; i <= a && i < data.working.size(); ++i) {
      const veffect_rec& e = data.working[i];
      // Effects store source frame numbers, while b counts from the unit's start. With first =
      // 100, an effect from 120 to 150 runs from 20 to 50, so b = 25 gives pos 5 of len 30; b = 50
      // is already outside.
      const int start = int(e.start_frame) - first, end = int(e.end_frame) - first;
      if (b < start || b >= end) continue;
      int pos = b - start, len = end - start;
      if (e.kind == VEFFECT_SECOND_VIDEO) {
        // For a second video pos is the time in milliseconds since the effect began, not a frame
        // count. The clamp covers an effect that begins before the unit: start = -5 measures from
        // frame 0.
        const int s = std::clamp(start, 0, data.frame_count - 1);
        pos = data.frames[std::size_t(b)].time_ms - data.frames[std::size_t(s)].time_ms;
      }
      veffect_apply(e, 0, *picture, pos, len);
    }
  }
  mypicscrollview& view = *display->picture_view;
  view.frame_width = view.out_width = w;
  view.frame_height = view.out_height = h;
  // The view is given the picture, which is not freed here.
  view.set_picture(picture);
  const std::string caption = text_printf("%s [%d] [%.2f]秒视频", effect_name(a).c_str(), b,
                                          (data.frames[std::size_t(b)].time_ms - data.first_time) * 0.001);
  display->SetWindowText(caption.c_str());
  display->Invalidate(TRUE);
}

// ---- ending ----------------------------------------------------------------------------------------------

void Cvideoeditdlg::on_confirm() {
  // Any answer but yes leaves the window open with all its edits.
  if (MessageBoxA(m_hWnd, VIDEO_EDIT_CONFIRM_TEXT, VIDEO_EDIT_CONFIRM_CAPTION, MB_YESNO) != IDYES) return;
  finish(true);
}

void Cvideoeditdlg::on_cancel() { finish(false); }

// Enter does not end the window; Escape is cancel, with its clean-up.
void Cvideoeditdlg::OnOK() {}
void Cvideoeditdlg::OnCancel() { finish(false); }

// The one way out for confirm, cancel, Escape and the close box. ending_ stops a second run, which
// could otherwise start while the message box below is handling messages.
void Cvideoeditdlg::finish(bool confirm) {
  if (ending_) return;
  ending_ = true;
  // Both threads read the working data: they end before it is written back or freed.
  stop_worker();
  g_playing = 0;
  stop_playback();
  // Both threads have ended, so the frame copies can be released without taking the lock.
  video_edit_free_all_overlay_frames(data.working);
  video_edit_free_all_overlay_frames(data.preview);
  // The unit may have gone meanwhile (a new project): only a unit still there is written.
  bool written = false;
  if (confirm && unit_index >= 0 && unit_index < g_unit_count) {
    // A failed write-back is reported, but the window still closes and the unit keeps its old
    // effects.
    written = video_edit_write_back(data, g_unit_table[unit_index]);
    if (!written) MessageBoxA(m_hWnd, video_edit_open_message(VIDEO_EDIT_NO_MEMORY), VIDEO_EDIT_CONFIRM_CAPTION, MB_OK);
  }
  destroy_display();
  free_preview_extra();
  close_editors();
  destroy_rows();
  // EndDialog gives IDOK for cancel too, so the caller has to read confirmed: it is 1 only when
  // the effects were really written to the unit.
  confirmed = written ? 1 : 0;
  EndDialog(IDOK);
}

// Draws preview frames itself and passes other codes on to on_editcmd. The argument is a pointer
// to the sender's picture, which is only read here, so the sender must keep it alive until the
// handler returns.
LRESULT Cvideoeditdlg::on_window_editcmd(WPARAM code, LPARAM argument) {
  if (code == CMD_EDIT_SHOW_FRAME) {
    const auto* frame = reinterpret_cast<const Crgbimage*>(argument);
    // A frame may still arrive after its dialog has closed; close_editor clears the surface, and
    // IsWindow catches a handle whose window is gone.
    if (frame == nullptr || preview_surface == nullptr || !::IsWindow(preview_surface)) return 0;
    HDC dc = ::GetDC(preview_surface);
    if (dc == nullptr) return 0;
    // The target rectangle has the frame's own size, so the picture is drawn unscaled from the top
    // left corner.
    img_draw_stretch(dc, RECT{0, 0, frame->width, frame->height}, *frame);
    ::ReleaseDC(preview_surface, dc);
    return 0;
  }
  return on_editcmd(code, argument);
}
