/*
 * Holds the project's global tables for input files, units and edit slots, with the helpers that
 * initialise, search, extend and release them. Units reach their source through an index into the
 * file table, and own heap-allocated effect lists that must be released before a unit is
 * discarded.
 */
#include "project/project_tables.h"

#include "platform/msgbox.h"
#include "project/veffect_kinds.h"

#include <cstdlib>
#include <cstring>

infile_rec g_infile_table[INFILE_CAPACITY];
int g_infile_count = 0;
unit_rec g_unit_table[UNIT_CAPACITY];
int g_unit_count = 0;
editslot_rec g_slot_table[SLOT_CAPACITY];
int g_slot_count = 0;
std::atomic<std::uint8_t> g_dirty{0};
int g_file_serial = 0;
std::atomic<std::uint8_t> g_playing{0};

const char* veffect_name(std::int32_t kind) { return veffect_kind_row_name(kind); }

const char* aeffect_name(std::int32_t kind) {
  switch (kind) {
    case AEFFECT_VOLUME: return "音频大小调节";
    case AEFFECT_INVERT: return "音频取反调节";
    case AEFFECT_FADE_IN: return "音频声音渐入";
    case AEFFECT_FADE_OUT: return "音频声音淡出";
    case AEFFECT_SWAP: return "音频左右互换";
    case AEFFECT_MIX: return "音频左右混音";
    case AEFFECT_BALANCE: return "音频左右均衡";
    case AEFFECT_VOICE_FILTER: return "音频人声过滤";
    case AEFFECT_BAND_PASS: return "音频带通滤波";
    case AEFFECT_LOW_PASS: return "音频低通滤波";
    case AEFFECT_HIGH_PASS: return "音频高通滤波";
    case AEFFECT_BAND_STOP: return "音频带止滤波";
    case AEFFECT_SOUND_FX: return "Quvel音频音效调整";
    default: return "未知";
  }
}

void project_tables_init() {
  g_unit_count = 0;
  // Pointers are overwritten without being freed, so this must run before any unit owns effects;
  // project_reset is what empties a live project.
  for (unit_rec& unit : g_unit_table) {
    unit.veffect_count = 0;
    unit.veffects = nullptr;
    unit.aeffect_count = 0;
    unit.aeffects = nullptr;
    unit.video_start = 0;
    unit.video_end = 0;
    // Zero is a valid table index, so -1 marks no slot and no file.
    unit.slot = -1;
    unit.file_index = -1;
    unit.reserved_528 = -1;
  }
  for (int i = 0; i < SLOT_CAPACITY; ++i) {
    editslot_rec& slot = g_slot_table[i];
    slot.video_wnd = nullptr;
    slot.audio_wnd = nullptr;
    slot.slot_no = i;
    slot.playing = 0;
    slot.playing2 = 0;
    slot.width = 0;
    slot.height = 0;
    slot.state = 0;
    slot.cleared_word = 0;
    slot.text[0] = '\0';
  }
  g_slot_count = 0;
}

namespace {

// Frees a unit's video or audio effect list with each effect's extra block,
// and leaves the list empty.
template <typename Effect>
void release_effect_list(Effect*& effects, int& count) {
  if (count > 0 && effects != nullptr) {
    for (int i = 0; i < count; ++i) {
      Effect& effect = effects[i];
      // The length decides whether there is a block to free: an effect with extra_len 0 only has
      // its pointer cleared.
      if (effect.extra_len > 0) std::free(effect.extra);
      effect.extra = nullptr;
    }
    std::free(effects);
  }
  effects = nullptr;
  count = 0;
}

}  // namespace

// Calling it again on the same unit is harmless, since both lists are left null with count 0.
void unit_release_effects(unit_rec& unit) {
  release_effect_list(unit.veffects, unit.veffect_count);
  release_effect_list(unit.aeffects, unit.aeffect_count);
}

int infile_table_add(const infile_rec& file) {
  if (g_infile_count >= INFILE_CAPACITY) {
    MessageBoxA(nullptr, "文件列表已满，不能再增加文件", "多媒体文件增加", MB_OK);
    return -1;
  }
  g_infile_table[g_infile_count] = file;
  // Returns the index just filled: with 3 files, the record lands at index 3 and the count becomes
  // 4.
  return g_infile_count++;
}

// When opening a project, judge_unit drops a unit whose source gives -1 here, but turns a missing
// MP3 into silence.
int infile_find(const char* path) {
  for (int i = 0; i < g_infile_count; ++i)
    if (std::strcmp(g_infile_table[i].path, path) == 0) return i;
  return -1;
}
