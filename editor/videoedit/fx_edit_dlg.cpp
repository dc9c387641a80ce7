/*
 * Runs the common frame of the effect dialogs: it steps through a unit's frames, draws work_effect
 * on the shown one, lets the user pick a sub-range and reports to the owner. Button clicks come in
 * through OnCommand, while messages about drags, picks and playback come in through
 * on_edit_command. start_frame, end_frame and cur_frame are absolute source indexes, but
 * range_frames counts from the unit's video_start, so crossing between them adds or subtracts that
 * offset. Handlers test the view pointers for null, because the views exist only between their
 * creation steps and OnDestroy.
 */
#include "videoedit/fx_edit_dlg.h"

#include "shared/resource.h"
#include "effects/veffect_render.h"
#include "engine/index_cache.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "videoedit/range_positions.h"

#include "controls/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

BEGIN_MESSAGE_MAP(Cfxeditdlg, Cskindialog)
ON_MESSAGE(WM_EDITCMD, on_edit_command)
ON_WM_SHOWWINDOW()
ON_WM_NCACTIVATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The scale list's entries (RANGE_SCALE order).
constexpr const char* SCALE_TEXTS[] = {"关键帧显示", "5秒显示", "0.5秒显示"};
// A COLORREF is 0x00BBGGRR, so this is red 0xFC, green 0x80, blue 0x37: an orange.
constexpr COLORREF STATUS_COLOUR = 0x3780FC;

// The pattern must take exactly two doubles, as the table's selection and confirm texts do. Output
// beyond 159 bytes is cut off.
std::string format(const char* pattern, double a, double b) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

}  // namespace

// Only a reference to the table is kept, so the table must outlive the dialog.
Cfxeditdlg::Cfxeditdlg(const fxedit_table& table)
    : Cskindialog(table.template_id, nullptr), preview_page(table.page_template, table.page_skinned), table_(table) {
  caption_buttons_ = skin_button_set::most_dialogs();
  // The caption's close button takes the same path as cancel: it reports to the owner and does not
  // destroy the window itself.
  caption_buttons_.on_close = [this] { on_close(); };
}

// The picker reads range_frames until its window goes.
Cfxeditdlg::~Cfxeditdlg() {
  // Done in the destructor's body, so that OnDestroy and the child windows still find the members
  // they use; by the time the base destructor ran, those members would be gone.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

// The views' drawing DCs go back while the views still exist; the views
// themselves go with their windows.
void Cfxeditdlg::OnDestroy() {
  // std::exchange clears the view's member before ReleaseDC runs, so the view is not left holding
  // a released handle.
  if (range_view != nullptr && range_view->drawing_dc != nullptr)
    ::ReleaseDC(range_view->m_hWnd, std::exchange(range_view->drawing_dc, nullptr));
  if (preview_view != nullptr && preview_view->draw_dc != nullptr)
    ::ReleaseDC(preview_view->m_hWnd, std::exchange(preview_view->draw_dc, nullptr));
  // Handlers that run after this point see null and return early.
  range_view = nullptr;
  preview_view = nullptr;
  range_view_hwnd = page_hwnd = nullptr;
  Default();
}

void Cfxeditdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FX_EDIT_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_FX_EDIT_CANCEL, cancel_button);
  DDX_Control(dx, IDC_FX_EDIT_PLAY, play_button);
  DDX_Control(dx, IDC_FX_EDIT_STOP, stop_button);
  DDX_Control(dx, IDC_FX_EDIT_PREVIOUS, previous_button);
  DDX_Control(dx, IDC_FX_EDIT_NEXT, next_button);
  // The range controls' ids differ from dialog to dialog, so they come from the table; the others
  // are shared constants.
  DDX_Control(dx, int(table_.range_edit), range_edit_button);
  DDX_Control(dx, int(table_.range_start), range_start_button);
  DDX_Control(dx, int(table_.range_end), range_end_button);
  DDX_Control(dx, int(table_.range_confirm), range_confirm_button);
  DDX_Control(dx, int(table_.range_scale), range_scale_list);
  DDX_Control(dx, IDC_FX_EDIT_TABS, tabs);
}

