/*
 * Runs a source window: a view of a clip's video or audio entries with a selectable range, and one
 * job or playback at a time. start_job gives the work to job_main, whose window_report sends its
 * reports as WM_SOURCE_JOB messages to on_job_report, so that tables and controls change on the
 * window's own thread. busy is claimed before a thread starts, and flags carries stop and pause
 * requests to it. A closing window asks for a stop and joins its threads before it lets go of the
 * view. Range editing saves the old selection first, so that cancelling can restore it.
 */
#include "views/source_window.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "engine/progress_window.h"
#include "project/settings_file.h"
#include "project/unit_list_ops.h"
#include "project/window_globals.h"
#include "views/my_edit_view.h"
#include "views/source_playback.h"

#include "controls/resources.h"

#include "platform/msgbox.h"

#include <algorithm>
#include <cstring>

// ---- the job's reports ----------------------------------------------------------------------------

namespace {

// Sent as the wParam, these tell on_job_report how to read the lParam: a plain number for
// JOB_POSITION and JOB_ENDED, nothing for JOB_PROGRESS_HIDE, and otherwise a pointer into the
// job's memory.
enum SOURCE_JOB : WPARAM {
  JOB_STATUS = 1,
  JOB_POSITION,
  JOB_FRAME,
  JOB_CHUNK,
  JOB_COPY_FRAMES,
  JOB_COPY_CHUNKS,
  JOB_PROGRESS_SHOW,
  JOB_PROGRESS_STEP,
  JOB_PROGRESS_HIDE,
  JOB_REWRITE_FAILED,
  JOB_ENDED,
};

// Lives on the job's stack for the length of one send. The window must copy the bytes and keep
// neither pointer, since both are gone once the report returns.
struct cached_block {
  int entry;
  std::vector<std::uint8_t>* bytes;
};
// The value is the bars' upper limit with JOB_PROGRESS_SHOW and their position with
// JOB_PROGRESS_STEP.
struct progress_text {
  const std::string* text;
  int value;
};

// Carries each report to the window's thread with SendMessage: the job
// waits while the window handles it.
class window_report : public source_job_report {
public:
  explicit window_report(HWND window) : window_(window) {}
  void status(const std::string& text) override { send(JOB_STATUS, &text); }
  void position(int entry) override { ::SendMessageA(window_, WM_SOURCE_JOB, JOB_POSITION, entry); }
  void cached_frame(int frame, std::vector<std::uint8_t> thumb) override {
    cached_block b{frame, &thumb};
    send(JOB_FRAME, &b);
  }
  void cached_chunk(int chunk, std::vector<std::uint8_t> payload) override {
    cached_block b{chunk, &payload};
    send(JOB_CHUNK, &b);
  }
  // The window fills the job's vector in place through the pointer; false means it had no entries
  // to give, and the job then skips its rewrite.
  bool copy_frames(std::vector<vidx_entry_rec>& out) override { return send(JOB_COPY_FRAMES, &out) != 0; }
  bool copy_chunks(std::vector<aidx_entry_rec>& out) override { return send(JOB_COPY_CHUNKS, &out) != 0; }
  void progress_show(const std::string& caption, int range) override {
    progress_text t{&caption, range};
    send(JOB_PROGRESS_SHOW, &t);
  }
  void progress_step(const std::string& text, int position) override {
    progress_text t{&text, position};
    send(JOB_PROGRESS_STEP, &t);
  }
  void progress_hide() override { send(JOB_PROGRESS_HIDE, nullptr); }
  void rewrite_failed(const std::string& index_path) override { send(JOB_REWRITE_FAILED, &index_path); }

private:
  LRESULT send(WPARAM code, const void* what) {
    return ::SendMessageA(window_, WM_SOURCE_JOB, code, reinterpret_cast<LPARAM>(what));
  }
  HWND window_;
};

// The caller owns the block and frees it with delete[], as the index entries do with their cached
// data. Empty input is turned away before the call.
std::uint8_t* block_copy(const std::vector<std::uint8_t>& bytes) {
  auto* block = new std::uint8_t[bytes.size()];
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

}  // namespace

std::unique_ptr<source_job_report> source_window_report(HWND window) { return std::make_unique<window_report>(window); }

// The geometry is made for this one conversion and merely borrows d, so nothing needs to be kept
// up to date between calls.
double source_entry_seconds(const range_view_data& d, bool audio, int i) {
  const range_geometry g{&d, audio ? RANGE_CONTENT_AUDIO : RANGE_CONTENT_VIDEO, RANGE_SCALE_FRAMES};
  return g.seconds(i);
}

// ---- the window ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Csourcewindow, Cskindialog)
ON_BN_CLICKED(IDC_VIDEO_SOURCE_STOP, on_stop)
ON_BN_CLICKED(IDC_VIDEO_SOURCE_PAUSE, on_pause)
ON_BN_CLICKED(IDC_VIDEO_SOURCE_EDIT, on_edit)
ON_BN_CLICKED(IDC_VIDEO_SOURCE_START, on_start)
ON_BN_CLICKED(IDC_VIDEO_SOURCE_END, on_end)
ON_WM_MOVE()
ON_WM_DESTROY()
ON_MESSAGE(WM_EDITCMD, on_editcmd)
ON_MESSAGE(WM_SOURCE_JOB, on_job_report)
END_MESSAGE_MAP()

Csourcewindow::Csourcewindow(UINT template_id, int slot_, bool audio, CWnd* parent)
    : Cskindialog(template_id, parent), slot(slot_), audio_(audio) {}

// A running thread works through this object's members, so they must not go before it has ended.
Csourcewindow::~Csourcewindow() { join_job(); }

// Looked up by the present slot at each call instead of being stored, so a changed slot number
// takes effect at once.
source_window_data& Csourcewindow::data() const {
  return audio_ ? g_slot_windows[slot].audio : g_slot_windows[slot].video;
}

// MFC's dialog constructor keeps the template id in m_nIDHelp, which spares a field of its own.
BOOL Csourcewindow::create(CWnd* backdrop) { return Create(m_nIDHelp, backdrop); }

void Csourcewindow::close_window() {
  // The request must come before the join, which would otherwise last until the job finished its
  // whole range.
  flags.stop = 1;
  join_job();
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void Csourcewindow::OnDestroy() {
  // However the window goes (closed here, or with the window it lies on),
  // its job ends first; the view goes with the window and deletes itself.
  flags.stop = 1;
  join_job();
  if (view != nullptr) {
    // The view deletes itself later, with its window, so it is cut off from the slot's data now.
    view->data = nullptr;
    // The device context was taken in OnInitDialog for the view's lifetime and has to be released
    // while the view's window still exists.
    if (view->drawing_dc != nullptr) ::ReleaseDC(view->m_hWnd, view->drawing_dc);
    view->drawing_dc = nullptr;
    // Null is the sign that the window is gone: refresh, layout, the button handlers and
    // on_editcmd return early on it.
    view = nullptr;
  }
  Cskindialog::OnDestroy();
}

void Csourcewindow::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_VIDEO_SOURCE_STRIP, strip_label);
  DDX_Control(dx, IDC_VIDEO_SOURCE_EDIT, edit_button);
  DDX_Control(dx, IDC_VIDEO_SOURCE_STATUS, status_label);
  DDX_Control(dx, IDC_VIDEO_SOURCE_END, end_button);
  DDX_Control(dx, IDC_VIDEO_SOURCE_START, start_button);
  DDX_Control(dx, IDC_VIDEO_SOURCE_ADD, add_button);
  DDX_Control(dx, IDC_VIDEO_SOURCE_STOP, stop_button);
  DDX_Control(dx, IDC_VIDEO_SOURCE_PAUSE, pause_button);
  DDX_Control(dx, IDC_VIDEO_SOURCE_PLAY, play_button);
  DDX_Control(dx, IDC_VIDEO_SOURCE_SLIDER, slider);
}

