/*
 * Runs a modal dialog that picks a frame range and an output type for one FLV and leaves the
 * result in public members for the caller. Two ranges exist side by side: data.sel_start and
 * data.sel_end follow the picks in the view, while range_start and range_end hold the confirmed
 * range that conversion uses. Preview and thumbnail extraction each run on a thread of their own;
 * working() keeps them apart and keeps the dialog open meanwhile. The view and the threads report
 * back through window messages, so controls and frame entries are changed on the window's thread.
 */
#include "outputui/convert_dlg.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "engine/fine_extract.h"
#include "engine/output_globals.h"
#include "engine/output_params.h"
#include "engine/output_types.h"
#include "outputui/output_param_dlg.h"
#include "outputui/progress_dlg.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/source_windows.h"
#include "views/unit_confirm_dlg.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD LIST_STYLE = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
// A check box that looks like a push button and stays down, which lets on_edit, on_start and
// on_end read their mode from get_check.
constexpr DWORD TOGGLE = BS_PUSHLIKE;

const dialog_template_registration CONVERT_TEMPLATE{
    {IDD_CONVERT, "QuvelFLV文件转换其它类型多媒体文件", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER,
     0, 0, 400, 206},
    {
        rc::ltext("FLV文件名称", IDC_CONVERT_FILE_LABEL, 8, 8, 52, 10),
        rc::ltext("", IDC_CONVERT_PATH, 62, 8, 330, 10),
        rc::ltext("FLV转换开始结束选择", IDC_CONVERT_RANGE_LABEL, 8, 24, 90, 10),
        rc::control("", IDC_CONVERT_SCALE, "ComboBox", LIST_STYLE, 300, 22, 92, 60),
        rc::ltext("", IDC_CONVERT_VIEW_FRAME, 8, 38, 384, 84),
        rc::autocheckbox("编辑", IDC_CONVERT_RANGE_EDIT, 8, 128, 40, 14, TOGGLE),
        rc::autocheckbox("开始位置", IDC_CONVERT_RANGE_START, 52, 128, 50, 14, TOGGLE),
        rc::autocheckbox("结束位置", IDC_CONVERT_RANGE_END, 106, 128, 50, 14, TOGGLE),
        rc::pushbutton("确定", IDC_CONVERT_RANGE_CONFIRM, 160, 128, 40, 14),
        rc::pushbutton("播放", IDC_CONVERT_PLAY, 212, 128, 40, 14),
        rc::pushbutton("停止", IDC_CONVERT_STOP, 256, 128, 40, 14),
        rc::pushbutton("视频细致提取", IDC_CONVERT_EXTRACT, 308, 128, 84, 14),
        rc::ltext("转换输出类型", IDC_CONVERT_TYPE_LABEL, 8, 150, 52, 10),
        rc::control("", IDC_CONVERT_TYPE, "ComboBox", LIST_STYLE, 62, 148, 130, 120),
        rc::pushbutton("设置", IDC_CONVERT_SETTINGS, 196, 147, 40, 14),
        rc::ltext("", IDC_CONVERT_STATUS, 8, 168, 384, 12),
        rc::pushbutton("转换", IDC_CONVERT_START, 272, 186, 56, 16),
        rc::pushbutton("放弃", IDC_CONVERT_GIVE_UP, 336, 186, 56, 16),
    }};

// A configuration into a hand-back block; its length there.
int config_copy(std::uint8_t (&to)[1024], const std::vector<std::uint8_t>& from) {
  // A configuration longer than the block is cut: 1500 bytes store 1024 and return 1024. An empty
  // one returns 0 and skips the copy, since the data pointer of an empty vector may be null.
  const std::size_t n = std::min(from.size(), sizeof to);
  if (n > 0) std::memcpy(to, from.data(), n);
  return int(n);
}

void enable(CWnd& w, bool on) { w.EnableWindow(on ? TRUE : FALSE); }

}  // namespace