// The frame's commands by the table's ids, after the control itself (a
// check button turns over) and the dialog's own map have seen them.
BOOL Cfxeditdlg::OnCommand(WPARAM w, LPARAM l) {
  if (Cskindialog::OnCommand(w, l)) return TRUE;
  const UINT id = LOWORD(w), note = HIWORD(w);
  if (note == BN_CLICKED) {
    switch (id) {
      case IDC_FX_EDIT_PLAY: on_play(); return TRUE;
      case IDC_FX_EDIT_STOP: on_stop(); return TRUE;
      case IDC_FX_EDIT_PREVIOUS: on_prev_frame(); return TRUE;
      case IDC_FX_EDIT_NEXT: on_next_frame(); return TRUE;
      case IDC_FX_EDIT_CONFIRM: on_confirm(); return TRUE;
      case IDC_FX_EDIT_CANCEL: on_close(); return TRUE;
      default: break;
    }
    // These ids are known only at run time and so cannot be case labels. The comma expression runs
    // the handler and then returns TRUE.
    if (id == table_.range_edit) return on_range_edit(), TRUE;
    if (id == table_.range_start) return on_range_start(), TRUE;
    if (id == table_.range_end) return on_range_end(), TRUE;
    if (id == table_.range_confirm) return on_range_confirm(), TRUE;
  }
  if (note == CBN_SELCHANGE && id == table_.range_scale) return on_range_scale(), TRUE;
  return FALSE;
}

// ---- the source ----------------------------------------------------------------------------------

const std::vector<vidx_entry_rec>* Cfxeditdlg::source_frames() const {
  // The default index -1 also ends here; callers take null to mean that there is no source.
  if (slot_index < 0 || slot_index >= SLOT_CAPACITY) return nullptr;
  return &g_slot_windows[slot_index].video.view.video;
}

// Points into the global unit table, so the dialog owns nothing here. An index outside the table,
// such as the default -1, gives null.
const unit_rec* Cfxeditdlg::unit() const {
  return unit_index >= 0 && unit_index < g_unit_count ? &g_unit_table[unit_index] : nullptr;
}

// Stepping and searching stop only on entries that pass this test, and any index is allowed, so
// callers need not check bounds first.
bool Cfxeditdlg::frame_has_picture(int i) const {
  const auto* frames = source_frames();
  if (frames == nullptr || i < 0 || i >= int(frames->size())) return false;
  const vidx_entry_rec& e = (*frames)[std::size_t(i)];
  return e.thumb_len != 0 && e.thumb != nullptr;
}

std::uint32_t Cfxeditdlg::frame_time(int i) const {
  const auto* frames = source_frames();
  if (frames == nullptr || i < 0 || i >= int(frames->size())) return 0;
  return std::uint32_t((*frames)[std::size_t(i)].time_ms);
}

// On failure cur_frame keeps its old value. A negative a is raised to 0, so (-3, 5) tests frames 0
// to 4; a b beyond the entries does no harm because frame_has_picture rejects those indexes.
bool Cfxeditdlg::find_first_frame(int a, int b) {
  for (int i = std::max(a, 0); i < b; ++i)
    if (frame_has_picture(i)) {
      cur_frame = i;
      return true;
    }
  return false;
}

// ---- initialisation ------------------------------------------------------------------------------

void Cfxeditdlg::init_frame() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
}

void Cfxeditdlg::init_status_bar(const char* first_hint) {
  RECT client;
  GetClientRect(&client);
  status_bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, IDC_FX_EDIT_STATUS_BAR);
  int base = client.right;
  // The tab control's width counts only if its window already exists; otherwise the client width
  // is used.
  if (!table_.status_of_client && tabs.m_hWnd != nullptr) {
    RECT t;
    tabs.GetWindowRect(&t);
    base = t.right - t.left;
  }
  // Part 0 ends at two thirds of the base and part 1 runs to the right border (-1). A base of 600
  // puts the divide at 400.
  const int edges[2] = {base * 2 / 3, -1};
  status_bar.SetParts(2, edges);
  status_bar.SetBkColor(STATUS_COLOUR);
  set_status(0, first_hint);
  set_status(1, FXEDIT_STATUS_READY);
}

void Cfxeditdlg::init_work_effect() {
  // Starts from an empty record, so nothing of an earlier effect remains. The rectangle is
  // narrowed to 16 bits and must lie in 0 to 65535 to arrive unchanged.
  work_effect = veffect_rec{};
  work_effect.kind = effect_kind;
  work_effect.x = std::uint16_t(place_x);
  work_effect.y = std::uint16_t(place_y);
  work_effect.w = std::uint16_t(place_w);
  work_effect.h = std::uint16_t(place_h);
  work_effect.extra_len = 0;
  work_effect.extra = nullptr;
}

