// The audio editing window's operations on its working effect list: adding
// under the one-per-kind rule, the parameter dialogs' reports, the sound
// effects library's entry, preview, delete, move, zoom and range editing.
// Every change ends with the timeline rebuilding its levels from the first
// changed row on. While a preview runs, the list is not changed.
#include "audioedit/audio_edit_dlg.h"

#include "shared/command_codes.h"
#include "audioedit/audio_filter_dlg.h"
#include "audioedit/fir_design.h"
#include "audioedit/volume_dlg.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/window_globals.h"
#include "views/my_scroll_view.h"

#include "audiofx/zarvmix.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Kept in current.fx_index while the library's window is open for a new effect: on_zarvmix_notify
// then appends a row instead of changing one. It is compared before the range check, so it must
// stay out of reach of real row numbers.
constexpr int NEW_SOUND_FX_ROW = 99999;

// Checked by the operations that start from a click. The dialogs' reports do not ask it, because
// they come while their own preview may be playing; store_effect stops that preview itself.
bool busy(const Caudioeditdlg& w) { return g_playing == 1 || w.preview_running(); }

}  // namespace

// The pattern must take a %d and then a %s, for the row and its kind. Row r has to exist when this
// is called, as the name is looked up from it.
void Caudioeditdlg::set_status_kind(const char* pattern, int r) {
  set_status(text_printf(pattern, r, kind_name(r).c_str()));
}

// The first two entries of rows are not effects, so effect r has its strip at rows[r + 2]: with
// except 0 it is rows[2] that gets except_mode. Entries without a strip are passed over.
void Caudioeditdlg::strips_mode(int mode, int except, int except_mode) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].strip) rows[i].strip->set_mode(int(i) == except + 2 ? except_mode : mode);
}

// The chunk range is always the whole unit; r alone narrows the work. Callers change the effect
// list, and where rows move the levels too, before they come here.
void Caudioeditdlg::rebuild_from(int r, bool force) {
  view->build_levels(0, int(view->chunks.size()), r, force);
  view->update_scroll_size();
  view->Invalidate(TRUE);
}