BEGIN_MESSAGE_MAP(Cconvertdialog, Cskindialog)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_CONVERT_START, on_convert)
ON_BN_CLICKED(IDC_CONVERT_GIVE_UP, on_give_up)
ON_BN_CLICKED(IDC_CONVERT_PLAY, on_play)
ON_BN_CLICKED(IDC_CONVERT_STOP, on_stop)
ON_BN_CLICKED(IDC_CONVERT_EXTRACT, on_fine_extract)
ON_BN_CLICKED(IDC_CONVERT_RANGE_CONFIRM, on_range_confirm)
ON_BN_CLICKED(IDC_CONVERT_RANGE_EDIT, on_edit)
ON_BN_CLICKED(IDC_CONVERT_RANGE_START, on_start)
ON_BN_CLICKED(IDC_CONVERT_RANGE_END, on_end)
ON_BN_CLICKED(IDC_CONVERT_SETTINGS, on_settings)
ON_CBN_SELCHANGE(IDC_CONVERT_TYPE, on_type_change)
ON_CBN_SELCHANGE(IDC_CONVERT_SCALE, on_display_mode)
ON_MESSAGE(WM_EDITCMD, on_edit_command)
ON_MESSAGE(WM_CONVERT_EXTRACTED, on_extracted)
END_MESSAGE_MAP()

Cconvertdialog::Cconvertdialog(CWnd* parent) : Cskindialog(IDD_CONVERT, parent) {
  caption_buttons_ = skin_button_set::most_dialogs();
  // The caption's close button takes the same way out as the give-up button, so it too is refused
  // while work runs and restores the output settings.
  caption_buttons_.on_close = [this] { on_give_up(); };
}

// The threads hold pointers to preview and to this object, so both must have ended before the
// members are destroyed. OnDestroy does the same earlier for the view's sake; this covers a dialog
// whose window was never destroyed through it.
Cconvertdialog::~Cconvertdialog() {
  stop_extract_ = 1;
  preview.previewing = 0;
  preview_thread_.join();
  extract_thread_.join();
}

// g_playing is a global, so a playback counts here even when this dialog's preview thread is not
// the one running. extracting_ stays set until the extraction thread has delivered its result.
bool Cconvertdialog::working() const { return g_playing == 1 || preview_thread_.running() || extracting_ != 0; }

void Cconvertdialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_CONVERT_START, convert_button);
  DDX_Control(dx, IDC_CONVERT_GIVE_UP, give_up_button);
  DDX_Control(dx, IDC_CONVERT_PLAY, play_button);
  DDX_Control(dx, IDC_CONVERT_STOP, stop_button);
  DDX_Control(dx, IDC_CONVERT_EXTRACT, extract_button);
  DDX_Control(dx, IDC_CONVERT_RANGE_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_CONVERT_RANGE_EDIT, edit_button);
  DDX_Control(dx, IDC_CONVERT_RANGE_START, start_button);
  DDX_Control(dx, IDC_CONVERT_RANGE_END, end_button);
  DDX_Control(dx, IDC_CONVERT_SETTINGS, settings_button);
  DDX_Control(dx, IDC_CONVERT_TYPE, type_list);
  DDX_Control(dx, IDC_CONVERT_SCALE, scale_list);
  DDX_Control(dx, IDC_CONVERT_TYPE_LABEL, type_label);
  DDX_Control(dx, IDC_CONVERT_RANGE_LABEL, range_label);
  DDX_Control(dx, IDC_CONVERT_FILE_LABEL, file_label);
  DDX_Control(dx, IDC_CONVERT_PATH, path_label);
  DDX_Control(dx, IDC_CONVERT_STATUS, status_line);
}