void Cfxeditdlg::init_buttons() {
  struct face {
    Cskinbutton& button;
    UINT icon;
    const char* tip;
  };
  // Each row holds a reference to the member button, so the loop below changes the real controls.
  const face faces[] = {{play_button, IDI_PLAY, table_.tip_play},
                        {stop_button, IDI_STOP, "停止播放"},
                        {confirm_button, IDI_CONFIRM, table_.tip_confirm},
                        {cancel_button, IDI_CANCEL, "放弃并关闭窗口"},
                        {previous_button, IDI_MOVE_UP, table_.tip_previous},
                        {next_button, IDI_MOVE_DOWN, table_.tip_next}};
  for (const face& f : faces) {
    f.button.set_icon(f.icon, f.icon);
    f.button.set_tooltip_text(f.tip, TRUE);
    f.button.set_colour(0, g_ui_color, FALSE);
  }
  range_start_button.set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  range_start_button.set_tooltip_text("选择需叠加的FLV文件开始位置", TRUE);
  range_end_button.set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  range_end_button.set_tooltip_text("选择需叠加的FLV文件结束位置", TRUE);
  range_edit_button.set_icon(IDI_RANGE_EDIT_IN, IDI_RANGE_EDIT_OUT);
  range_edit_button.set_tooltip_text("编辑需叠加FLV文件的开始结束位置", TRUE);
  range_confirm_button.set_tooltip_text("确认并选择需叠加FLV文件的开始结束位置", TRUE);
  // The range buttons stay off until on_range_edit turns them on; end_range_edit turns them off
  // again.
  range_start_button.EnableWindow(FALSE);
  range_end_button.EnableWindow(FALSE);
  range_confirm_button.EnableWindow(FALSE);
}

void Cfxeditdlg::init_scale_list() {
  range_scale_list.ResetContent();
  range_scale_list.clear_items();
  // The entry's position is its meaning: on_range_scale uses the selected index directly as the
  // view's scale mode.
  for (const char* text : SCALE_TEXTS) range_scale_list.add_item(text);
  range_scale_list.set_text_colour(0x37FFFF);
  range_scale_list.set_back_colour(g_ui_color);
  // Selecting from code sends no CBN_SELCHANGE, so on_range_scale does not run here.
  range_scale_list.SetCurSel(0);
}

void Cfxeditdlg::init_preview_page() {
  tabs.set_background_bitmap(IDB_SKIN_BACKGROUND);
  // The page receives the values as they stand now, so the request members must be final, and they
  // are written before add_page and set_active_page bring the page up.
  preview_page.dialog_hwnd = m_hWnd;
  preview_page.view_id = table_.view_id;
  preview_page.rect_x = place_x;
  preview_page.rect_y = place_y;
  preview_page.rect_w = place_w;
  preview_page.rect_h = place_h;
  preview_page.source_width = source_width;
  preview_page.source_height = source_height;
  preview_page.effect_kind = effect_kind;
  preview_page.cur_frame = cur_frame;
  preview_page.start_frame = start_frame;
  preview_page.end_frame = end_frame;
  preview_page.unit_index = unit_index;
  preview_page.file_index = file_index;
  preview_page.slot_index = slot_index;
  tabs.add_page(table_.page_title, &preview_page, table_.page_template, -1, 0, 0);
  tabs.set_active_page(0);
  // Read only after the page has been added and activated, since its window handle is needed here.
  page_hwnd = preview_page.m_hWnd;
  preview_view = preview_page.create_preview_view();
  if (preview_view == nullptr) return;
  // This DC is kept for as long as the view lives; OnDestroy gives it back.
  preview_view->draw_dc = ::GetDC(preview_view->m_hWnd);
  preview_view->unit_index = unit_index;
  preview_view->effect_index = effect_index;
}

