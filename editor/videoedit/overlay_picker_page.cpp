/*
 * Drives a tab page on which the user edits a frame range in a picker and confirms it. Selection
 * commands arriving as WM_EDITCMD change only the working range in frames; confirming hands that
 * range to take_selection, and leaving the edit restores the one from stored_selection. The picker
 * is not made by OnInitDialog: create_picker has to be called once the page window exists, and
 * until then the handlers pass over the null picker. The start and end toggles are usable only
 * during an edit.
 */
#include "videoedit/overlay_picker_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/project_tables.h"
#include "videoedit/range_positions.h"

#include "controls/resources.h"

namespace {
constexpr const char* SCALE_TEXTS[] = {"关键帧显示", "5秒显示", "0.5秒显示"};
}  // namespace

BEGIN_MESSAGE_MAP(Coverlaypickerpage, Cskindialog)
ON_WM_DESTROY()
ON_MESSAGE(WM_EDITCMD, on_edit_command)
END_MESSAGE_MAP()

Coverlaypickerpage::Coverlaypickerpage(const overlay_picker_ids& ids)
    : Cskindialog(ids.template_id, nullptr), ids_(ids) {}

// The picker reads `frames` until its window goes.
Coverlaypickerpage::~Coverlaypickerpage() {
  // The window goes here, in the destructor body, while the member frames that the picker points
  // to is still alive.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

// The picker's drawing DC goes back while the picker still exists; the
// picker itself goes with its window.
void Coverlaypickerpage::OnDestroy() {
  // A parent gets WM_DESTROY before its children are destroyed, so the picker's window handle is
  // still valid for ReleaseDC.
  if (picker != nullptr && picker->drawing_dc != nullptr)
    ::ReleaseDC(picker->m_hWnd, std::exchange(picker->drawing_dc, nullptr));
  picker = nullptr;
  Default();
}

void Coverlaypickerpage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, int(ids_.edit), edit_button);
  DDX_Control(dx, int(ids_.start), start_button);
  DDX_Control(dx, int(ids_.end), end_button);
  DDX_Control(dx, int(ids_.confirm), confirm_button);
  DDX_Control(dx, int(ids_.scale), scale_list);
}

// The control ids are constructor values held in ids_, so they are compared here instead of in the
// message map.
BOOL Coverlaypickerpage::OnCommand(WPARAM w, LPARAM l) {
  const UINT id = LOWORD(w), note = HIWORD(w);
  if (note == BN_CLICKED) {
    if (id == ids_.edit) return on_edit(), TRUE;
    if (id == ids_.start) return on_start(), TRUE;
    if (id == ids_.end) return on_end(), TRUE;
    if (id == ids_.confirm) return on_confirm(), TRUE;
  }
  if (note == CBN_SELCHANGE && id == ids_.scale) return on_scale(), TRUE;
  return Cskindialog::OnCommand(w, l);
}

BOOL Coverlaypickerpage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  edit_button.set_icon(IDI_RANGE_EDIT_IN, IDI_RANGE_EDIT_OUT);
  edit_button.set_tooltip_text("编辑需叠加FLV文件的开始结束位置", TRUE);
  start_button.set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  start_button.set_tooltip_text("选择需叠加的FLV文件开始位置", TRUE);
  end_button.set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  end_button.set_tooltip_text("选择需叠加的FLV文件结束位置", TRUE);
  confirm_button.set_tooltip_text("确认并选择需叠加FLV文件的开始结束位置", TRUE);
  for (Cskinbutton* b : {&start_button, &end_button, &confirm_button}) b->EnableWindow(FALSE);
  scale_list.SendMessage(CB_RESETCONTENT);
  scale_list.clear_items();
  for (const char* text : SCALE_TEXTS) scale_list.add_item(text);
  scale_list.set_text_colour(0x00FFFF);
  scale_list.set_back_colour(0x848420);
  scale_list.select_colour = 0x0000FF;
  scale_list.SendMessage(CB_SETCURSEL, 0);
  return TRUE;
}

void Coverlaypickerpage::create_picker() {
  // This rectangle is used when the template has no frame control. Otherwise the picker takes the
  // place of the frame, which is hidden.
  RECT r{4, 60, 600, 180};
  if (HWND frame = ::GetDlgItem(m_hWnd, int(ids_.frame)); frame != nullptr) {
    ::GetWindowRect(frame, &r);
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(&r);
    ::ShowWindow(frame, SW_HIDE);
  }
  // Both edges move by 2, so the width stays: 4 to 600 becomes 2 to 598.
  r.left -= 2, r.right -= 2;
  picker = new myeditview;
  // The picker gets a pointer to the page's data, so later changes to frames need only a redraw or
  // fit_content. These fields are set before Create so that they are in place when the creation
  // messages arrive.
  picker->data = &frames;
  picker->content_kind = RANGE_CONTENT_VIDEO;
  picker->scale_mode = RANGE_SCALE_FRAMES;
  picker->embedded = 1;
  picker->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, IDC_OVERLAY_PICKER);
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = 12;
  picker->label_font.CreateFontIndirect(&font);
  picker->drawing_dc = ::GetDC(picker->m_hWnd);
  picker->owner_window = m_hWnd;
  picker->reset_edit_state();
  fit_content();
}

