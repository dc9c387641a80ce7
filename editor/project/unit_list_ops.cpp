/*
 * Keeps the unit table dense and in order, and keeps each unit's effects in step with its ranges.
 * Live units occupy entries 0 to g_unit_count - 1, and records move as plain bitwise copies, so
 * the effect arrays they point to change owner with them. When a range changes, the caller stores
 * the new range and passes the old one to the fit functions, which cut, scale, shift or drop the
 * effects. Effect arrays and their extra blocks come from malloc and are released with free. The
 * last functions turn a unit into list texts.
 */
#include "project/unit_list_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Asks for two free entries, so a table with UNIT_CAPACITY - 1 units already counts as full.
bool unit_table_has_room() { return g_unit_count + 1 < UNIT_CAPACITY; }

int unit_of_slot(int slot) {
  for (int u = 0; u < g_unit_count; ++u)
    if (g_unit_table[u].slot == slot) return u;
  return -1;
}

namespace {

// Copies `count` effects with their own extra blocks; null for no effects.
template <typename Effect, typename Keeps>
bool copy_effect_list(const Effect* from, int count, Effect*& to, std::int32_t& to_count, Keeps keeps_extra) {
  // The target's old pointers are dropped without being freed: unit_paste passes a bitwise copy of
  // the source, whose pointers still belong to the source unit.
  to = nullptr;
  to_count = 0;
  if (count <= 0 || from == nullptr) return true;
  auto* copy = static_cast<Effect*>(std::malloc(sizeof(Effect) * std::size_t(count)));
  if (copy == nullptr) return false;
  std::memcpy(copy, from, sizeof(Effect) * std::size_t(count));
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    Effect& e = copy[i];
    const bool keep = ok && e.extra_len > 0 && from[i].extra != nullptr && keeps_extra(e);
    void* block = keep ? std::malloc(std::size_t(e.extra_len)) : nullptr;
    // After a failed allocation the loop runs on, so that every later effect gets a null block.
    // Otherwise the copied array would still point at the source's blocks and releasing it would
    // free them.
    if (keep && block == nullptr) ok = false;
    if (block != nullptr) std::memcpy(block, from[i].extra, std::size_t(e.extra_len));
    e.extra = block;
    if (block == nullptr) e.extra_len = 0;
  }
  to = copy;
  to_count = count;
  return ok;
}

}  // namespace

bool unit_copy_effects(const unit_rec& from, unit_rec& to) {
  const bool video = copy_effect_list(from.veffects, from.veffect_count, to.veffects, to.veffect_count,
                                      [](const veffect_rec& e) { return e.kind != VEFFECT_SECOND_VIDEO; });
  // Runs even when the video copy failed. Until then the target may share its audio array with the
  // source, and the release below must not reach that array.
  const bool audio = copy_effect_list(from.aeffects, from.aeffect_count, to.aeffects, to.aeffect_count,
                                      [](const aeffect_rec&) { return true; });
  if (video && audio) return true;
  unit_release_effects(to);
  return false;
}

// Clears the effect pointers without freeing them, because after a removal the blocks belong to
// the entry one place lower.
void unit_vacate(unit_rec& unit) {
  unit.slot = -1;
  unit.file_index = -1;
  unit.reserved_528 = -1;
  unit.video_start = 0;
  unit.video_end = 0;
  unit.veffect_count = 0;
  unit.veffects = nullptr;
  unit.aeffect_count = 0;
  unit.aeffects = nullptr;
}

void unit_table_remove(int u) {
  if (u < 0 || u >= g_unit_count) return;
  unit_release_effects(g_unit_table[u]);
  // Removing unit 1 of 4 copies 2 to 1 and 3 to 2; entry 3 is then a stale duplicate and gets
  // vacated. The effects must be released before this loop overwrites the record.
  for (int i = u; i + 1 < g_unit_count; ++i) g_unit_table[i] = g_unit_table[i + 1];
  --g_unit_count;
  unit_vacate(g_unit_table[g_unit_count]);
}

void unit_table_swap(int a, int b) {
  if (a < 0 || b < 0 || a >= g_unit_count || b >= g_unit_count) return;
  std::swap(g_unit_table[a], g_unit_table[b]);
}

// The units in between keep their order: in A B C, moving 0 to 2 gives B C A, and moving 2 to 0
// gives C A B.
void unit_table_move(int from, int to) {
  if (from < 0 || to < 0 || from >= g_unit_count || to >= g_unit_count || from == to) return;
  unit_rec* first = g_unit_table;
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}