// The first frame to show: in modify mode from the stored effect's range,
// else (or when it has none with a picture) from the dialog's; a new effect
// takes the unit's whole range first.
bool Cfxeditdlg::search_first_frame() {
  // Cleared first, so a search that finds nothing leaves -1, meaning no frame.
  cur_frame = -1;
  const unit_rec* u = unit();
  if (edit_mode != 0) {
    // The stored range only chooses which frame is shown; start_frame and end_frame stay as the
    // opener set them.
    if (u != nullptr && range_source_index >= 0 && range_source_index < u->veffect_count && u->veffects != nullptr) {
      const veffect_rec& stored = u->veffects[range_source_index];
      if (find_first_frame(stored.start_frame, stored.end_frame)) return true;
    }
    return find_first_frame(start_frame, end_frame);
  }
  // In add mode this overwrites the opener's range, and it does so on every call, including the
  // one from create_range_view.
  if (u != nullptr) {
    start_frame = u->video_start;
    end_frame = u->video_end;
  }
  return find_first_frame(start_frame, end_frame);
}

void Cfxeditdlg::init_first_frame() {
  // Without a picture in the range the preview stays unloaded and the status keeps its first hint.
  if (!search_first_frame()) return;
  render_preview(true);
  show_step_status();
}

void Cfxeditdlg::show_step_status() {
  char text[160];
  // The second time is measured from the range's start. With cur_frame 37 at 12500 ms and
  // start_frame at 10000 ms the text shows 0037, 12.50 and 2.50.
  std::snprintf(text, sizeof text, "%04d 视频%.2f秒 单元%.2f秒", cur_frame, frame_time(cur_frame) * 0.001,
                std::uint32_t(frame_time(cur_frame) - frame_time(start_frame)) * 0.001);
  show_frame_status(text);
}

// ---- the preview ---------------------------------------------------------------------------------