void Coverlaypickerpage::fit_content() {
  if (picker == nullptr) return;
  std::vector<std::int32_t> times;
  for (const vidx_entry_rec& e : frames.video) times.push_back(e.time_ms);
  const int width = range_content_width(picker->scale_mode, times.data(), int(times.size()));
  // The minimum of 1 keeps the scroll width positive when there are no frames.
  picker->SetScrollSizes(MM_TEXT, SIZE{std::max(width, 1), 40});
  picker->Invalidate(TRUE);
}

void Coverlaypickerpage::on_edit() {
  if (picker == nullptr) return;
  // An unchecked toggle means the edit is left without a confirm, so the selection goes back to
  // the stored range.
  if (edit_button.get_check() == 0) {
    end_range_edit();
    return;
  }
  // An edit begins with the start position active. At most one of the two dbl_sets flags is set at
  // a time, and on_start and on_end keep it so.
  picker->dbl_sets_start = 1;
  picker->dbl_sets_end = 0;
  picker->range_edit = 1;
  for (Cskinbutton* b : {&start_button, &end_button, &confirm_button}) b->EnableWindow(TRUE);
  start_button.set_check(1, TRUE);
  end_button.set_check(0, TRUE);
  picker->ScrollToPosition(POINT{range_scroll_to_start(picker->geometry().x(frames.sel_start)), 0});
  picker->SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, frames.sel_start);
  picker->Invalidate(TRUE);
}

void Coverlaypickerpage::on_start() {
  if (picker == nullptr) return;
  // Releasing the toggle leaves neither position active; only switching it on turns the other one
  // off.
  picker->dbl_sets_start = start_button.get_check() ? 1 : 0;
  if (picker->dbl_sets_start == 0) return;
  end_button.set_check(0, TRUE);
  picker->dbl_sets_end = 0;
}

void Coverlaypickerpage::on_end() {
  if (picker == nullptr) return;
  picker->dbl_sets_end = end_button.get_check() ? 1 : 0;
  if (picker->dbl_sets_end == 0) return;
  start_button.set_check(0, TRUE);
  picker->dbl_sets_start = 0;
}

void Coverlaypickerpage::stop_editing() {
  // Playback loops that poll g_playing, such as the one in effect_run, end when this is cleared.
  // Leaving an edit, confirming and unlocking all pass through here.
  g_playing = 0;
  edit_button.set_check(0, TRUE);
  edit_button.EnableWindow(TRUE);
  confirm_button.EnableWindow(FALSE);
  if (picker != nullptr) picker->dbl_sets_start = picker->dbl_sets_end = picker->range_edit = 0;
  for (Cskinbutton* b : {&start_button, &end_button}) {
    b->set_check(0, TRUE);
    b->EnableWindow(FALSE);
  }
}

void Coverlaypickerpage::end_range_edit() {
  stop_editing();
  // Whatever was selected but not confirmed is lost here, since the stored range replaces it.
  int s = 0, e = 0;
  stored_selection(s, e);
  frames.select(s, e);
  if (picker != nullptr) picker->Invalidate(TRUE);
}

void Coverlaypickerpage::on_confirm() {
  // An empty or reversed range is ignored and the edit stays open: 20 to 20 is refused, 20 to 21
  // is accepted.
  if (frames.sel_end <= frames.sel_start) return;
  stop_editing();
  frames.select(frames.sel_start, frames.sel_end);
  if (picker != nullptr) picker->Invalidate(TRUE);
  // The page is told last, when the toggles are already reset and the picker shows the confirmed
  // range.
  take_selection(frames.sel_start, frames.sel_end);
}

void Coverlaypickerpage::on_scale() {
  if (picker == nullptr) return;
  // The list index is used as the scale mode. CB_GETCURSEL gives -1 when nothing is chosen, which
  // the clamp turns into 0.
  picker->scale_mode = std::clamp(static_cast<int>(scale_list.SendMessage(CB_GETCURSEL)), 0, 2);
  fit_content();
  // The start frame has a new x at the new scale, so scrolling comes after the content width has
  // been refitted.
  picker->ScrollToPosition(POINT{range_scroll_to_start(picker->geometry().x(frames.sel_start)), 0});
}

void Coverlaypickerpage::lock(BOOL locked) {
  const BOOL on = locked ? FALSE : TRUE;
  if (locked) {
    for (Cskinbutton* b : {&edit_button, &start_button, &end_button, &confirm_button}) b->EnableWindow(FALSE);
  } else {
    // Unlocking enables the edit toggle through stop_editing and leaves start, end and confirm off
    // until the next edit.
    end_range_edit();
  }
  scale_list.EnableWindow(on);
}

// The frame numbers are stored as they come, without comparing start and end; on_confirm does that
// check.
LRESULT Coverlaypickerpage::on_edit_command(WPARAM code, LPARAM argument) {
  using P = Coverlaypickerpage;
  static constexpr auto redraw = [](P& p) {
    if (p.picker != nullptr) p.picker->Invalidate(TRUE);
  };
  static constexpr command_row<P> COMMANDS[] = {
      {CMD_EDIT_SEL_START,
       [](P& p, UINT, LPARAM frame) {
         p.frames.sel_start = int(frame);
         redraw(p);
       }},
      {CMD_EDIT_SEL_END,
       [](P& p, UINT, LPARAM frame) {
         p.frames.sel_end = int(frame);
         redraw(p);
       }},
  };
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}