BOOL Csourcewindow::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  busy = 0;

  slider.SetPos(0);
  slider.SetRange(0, 100, TRUE);
  slider.set_thumb_colour(0x37FFFF);
  slider.set_selection_colour(0xFF4040);
  slider.set_channel_colour(0x0505FF);

  // The view over the frame static, which it hides.
  RECT frame{}, window{};
  GetDlgItem(IDC_VIDEO_SOURCE_VIEW_FRAME)->GetWindowRect(&frame);
  GetWindowRect(&window);
  // From screen to client coordinates, since the view is created as a child of this dialog. The
  // left edge and the height are kept in fields because the static is hidden and later moved by
  // layout.
  ScreenToClient(&frame);
  view_left = frame.left;
  view_height = frame.bottom - frame.top;
  GetDlgItem(IDC_VIDEO_SOURCE_VIEW_FRAME)->ShowWindow(SW_HIDE);
  view = new myeditview;
  // Set before Create, so that the view has its data, kind and slot when its first messages
  // arrive.
  view->data = &view_data();
  view->content_kind = audio_ ? RANGE_CONTENT_AUDIO : RANGE_CONTENT_VIDEO;
  view->owner_index = slot;
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{view_left, 12, frame.right, view_height + 12}, this,
               IDC_RANGE_VIEW);
  view->SetScrollSizes(MM_TEXT, SIZE{100, 10});
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = 12;
  view->label_font.CreateFontIndirect(&font);
  view->UpdateWindow();
  view->Invalidate();
  view->drawing_dc = ::GetDC(view->m_hWnd);
  view->owner_window = m_hWnd;
  view->reset_edit_state();
  view->cursor.line_mode = false;

  style_controls();
  show_status("文件打开成功 请选择功能");
  // This also leaves range edit, so the window opens with the start, end and add buttons disabled.
  enable_buttons(true);
  // Comes last because it needs the view and the buttons: if the slot is already marked as
  // modifying, this call puts the window straight into that mode.
  refresh();
  return TRUE;
}

