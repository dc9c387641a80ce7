#include "project/unit_commands.h"

#include "project/unit_list_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

range_view_data& video_view(int s) { return g_slot_windows[s].video.view; }
range_view_data& audio_view(int s) { return g_slot_windows[s].audio.view; }

// The slot's selection can be cut: a range of its entries, start before end.
bool selection_ok(int s) {
  const range_view_data& v = video_view(s);
  return v.sel_start >= 0 && v.sel_start < v.sel_end && v.sel_end < int(v.video.size());
}

std::int32_t video_time(int s, int entry) { return video_view(s).video[std::size_t(entry)].time_ms; }
std::int32_t audio_time(int s, int entry) { return audio_view(s).audio[std::size_t(entry)].time_ms; }

// The picture part of a new unit from slot s's selection.
void fill_from_slot(unit_rec& u, int s) {
  const editslot_rec& slot = g_slot_table[s];
  const range_view_data& v = video_view(s);
  u = unit_rec{};
  u.reserved_528 = -1;
  u.video_start = v.sel_start;
  u.video_end = v.sel_end;
  u.video_start_ms = video_time(s, v.sel_start);
  u.video_end_ms = video_time(s, v.sel_end);
  u.key_start = key_frame_at_or_before(v.video, v.sel_start);
  u.slot = s;
  u.file_index = slot.file_index;
  u.sound_file_index = slot.file_index;
  text_copy(u.source_path, slot.path);
  u.width = slot.width;
  u.height = slot.height;
  u.frame_rate = slot.frame_rate;
  u.unit_valid = 1;
}

// The MP3 and slot paths of a slot's sound, in the slot and both windows.
void set_slot_sound(int s, int kind, const char* mp3) {
  g_slot_table[s].sound_kind = kind;
  text_copy(g_slot_table[s].mp3_path, mp3);
  for (source_window_data* w : {&g_slot_windows[s].video, &g_slot_windows[s].audio}) {
    w->sound_kind = kind;
    text_copy(w->mp3_path, mp3);
  }
  audio_view(s).sound_kind = kind;
}

// The sound search's entry for time t; the last entry when the time falls
// after the last but one (the search then finds none).
int audio_entry_at(int s, std::uint32_t t) {
  const int k = sound_range_search(audio_view(s).audio, t);
  return k >= 0 ? k : int(audio_view(s).audio.size()) - 1;
}

// The unit's own sound: the audio entries that cover its video range.
void own_sound(unit_rec& u, int s) {
  set_slot_sound(s, AUDIOSRC_SOURCE, "");
  u.sound_kind = AUDIOSRC_SOURCE;
  u.mp3_path[0] = '\0';
  u.sound_rate = g_slot_table[s].sound_rate;
  u.sound_channels = std::uint8_t(g_slot_table[s].sound_channels);
  u.aeffect_count = 0;
  u.audio_start = 0;
  range_view_data& view = audio_view(s);
  const int c = int(view.audio.size());
  if (c <= 0) return;
  u.audio_end = c - 1;
  u.audio_start_ms = audio_time(s, 0);
  u.audio_end_ms = audio_time(s, c - 1);
  if (const int k = sound_range_search(view.audio, std::uint32_t(u.video_start_ms)); k >= 0) {
    u.audio_start = view.sel_start = view.saved_start = k;
    u.audio_start_ms = audio_time(s, k);
  }
  if (const int k = sound_range_search(view.audio, std::uint32_t(u.video_end_ms)); k >= 0) {
    u.audio_end = view.sel_end = view.saved_end = k;
    u.audio_end_ms = audio_time(s, k);
  }
}

// The sound of MP3 file `mp3`, whose index slot s's audio view holds now,
// from its start for the video range's length (counted from the first
// entry's time, or from 0); false (nothing changed) when the MP3 is not
// longer than the video range.
bool mp3_sound(unit_rec& u, int s, int mp3, bool from_first_entry) {
  const std::vector<aidx_entry_rec>& e = audio_view(s).audio;
  const int c = int(e.size());
  const std::uint32_t d = std::uint32_t(u.video_end_ms - u.video_start_ms);
  if (c <= 5 || d >= std::uint32_t(e[std::size_t(c - 1)].time_ms - e[0].time_ms)) return false;
  const infile_rec& file = g_infile_table[mp3];
  set_slot_sound(s, AUDIOSRC_MP3, file.path);
  u.sound_kind = AUDIOSRC_MP3;
  text_copy(u.mp3_path, file.path);
  u.sound_file_index = mp3;
  source_window_data& audio = g_slot_windows[s].audio;
  audio.sample_rate = g_slot_table[s].sound_rate = int(file.sample_rate);
  audio.channels = g_slot_table[s].sound_channels = file.channels;
  u.sound_rate = g_slot_table[s].sound_rate;
  u.sound_channels = std::uint8_t(g_slot_table[s].sound_channels);
  u.aeffect_count = 0;
  range_view_data& view = audio_view(s);
  u.audio_start = view.sel_start = view.saved_start = 0;
  u.audio_start_ms = e[0].time_ms;
  const std::uint32_t base = from_first_entry ? std::uint32_t(e[0].time_ms) : 0;
  u.audio_end = view.sel_end = view.saved_end = audio_entry_at(s, base + d);
  u.audio_end_ms = audio_time(s, u.audio_end);
  view.scroll_width = c * 40;
  return true;
}