void Cfxeditdlg::render_preview(bool load) {
  // With load false no fresh frame is fetched, and the effect is drawn over whatever the picture
  // already holds.
  if (preview_view == nullptr) return;
  const auto* frames = source_frames();
  if (load && cur_frame >= 0 && frames != nullptr && cur_frame < int(frames->size())) {
    // The renderer draws into the picture: every rendering starts from the cached frame.
    auto* picture = new Crgbimage(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
    thumb_load((*frames)[std::size_t(cur_frame)], *picture);  // a picture that does not inflate stays white
    // Scaled to the source's size because the placement rectangle is given in source pixels.
    if (source_width > 0 && source_height > 0) img_resize(*picture, source_width, source_height);
    preview_view->set_picture(picture);
  }
  // Calls the virtual hook, so a dialog with its own drawing replaces only this step.
  if (preview_view->frame_picture != nullptr) render_effect(*preview_view->frame_picture);
  preview_view->Invalidate(FALSE);
}

void Cfxeditdlg::render_effect(Crgbimage& picture) {
  // The position counts from the range's start: start 100, end 160 and current 130 give 30 of 60.
  // A table without render_in_range passes 0 of 0.
  const int pos = table_.render_in_range ? cur_frame - start_frame : 0;
  const int len = table_.render_in_range ? end_frame - start_frame : 0;
  veffect_apply(work_effect, 0, picture, pos, len);
}

void Cfxeditdlg::on_next_frame() {
  const int was = cur_frame;
  // Frames without a cached picture are skipped: with pictures at 10 and 22 only, one step goes
  // from 10 to 22. end_frame itself is excluded.
  for (int i = cur_frame + 1; i < end_frame; ++i)
    if (frame_has_picture(i)) {
      cur_frame = i;
      break;
    }
  // No further picture means no move, so neither the preview nor the status is touched.
  if (cur_frame == was || cur_frame < 0) return;
  render_preview(true);
  show_step_status();
}

void Cfxeditdlg::on_prev_frame() {
  const int was = cur_frame;
  // Unlike end_frame, start_frame belongs to the range and can be reached.
  for (int i = cur_frame - 1; i >= start_frame && i >= 0; --i)
    if (frame_has_picture(i)) {
      cur_frame = i;
      break;
    }
  if (cur_frame == was || cur_frame < 0) return;
  render_preview(true);
  show_step_status();
}

void Cfxeditdlg::show_frame_status(const std::string& text) { set_status(0, text); }
void Cfxeditdlg::show_drag_status(const std::string& text) { set_status(1, text); }

void Cfxeditdlg::set_status(int part, const std::string& text) {
  // Texts that come before init_status_bar has created the bar are dropped, for example from an
  // activation during creation.
  if (status_bar.m_hWnd != nullptr) status_bar.SetText(text.c_str(), part, 0);
}

// Changes only what the preview draws; the place_ members follow later, in take_hand_over.
void Cfxeditdlg::take_rect_from_view() {
  if (preview_view == nullptr) return;
  work_effect.x = std::uint16_t(preview_view->rect_x);
  work_effect.y = std::uint16_t(preview_view->rect_y);
  work_effect.w = std::uint16_t(preview_view->rect_w);
  work_effect.h = std::uint16_t(preview_view->rect_h);
}

// ---- the reports -----------------------------------------------------------------------------------

void Cfxeditdlg::report(LPARAM action) {
  // SendMessage returns only after the owner has handled the report. Since the owner deletes the
  // dialog after add, modify or close, on_confirm and on_close must not touch a member after this
  // call.
  if (owner_hwnd != nullptr) ::SendMessageA(owner_hwnd, WM_EDITCMD, table_.report_code, action);
}

// The rectangle from the view, then the dialog's own parameters.
void Cfxeditdlg::take_hand_over() {
  // Without a view the rectangle stays as the opener wrote it.
  if (preview_view != nullptr) {
    place_x = preview_view->rect_x;
    place_y = preview_view->rect_y;
    place_w = preview_view->rect_w;
    place_h = preview_view->rect_h;
  }
  hand_over();
}

void Cfxeditdlg::on_play() {
  // A running playback is tested first, so refuse shows no message for a click that would be
  // ignored anyway.
  if (g_playing == 1 || refuse(EDITACT_PLAY)) return;
  take_hand_over();
  report(EDITACT_PLAY);
}

void Cfxeditdlg::on_stop() {
  report(EDITACT_STOP);
  // Cleared after the report, so the owner still sees the old flag while it handles the stop.
  if (table_.stop_clears_playing) g_playing = 0;
}

void Cfxeditdlg::on_confirm() {
  const LPARAM action = edit_mode == 0 ? EDITACT_ADD : EDITACT_MODIFY;
  // Must come before any state changes: a refused confirm leaves confirmed, g_playing and the
  // hand-over members alone.
  if (refuse(action)) return;
  confirmed = 1;
  g_playing = 0;
  take_hand_over();
  report(action);
}

void Cfxeditdlg::on_close() {
  // Only the flags change; the rectangle and parameters are not collected, because the edit is
  // being dropped.
  confirmed = 0;
  g_playing = 0;
  report(EDITACT_CLOSE);
}

// ---- messages ----------------------------------------------------------------------------------------

LRESULT Cfxeditdlg::on_edit_command(WPARAM code, LPARAM argument) {
  using D = Cfxeditdlg;
  // The placement rectangle was dragged: the handle's name and the packed point.
  static constexpr auto dragged = [](D& d, UINT, LPARAM point) {
    std::string prefix = "坐标 ";
    if (d.preview_view != nullptr && d.preview_view->dragging == 1) {
      // The handle's name replaces the plain prefix only during a drag and only for a known
      // handle.
      const int h = d.preview_view->drag_handle;
      if ((h >= DRAG_HANDLE_LEFT && h <= DRAG_HANDLE_BOTTOM_RIGHT) || h == DRAG_HANDLE_MOVE)
        prefix = place_handle_name(h);
    }
    // The packed point as a signed number: x / 65536 and x % 65536 keep a negative part negative.
    const auto packed = std::int32_t(point);
    char text[160];
    // For example 6553800 shows [100 200] and -196628 shows [-3 -20], since C++ division truncates
    // toward zero.
    std::snprintf(text, sizeof text, "%s [%d %d]", prefix.c_str(), packed / 65536, packed % 65536);
    d.show_drag_status(text);
  };
  static constexpr auto playback = [](D& d, UINT, LPARAM state) {
    if (state == 1) {
      // Range editing ends, but the playback that tells us it started goes on.
      const std::uint8_t playing = g_playing;
      // This clears g_playing through end_range_edit, hence the saved copy put back on the next
      // line.
      d.reset_range_edit();
      g_playing = playing;
      // Has to follow reset_range_edit, which turns play, confirm and cancel on again.
      d.enable_playback_controls(FALSE);
    } else if (state == 2) {
      d.enable_playback_controls(TRUE);
      d.Invalidate(TRUE);
    }
  };
  static constexpr auto position = [](D& d, UINT, LPARAM) {
    // The rectangle and the dialog's parameters must be in work_effect before it is rendered. A
    // current frame is reloaded, so the effect lands on a fresh picture and not on the last
    // rendering.
    d.take_rect_from_view();
    d.take_parameters();
    d.render_preview(d.cur_frame >= 0);
  };
  // The start or end the user picked in the range view (the row's code says which).
  static constexpr auto take_pick = [](D& d, UINT code, LPARAM argument) {
    if (d.range_view == nullptr) return;
    const bool start = code == CMD_EDIT_SEL_START;
    // An index relative to the unit. Start and end may cross here; on_range_confirm turns away an
    // empty or reversed selection.
    const int v = int(argument);
    (start ? d.range_frames.sel_start : d.range_frames.sel_end) = v;
    d.range_view->Invalidate(TRUE);
    const range_geometry g = d.range_view->geometry();
    const int x = g.x(v);
    const int scroll = d.range_view->GetScrollPosition().x;
    const int width = d.range_view->client_width, content = d.range_view->content_width;
    const int to = start ? range_scroll_after_pick_start(x, scroll, width, content)
                         : range_scroll_after_pick_end(x, scroll, width, content);
    // A negative result means that the view keeps its scroll position.
    if (to >= 0) d.range_view->ScrollToPosition(POINT{to, 0});
    d.show_selection_status(start ? d.table_.sel_start_text : d.table_.sel_end_text, d.range_frames.sel_start,
                            d.range_frames.sel_end);
  };
  // Both pick codes share one handler, which tells them apart by the code it is passed.
  static constexpr command_row<D> COMMANDS[] = {
      {CMD_OVERLAY_DRAG, dragged},    // the placement rectangle was dragged
      {CMD_EDIT_PLAYBACK, playback},  // a playback started (1) or ended (2)
      {CMD_EDIT_POSITION, position},  // the range view's playback moved on: the preview follows
      {CMD_EDIT_SEL_START, take_pick}, {CMD_EDIT_SEL_END, take_pick},
  };
  // A dialog's own codes come first.
  if (!on_own_command(code, argument)) dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

void Cfxeditdlg::enable_playback_controls(BOOL on) {
  // The stop button is missing from this list on purpose of use: it has to stay available while a
  // playback runs.
  for (Cskinbutton* b :
       {&play_button, &confirm_button, &cancel_button, &previous_button, &next_button, &range_edit_button})
    b->EnableWindow(on);
  enable_for_playback(on);
}

void Cfxeditdlg::OnShowWindow(BOOL show, UINT status) {
  Default();
  if (!show) return;
  // The dialog's own controls are set up before the effect is drawn. With no frame loaded there is
  // nothing to draw on.
  show_for_kind();
  if (preview_view != nullptr && preview_view->frame_picture != nullptr) {
    render_effect(*preview_view->frame_picture);
    preview_view->Invalidate(FALSE);
  }
}

// An activation puts the dialog's hint back into status part 0.
BOOL Cfxeditdlg::OnNcActivate(BOOL active) {
  const BOOL result = BOOL(Default());
  // The handle is checked again because this message can also arrive while the window is going
  // away.
  if (active && ::IsWindow(m_hWnd)) set_status(0, table_.caption_hint);
  return result;
}

// ---- range editing ---------------------------------------------------------------------------------

double Cfxeditdlg::picker_seconds(int i) const {
  // Besides giving 0 seconds, this keeps clamp from being called with an upper bound of -1.
  if (range_frames.video.empty()) return 0.0;
  // An exclusive end may lie one past the last entry: with 50 frames, index 50 takes the time of
  // entry 49.
  const int k = std::clamp(i, 0, int(range_frames.video.size()) - 1);
  return std::uint32_t(range_frames.video[std::size_t(k)].time_ms) * 0.001;
}

void Cfxeditdlg::show_selection_status(const char* pattern, int s, int e) {
  set_status(1, format(pattern, picker_seconds(s), picker_seconds(e)));
}

// The picker's copies of the unit's frames, with a private copy of each cached picture.
void Cfxeditdlg::copy_unit_frames() {
  const unit_rec* u = unit();
  const auto* frames = source_frames();
  if (u == nullptr || frames == nullptr || u->video_end <= u->video_start) return;
  const int count = range_picker_frame_count(u->video_start, u->video_end, int(frames->size()));
  if (count < 1) return;
  // Reached only once there is something to copy, so the early returns above keep the previous
  // copies.
  range_frames.release_video();
  for (int i = 0; i < count; ++i) {
    // The struct copy still points at the source's picture bytes; the new block below replaces
    // that pointer, so the picker's entry stands apart from the source's.
    vidx_entry_rec e = (*frames)[std::size_t(u->video_start + i)];
    if (e.thumb != nullptr && e.thumb_len > 0) {
      auto* copy = new std::uint8_t[std::size_t(e.thumb_len)];
      std::memcpy(copy, e.thumb, std::size_t(e.thumb_len));
      e.thumb = copy;
    } else {
      e.thumb = nullptr;
      e.thumb_len = 0;
    }
    range_frames.video.push_back(e);
  }
}

void Cfxeditdlg::create_range_view() {
  // Used when the dialog has no frame static; otherwise the static's rectangle replaces it,
  // converted to client coordinates.
  RECT r{7, 300, 300, 360};
  if (HWND frame = ::GetDlgItem(m_hWnd, int(table_.range_frame)); frame != nullptr) {
    ::GetWindowRect(frame, &r);
    ScreenToClient(&r);
    // The static only marks the picker's place.
    ::ShowWindow(frame, SW_HIDE);
  }
  range_view = new myeditview;
  // The data and modes are set before Create, so the window already has them when its first
  // messages arrive.
  range_view->data = &range_frames;
  range_view->content_kind = RANGE_CONTENT_VIDEO;
  range_view->scale_mode = RANGE_SCALE_FRAMES;
  range_view->dbl_sets_start = range_view->dbl_sets_end = 0;
  range_view->embedded = 1;
  range_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, IDC_FX_EDIT_RANGE_VIEW);
  // A provisional size; the real one is set below, once the frames have been copied.
  range_view->SetScrollSizes(MM_TEXT, SIZE{100, 10});
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = 12;
  range_view->label_font.CreateFontIndirect(&font);
  range_view->ShowWindow(SW_SHOW);
  range_view->drawing_dc = ::GetDC(range_view->m_hWnd);
  range_view->owner_window = m_hWnd;
  range_view->reset_edit_state();
  range_view_hwnd = range_view->m_hWnd;

  // Must precede the selection below: in add mode it sets start_frame and end_frame to the whole
  // unit. It also searches cur_frame anew.
  search_first_frame();
  copy_unit_frames();
  const unit_rec* u = unit();
  const int first = u != nullptr ? u->video_start : 0;
  // From absolute to unit-relative: a unit starting at 200 with the range 230 to 260 selects 30 to
  // 60.
  range_frames.select(start_frame - first, end_frame - first);
  // Three pixels per frame with room for 64 more: 100 frames give 3 * 164 = 492.
  range_view->SetScrollSizes(MM_TEXT, SIZE{3 * (int(range_frames.video.size()) + 64), 40});
  range_view->Invalidate(TRUE);
}

int Cfxeditdlg::picker_x(int i) const { return range_view == nullptr ? 0 : range_view->geometry().x(i); }

void Cfxeditdlg::scroll_picker_to_start() {
  if (range_view == nullptr) return;
  range_view->ScrollToPosition(POINT{range_scroll_to_start(picker_x(range_frames.sel_start)), 0});
}

void Cfxeditdlg::on_range_edit() {
  if (range_view == nullptr) return;
  // The button has already turned over, so an unchecked state means the user has just left
  // editing; the picks are dropped in favour of the last confirmed range.
  if (range_edit_button.get_check() == 0) {
    reset_range_edit();
    set_status(1, table_.edit_cancel_text);
    return;
  }
  // Editing begins with the start armed. At most one of dbl_sets_start and dbl_sets_end is set at
  // a time, and the two toggles below mirror them.
  range_view->dbl_sets_start = 1;
  range_view->over_marker = 0;
  range_view->dbl_sets_end = 0;
  range_view->range_edit = 1;
  range_start_button.EnableWindow(TRUE);
  range_end_button.EnableWindow(TRUE);
  range_confirm_button.EnableWindow(TRUE);
  // Blocked while the picks are unconfirmed, since start_frame and end_frame do not hold them yet.
  // end_range_edit turns these back on.
  play_button.EnableWindow(FALSE);
  confirm_button.EnableWindow(FALSE);
  cancel_button.EnableWindow(FALSE);
  range_start_button.set_check(1, TRUE);
  range_end_button.set_check(0, TRUE);
  range_view->Invalidate(TRUE);
  scroll_picker_to_start();
  range_view->SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, range_frames.sel_start);
  set_status(1, table_.edit_begin_text);
}