void Csourcewindow::style_controls() {
  for (Cskinbutton* b : {&start_button, &end_button}) {
    b->set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
    b->offset_colour(SKINBTN_COLOUR_HOT_BACK, 10, FALSE);
    b->set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
    b->set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0xFF0000, FALSE);
    for (BYTE c : {SKINBTN_COLOUR_HOT_BACK, SKINBTN_COLOUR_NORMAL_BACK, SKINBTN_COLOUR_FOCUS_BACK})
      b->set_colour(c, g_ui_color, FALSE);
    b->draw_transparent(FALSE);
    // Disabled until a range edit begins; on_edit and refresh turn them on.
    b->EnableWindow(FALSE);
  }
  start_button.set_tooltip_text(start_tip(), TRUE);
  end_button.set_tooltip_text(end_tip(), TRUE);
  status_label.set_back_colour(g_ui_color).set_font_name("宋体").set_font_size(12).set_text_colour(0x020202);
  status_label.set_font_3d(TRUE, 0);
  status_label.fill_style = 21;
  strip_label.set_back_colour(g_ui_color);
  strip_label.fill_style = 3;
  for (Cskinbutton* b : {&add_button, &play_button, &pause_button, &stop_button, &edit_button}) {
    b->offset_colour(SKINBTN_COLOUR_HOT_BACK, 10, FALSE);
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->focus_fill_style = 7;
    b->hot_fill_style = 8;
    b->normal_fill_style = 7;
    b->text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  }
  edit_button.set_icon(IDI_RANGE_EDIT_IN, IDI_RANGE_EDIT_OUT);
  edit_button.set_tooltip_text(edit_tip(), TRUE);
  edit_button.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
  edit_button.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0x009B00, FALSE);
  edit_button.draw_transparent(FALSE);
}

void Csourcewindow::apply_ui_color() {
  status_label.set_back_colour(g_ui_color);
  strip_label.set_back_colour(g_ui_color);
  for (Cskinbutton* b : {&add_button, &play_button, &pause_button, &stop_button}) {
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->Invalidate();
  }
  edit_button.hot_fill_colour = edit_button.normal_fill_colour = g_ui_color;
  edit_button.draw_transparent(TRUE);
  status_label.Invalidate();
  strip_label.Invalidate();
  if (view != nullptr) view->Invalidate(TRUE);
}