// Unit n's sound from the MP3 file `path` loaded into slot s's audio
// window (titled by `title` with the slot and the path), or silence when
// the file is not in the list, cannot be loaded or is too short.
void take_mp3_sound(int n, int s, const char* path, bool from_first_entry, const char* title,
                    import_progress& progress) {
  const int mp3 = infile_find(path);
  const bool loaded = mp3 >= 0 && slot_import_audio(mp3, s, progress) == 0;
  unit_rec& u = g_unit_table[n];
  if (!loaded || !mp3_sound(u, s, mp3, from_first_entry)) {
    unit_sound_silence(n, s);
    return;
  }
  g_slot_windows[s].audio.title = text_printf(title, s, u.mp3_path);
}

}  // namespace

int unit_add_range(int s, import_progress& progress) {
  if (s < 0 || s >= g_slot_count || !unit_table_has_room() || !slot_usable(s) || !selection_ok(s)) return -1;
  const int n = g_unit_count;
  unit_rec& u = g_unit_table[n];
  fill_from_slot(u, s);
  const bool slot_taken = unit_of_slot(s) >= 0;
  const source_window_data& video = g_slot_windows[s].video;
  if (video.sound_kind == AUDIOSRC_SOURCE) {
    own_sound(u, s);
  } else if (video.sound_kind == AUDIOSRC_MP3) {
    take_mp3_sound(n, s, video.mp3_path, true, "FLV编辑单元[%d] %s作为声音[mp3]", progress);
  } else {
    unit_sound_silence(n, s);
  }
  // A slot already cut into a unit gives the new one windows of its own.
  if (slot_taken && slot_open_for_unit(n, u.file_index, progress) < 0) return -1;
  ++g_unit_count;
  return n;
}

int unit_add_range_copy(int s, import_progress& progress) {
  if (s < 0 || s >= g_slot_count || !unit_table_has_room()) return -1;
  const int n = slot_clone(s, progress);
  if (n < 0) return -1;
  if (!slot_usable(n) || !selection_ok(n)) {
    if (const int owner = unit_of_slot(s); owner >= 0)
      video_view(s).select(g_unit_table[owner].video_start, g_unit_table[owner].video_end);
    return -1;
  }
  g_slot_windows[s].video.copy_slot = n;
  const int nu = g_unit_count;
  unit_rec& u = g_unit_table[nu];
  fill_from_slot(u, n);
  const editslot_rec& from = g_slot_table[s];
  if (from.sound_kind == AUDIOSRC_SOURCE) {
    if (g_slot_windows[s].video.sound_kind != AUDIOSRC_SOURCE) {
      const int own = infile_find(g_slot_table[n].path);
      u.sound_file_index = own;
      slot_import_audio(own, n, progress);
    }
    own_sound(u, n);
    g_slot_windows[n].audio.title =
        text_printf("FLV编辑单元[%d] %s文件声音编辑窗口[FLV文件伴音]", n, g_slot_table[n].path);
  } else if (from.sound_kind == AUDIOSRC_MP3) {
    take_mp3_sound(nu, n, from.mp3_path, false, "FLV编辑单元[%d] %s声音编辑窗口[mp3类型]", progress);
  } else {
    unit_sound_silence(nu, n);
  }
  ++g_unit_count;
  return nu;
}