BOOL Cconvertdialog::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  // Taken before any control can change the output settings, because on_give_up restores this
  // state.
  settings_at_open_ = convert_output_snapshot::take();
  std::snprintf(summary_at_open_, sizeof summary_at_open_, "%s", summary);

  style_face_button(convert_button, IDI_RENDER, "确认开始转换FLV文件，并关闭窗口");
  style_face_button(give_up_button, IDI_CANCEL, "放弃并关闭窗口");
  style_face_button(play_button, IDI_PLAY, "试看视频转换[编辑选择开始到结束位置]的视频效果");
  style_face_button(stop_button, IDI_STOP, "停止播放");
  style_face_button(extract_button, 0, "提取叠加视频数据，方便编辑使用");
  style_face_button(confirm_button, IDI_CONFIRM, "确认并选择需转换FLV文件的开始结束位置");
  style_face_button(edit_button, 0, "编辑需转换FLV文件的开始结束位置");
  edit_button.set_icon(IDI_RANGE_EDIT_IN, IDI_RANGE_EDIT_OUT);
  style_face_button(start_button, 0, "选择需转换的FLV文件开始位置");
  style_face_button(end_button, 0, "选择需转换的FLV文件结束位置");
  for (Cskinbutton* b : {&start_button, &end_button}) b->set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  style_face_button(settings_button, IDI_OUTPUT_SETTINGS, "设置转换输出文件参数");
  // These three work only inside the range edit: on_edit enables them and leave_edit disables them
  // again.
  for (Cskinbutton* b : {&start_button, &end_button, &confirm_button}) enable(*b, false);
  for (Cskinlabel* l : {&type_label, &range_label, &file_label, &path_label})
    l->set_text_colour(0x101010).set_font_size(12).set_transparent(TRUE);
  status_line.set_back_colour(g_ui_color).set_font_name("宋体").set_font_size(12).set_text_colour(0x020202);
  status_line.set_font_3d(TRUE, 0);
  status_line.fill_style = 21;

  style_choice_combo(type_list, g_ui_color);
  for (int row = 0; row < output_type_count(); ++row) type_list.add_item(convert_type_text(row));
  type_list.SetCurSel(type_row_of_mode(g_output_mode));
  range_start = range_end = 0;
  // Read back from the list after the selection is set, so output_type holds a row of the list and
  // not an output mode.
  output_type = selected_row();

  // The view over the placeholder, which it hides.
  CWnd* frame_static = GetDlgItem(IDC_CONVERT_VIEW_FRAME);
  // The placeholder's rectangle comes in screen coordinates, while a child window is created in
  // those of its parent.
  RECT frame{};
  frame_static->GetWindowRect(&frame);
  ScreenToClient(&frame);
  frame_static->ShowWindow(SW_HIDE);
  view = new myeditview;
  // The view works on the dialog's own data through this pointer, so a change to data needs only
  // an Invalidate to show.
  view->data = &data;
  view->content_kind = RANGE_CONTENT_VIDEO;
  view->embedded = 1;
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, frame, this, IDC_RANGE_VIEW);
  // A provisional size; load_frame_index sets the real width through apply_scroll_width once the
  // entries are known.
  view->SetScrollSizes(MM_TEXT, SIZE{100, 10});
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // A positive lfHeight asks for the height of the character cell, a negative one for that of the
  // characters alone.
  font.lfHeight = 12;
  view->label_font.CreateFontIndirect(&font);
  // Held for the whole life of the view; OnDestroy releases it.
  view->drawing_dc = ::GetDC(view->m_hWnd);
  view->owner_window = m_hWnd;
  view->reset_edit_state();

  style_choice_combo(scale_list, g_ui_color);
  for (const char* text : CONVERT_SCALE_TEXTS) scale_list.add_item(text);
  scale_list.SetCurSel(0);
  // Comes last because it writes to the status line and the path label and sizes the view, all of
  // which must exist by now.
  load_frame_index();
  return TRUE;
}

void Cconvertdialog::OnDestroy() {
  // The threads read the view's entries: they end before the view goes.
  stop_extract_ = 1;
  // g_playing is shared, so closing clears it only when the preview of this dialog is the one
  // running.
  if (preview_thread_.running()) {
    preview.previewing = 0;
    g_playing = 0;
  }
  preview_thread_.join();
  extract_thread_.join();
  // WM_DESTROY reaches a parent before its children are destroyed, so the view's window still
  // exists and its device context can be released here.
  if (view != nullptr && view->drawing_dc != nullptr) {
    ::ReleaseDC(view->m_hWnd, view->drawing_dc);
    view->drawing_dc = nullptr;
  }
  // The handlers test view for null, so anything that still arrives after this point leaves the
  // view alone.
  view = nullptr;
  Cskindialog::OnDestroy();
}

// GetCurSel gives -1 without a selection; that counts as the first row, so callers always get a
// usable row.
int Cconvertdialog::selected_row() const { return std::max(0, type_list.GetCurSel()); }

void Cconvertdialog::set_status(const std::string& text) { status_line.set_text(text); }

void Cconvertdialog::range_status(const char* pattern, int start, int end) {
  set_status(convert_range_text(pattern, data, start, end));
}

void Cconvertdialog::scroll_to_frame(int frame, int margin) {
  if (view != nullptr) view->scroll_to_content_x(view->geometry().x(frame), margin);
}