void Csourcewindow::layout(int width, int height) {
  if (view == nullptr) return;  // the window is gone
  const source_window_data& d = data();
  // The origin is a place on the backdrop's contents, which may be scrolled.
  const HWND backdrop = ::GetParent(m_hWnd);
  // Child positions count from the visible corner of the backdrop: an origin_y of 320 with the
  // backdrop scrolled down by 100 gives a top of 220.
  MoveWindow(d.origin_x - ::GetScrollPos(backdrop, SB_HORZ), d.origin_y - ::GetScrollPos(backdrop, SB_VERT), width - 8,
             height);
  band_width = width;
  band_height = height;
  // A width of 800 leaves 618 for the view. In a narrow band the lower limits hold: a width of 200
  // would leave 18, so 40 is used.
  const int view_width = std::max(40, width - 182), view_rows = std::max(20, height - 46);
  GetDlgItem(IDC_VIDEO_SOURCE_VIEW_FRAME)->MoveWindow(view_left, 12, view_width, view_rows);
  if (view != nullptr) {
    view->MoveWindow(view_left, 12, view_width, view_rows);
    view->owner_index = slot;
    view->SetScrollSizes(MM_TEXT, SIZE{view->geometry().scroll_width(), 40});
  }
  // One slider step per entry, from 0 to count - 1; an empty index gives the range 0 to 0 instead
  // of a negative end.
  slider.SetRange(0, std::max(0, view->geometry().count() - 1), TRUE);
  slider.SetPos(0);
}

void Csourcewindow::OnMove(int, int) {
  Default();
  Invalidate(TRUE);
}

void Csourcewindow::show_status(const std::string& text) {
  status_text = text;
  status_label.set_text(text);
  status_label.Invalidate();
}

void Csourcewindow::show_selection_status() {
  const range_view_data& d = view_data();
  show_status(text_printf("起点%.2f秒 终点%.2f", source_entry_seconds(d, audio_, d.sel_start),
                          source_entry_seconds(d, audio_, d.sel_end)));
}

// busy belongs to this window, while g_playing is shared, so playback started from elsewhere
// counts as running here too.
bool Csourcewindow::running() const { return g_playing == 1 || busy != 0; }

// Turns off the editing state without touching the selection. Callers that give up an edit restore
// sel_start and sel_end themselves.
void Csourcewindow::leave_range_edit() {
  if (view != nullptr) {
    view->cursor.line_mode = false;
    view->dbl_sets_start = view->dbl_sets_end = 0;
    view->range_edit = 0;
  }
  for (Cskinbutton* b : {&start_button, &end_button}) {
    b->set_check(FALSE, TRUE);
    b->EnableWindow(FALSE);
  }
}

void Csourcewindow::enable_buttons(bool on) {
  for (Cskinbutton* b : {&play_button, &stop_button, &pause_button, &edit_button}) b->EnableWindow(on ? TRUE : FALSE);
  add_button.EnableWindow(FALSE);
  // Runs for both values of on: enabling the normal buttons and editing a range exclude each
  // other.
  leave_range_edit();
}

void Csourcewindow::show_normal() {
  edit_button.set_check(FALSE, TRUE);
  for (Cskinbutton* b : {&play_button, &stop_button, &pause_button, &edit_button}) b->EnableWindow(TRUE);
  add_button.EnableWindow(FALSE);
  leave_range_edit();
  // The view's flag, the slot's flags and modify_shown_ are cleared together. If modify_shown_
  // stayed set, refresh would not notice the next time the slot goes into modify mode.
  view_data().modify = false;
  data().modify = data().modifying = false;
  modify_shown_ = false;
  if (view != nullptr) view->Invalidate(TRUE);
}