int unit_update_range(int s, import_progress& progress) {
  if (s < 0 || s >= g_slot_count || !unit_table_has_room() || !slot_usable(s) || !selection_ok(s)) return -1;
  // A slot without a unit has nothing to change.
  const int u = unit_of_slot(s);
  if (u < 0) return -1;
  unit_rec& unit = g_unit_table[u];
  const int a0 = unit.video_start, b0 = unit.video_end;
  const range_view_data& v = video_view(s);
  unit.video_start = v.sel_start;
  unit.video_end = v.sel_end;
  unit.video_start_ms = video_time(s, v.sel_start);
  unit.video_end_ms = video_time(s, v.sel_end);
  unit.key_start = key_frame_at_or_before(v.video, v.sel_start);
  veffects_fit_range(unit, g_slot_windows[s].video.range_mode, a0, b0, unit.video_start, unit.video_end);
  unit_sound_update(SOUND_UPDATE_VIDEO_RANGE, u, unit.file_index, s, progress);
  return u;
}

int unit_update_audio_range(int s, import_progress& progress) {
  if (s < 0 || s >= g_slot_count || !unit_table_has_room() || !slot_usable(s)) return -1;
  const int u = unit_of_slot(s);
  if (u < 0) return -1;
  unit_sound_update(SOUND_UPDATE_AUDIO_RANGE, u, g_unit_table[u].file_index, s, progress);
  return u;
}

int unit_delete(int s) {
  if (s < 0 || s >= g_slot_count || !unit_table_has_room() || !slot_usable(s)) return -1;
  const int u = unit_of_slot(s);
  if (u < 0) return -1;
  unit_table_remove(u);
  slot_release(s);
  return u;
}

namespace {

bool unit_move_by(int s, int step) {
  const int u = unit_of_slot(s);
  if (u < 0 || !unit_table_has_room() || !slot_usable(s)) return false;
  const int other = u + step;
  if (other < 0 || other >= g_unit_count) return false;
  unit_table_swap(u, other);
  return true;
}

}  // namespace

bool unit_move_forward(int s) { return unit_move_by(s, -1); }
bool unit_move_back(int s) { return unit_move_by(s, +1); }

bool unit_move_first(int u) {
  if (u < 1 || u >= g_unit_count || !unit_table_has_room() || !slot_usable(g_unit_table[u].slot)) return false;
  unit_table_move(u, 0);
  return true;
}

bool unit_move_last(int u) {
  if (u < 0 || u >= g_unit_count - 1 || !unit_table_has_room() || !slot_usable(g_unit_table[u].slot)) return false;
  unit_table_move(u, g_unit_count - 1);
  return true;
}

int unit_paste(int clip_slot, int at, import_progress& progress) {
  if (clip_slot < 0 || !unit_table_has_room() || (at >= 0 && at >= g_unit_count)) return -1;
  const int i = unit_of_slot(clip_slot);
  if (i < 0) return -1;
  const int n = slot_clone(clip_slot, progress);
  if (n < 0 || !slot_usable(n)) return -1;
  // The copy takes the copied windows' sound settings.
  const source_window_data& video_from = g_slot_windows[clip_slot].video;
  source_window_data& video = g_slot_windows[n].video;
  video.sound_kind = video_from.sound_kind;
  video.video_codec = video_from.video_codec;
  g_slot_windows[n].audio.sound_kind = audio_view(n).sound_kind = g_slot_windows[clip_slot].audio.sound_kind;
  text_copy(g_slot_table[n].mp3_path, video_from.mp3_path);
  text_copy(video.mp3_path, video_from.mp3_path);
  text_copy(g_slot_windows[n].audio.mp3_path, video_from.mp3_path);
  if (!selection_ok(n)) return -1;

  unit_rec copy = g_unit_table[i];
  if (!unit_copy_effects(g_unit_table[i], copy)) return -1;  // no memory: nothing pasted
  copy.slot = n;
  const int place = at < 0 ? g_unit_count : at;
  unit_table_open_gap(place);
  g_unit_table[place] = copy;
  ++g_unit_count;
  // The copy's windows show the unit's ranges.
  video_view(n).select(copy.video_start, copy.video_end);
  audio_view(n).select(copy.audio_start, copy.audio_end);

  source_window_data& audio = g_slot_windows[n].audio;
  if (copy.sound_kind == AUDIOSRC_SOURCE)
    audio.title = text_printf("FLV编辑单元[%d] %s文件声音编辑窗口[FLV文件伴音]", n, g_slot_table[n].path);
  else if (copy.sound_kind == AUDIOSRC_SILENCE)
    audio.title = text_printf("FLV编辑单元[%d] 静音窗口[静音]", n);
  else
    audio.title = text_printf("FLV编辑单元[%d] %s文件声音编辑窗口[MP3文件]", n, copy.mp3_path);
  return place;
}