void Cfxeditdlg::on_range_start() {
  if (range_view == nullptr) return;
  // Releasing the pressed toggle leaves neither end armed.
  if (range_start_button.get_check() == 0) {
    range_view->dbl_sets_start = 0;
    return;
  }
  // Raises the other toggle, so the pair behaves like radio buttons that can also both be up.
  range_end_button.set_check(0, TRUE);
  range_view->Invalidate(TRUE);
  scroll_picker_to_start();
  range_view->dbl_sets_start = 1;
  range_view->dbl_sets_end = 0;
}

void Cfxeditdlg::on_range_end() {
  if (range_view == nullptr) return;
  if (range_end_button.get_check() == 0) {
    range_view->dbl_sets_end = 0;
    return;
  }
  range_start_button.set_check(0, TRUE);
  range_view->Invalidate(TRUE);
  // Unlike the start, bringing the end into view also needs the width of the visible area.
  range_view->ScrollToPosition(POINT{range_scroll_to_end(picker_x(range_frames.sel_end), range_view->client_width), 0});
  range_view->dbl_sets_start = 0;
  range_view->dbl_sets_end = 1;
}

// Leaves range editing: toggles up and off, play, confirm and cancel back on.
void Cfxeditdlg::end_range_edit() {
  // Every caller loses the play flag here; one that must keep it saves and restores it, as the
  // playback handler does.
  g_playing = 0;
  range_edit_button.set_check(0, TRUE);
  range_confirm_button.EnableWindow(FALSE);
  play_button.EnableWindow(TRUE);
  confirm_button.EnableWindow(TRUE);
  cancel_button.EnableWindow(TRUE);
  if (range_view != nullptr) {
    range_view->dbl_sets_start = range_view->dbl_sets_end = 0;
    range_view->range_edit = 0;
  }
  range_start_button.set_check(0, TRUE);
  range_end_button.set_check(0, TRUE);
  range_start_button.EnableWindow(FALSE);
  range_end_button.EnableWindow(FALSE);
}