void Csourcewindow::refresh() {
  if (view == nullptr) return;  // the window is gone
  source_window_data& d = data();
  SetWindowText(d.title.c_str());
  unit_marked = d.selected ? 1 : 0;
  // The window of the chosen unit shows its caption in the inverted colour.
  if (buttons_.invert_caption != (unit_marked != 0)) {
    buttons_.invert_caption = unit_marked != 0;
    // A wParam of 1 asks for the whole non-client area, so the caption is redrawn at once in its
    // new colours.
    SendMessage(WM_NCPAINT, 1, 0);
  }
  if (!d.add_tooltip.empty()) add_button.set_tooltip_text(d.add_tooltip.c_str(), TRUE);
  // modify_shown_ records what the buttons show, so the mode is entered once. Later refreshes then
  // leave the user's choice between the start and end buttons alone.
  const bool entering = d.modifying && !modify_shown_;
  if (entering) {
    // The main window keeps this window in unit-modify mode: the range moves.
    modify_shown_ = true;
    edit_button.set_check(TRUE, TRUE);
    for (Cskinbutton* b : {&start_button, &end_button, &add_button, &edit_button}) b->EnableWindow(TRUE);
    for (Cskinbutton* b : {&play_button, &pause_button, &stop_button}) b->EnableWindow(FALSE);
    start_button.set_check(TRUE, TRUE);
    end_button.set_check(FALSE, TRUE);
    view->range_edit = 1;
    view->dbl_sets_start = 1;
    view->dbl_sets_end = 0;
  } else if (!d.modifying && modify_shown_) {
    show_normal();
  }
  view->SetScrollSizes(MM_TEXT, SIZE{view->geometry().scroll_width(), 40});
  view->Invalidate(TRUE);
  // Waits until the scroll sizes are set, because the place to scroll to must lie within the new
  // width.
  if (entering) {
    scroll_to_selection(60);
    view->SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, view_data().sel_start);
  }
}

void Csourcewindow::scroll_to_selection(int margin) {
  if (view == nullptr) return;  // the window is gone
  view->scroll_to_content_x(view->geometry().x(view_data().sel_start), margin);
}

// ---- range edit ------------------------------------------------------------------------------------

void Csourcewindow::on_edit() {
  if (view == nullptr) return;  // the window is gone
  range_view_data& d = view_data();
  const range_geometry g = view->geometry();
  // The button's check decides the direction: checked begins an edit, unchecked gives it up.
  if (edit_button.get_check()) {
    view->dbl_sets_start = 1;
    view->drag_edge = 0;
    view->dbl_sets_end = 0;
    view->range_edit = 1;
    start_button.EnableWindow(TRUE);
    end_button.EnableWindow(TRUE);
    for (Cskinbutton* b : {&play_button, &stop_button, &pause_button}) b->EnableWindow(FALSE);
    add_button.EnableWindow(TRUE);
    start_button.set_check(TRUE, TRUE);
    end_button.set_check(FALSE, TRUE);
    view->scroll_to_content_x(g.x(d.sel_start), 60);
    // Kept so that a second press of the button, or a cancel from the menu, can bring this range
    // back.
    d.saved_start = d.sel_start;
    d.saved_end = d.sel_end;
    view->SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, d.sel_start);
    return;
  }
  for (Cskinbutton* b : {&play_button, &stop_button, &pause_button}) b->EnableWindow(TRUE);
  add_button.EnableWindow(FALSE);
  leave_range_edit();
  // Leaving through the button drops the edit: picks made since it began are replaced by the saved
  // range.
  d.sel_start = d.saved_start;
  d.sel_end = d.saved_end;
  view->Invalidate(TRUE);
}

void Csourcewindow::on_start() {
  if (view == nullptr) return;  // the window is gone
  // Start and end exclude each other, so a double click in the view sets one edge. With both
  // buttons unchecked it sets neither.
  if (start_button.get_check()) {
    end_button.set_check(FALSE, TRUE);
    view->scroll_to_content_x(view->geometry().x(view_data().sel_start), 60);
    view->dbl_sets_start = 1;
    view->dbl_sets_end = 0;
  } else {
    view->dbl_sets_start = 0;
  }
}