// The width depends on the entries, the scale mode and largest_ms, so this must be called again
// after a change to any of them.
void Cconvertdialog::apply_scroll_width() {
  if (view == nullptr) return;
  view->SetScrollSizes(MM_TEXT, SIZE{convert_scroll_width(data, view->scale_mode, largest_ms), 40});
  view->Invalidate(TRUE);
}

void Cconvertdialog::load_frame_index() {
  // Cleared first so that lengths of an earlier load do not stand while the new entries are read.
  avc_config_len = aac_config_len = 0;
  convert_load_entries(source_path, data);
  avc_config_len = config_copy(avc_config, data.avc_config);
  aac_config_len = config_copy(aac_config, data.aac_config);
  // The selection the loader chose becomes the confirmed range, so the user can convert without
  // ever opening the range edit.
  range_start = data.sel_start;
  range_end = data.sel_end;
  apply_scroll_width();
  // A range needs a start frame before its end frame, so fewer than two frames count as a failed
  // import. on_play has the same limit.
  if (data.video.size() < 2)
    set_status(TEXT_CONVERT_IMPORT_ERROR);
  else
    range_status(TEXT_CONVERT_CHOOSE, range_start, range_end);
  path_label.set_text(source_path);
}

// ---- range editing ----------------------------------------------------------------------------

void Cconvertdialog::on_edit() {
  if (view == nullptr) return;
  // The button's new state decides: released means the user leaves the edit without confirming,
  // and leave_edit then drops the picks.
  if (!edit_button.get_check()) {
    leave_edit();
    range_status(TEXT_CONVERT_EDIT_OFF, range_start, range_end);
    return;
  }
  if (preview_thread_.running()) on_stop();
  view->range_edit = 1;
  // The edit opens with picking the start. Only one of the two dbl flags is set at a time, in step
  // with the start and end buttons.
  view->dbl_sets_start = 1;
  view->dbl_sets_end = 0;
  view->drag_edge = 0;
  for (Cskinbutton* b : {&start_button, &end_button, &confirm_button}) enable(*b, true);
  start_button.set_check(TRUE, TRUE);
  end_button.set_check(FALSE, TRUE);
  // Converting uses the confirmed range, so it stays off until the picks are either confirmed or
  // dropped.
  for (Cskinbutton* b : {&stop_button, &extract_button, &convert_button}) enable(*b, false);
  scroll_to_frame(data.sel_start, 60);
  view->SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, data.sel_start);
  range_status(TEXT_CONVERT_EDIT_ON, range_start, range_end);
}

void Cconvertdialog::leave_edit() {
  // Leaving the edit stops a running preview.
  preview.previewing = 0;
  g_playing = 0;
  edit_button.set_check(FALSE, TRUE);
  enable(confirm_button, false);
  for (Cskinbutton* b : {&extract_button, &stop_button, &convert_button}) enable(*b, true);
  if (view != nullptr) {
    view->range_edit = 0;
    view->dbl_sets_start = view->dbl_sets_end = 0;
    view->drag_edge = 0;
  }
  for (Cskinbutton* b : {&start_button, &end_button}) {
    b->set_check(FALSE, TRUE);
    enable(*b, false);
  }
  // Puts the confirmed range back into the view, dropping unconfirmed picks. on_range_confirm must
  // therefore store its picks before it calls this: with 0 to 100 confirmed and 30 to 90 picked,
  // the other order would bring back 0 to 100.
  data.sel_start = range_start;
  data.sel_end = range_end;
  if (view != nullptr) view->Invalidate(TRUE);
}

void Cconvertdialog::on_start() {
  if (view == nullptr) return;
  if (!start_button.get_check()) {
    view->dbl_sets_start = 0;
    return;
  }
  end_button.set_check(FALSE, TRUE);
  view->dbl_sets_start = 1;
  view->dbl_sets_end = 0;
  scroll_to_frame(data.sel_start, 60);
  range_status(TEXT_CONVERT_PICK_START, data.sel_start, data.sel_end);
}

void Cconvertdialog::on_end() {
  if (view == nullptr) return;
  if (!end_button.get_check()) {
    view->dbl_sets_end = 0;
    return;
  }
  start_button.set_check(FALSE, TRUE);
  view->dbl_sets_end = 1;
  view->dbl_sets_start = 0;
  RECT client{};
  view->GetClientRect(&client);
  // The end frame gets a margin near the right edge, 390 in a view 400 pixels wide, where the
  // start frame gets 60.
  scroll_to_frame(data.sel_end, std::max(0, int(client.right) - 10));
  range_status(TEXT_CONVERT_PICK_END, data.sel_start, data.sel_end);
}

