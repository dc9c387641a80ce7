// The audio editing window's preview: the unit played with the one effect
// under preview (the window's current record, with its taps), on a thread
// of its own. The thread gets its own copies of the unit and the effect,
// so nothing the window edits or frees meanwhile is read by it; the
// window still waits for it (pumping messages) before it closes or starts
// the next one.
#include "audioedit/audio_edit_dlg.h"

#include "shared/command_codes.h"
#include "audioedit/effect_waveform.h"
#include "engine/unit_playback.h"
#include "project/window_globals.h"

#include <cstring>

struct audio_edit_preview {
  std::atomic<std::uint8_t> busy{0}, paused{0};
  preview_job job;
  unit_rec unit{};
  aeffect_rec effect{};
  std::vector<unsigned char> extra;  // the effect's taps or settings block
};

void audio_edit_preview_free::operator()(audio_edit_preview* p) const { delete p; }

namespace {

DWORD WINAPI audio_edit_preview_thread(LPVOID parameter) {
  auto& p = *static_cast<audio_edit_preview*>(parameter);
  preview_unit_copy_run(p.job, p.unit);
  return 0;
}

}  // namespace

bool Caudioeditdlg::preview_running() const {
  return preview_thread_ != nullptr && WaitForSingleObject(preview_thread_, 0) == WAIT_TIMEOUT;
}

bool Caudioeditdlg::start_preview() {
  // One preview at a time: a thread that has not yet raised g_playing counts too.
  if (g_playing == 1 || preview_running() || view == nullptr || unit_index < 0 || unit_index >= g_unit_count)
    return false;
  join_preview();
  std::unique_ptr<audio_edit_preview, audio_edit_preview_free> p(new audio_edit_preview);
  p->job.busy = &p->busy;
  p->job.paused = &p->paused;
  p->job.status_label = status_label.m_hWnd;
  p->job.unit = unit_index;
  p->job.file = video_file_index;
  p->unit = view->unit_copy;
  p->unit.veffects = nullptr;
  p->unit.veffect_count = 0;
  // The effect: the current record over the range of its row (the whole
  // unit for one not in the list yet); the sound starts at that range.
  p->effect = current;
  p->effect.extra = nullptr;
  p->effect.extra_len = 0;
  p->effect.start_entry = std::uint32_t(p->unit.audio_start);
  p->effect.end_entry = std::uint32_t(p->unit.audio_end);
  const audio_range_source src = range_source();
  p->effect.start_byte = src.start_byte(p->unit.audio_start);
  p->effect.end_byte = src.start_byte(p->unit.audio_start) + current_range_len;
  if (current_row >= 0 && current_row < view->effects.count()) {
    const aeffect_rec& row = view->effects[current_row];
    p->effect.start_entry = row.start_entry;
    p->effect.end_entry = row.end_entry;
    p->effect.start_byte = row.start_byte;
    p->effect.end_byte = row.end_byte;
    p->unit.audio_start = std::max<int>(p->unit.audio_start, int(row.start_entry));
  }
  if (!taps.empty()) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(taps.data());
    p->extra.assign(bytes, bytes + taps.size() * sizeof(double));
    p->effect.fx_index = int(taps.size());
  } else if (current_row >= 0 && current_row < view->effects.count()) {
    const aeffect_rec& row = view->effects[current_row];
    if (row.extra != nullptr && row.extra_len > 0) {
      const auto* bytes = static_cast<const unsigned char*>(row.extra);
      p->extra.assign(bytes, bytes + row.extra_len);
      p->effect.fx_index = row.fx_index;
    }
  }
  if (!p->extra.empty()) {
    p->effect.extra = p->extra.data();
    p->effect.extra_len = int(p->extra.size());
  }
  p->unit.aeffects = &p->effect;
  p->unit.aeffect_count = 1;
  DWORD id = 0;
  preview_thread_ = CreateThread(nullptr, 0, audio_edit_preview_thread, p.get(), 0, &id);
  if (preview_thread_ == nullptr) return false;
  preview_ = std::move(p);
  return true;
}

void Caudioeditdlg::join_preview() {
  if (preview_thread_ == nullptr) return;
  platform_join_pumping(preview_thread_);
  preview_.reset();
}