void Csourcewindow::on_end() {
  if (view == nullptr) return;  // the window is gone
  if (end_button.get_check()) {
    start_button.set_check(FALSE, TRUE);
    RECT client;
    view->GetClientRect(&client);
    const int x = view->geometry().x(view_data().sel_end);
    // Leaves 60 pixels to the right of the end: at x 900 in a client width of 600 the view scrolls
    // to 360, which puts the end at 540. An end that already fits within the first screen scrolls
    // home.
    view->ScrollToPosition(POINT{x > client.right ? x - client.right + 60 : 0, 0});
    view->Invalidate(TRUE);
    view->dbl_sets_end = 1;
    view->dbl_sets_start = 0;
  } else {
    view->dbl_sets_end = 0;
  }
}

// A job looks at this flag between entries, so the entry in hand is finished before the pause
// begins.
void Csourcewindow::on_pause() { flags.paused = flags.paused != 0 ? 0 : 1; }

void Csourcewindow::on_stop() {
  // Both are needed: the video analysis watches flags.stop alone, while the audio caching loop
  // also tests g_playing, which is shared beyond this window.
  g_playing = 0;
  flags.stop = 1;
}

void Csourcewindow::cancel_steps() {
  range_view_data& d = view_data();
  // The selection goes back before the main window is told, because SendMessage handles the code
  // at once and would otherwise meet the edited range.
  d.sel_start = d.saved_start;
  d.sel_end = d.saved_end;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_SLOT_CANCEL, 0);
  restore_unit_range();
}

bool Csourcewindow::confirm(Cunitconfirmdlg& dialog) {
  // Blocks until the dialog closes; the answer is read from its field, not from DoModal's return
  // value.
  dialog.DoModal();
  return dialog.confirmed == 1;
}

// ---- the view's notices and the main window's codes --------------------------------------------