// Shifts from the end down so that no record is overwritten before it is copied. The entry at `at`
// keeps its old content, sharing effect pointers with the next one, and g_unit_count is unchanged;
// the caller must fill the entry and then raise the count.
void unit_table_open_gap(int at) {
  if (at < 0 || at > g_unit_count || g_unit_count >= UNIT_CAPACITY) return;
  for (int i = g_unit_count; i > at; --i) g_unit_table[i] = g_unit_table[i - 1];
}

// A start past the end begins at the last entry; a negative start or an empty list gives -1.
int key_frame_at_or_before(const std::vector<vidx_entry_rec>& entries, int start) {
  for (int i = std::min(start, int(entries.size()) - 1); i >= 0; --i)
    if (entries[std::size_t(i)].frame_type == 1) return i;
  return -1;
}

// Finds the first entry at or after t whose successor is later than t, so of several entries with
// time t the last one is taken. With times 0, 26, 52, 78, t = 30 gives 2, but t = 60 gives -1,
// because the last entry is never a result.
int sound_range_search(const std::vector<aidx_entry_rec>& entries, std::uint32_t t) {
  for (std::size_t k = 0; k + 1 < entries.size(); ++k)
    if (std::uint32_t(entries[k].time_ms) >= t && std::uint32_t(entries[k + 1].time_ms) > t) return int(k);
  return -1;
}

namespace {

// Keeps the effects for which `keep` is true (in a new array of exactly
// their number), freeing the extra blocks of the others.
template <typename Effect, typename Keep>
void filter_effects(Effect*& effects, std::int32_t& count, Keep keep) {
  if (count <= 0) return;
  std::vector<Effect> kept;
  for (int i = 0; i < count; ++i) {
    // `keep` may change the effect in place, as the cut mode does, so it has to run before the
    // effect is copied.
    if (keep(effects[i])) {
      kept.push_back(effects[i]);
    } else if (effects[i].extra_len > 0) {
      std::free(effects[i].extra);
    }
  }
  std::free(effects);
  effects = nullptr;
  count = 0;
  if (kept.empty()) return;
  effects = static_cast<Effect*>(std::malloc(sizeof(Effect) * kept.size()));
  if (effects == nullptr) {  // no memory for the smaller array: the effects go
    for (Effect& e : kept)
      if (e.extra_len > 0) std::free(e.extra);
    return;
  }
  std::memcpy(effects, kept.data(), sizeof(Effect) * kept.size());
  count = std::int32_t(kept.size());
}

template <typename Effect>
void drop_all(Effect*& effects, std::int32_t& count) {
  filter_effects(effects, count, [](const Effect&) { return false; });
}

// Frame ranges are compared as the unsigned words they are stored in.
template <typename Index>
void clamp_range(Index& first, Index& last, std::uint32_t a, std::uint32_t b) {
  first = Index(std::clamp<std::uint32_t>(std::uint32_t(first), a, b));
  last = Index(std::clamp<std::uint32_t>(std::uint32_t(last), a, b));
}

// The cut mode: effects outside [a, b] go; the others are cut to it and
// stay when they keep more than two frames.
template <typename Effect, typename First, typename Last>
void cut_effects(Effect*& effects, std::int32_t& count, std::uint32_t a, std::uint32_t b, First first, Last last) {
  filter_effects(effects, count, [&](Effect& e) {
    if (std::uint32_t(first(e)) > b || std::uint32_t(last(e)) < a) return false;
    clamp_range(first(e), last(e), a, b);
    // With [10, 50], an effect 5 to 13 becomes 10 to 13 and stays (10 < 11), while 5 to 12 becomes
    // 10 to 12 and goes. The signed 64-bit form keeps a last frame of 0 or 1 from wrapping.
    return std::int64_t(std::uint32_t(first(e))) < std::int64_t(std::uint32_t(last(e))) - 2;
  });
}

// The scale mode: each range is mapped from [a0, b0] onto [a, b].
template <typename Index>
void scale_range(Index& first, Index& last, int a0, int b0, std::uint32_t a, std::uint32_t b) {
  if (b0 == a0) {  // no old length to scale by: the effect spans the new range
    first = Index(a);
    last = Index(b);
    return;
  }
  // Mapping [10, 50] onto [20, 40] gives a ratio of 0.5, so an effect 20 to 30 becomes 25 to 30.
  const double ratio = double(std::int64_t(b) - std::int64_t(a)) / double(b0 - a0);
  auto map = [&](Index v) {
    const double offset = double(std::int64_t(std::uint32_t(v)) - a0) * ratio;
    return std::int64_t(a) + std::int64_t(offset);
  };
  const std::int64_t f = std::clamp<std::int64_t>(map(first), a, b), l = std::clamp<std::int64_t>(map(last), a, b);
  first = Index(f);
  last = Index(l);
  if (l < f) {
    first = Index(a);
    last = Index(b);
  }
}

}  // namespace