void Cconvertdialog::on_range_confirm() {
  // take_pick does not compare the two picks, so start and end may be equal or crossed here. Such
  // a range is refused and the edit stays open.
  if (data.sel_start >= data.sel_end) return;
  range_start = data.sel_start;
  range_end = data.sel_end;
  leave_edit();
  range_status(TEXT_CONVERT_CONFIRMED, range_start, range_end);
}

LRESULT Cconvertdialog::on_edit_command(WPARAM code, LPARAM argument) {
  using D = Cconvertdialog;
  // The start or end the user picked in the view (the row's code says which).
  static constexpr auto take_pick = [](D& d, UINT code, LPARAM argument) {
    if (d.view == nullptr) return;
    const bool start = code == CMD_EDIT_SEL_START;
    // The frame number comes from a message, so it is held inside the entries: with 250 frames,
    // 300 becomes 249. An empty list gives 0.
    const int frame = std::clamp(int(argument), 0, std::max(0, int(d.data.video.size()) - 1));
    (start ? d.data.sel_start : d.data.sel_end) = frame;
    RECT client{};
    d.view->GetClientRect(&client);
    const int x = d.view->geometry().x(frame), left = d.view->GetScrollPosition().x;
    // Scrolls only when the content is wider than the view and the frame lies outside it. With the
    // view 400 wide and scrolled to 1000, x 1399 stays put and x 1400 scrolls.
    if (d.view->GetTotalSize().cx > client.right && (x < left || x >= left + client.right))
      d.scroll_to_frame(frame, start ? 10 : std::max(0, int(client.right) - 10));
    d.view->Invalidate(TRUE);
    d.range_status(start ? TEXT_CONVERT_PICK_START : TEXT_CONVERT_PICK_END, d.data.sel_start, d.data.sel_end);
  };
  // While the preview plays, what would start other work is off; the
  // range edit keeps converting and extracting off until it is left.
  static constexpr auto playback = [](D& d, UINT, LPARAM state) {
    // State 1 means playing; any other value turns the buttons on again, except converting and
    // extracting during a range edit.
    const bool on = state != 1;
    for (Cskinbutton* b : {&d.give_up_button, &d.play_button, &d.edit_button}) enable(*b, on);
    const bool editing = d.edit_button.get_check() != FALSE;
    for (Cskinbutton* b : {&d.convert_button, &d.extract_button}) enable(*b, on && !editing);
  };
  static constexpr command_row<D> COMMANDS[] = {
      {CMD_EDIT_SEL_START, take_pick},
      {CMD_EDIT_SEL_END, take_pick},
      {CMD_EDIT_PLAYBACK, playback},
  };
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

void Cconvertdialog::on_display_mode() {
  if (view == nullptr) return;
  // The mode must be set before the width is computed from it, and the width before scrolling,
  // since the frame's position moves with the scale. No selection counts as mode 0.
  view->scale_mode = std::clamp(scale_list.GetCurSel(), 0, 2);
  apply_scroll_width();
  scroll_to_frame(data.sel_start, 60);
}

// ---- preview ------------------------------------------------------------------------------------

void Cconvertdialog::on_play() {
  if (working() || view == nullptr || data.video.size() < 2) return;
  // working() has shown that the thread no longer runs; this finishes off the previous preview
  // before the thread object is started again.
  preview_thread_.join();
  preview.file_index = file_index;
  std::snprintf(preview.source_path, sizeof preview.source_path, "%s", source_path);
  playback_view& v = preview.view;
  v = playback_view{};
  v.hwnd = view->m_hWnd;
  // These are pointers into the vectors of data, so the entries must not be replaced while the
  // preview runs. on_fine_extract, which leads to their replacement, refuses to start while
  // working() holds.
  v.video = data.video.data();
  v.video_count = int(data.video.size());
  v.avc_config = data.avc_config.data();
  v.avc_config_len = int(data.avc_config.size());
  v.aac_config = data.aac_config.data();
  v.aac_config_len = int(data.aac_config.size());
  // The preview plays the picks and not the confirmed range, so a range can be tried before it is
  // confirmed. The numbers are copied, and later picks do not change a running preview.
  v.sel_start = data.sel_start;
  v.sel_end = data.sel_end;
  v.display_scale = view->scale_mode;
  preview.dialog = m_hWnd;
  preview.status_line = status_line.m_hWnd;
  preview.paused = 0;
  // Set before the start because the thread works on this same block; on_stop clears it to end the
  // preview.
  preview.previewing = 1;
  preview_thread_.start(preview_convert_thread, &preview);
}

void Cconvertdialog::on_stop() {
  // Only asks the preview to end and does not wait for it. The join is left to the next on_play or
  // to closing.
  preview.previewing = 0;
  g_playing = 0;
}

// ---- settings -----------------------------------------------------------------------------------

void Cconvertdialog::on_type_change() {
  output_type = selected_row();
  std::snprintf(summary, sizeof summary, "%s", convert_choose_row(output_type).c_str());
}

void Cconvertdialog::on_settings() {
  if (working()) return;
  output_type = selected_row();
  // The settings dialog opens on the type chosen in this list. The mode is read back after
  // confirmation, because it may have been changed there.
  g_output_mode = OUTMODE(mode_of_type_row(output_type));
  Coutputparamdialog settings(this);
  settings.confirmed = 0;
  settings.DoModal();
  if (settings.confirmed != 1) return;
  type_list.SetCurSel(type_row_of_mode(g_output_mode));
  output_type = selected_row();
  std::snprintf(summary, sizeof summary, "%s", settings.summary);
  // What the user confirmed there stays, whatever this dialog ends with.
  settings_at_open_ = convert_output_snapshot::take();
  std::snprintf(summary_at_open_, sizeof summary_at_open_, "%s", summary);
}

// ---- closing ------------------------------------------------------------------------------------

void Cconvertdialog::on_convert() {
  if (working()) return;
  // Uses the confirmed range and not the open picks. Without a result the dialog stays open and
  // none of the hand-back fields is changed.
  const std::optional<convert_range> r = convert_accept(file_index, data, range_start, range_end);
  if (!r) return;
  output_type = selected_row();
  accepted = 1;
  key_pos = int(r->key_pos);
  start_pos = int(r->start_pos);
  end_pos = int(r->end_pos);
  start_ms = r->start_ms;
  EndDialog(IDOK);
}

void Cconvertdialog::on_give_up() {
  // Closing is refused while a preview or an extraction runs, because both use this dialog's
  // members.
  if (working()) return;
  accepted = 0;
  output_type = -1;
  // A change of the type list set the output type: giving up puts it back.
  settings_at_open_.restore();
  std::snprintf(summary, sizeof summary, "%s", summary_at_open_);
  EndDialog(IDCANCEL);
}

// Enter converts nothing: only the buttons close the dialog.
void Cconvertdialog::OnOK() {}

// Escape arrives here, and the base handler would close the dialog without restoring the settings.
void Cconvertdialog::OnCancel() { on_give_up(); }

// ---- fine extraction ----------------------------------------------------------------------------

void Cconvertdialog::enable_work_buttons(bool on) {
  // The start, end and confirm buttons are left out: leave_edit has already disabled them, and
  // they belong to the range edit. The casts give the list one element type, as buttons and combo
  // boxes differ.
  for (CWnd* w :
       {static_cast<CWnd*>(&convert_button), static_cast<CWnd*>(&give_up_button), static_cast<CWnd*>(&play_button),
        static_cast<CWnd*>(&stop_button), static_cast<CWnd*>(&extract_button), static_cast<CWnd*>(&edit_button),
        static_cast<CWnd*>(&settings_button), static_cast<CWnd*>(&type_list), static_cast<CWnd*>(&scale_list)})
    enable(*w, on);
}

void Cconvertdialog::on_fine_extract() {
  if (working() || file_index < 0 || file_index >= g_infile_count || data.video.empty()) return;
  // Must come before enable_work_buttons(false), since leaving the edit enables the convert,
  // extract and stop buttons.
  leave_edit();
  extract_thread_.join();
  // Everything the thread reads is set here, before it starts.
  const infile_rec& f = g_infile_table[file_index];
  extract_job_ = fine_extract_job{};
  extract_job_.flv_path = source_path;
  extract_job_.index_path = f.video_index_path;
  extract_job_.codec = mediakind_flv_video_codec(f.media_kind);
  extract_job_.first = 0;
  // first and last are both inclusive entry numbers: 250 frames give 0 to 249.
  extract_job_.last = int(data.video.size()) - 1;
  extract_job_.largest_ms = convert_largest_ms(data);
  extract_job_.stop = &stop_extract_;
  largest_ms = convert_largest_ms(data);
  if (Cprogressdialog* p = g_progress_dlg) {
    p->SetWindowText(text_printf("开始分析并读取FLV文件%s", source_path).c_str());
    p->status_line.set_text("开始分析文件");
    for (Cskinprogress* bar : {&p->overall_bar, &p->detail_bar}) {
      bar->SendMessage(PBM_SETRANGE32, 0, int(data.video.size()));
      bar->SendMessage(PBM_SETPOS, 0);
    }
    p->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  enable_work_buttons(false);
  // Set before the thread starts. Set afterwards, it could overwrite the 0 of a thread that had
  // already finished, and working() would then hold for good.
  extracting_ = 1;
  stop_extract_ = 0;
  if (!extract_thread_.start(fine_extract_thread, this)) {
    extracting_ = 0;
    enable_work_buttons(true);
  }
}

DWORD WINAPI Cconvertdialog::fine_extract_thread(LPVOID dialog) {
  auto& d = *static_cast<Cconvertdialog*>(dialog);
  // A copy of its own, so that the progress callback can be added without touching the dialog's
  // member. Its stop pointer still leads to the dialog's flag.
  fine_extract_job job = d.extract_job_;
  const HWND bar = g_progress_dlg ? g_progress_dlg->detail_bar.m_hWnd : nullptr;
  const HWND line = g_progress_dlg ? g_progress_dlg->status_line.m_hWnd : nullptr;
  job.progress = [&](int done, int total) {
    if (bar == nullptr) return;
    ::SendMessageA(bar, PBM_SETPOS, WPARAM(done), 0);
    // The bar moves at each report, the text only at multiples of 25 and at the end: with 110
    // frames, at 25, 50, 75, 100 and 110. SendMessage waits for the window's thread, so the local
    // string outlives its use.
    if (line != nullptr && (done % 25 == 0 || done == total)) {
      const std::string text = text_printf("开始分析并读取视频文件[%d/%d]", done, total);
      ::SendMessageA(line, WM_SETTEXT, 0, LPARAM(text.c_str()));
    }
  };
  auto result = std::make_unique<vidx_file>();
  const bool ok = fine_extract_run(job, *result) == 0;
  // The views are changed on the window's own thread.
  ::SendMessageA(d.m_hWnd, WM_CONVERT_EXTRACTED, 0, ok ? reinterpret_cast<LPARAM>(result.get()) : 0);
  // The result belongs to this thread and is freed when it returns. SendMessage comes back only
  // after on_extracted has finished, so that handler may read the index but must not keep the
  // pointer. Clearing the flag here keeps working() true while the entries are replaced.
  d.extracting_ = 0;
  return 0;
}

LRESULT Cconvertdialog::on_extracted(WPARAM, LPARAM result) {
  // A null result and an index without entries both count as failure, and the entries on show are
  // then left alone.
  if (const auto* index = reinterpret_cast<const vidx_file*>(result); index != nullptr && !index->entries.empty()) {
    set_status("FLV分析完成");
    // The open source window of the same file shows the new thumbnails too.
    if (const int s = convert_slot_of(source_path); s >= 0) {
      convert_take_entries(g_slot_windows[s].video.view, *index);
      if (g_source_windows.refresh != nullptr) g_source_windows.refresh(s);
    }
    set_status("FLV更新显示数据");
    convert_take_entries(data, *index);
    // Must precede apply_scroll_width, which computes the width from it and the new entries.
    largest_ms = convert_largest_ms(data);
    avc_config_len = config_copy(avc_config, data.avc_config);
    apply_scroll_width();
    set_status("FLV更新叠加数据");
  } else {
    set_status(text_printf("分析FLV文件%s失败", source_path));
  }
  // Runs after success and failure alike, so the progress window goes and the buttons come back in
  // both cases.
  if (g_progress_dlg != nullptr) g_progress_dlg->ShowWindow(SW_HIDE);
  enable_work_buttons(true);
  return 0;
}