namespace {

// A parameter dialog made topmost, without parent, with the window's unit.
template <typename Dialog>
Dialog* make_dialog(Caudioeditdlg& w, int kind, BYTE change, int row) {
  auto* d = new Dialog;
  if (!d->create()) {
    delete d;
    return nullptr;
  }
  ::SetForegroundWindow(d->m_hWnd);
  ::SetWindowPos(d->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Filled in while the dialog is still hidden; open_parameter_dialog adds the effect's values and
  // then shows it. The dialog reports back to owner_window.
  d->owner_window = w.m_hWnd;
  d->kind = kind;
  d->unit = w.unit_index;
  d->row = row;
  // preview_row is -1 for a new effect, which has no row in the list yet, while row holds a number
  // in both cases.
  d->preview_row = change ? row : -1;
  d->slot = w.slot_index;
  d->sample_rate = w.sample_rate;
  d->channels = w.channels;
  // The two dialog classes name this member differently, so the branch has to be chosen at compile
  // time: with a plain if, neither class would compile.
  if constexpr (std::is_same_v<Dialog, Cvolumedlg>)
    d->change_mode = change;
  else
    d->mode = change;
  return d;
}

// Takes the pointer by reference so that the window's member is null afterwards, which is how the
// report handlers know that no dialog is open. The window may already be destroyed, hence the
// IsWindow test, but the object is deleted in either case.
template <typename Dialog>
void close_dialog(Dialog*& d) {
  if (d == nullptr) return;
  if (::IsWindow(d->m_hWnd)) d->DestroyWindow();
  delete d;
  d = nullptr;
}

bool is_filter(int kind) { return kind >= AEFFECT_BAND_PASS && kind <= 29; }

// The taps of a filter from its dialog's values: every designed tap.
std::vector<double> design_of(int kind, int p1, int p2, int p3, int rate) {
  // An empty result means that the design failed, and on_filter_report then stores nothing.
  std::vector<double> taps;
  const fir_edges e = fir_edges_of(kind, p1, p2, rate);
  if (design_fir(taps, fir_nominal_taps(p3), e.fl, e.fh, kind) < 0) taps.clear();
  return taps;
}

}  // namespace

// Opens the dialog for changing effect r, or for a new effect when r is outside the list
// (add_effect passes -1). It returns false when the dialog's window could not be made. The member
// pointers are overwritten here, so callers run close_parameter_dialogs first; otherwise an open
// dialog would be lost.
bool Caudioeditdlg::open_parameter_dialog(int kind, int r) {
  const bool change = r >= 0 && r < view->effects.count();
  const aeffect_rec* e = change ? &view->effects[r] : nullptr;
  // A new effect covers the unit's whole sound.
  const audio_range_source src = range_source();
  // audio_end is exclusive: with audio_start 10 and audio_end 20 the length runs from the first
  // byte of entry 10 to the end of entry 19.
  const int length = e ? e->end_byte - e->start_byte
                       : src.end_byte(view->unit_copy.audio_end - 1) - src.start_byte(view->unit_copy.audio_start);
  auto fill = [&](auto* d) {
    if (d == nullptr) return false;
    d->range_length = length;
    if (e) {
      d->param1 = e->p1;
      d->param2 = e->p2;
      d->param3 = e->p3;
    }
    d->ShowWindow(SW_SHOWNORMAL);
    return true;
  };
  if (is_filter(kind))
    return fill(filter_dlg = make_dialog<Caudiofilterdlg>(*this, kind, change, change ? r : row_number));
  return fill(volume_dlg = make_dialog<Cvolumedlg>(*this, kind, change, change ? r : row_number));
}

void Caudioeditdlg::close_parameter_dialogs() {
  close_dialog(filter_dlg);
  close_dialog(volume_dlg);
}

// Copies the dialog's values before acting on them, because the report may close the dialog and
// delete the object d points to.
void Caudioeditdlg::on_volume_dialog(LPARAM action) {
  Cvolumedlg* d = volume_dlg;
  if (d == nullptr) return;
  parameter_values v;
  v.kind = d->kind;
  v.p1 = d->param1;
  v.p2 = d->param2;
  v.p3 = d->param3;
  // A preview names the row being changed, or -1 for a new effect; the other actions use the
  // dialog's own row.
  v.row = action == EDITACT_PLAY ? d->preview_row : d->row;
  v.sample_rate = d->sample_rate;
  v.channels = d->channels;
  v.range_len = d->range_length;
  v.ready = d->ready == 1;
  on_volume_report(action, v);
}

// Works as on_volume_dialog does, but reads the values from the dialog's controls through its
// methods and designs the filter's taps from them.
void Caudioeditdlg::on_filter_dialog(LPARAM action) {
  Caudiofilterdlg* d = filter_dlg;
  if (d == nullptr) return;
  parameter_values v;
  v.kind = d->kind;
  v.p1 = d->low_position();
  v.p2 = d->high_position();
  v.p3 = d->taps_index();
  v.row = action == EDITACT_PLAY ? d->preview_row : d->row;
  v.sample_rate = d->sample_rate;
  v.channels = d->channels;
  v.range_len = d->range_length;
  v.ready = d->ready == 1;
  std::vector<double> designed;
  // Stopping and closing need no taps, so the design is run only for a preview or for storing.
  if (is_filter(v.kind) && action != EDITACT_STOP && action != EDITACT_CLOSE)
    designed = design_of(v.kind, v.p1, v.p2, v.p3, v.sample_rate);
  on_filter_report(action, v, designed);
}

// ---- adding ---------------------------------------------------------------------------------------

void Caudioeditdlg::add_effect(int kind) {
  if (busy(*this)) return;
  auto& fx = zarvaudiofx_binding;
  // The library's functions are pointers that may be null, so each is tested before its call. A
  // second sound effect is not begun while the library reports display status 1.
  if (kind == AEFFECT_SOUND_FX && fx.zarvmix_get_dispstatus && fx.zarvmix_get_dispstatus() == 1) return;
  // The refusal is worked out first but shown only after open dialogs are closed, so a refused
  // request closes them as well.
  const char* refusal = aeffect_add_refusal(view->effects.kinds(), kind);
  close_parameter_dialogs();
  free_taps();
  if (refusal != nullptr) {
    MessageBoxA(m_hWnd, refusal, AUDIO_EDIT_REFUSAL_CAPTION, MB_OK);
    return;
  }
  if (kind == AEFFECT_SOUND_FX) {
    // Nothing is appended here. This record waits in current until the library's notification 2
    // reports that its values are to be taken.
    current = aeffect_rec{};
    current.kind = AEFFECT_SOUND_FX;
    current.p1 = sound_file_index;
    current.fx_index = NEW_SOUND_FX_ROW;
    if (fx.zarvmix_init && fx.zarvmix_set_dispmode && fx.zarvmix_set_mainwnd && fx.zarvmix_setdisp) {
      fx.zarvmix_init(sample_rate, channels, 1);
      fx.zarvmix_set_dispmode(1);
      fx.zarvmix_set_mainwnd(m_hWnd);
      fx.zarvmix_setdisp(1);
    }
    return;
  }
  // No row belongs to the new effect until its dialog reports EDITACT_ADD.
  current_row = -1;
  open_parameter_dialog(kind, -1);
}

// Shared end of adding and changing for the volume and filter dialogs. word5 and extra carry a
// filter's tap count and taps; volume effects pass 0 and null. The values arrive as a copy, so the
// dialog can be closed halfway through.
void Caudioeditdlg::store_effect(LPARAM action, const parameter_values& v, int word5, const void* extra, int bytes) {
  // The flag is cleared before the join so that the preview is told to stop first; only after it
  // has ended may the list be changed.
  g_playing = 0;
  join_preview();
  int r = v.row;
  if (action == EDITACT_ADD) {
    // An append returns the new effect's row, which replaces the row the dialog carried; the
    // rebuild, the layout and the status text below use it.
    r = view->effects.append(v.kind, v.p1, v.p2, v.p3, word5, extra, bytes, view->unit_copy, range_source());
  } else {
    if (r < 0 || r >= view->effects.count()) return;
    view->effects.change(r, v.kind, v.p1, v.p2, v.p3, word5, extra, bytes);
  }
  close_parameter_dialogs();
  free_taps();
  rebuild_from(r);
  layout_rows(r);
  strips_mode(FXRANGE_MODE_FIXED);
  set_status_kind(action == EDITACT_ADD ? "增加音频效果[%d] 类型[%s]成功" : "修改音频效果[%d] 类型[%s]成功", r);
}

// Acts on one report of the volume dialog. Playing fills current and leaves the list alone; only
// adding and modifying write to it, and only when the dialog's values are ready.
void Caudioeditdlg::on_volume_report(LPARAM action, const parameter_values& v) {
  switch (action) {
    case EDITACT_PLAY:
      current = aeffect_rec{};
      current.kind = v.kind;
      current.p1 = v.p1;
      current.p2 = v.p2;
      current.p3 = v.p3;
      current_range_len = v.range_len;
      current_row = v.row;
      // edited_row goes along with current_row, so a preview of a new effect sets both to -1.
      view->edited_row = v.row;
      start_preview();
      return;
    // Only the flag is cleared: the dialog stays open and its values can be changed and played
    // again.
    case EDITACT_STOP: g_playing = 0; return;
    case EDITACT_ADD:
    case EDITACT_MODIFY:
      if (v.ready) store_effect(action, v, 0, nullptr, 0);
      return;
    case EDITACT_CLOSE:
      strips_mode(FXRANGE_MODE_FIXED);
      g_playing = 0;
      close_parameter_dialogs();
      free_taps();
      set_status("放弃音频效果成功");
      return;
  }
}

void Caudioeditdlg::on_filter_report(LPARAM action, const parameter_values& v, const std::vector<double>& designed) {
  const bool filter = v.kind >= AEFFECT_BAND_PASS && v.kind <= 29;
  switch (action) {
    case EDITACT_PLAY:
      current = aeffect_rec{};
      current.kind = v.kind;
      current.p1 = v.p1;
      current.p2 = v.p2;
      current.p3 = v.p3;
      current_row = v.row;
      view->edited_row = v.row;
      current_range_len = v.range_len;
      // The preview gets its own copy of the taps, since the designed vector belongs to the caller
      // and ends with it. For other kinds the taps are emptied, so none stay from an earlier
      // filter.
      taps = filter ? designed : std::vector<double>{};
      start_preview();
      return;
    case EDITACT_STOP: g_playing = 0; return;
    case EDITACT_ADD:
    case EDITACT_MODIFY:
      // The record keeps every tap the design made, and says how many.
      if (v.ready && filter && !designed.empty())
        store_effect(action, v, int(designed.size()), designed.data(), int(designed.size() * sizeof(double)));
      return;
    case EDITACT_CLOSE:
      strips_mode(FXRANGE_MODE_FIXED);
      g_playing = 0;
      close_parameter_dialogs();
      free_taps();
      set_status("放弃音频效果的增加或修改");
      return;
  }
}

// Carries on what add_effect and modify_effect began with the library: 3 starts a preview, 4 stops
// it, 1 gives the edit up and 2 takes the library's values into the list. Messages with another
// first parameter, or arriving without a view, are ignored.
LRESULT Caudioeditdlg::on_zarvmix_notify(WPARAM w, LPARAM l) {
  if (w != 9999 || view == nullptr) return 0;
  auto& fx = zarvaudiofx_binding;
  switch (l) {
    case 3:
      // The library's preview is started only while current still holds a sound effect, as a
      // volume or filter preview fills the same record.
      if (current.kind == AEFFECT_SOUND_FX) start_preview();
      break;
    case 4: g_playing = 0; break;
    case 1:
      strips_mode(FXRANGE_MODE_FIXED);
      g_playing = 0;
      free_taps();
      break;
    case 2: {
      g_playing = 0;
      // As in store_effect, the preview must have ended before the list is touched.
      join_preview();
      if (current.kind != AEFFECT_SOUND_FX || fx.zarvmix_get == nullptr) break;
      zarvmix_param_rec block{};
      fx.zarvmix_get(&block);
      // fx_index tells the two cases apart: the marker from add_effect appends, a row number from
      // modify_effect changes that row.
      int r = current.fx_index;
      if (r == NEW_SOUND_FX_ROW) {
        r = view->effects.append(AEFFECT_SOUND_FX, current.p1, current.p2, current.p3, 0, &block, ZARVMIX_PARAM_BYTES,
                                 view->unit_copy, range_source());
      } else if (r >= 0 && r < view->effects.count()) {
        view->effects.change(r, AEFFECT_SOUND_FX, current.p1, current.p2, current.p3, r, &block, ZARVMIX_PARAM_BYTES);
      } else {
        // The row is no longer in the list: nothing is stored, but the steps below still close the
        // dialogs, free the taps and free the strips from their locked mode.
        r = -1;
      }
      if (r >= 0) layout_rows(r);
      close_parameter_dialogs();
      free_taps();
      // The -1 of a missing row becomes 0 here, so all rows are rebuilt in that case.
      rebuild_from(std::max(0, r));
      strips_mode(FXRANGE_MODE_FIXED);
      break;
    }
  }
  return 0;
}

// ---- changing, previewing, deleting, moving ------------------------------------------------------------

void Caudioeditdlg::modify_effect(int r) {
  // Opens an existing effect for change. Nothing in the list changes here; that comes with the
  // dialog's report or the library's notification.
  if (view->effects.count() == 0 || r < 0 || r >= view->effects.count() || busy(*this)) return;
  // All strips are locked while the values are open, and each way out, whether storing, giving up
  // or failing to open, sets them back to fixed.
  strips_mode(FXRANGE_MODE_LOCKED);
  current_row = r;
  close_parameter_dialogs();
  free_taps();
  auto& fx = zarvaudiofx_binding;
  // The library's window may still be up from an earlier sound effect, so it is hidden before
  // another editor opens.
  if (fx.zarvmix_setdisp) fx.zarvmix_setdisp(0);
  const aeffect_rec& e = view->effects[r];
  bool opened = false;
  // Kinds up to 29 have a parameter dialog; anything above is edited in the library's window.
  if (e.kind <= 29) {
    opened = open_parameter_dialog(e.kind, r);
  } else {
    current.kind = AEFFECT_SOUND_FX;
    current.p1 = r;
    current.fx_index = r;
    if (fx.zarvmix_init && fx.zarvmix_set_dispmode && fx.zarvmix_set_mainwnd && fx.zarvmix_setdisp) {
      fx.zarvmix_init(sample_rate, channels, 1);
      fx.zarvmix_set_dispmode(1);
      fx.zarvmix_set_mainwnd(m_hWnd);
      // The stored bytes are read as a parameter block only when their length matches exactly.
      // They are handed over before the window is shown, so it opens with this effect's values.
      if (e.extra_len == ZARVMIX_PARAM_BYTES && e.extra && fx.zarvmix_set)
        fx.zarvmix_set(*static_cast<const zarvmix_param_rec*>(e.extra));
      fx.zarvmix_setdisp(1);
      opened = true;
    }
  }
  // Nothing to change the values in: the strips are usable again.
  if (!opened) strips_mode(FXRANGE_MODE_FIXED);
  set_status_kind("开始修改音频效果[%d] 类型[%s]属性", r);
}

// Plays effect r as it is stored. It fills current as the dialogs' play action does, but takes the
// length from the effect's own byte range.
void Caudioeditdlg::preview_effect(int r) {
  if (busy(*this) || r < 0 || r >= view->effects.count()) return;
  const aeffect_rec& e = view->effects[r];
  current = aeffect_rec{};
  current.kind = e.kind;
  current.p1 = e.p1;
  current.p2 = e.p2;
  current.p3 = e.p3;
  current_row = r;
  view->edited_row = r;
  current_range_len = e.end_byte - e.start_byte;
  // Taps left by a filter dialog's preview do not belong to this row, so they are dropped before
  // the start.
  free_taps();
  set_status_kind("试听音频效果[%d] 类型[%s]声音", r);
  start_preview();
}

void Caudioeditdlg::delete_effect(int r) {
  if (busy(*this) || r < 0 || r >= view->effects.count()) return;
  const std::string question = text_printf("确认删除音频效果调整[%d] 类型 %s (Y/N)", r, kind_name(r).c_str());
  if (MessageBoxA(m_hWnd, question.c_str(), "音频效果调整删除", MB_YESNO) != IDYES) return;
  // Written before the removal, because kind_name needs the row still in the list.
  set_status_kind("删除音频效果[%d] 类型[%s]成功", r);
  view->effects.remove(r);
  // The levels are kept row for row with the effects, so the same row leaves both; the rebuild
  // then starts at the row that moved up into its place.
  view->levels.remove_row(r);
  if (view->edited_row >= view->effects.count()) view->edited_row = -1;
  // The strip of the former last row goes; the others take their new rows.
  if (rows.size() > std::size_t(view->effects.count()) + 2) {
    // With three effects rows holds 5 entries; after one is removed 5 is more than 2 + 2, so the
    // last entry goes. Its window is destroyed before the entry is dropped.
    if (rows.back().strip) rows.back().strip->DestroyWindow();
    rows.pop_back();
  }
  rebuild_from(r);
  layout_rows(r);
  if (panel) panel->Invalidate(TRUE);
}

void Caudioeditdlg::move_effect(int r, int by) {
  if (busy(*this)) return;
  const int other = r + by;
  // When the list refuses the swap, the levels must stay as they are too, so nothing more is done.
  if (!view->effects.swap(r, other)) return;
  view->levels.swap_rows(r, other);
  // Both rows changed, so the work starts at the upper one: moving row 3 by -1 swaps rows 3 and 2
  // and rebuilds from 2.
  rebuild_from(std::min(r, other));
  layout_rows(std::min(r, other));
}

// ---- zoom and scrolling ---------------------------------------------------------------------------------

void Caudioeditdlg::zoom(int by) {
  // At either limit the clamp gives back the present zoom, and the function ends without a
  // rebuild.
  const int z = std::clamp(view->zoom + by, AUDIO_ZOOM_MIN, AUDIO_ZOOM_MAX);
  if (z == view->zoom) return;
  view->zoom = z;
  // No effect has changed, so no row is named and the rebuild is forced instead. It also updates
  // the scroll size, which has to come before the strips are moved.
  rebuild_from(-1, true);
  const std::string title = title_text();
  SetWindowText(title.c_str());
  set_status(title);
  move_strips();
  Invalidate(TRUE);
}

void Caudioeditdlg::scroll_to_frame(int frame) {
  RECT client{};
  view->GetClientRect(&client);
  const CPoint at = view->GetScrollPosition();
  // One frame is zoom pixels wide. At zoom 2 frame 200 lies at 400; in a view 300 wide scrolled to
  // 0 that is out of sight, so the view scrolls to 370, leaving 30 pixels before the frame. While
  // the frame is in sight the view stays still.
  const int x = view->zoom * frame;
  if (x < at.x || x > at.x + client.right) view->ScrollToPosition(CPoint(std::max(0, x - 30), at.y));
}

// Brings the slot's sound into the window's own chunks and then rebuilds the levels from it.
void Caudioeditdlg::slot_data_done() {
  const audio_range_source src = range_source();
  for (std::size_t i = 0; i < view->chunks.size(); ++i) {
    // Chunk i stands for entry first_audio_frame + i of the slot: with 10 as the first frame,
    // chunk 3 takes entry 13. Chunks that fall outside the slot's entries are left alone.
    const int a = view->first_audio_frame + int(i);
    if (a < 0 || a >= src.count) continue;
    const aidx_entry_rec& from = src.entries[a];
    aidx_entry_rec& to = view->chunks[i];
    // An entry without data must not wipe out what the chunk already holds.
    if (from.data == nullptr || from.data_len <= 0) continue;
    // Each chunk owns its buffer, so the old one is freed and the bytes are copied; sharing the
    // slot's pointer would end in freeing the slot's data here.
    delete[] to.data;
    to.data = new std::uint8_t[std::size_t(from.data_len)];
    std::memcpy(to.data, from.data, std::size_t(from.data_len));
    to.data_len = from.data_len;
    to.pcm_start = from.pcm_start;
    to.pcm_end = from.pcm_end;
  }
  rebuild_from(-1);
}

// ---- range editing ----------------------------------------------------------------------------------------

namespace {

// Scrolls the view so that row r and content x are in sight.
void bring_into_view(Caudioeditdlg& w, int r, int x, bool at_end) {
  RECT client{};
  w.view->GetClientRect(&client);
  const CPoint at = w.view->GetScrollPosition();
  // Only a row reaching below the visible area counts as out of sight vertically; a row above it
  // does not cause scrolling by itself.
  const bool row_below = client.bottom + at.y < AUDIO_ROW_HEIGHT * r + 286;
  const bool off = at_end ? x > at.x + client.right : x < at.x;
  if (!row_below && !off) return;
  const int to_x = at_end ? x - client.right - 60 : x - 60;
  // Scroll positions cannot be negative: a start at x 40 would give -20 and is brought to 0.
  w.view->ScrollToPosition(CPoint(std::max(0, to_x), AUDIO_ROW_HEIGHT * r + 94));
  // The strips are windows of their own, so they are placed anew after the view has scrolled.
  w.move_strips();
}

}  // namespace

// Starts editing the range of effect r. The other editors are closed first, and the edit works on
// the view's selection, not on the effect, until range_confirm.
void Caudioeditdlg::range_edit_on(int r) {
  if (r < 0 || r >= view->effects.count() || busy(*this)) return;
  close_parameter_dialogs();
  free_taps();
  auto& fx = zarvaudiofx_binding;
  if (fx.zarvmix_setdisp) fx.zarvmix_setdisp(0);
  Cfxrangedlg* strip = rows[std::size_t(r) + 2].strip.get();
  if (strip) strip->edit_button.set_check(1, TRUE);
  // Only the strip of row r can be used for the edit; the others are locked so that a second edit
  // cannot begin beside it.
  strips_mode(FXRANGE_MODE_LOCKED, r, FXRANGE_MODE_EDIT);
  const aeffect_rec& e = view->effects[r];
  view->start_marker = 1;
  view->end_marker = 0;
  view->edited_row = r;
  view->range_edit = 1;
  // The selection starts out as the effect's present range, counted in entries rather than bytes.
  view->sel_start = int(e.start_entry);
  view->sel_end = int(e.end_entry);
  view->Invalidate(TRUE);
  bring_into_view(*this, r, view->geometry().x_of_frame(view->sel_start), false);
  set_status_kind("开始编辑音频效果[%d] 类型[%s]开始结束位置 可双击左鼠标 或拖动左鼠标修改位置", r);
}

void Caudioeditdlg::range_start(int r) {
  view->Invalidate(TRUE);
  bring_into_view(*this, r, view->geometry().x_of_frame(view->sel_start), false);
  // Just one of the two markers is set at a time, here and in range_end, so that it is clear which
  // end is being moved.
  view->start_marker = 1;
  view->end_marker = 0;
  set_status_kind("选择编辑音频效果[%d] 类型[%s]的开始位置", r);
}

void Caudioeditdlg::range_end(int r) {
  view->Invalidate(TRUE);
  bring_into_view(*this, r, view->geometry().x_of_frame(view->sel_end), true);
  view->start_marker = 0;
  view->end_marker = 1;
  set_status_kind("选择编辑音频效果[%d] 类型[%s]的结束位置编辑", r);
}

// Drops the edit without calling set_range, so the effect keeps the range it had.
void Caudioeditdlg::range_edit_off(int r) {
  strips_mode(FXRANGE_MODE_FIXED);
  view->start_marker = view->end_marker = 0;
  view->edited_row = -1;
  view->range_edit = 0;
  view->Invalidate(TRUE);
  set_status_kind("取消编辑音频效果[%d] 类型[%s]的开始结束位置成功", r);
}

void Caudioeditdlg::range_confirm(int r) {
  // The selection must span at least two entries: 10 to 11 is refused and 10 to 12 is accepted.
  // The row must also be the one whose edit is on, so a confirm from another strip does nothing.
  if (!view->range_edit || view->edited_row != r || view->sel_start + 1 >= view->sel_end || busy(*this)) return;
  const std::string question =
      text_printf("确认修改音频效果单元[%d] 类型[%s] 开始结束位置 (Y/N)", r, kind_name(r).c_str());
  if (MessageBoxA(m_hWnd, question.c_str(), "确认音频效果单元位置修改", MB_YESNO) != IDYES) return;
  // This is where the edited range reaches the effect. It comes before the rebuild, which works
  // out the levels from the new range.
  view->effects.set_range(r, view->sel_start, view->sel_end, range_source());
  view->range_edit = 0;
  view->start_marker = view->end_marker = 0;
  view->edited_row = -1;
  current_row = -1;
  strips_mode(FXRANGE_MODE_FIXED);
  rebuild_from(r);
  if (panel) panel->Invalidate(TRUE);
  move_strips();
  set_status_kind("编辑音频效果[%d] 类型[%s]开始结束位置成功", r);
}