void Cfxeditdlg::on_range_confirm() {
  // The end is exclusive, so equal values select nothing. Returning here leaves editing on, and
  // the user can pick again.
  if (range_view == nullptr || range_frames.sel_end <= range_frames.sel_start) return;
  // Leaves sel_start and sel_end untouched, so the picks can still be read below.
  end_range_edit();
  range_view->Invalidate(TRUE);
  const unit_rec* u = unit();
  const int first = u != nullptr ? u->video_start : 0;
  // Back to absolute indexes: picks 30 and 60 in a unit starting at 200 become 230 and 260.
  start_frame = range_frames.sel_start + first;
  end_frame = range_frames.sel_end + first;
  range_frames.select(range_frames.sel_start, range_frames.sel_end);
  // If the new range has no picture, cur_frame stays where it was.
  find_first_frame(start_frame, end_frame);
  // Sent to the dialog itself: the position handler then renders the preview for the new
  // cur_frame.
  SendMessage(WM_EDITCMD, CMD_EDIT_POSITION, 1);
  show_selection_status(table_.range_confirm_text, range_frames.sel_start, range_frames.sel_end);
}

void Cfxeditdlg::reset_range_edit() {
  end_range_edit();
  const unit_rec* u = unit();
  const int first = u != nullptr ? u->video_start : 0;
  // Puts the selection back to start_frame and end_frame, which change only on confirm, so
  // unconfirmed picks vanish.
  range_frames.select(start_frame - first, end_frame - first);
  if (range_view != nullptr) range_view->Invalidate(TRUE);
}

void Cfxeditdlg::on_range_scale() {
  if (range_view == nullptr) return;
  // GetCurSel gives -1 when nothing is selected; the clamp turns that into 0.
  const int scale = std::clamp(range_scale_list.GetCurSel(), 0, 2);
  range_view->scale_mode = scale;
  std::vector<std::int32_t> times;
  for (const vidx_entry_rec& e : range_frames.video) times.push_back(e.time_ms);
  // The width depends on the scale and the frames' times, so it is worked out anew at each change.
  const int width = range_content_width(scale, times.data(), int(times.size()));
  range_view->SetScrollSizes(MM_TEXT, SIZE{width, 40});
  range_view->Invalidate(TRUE);
  // Comes last, because the start's x position moves with the scale and the scroll range has just
  // changed.
  scroll_picker_to_start();
}