LRESULT Csourcewindow::on_editcmd(WPARAM code, LPARAM argument) {
  using row = command_row<Csourcewindow>;
  // The range view's menu: one row per RANGEMENU argument.
  static constexpr row RANGE_MENU[] = {
      {UINT(RANGEMENU_ADD), [](Csourcewindow& w, UINT, LPARAM) { w.on_add(); }},
      {UINT(RANGEMENU_CANCEL_MODIFY), [](Csourcewindow& w, UINT, LPARAM) { w.cancel_steps(); }},
      {UINT(RANGEMENU_CANCEL_ADD),
       [](Csourcewindow& w, UINT, LPARAM) {
         // Setting the check from code does not run the click handler, so on_edit is called by
         // hand and finds the button unchecked, its way of giving up.
         w.edit_button.set_check(FALSE, TRUE);
         w.on_edit();
       }},
      {UINT(RANGEMENU_DELETE), [](Csourcewindow& w, UINT, LPARAM) { w.on_range_delete(); }},
  };
  // None of these touches the project's tables: the main window's codes they lead to refuse for them.
  static constexpr row COMMANDS[] = {
      {CMD_EDIT_SEL_START, [](Csourcewindow& w, UINT, LPARAM frame) { w.take_pick(true, int(frame)); }},
      {CMD_EDIT_SEL_END, [](Csourcewindow& w, UINT, LPARAM frame) { w.take_pick(false, int(frame)); }},
      {CMD_EDIT_RANGE_MENU,
       [](Csourcewindow& w, UINT, LPARAM choice) { dispatch_choice(RANGE_MENU, w, choice, 0, false); }},
      {CMD_EDIT_CHANGE_SOUND,
       [](Csourcewindow& w, UINT, LPARAM argument) {
         if (argument == 101) w.on_change_sound();
       }},
      // The range edit stays off while the window plays.
      {CMD_EDIT_PLAYBACK,
       [](Csourcewindow& w, UINT, LPARAM state) { w.edit_button.EnableWindow(state == 1 ? FALSE : TRUE); }},
  };
  if (view == nullptr) return 0;  // the window is gone
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

// The user picked the selection's start or end in the view: it follows, scrolled into sight.
void Csourcewindow::take_pick(bool start, int frame) {
  range_view_data& d = view_data();
  (start ? d.sel_start : d.sel_end) = frame;
  view->Invalidate(TRUE);
  RECT client;
  view->GetClientRect(&client);
  const int x = view->geometry().x(frame);
  const int L = view->GetScrollPosition().x;
  // Scrolls when the pick lies beyond the right edge. In a client width of 600, a pick at x 900
  // scrolls to 890 as a start, 10 pixels from the left, and to 310 as an end, 10 pixels from the
  // right.
  if (view->content_width > client.right && x - L > client.right)
    view->ScrollToPosition(POINT{std::max(0, start ? x - 10 : x - client.right + 10), 0});
  show_selection_status();
}

// ---- the job ------------------------------------------------------------------------------------------

bool Csourcewindow::start_job(std::function<int(source_job_report&)> work, std::function<void(int)> ended) {
  std::uint8_t idle = 0;
  // The analysis decodes with the same libraries: the job waits for it to end.
  if (g_analysis_busy != 0 || !busy.compare_exchange_strong(idle, 1)) return false;
  join_job();  // the previous job has ended: its handle goes
  // Cleared before the thread exists: a stop left over from the previous job would end the new one
  // at its first check.
  flags.stop = 0;
  flags.paused = 0;
  // Kept in fields because the thread receives just this object. They may be replaced here since
  // the previous thread has been joined.
  work_ = std::move(work);
  ended_ = std::move(ended);
  job_window_ = m_hWnd;  // the job's address: read once, never the object's field
  DWORD id = 0;
  thread_ = CreateThread(nullptr, 0, job_main, this, 0, &id);
  if (thread_ == nullptr) {
    // No thread will run to give busy back, so it is released here; otherwise the window would
    // refuse later jobs.
    busy = 0;
    return false;
  }
  return true;
}

DWORD WINAPI Csourcewindow::job_main(LPVOID self_) {
  auto* self = static_cast<Csourcewindow*>(self_);
  window_report report(self->job_window_);
  const int result = self->work_(report);
  ::SendMessageA(self->job_window_, WM_SOURCE_JOB, JOB_ENDED, result);
  // Cleared after JOB_ENDED has been handled. The ended callback therefore still runs with busy
  // set, and a start_job called from inside it is refused.
  self->busy = 0;
  return 0;
}

namespace {}  // namespace

// The wait has to keep serving sent messages: a job may be inside SendMessage to this very thread,
// and a plain wait would leave both waiting for each other.
void Csourcewindow::join_job() {
  platform_join_pumping(thread_);
  platform_join_pumping(play_thread_);
}

void Csourcewindow::start_playback(LPTHREAD_START_ROUTINE thread, const char* what) {
  platform_join_pumping(play_thread_);
  // Handled before busy is claimed, since without a thread nobody would give it back.
  if (thread == nullptr) {
    source_playback_start(thread, this, what);  // says it is not there yet
    return;
  }
  // Taken before the thread starts, so that no other job or playback starts
  // meanwhile; the thread gives both back when it ends.
  std::uint8_t idle = 0;
  if (!busy.compare_exchange_strong(idle, 1)) return;
  g_playing = 1;
  flags.stop = 0;
  flags.paused = 0;
  play_thread_ = source_playback_start(thread, this, what);
  if (play_thread_ == nullptr) {
    // The thread that should release both does not exist, so they are given back here.
    busy = 0;
    g_playing = 0;
  }
}

// Runs on the window's thread while the job waits in SendMessage, so the tables need no lock
// against it. The result matters for the two copy codes, which tell the job whether they gave it
// entries.
LRESULT Csourcewindow::on_job_report(WPARAM code, LPARAM argument) {
  range_view_data& d = view_data();
  switch (code) {
    case JOB_STATUS: show_status(*reinterpret_cast<const std::string*>(argument)); break;
    case JOB_POSITION:
      slider.SetPos(int(argument));
      // Position 0, sent when an analysis ends, moves the slider home but leaves the view's cursor
      // where it is.
      if (view != nullptr && argument > 0) view->SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, argument);
      break;
    case JOB_FRAME: {
      const auto* b = reinterpret_cast<const cached_block*>(argument);
      // The job counted on its own copies of the entries, so the number is tested against the
      // table as it stands now. Empty blocks are dropped too.
      if (b->entry < 0 || b->entry >= int(d.video.size()) || b->bytes->empty()) break;
      vidx_entry_rec& e = d.video[std::size_t(b->entry)];
      // The entry owns its block: the old one is freed before the pointer is replaced, and
      // delete[] on null does nothing.
      delete[] e.thumb;
      e.thumb = block_copy(*b->bytes);
      e.thumb_len = std::int32_t(b->bytes->size());
      if (view != nullptr) view->Invalidate(FALSE);  // its picture row shows the new thumbnail
      break;
    }
    case JOB_CHUNK: {
      const auto* b = reinterpret_cast<const cached_block*>(argument);
      // The same tests as for a frame, against the sound table. No repaint follows here, unlike
      // for a new thumbnail.
      if (b->entry < 0 || b->entry >= int(d.audio.size()) || b->bytes->empty()) break;
      aidx_entry_rec& e = d.audio[std::size_t(b->entry)];
      delete[] e.data;
      e.data = block_copy(*b->bytes);
      e.data_len = std::int32_t(b->bytes->size());
      break;
    }
    case JOB_COPY_FRAMES: {
      range_view_data copy;
      copy.copy_video(d);
      auto* out = reinterpret_cast<std::vector<vidx_entry_rec>*>(argument);
      // After the swap the local copy holds the job's former vector and frees nothing the job will
      // use. The job calls release_copies once the index is written.
      out->swap(copy.video);  // the copies' blocks now belong to the job
      return out->empty() ? 0 : 1;
    }
    case JOB_COPY_CHUNKS: {
      range_view_data copy;
      copy.copy_audio(d);
      auto* out = reinterpret_cast<std::vector<aidx_entry_rec>*>(argument);
      out->swap(copy.audio);
      // With 0 the job leaves the index file as it is instead of writing one without entries.
      return out->empty() ? 0 : 1;
    }
    case JOB_PROGRESS_SHOW:
      // The progress window may not exist; the report is then ignored and the job goes on.
      if (const progress_window_parts p = progress_window_handles(); p.window != nullptr) {
        const auto* t = reinterpret_cast<const progress_text*>(argument);
        ::SetWindowTextA(p.window, t->text->c_str());
        for (HWND bar : {p.overall, p.detail}) {
          ::SendMessageA(bar, PBM_SETRANGE32, 0, t->value);
          ::SendMessageA(bar, PBM_SETPOS, 0, 0);
        }
        ::ShowWindow(p.window, SW_SHOW);
      }
      break;
    case JOB_PROGRESS_STEP:
      if (const progress_window_parts p = progress_window_handles(); p.window != nullptr) {
        const auto* t = reinterpret_cast<const progress_text*>(argument);
        ::SetWindowTextA(p.status, t->text->c_str());
        // Both bars get the same value, as the job has a single count of chunks to show.
        for (HWND bar : {p.overall, p.detail}) ::SendMessageA(bar, PBM_SETPOS, WPARAM(t->value), 0);
      }
      break;
    case JOB_PROGRESS_HIDE:
      if (const HWND window = progress_window_handles().window; window != nullptr) ::ShowWindow(window, SW_HIDE);
      break;
    case JOB_REWRITE_FAILED: {
      const std::string text = text_printf(TEXT_INDEX_KEPT, reinterpret_cast<const std::string*>(argument)->c_str());
      // The box is modal and the job waits in its send, so the job ends after the user has
      // answered.
      MessageBoxA(m_hWnd, text.c_str(), "保存索引文件", MB_OK | MB_ICONWARNING);
      break;
    }
    case JOB_ENDED:
      slider.SetPos(0);
      // The argument is the value the work returned, such as SOURCE_JOB_DONE. The callback is
      // optional.
      if (ended_) ended_(int(argument));
      break;
    default: break;
  }
  return 0;
}