// a0 and b0 are the range before the change and matter only for scaling; the caller has to save
// them before it overwrites the unit's range.
void veffects_fit_range(unit_rec& unit, int mode, int a0, int b0, int a, int b) {
  auto first = [](veffect_rec& e) -> std::int32_t& { return e.start_frame; };
  auto last = [](veffect_rec& e) -> std::int32_t& { return e.end_frame; };
  if (mode == RANGEFX_CUT) {
    cut_effects(unit.veffects, unit.veffect_count, std::uint32_t(a), std::uint32_t(b), first, last);
  } else if (mode == RANGEFX_SCALE) {
    for (int i = 0; i < unit.veffect_count; ++i)
      scale_range(first(unit.veffects[i]), last(unit.veffects[i]), a0, b0, std::uint32_t(a), std::uint32_t(b));
  } else {
    drop_all(unit.veffects, unit.veffect_count);
  }
}

// The unit must already hold its new audio range, since a and b are read from it; a0 and b0 are
// the old one.
void aeffects_fit_range(unit_rec& unit, int fit, int range_mode, int a0, int b0,
                        const std::vector<aidx_entry_rec>& entries) {
  if (unit.aeffect_count <= 0) return;
  const std::uint32_t a = std::uint32_t(unit.audio_start), b = std::uint32_t(unit.audio_end);
  auto first = [](aeffect_rec& e) -> std::uint32_t& { return e.start_entry; };
  auto last = [](aeffect_rec& e) -> std::uint32_t& { return e.end_entry; };
  if (fit == AFX_FIT_SHIFT) {
    // If the start goes from 100 to 130, an effect 110 to 120 becomes 140 to 150.
    const std::int64_t shift = std::int64_t(unit.audio_start) - a0;
    for (int i = 0; i < unit.aeffect_count; ++i) {
      aeffect_rec& e = unit.aeffects[i];
      e.start_entry = std::uint32_t(std::int64_t(e.start_entry) + shift);
      e.end_entry = std::uint32_t(std::int64_t(e.end_entry) + shift);
      // An effect moved past the range's end keeps to its last entry.
      clamp_range(e.start_entry, e.end_entry, a, b);
    }
  } else if (range_mode == RANGEFX_CUT) {
    cut_effects(unit.aeffects, unit.aeffect_count, a, b, first, last);
  } else if (range_mode == RANGEFX_SCALE) {
    for (int i = 0; i < unit.aeffect_count; ++i)
      scale_range(first(unit.aeffects[i]), last(unit.aeffects[i]), a0, b0, a, b);
  } else {
    drop_all(unit.aeffects, unit.aeffect_count);
    return;
  }
  // The byte offsets follow the entries; an index past the entries takes the last one.
  if (entries.empty()) return;
  const std::uint32_t top = std::uint32_t(entries.size() - 1);
  for (int i = 0; i < unit.aeffect_count; ++i) {
    aeffect_rec& e = unit.aeffects[i];
    // The end takes pcm_end, so the last entry's own bytes are included.
    e.start_byte = entries[std::min(e.start_entry, top)].pcm_start;
    e.end_byte = entries[std::min(e.end_entry, top)].pcm_end;
  }
}

std::string seconds_text(std::int32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ms * 0.001);
  return text;
}

std::array<std::string, UNIT_LIST_COLUMNS> unit_row_texts(const unit_rec& u) {
  auto number = [](long long v) { return std::to_string(v); };
  const char* sound = u.sound_kind == AUDIOSRC_SILENCE ? "静音无声"
                      : u.sound_kind == AUDIOSRC_MP3   ? "mp3声音"
                                                       : "同步声音";
  const char* sound_file = u.sound_kind == AUDIOSRC_SILENCE ? "无声"
                           : u.sound_kind == AUDIOSRC_MP3   ? u.mp3_path
                                                            : u.source_path;
  char rate[32], other[48];
  std::snprintf(rate, sizeof rate, "%.2f", u.frame_rate);
  std::snprintf(other, sizeof other, "w%d f%d", u.slot, u.file_index);
  // The order here is the column order of the list. Any sound kind other than silence and MP3 is
  // shown as the source's own sound.
  return {number(u.slot),
          sound,
          u.source_path,
          seconds_text(u.video_start_ms),
          seconds_text(u.video_end_ms),
          sound_file,
          seconds_text(u.audio_start_ms),
          seconds_text(u.audio_end_ms),
          number(u.veffect_count),
          number(u.aeffect_count),
          number(u.width),
          number(u.height),
          rate,
          other};
}
