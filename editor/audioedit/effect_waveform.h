// The waveform of the filter and volume dialogs: a range view (myeditview)
// over a copy of the unit's sound chunks, whose levels are recomputed
// through the effect being edited. Up to 399 chunks are recomputed on the
// UI thread; from 400 on a worker computes the levels (reading the copy
// only) and reports CMD_EDIT_RENDER_PROGRESS 0 to the dialog, whose handler
// calls finish(): the levels go in and the view repaints on the UI thread.
// One recomputation runs at a time: a new one first waits for the last.
#pragma once

#include "project/effect_records.h"
#include "project/edit_slots.h"
#include "views/range_view_model.h"

#include "platform/afxwin.h"

#include <cstdint>

class myeditview;

// Chunks from this count on are recomputed on a worker.
inline constexpr int EFFECT_VIEW_THREAD_CHUNKS = 400;

// The unit's sound range in its slot's audio view: its chunks [first, end)
// and their PCM bytes (the start of the first chunk to the end of the chunk
// at the end index, the last chunk standing in past the entries).
struct unit_sound_span {
  std::uint32_t first = 0, end = 0;
  std::int32_t start_byte = 0, end_byte = 0;
  int length() const { return end_byte - start_byte; }
};
// False when the unit or the slot's audio view is missing or empty.
bool unit_sound_span_of(int unit, int slot, unit_sound_span& out);

class effect_waveform {
public:
  effect_waveform() = default;
  effect_waveform(const effect_waveform&) = delete;
  effect_waveform& operator=(const effect_waveform&) = delete;
  ~effect_waveform();

  // The view as a bordered child of the dialog over its frame control.
  void create(CWnd& dialog, UINT frame_id);
  // Waits for a recomputation and destroys the view.
  void destroy();
  // Copies the unit's chunks from the slot's audio view (times relative to
  // the first); the effect then covers all of them, over range_length
  // bytes. The chunk count; 0 when there is nothing to show.
  int fill(int unit, int slot, int rate, int channels, int range_length);
  int chunk_count() const { return int(data.audio.size()); }

  // Recomputes the levels through effect (kind, parameters, fifth word and
  // extra block are read; the block is copied before this returns). True
  // when a worker took it (the dialog then waits for its report).
  bool refresh(const aeffect_rec& effect);
  // The worker's report: its levels go in and the view repaints.
  void finish();
  bool busy() const { return thread_ != nullptr; }

  myeditview* view = nullptr;
  range_view_data data;

private:
  static DWORD WINAPI worker(LPVOID self);
  aeffect_rec effect_for(const aeffect_rec& effect) const;

  HWND notify_ = nullptr;
  HANDLE thread_ = nullptr;
  int range_length_ = 0;
  aeffect_rec effect_{};
  std::vector<double> taps_;  // the copied extra block of a filter
  effect_filter_state filter_;
  effect_levels result_;
};

// The command row handler of a dialog showing an effect_waveform for its
// worker's report (CMD_EDIT_RENDER_PROGRESS): the levels go in and the
// dialog's controls, off while the worker ran, come back.
template <class Dialog, void (Dialog::*enable_controls)(BOOL on)>
void effect_waveform_reported(Dialog& dialog, UINT, LPARAM) {
  dialog.waveform.finish();
  (dialog.*enable_controls)(TRUE);
}
