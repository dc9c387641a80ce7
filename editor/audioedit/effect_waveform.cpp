/*
 * Shows a unit's sound as it would look through the effect being edited in a dialog. The chunks
 * are copied out of the slot first, so recomputing levels never touches the slot's own. A refresh
 * then takes its own copy of the effect and its taps and computes into a separate result, either
 * directly or on a worker, and the finishing step moves that result into the displayed chunks.
 * Whatever changes the shared copy, taps or result waits for the previous worker before it starts.
 */
#include "audioedit/effect_waveform.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "views/my_edit_view.h"

#include "platform/kernel.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cstring>

bool unit_sound_span_of(int u, int slot, unit_sound_span& out) {
  if (u < 0 || u >= g_unit_count || slot < 0 || slot >= SLOT_CAPACITY) return false;
  const std::vector<aidx_entry_rec>& entries = g_slot_windows[slot].audio.view.audio;
  if (entries.empty()) return false;
  const unit_rec& unit = g_unit_table[u];
  const int top = int(entries.size()) - 1;
  // Both indexes may equal the entry count, so the byte lookups below cap them at the last entry.
  // With 10 entries and an audio_end of 12, end becomes 10 and end_byte comes from entry 9.
  out.first = std::uint32_t(std::clamp(unit.audio_start, 0, top + 1));
  out.end = std::uint32_t(std::clamp(unit.audio_end, int(out.first), top + 1));
  out.start_byte = entries[std::size_t(std::min(int(out.first), top))].pcm_start;
  out.end_byte = entries[std::size_t(std::min(int(out.end), top))].pcm_end;
  return true;
}

effect_waveform::~effect_waveform() { destroy(); }

// The frame control only marks the place: its screen rectangle is turned into dialog coordinates
// for the view, and the control is hidden.
void effect_waveform::create(CWnd& dialog, UINT frame_id) {
  RECT frame{};
  HWND frame_wnd = ::GetDlgItem(dialog.m_hWnd, int(frame_id));
  ::GetWindowRect(frame_wnd, &frame);
  ::ScreenToClient(dialog.m_hWnd, reinterpret_cast<POINT*>(&frame.left));
  ::ScreenToClient(dialog.m_hWnd, reinterpret_cast<POINT*>(&frame.right));
  ::ShowWindow(frame_wnd, SW_HIDE);
  notify_ = dialog.m_hWnd;
  view = new myeditview;
  view->data = &data;
  view->content_kind = RANGE_CONTENT_AUDIO;
  view->embedded = 1;
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, frame, &dialog, IDC_RANGE_VIEW);
  view->SetScrollSizes(MM_TEXT, SIZE{100, 10});
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = 12;
  view->label_font.CreateFontIndirect(&font);
  // This DC is held for the view's lifetime and released in destroy() while the window still
  // exists.
  view->drawing_dc = ::GetDC(view->m_hWnd);
  view->owner_window = dialog.m_hWnd;
  view->reset_edit_state();
}

void effect_waveform::destroy() {
  // The worker ends with a SendMessageA to the dialog, so this wait must keep handling sent
  // messages, or the two threads would block each other.
  platform_join_pumping(thread_);
  if (view == nullptr) return;
  if (view->drawing_dc != nullptr && ::IsWindow(view->m_hWnd)) ::ReleaseDC(view->m_hWnd, view->drawing_dc);
  view->drawing_dc = nullptr;
  // The view points at a member of this object, so the link is cut before the view goes.
  view->data = nullptr;
  // A view deletes itself with its window.
  if (::IsWindow(view->m_hWnd))
    view->DestroyWindow();
  else
    delete view;
  view = nullptr;
}

int effect_waveform::fill(int u, int slot, int rate, int channels, int range_length) {
  // The worker reads data, so it must be done before the chunks are released.
  platform_join_pumping(thread_);
  data.release_audio();
  data.sample_rate = rate;
  data.channels = channels;
  range_length_ = range_length;
  unit_sound_span span;
  if (!unit_sound_span_of(u, slot, span)) return 0;
  // A view of the unit's chunks only, sharing the slot's blocks until copied.
  range_view_data slice;
  const std::vector<aidx_entry_rec>& entries = g_slot_windows[slot].audio.view.audio;
  slice.audio.assign(entries.begin() + span.first, entries.begin() + span.end);
  data.copy_audio(slice);
  // These pointers still belong to the slot. Clearing them keeps the slice from releasing the
  // slot's blocks.
  for (aidx_entry_rec& e : slice.audio) e.data = nullptr, e.levels_left = e.levels_right = nullptr;
  slice.audio.clear();
  const int base = data.audio.empty() ? 0 : data.audio.front().time_ms;
  // Times of 12000 and 12040 ms become 0 and 40.
  for (aidx_entry_rec& e : data.audio) e.time_ms -= base;
  const int n = int(data.audio.size());
  data.select(0, n);
  if (view != nullptr) view->SetScrollSizes(MM_TEXT, SIZE{std::max(n, 1), 10});
  return n;
}

// The copy starts at entry 0, so the effect's own range is replaced by one that covers it all. The
// extra pointer refers to taps_, which must be filled before this call and stay unchanged while a
// worker runs.
aeffect_rec effect_waveform::effect_for(const aeffect_rec& effect) const {
  aeffect_rec e = effect;
  e.start_entry = 0;
  e.end_entry = 0xFFFFFFFFu;
  e.start_byte = 0;
  e.end_byte = range_length_;
  e.extra = taps_.empty() ? nullptr : const_cast<double*>(taps_.data());
  e.extra_len = int(taps_.size() * sizeof(double));
  return e;
}

bool effect_waveform::refresh(const aeffect_rec& effect) {
  platform_join_pumping(thread_);
  taps_.clear();
  if (effect.extra != nullptr && effect.extra_len >= int(sizeof(double))) {
    const auto* t = static_cast<const double*>(effect.extra);
    // Trailing bytes short of a whole double are dropped: 20 bytes give 2 taps.
    taps_.assign(t, t + effect.extra_len / int(sizeof(double)));
  }
  effect_ = effect_for(effect);
  if (data.audio.empty()) return false;
  // Without a dialog window there is nobody to receive the worker's report, so the work is done
  // here whatever the count.
  if (chunk_count() < EFFECT_VIEW_THREAD_CHUNKS || notify_ == nullptr) {
    result_ = range_effect_levels(data.audio, effect_, filter_, 0, chunk_count(), data.sample_rate, data.channels);
    finish();
    return false;
  }
  DWORD id = 0;
  thread_ = CreateThread(nullptr, 0, worker, this, 0, &id);
  if (thread_ != nullptr) return true;
  // If no thread could be started, the levels are computed here and the caller sees the same
  // result as for a short unit.
  result_ = range_effect_levels(data.audio, effect_, filter_, 0, chunk_count(), data.sample_rate, data.channels);
  finish();
  return false;
}

DWORD WINAPI effect_waveform::worker(LPVOID self) {
  auto& w = *static_cast<effect_waveform*>(self);
  // The result must be complete before the message goes out, because the dialog's handler uses it
  // at once.
  w.result_ =
      range_effect_levels(w.data.audio, w.effect_, w.filter_, 0, w.chunk_count(), w.data.sample_rate, w.data.channels);
  ::SendMessageA(w.notify_, WM_EDITCMD, CMD_EDIT_RENDER_PROGRESS, 0);
  return 0;
}

void effect_waveform::finish() {
  range_levels_swap_in(data.audio, result_);
  result_ = {};
  if (view != nullptr && ::IsWindow(view->m_hWnd)) view->Invalidate(TRUE);
}
