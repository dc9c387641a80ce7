#include "views/timeline_model.h"

#include <algorithm>

namespace {

int frames_of(const unit_rec& u) { return std::max(0, u.video_end - u.video_start); }
int video_ms_of(const unit_rec& u) { return std::max(0, u.video_end_ms - u.video_start_ms); }
int sound_entries_of(const unit_rec& u) { return std::max(0, u.audio_end - u.audio_start); }
// A silent unit's sound lasts as long as its pictures.
int sound_ms_of(const unit_rec& u) {
  return u.sound_kind == AUDIOSRC_SILENCE ? video_ms_of(u) : std::max(0, u.audio_end_ms - u.audio_start_ms);
}

template <class Entry>
const Entry* entry_at(std::span<const Entry> entries, int index) {
  return index >= 0 && index < int(entries.size()) ? &entries[std::size_t(index)] : nullptr;
}

void add_frames(timeline_model& m, int unit_index, const unit_rec& u, const timeline_slot_entries& e, int base_ms) {
  const vidx_entry_rec* first = entry_at(e.video, u.video_start);
  const int first_ms = first != nullptr ? first->time_ms : u.video_start_ms;
  for (int k = 0; k < frames_of(u); ++k) {
    timeline_frame_rec item;
    item.unit = std::uint8_t(unit_index);
    item.slot = std::uint8_t(u.slot);
    item.frame = u.video_start + k;
    if (const vidx_entry_rec* v = entry_at(e.video, item.frame)) {
      item.key = v->frame_type == 1 ? 1 : 0;
      item.source_ms = v->time_ms;
      item.output_ms = v->time_ms - first_ms + base_ms;
      if (v->thumb != nullptr && v->thumb_len > 0) item.payload.assign(v->thumb, v->thumb + v->thumb_len);
    }
    m.frames.push_back(std::move(item));
  }
}

void add_blocks(timeline_model& m, const unit_rec& u, const timeline_slot_entries& e, int base_ms) {
  const int count = sound_entries_of(u);
  if (u.sound_kind == AUDIOSRC_SILENCE) {
    const int duration = video_ms_of(u);
    for (int step = 0; step < count; ++step) {
      timeline_block_rec item;
      item.time_ms = duration;
      item.entry = step;
      item.output_ms = base_ms + int(std::int64_t(duration) * step / count);
      item.levels_left = {3};
      item.levels_right = {3};
      m.blocks.push_back(std::move(item));
    }
    return;
  }
  const aidx_entry_rec* first = entry_at(e.audio, u.audio_start);
  const int first_ms = first != nullptr ? first->time_ms : u.audio_start_ms;
  for (int k = 0; k < count; ++k) {
    timeline_block_rec item;
    item.entry = u.audio_start + k;
    if (const aidx_entry_rec* a = entry_at(e.audio, item.entry)) {
      item.time_ms = a->time_ms;
      item.output_ms = a->time_ms - first_ms + base_ms;
      if (a->data != nullptr && a->data_len > 0) item.payload.assign(a->data, a->data + a->data_len);
      if (a->level_count > 0) {
        if (a->levels_left != nullptr) item.levels_left.assign(a->levels_left, a->levels_left + a->level_count);
        if (a->levels_right != nullptr) item.levels_right.assign(a->levels_right, a->levels_right + a->level_count);
      }
    }
    m.blocks.push_back(std::move(item));
  }
}

}  // namespace

void timeline_build(timeline_model& model, std::span<const unit_rec> units, const timeline_entries_of& entries_of) {
  model.frames.clear();
  model.blocks.clear();
  int video_base = 0, sound_base = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const unit_rec& u = units[i];
    const timeline_slot_entries entries = entries_of ? entries_of(u.slot) : timeline_slot_entries{};
    add_frames(model, int(i), u, entries, video_base);
    add_blocks(model, u, entries, sound_base);
    video_base += video_ms_of(u);
    sound_base += sound_ms_of(u);
  }
}

int timeline_scroll_width(std::span<const unit_rec> units, int scale, bool sound) {
  std::int64_t frames = 0, ms = 0, entries = 0;
  for (const unit_rec& u : units) {
    frames += frames_of(u);
    ms += video_ms_of(u);
    entries += sound_entries_of(u);
  }
  if (sound) return int(entries + 100);
  if (scale == TIMELINE_SCALE_SECONDS) return int(ms * 50 / 1000 + 192);
  if (scale == TIMELINE_SCALE_FINE) return int(ms * 250 / 1000 + 192);
  return int(frames * 3 + 192);
}
