/*
 * Edits a unit's effect array and answers small questions about kinds and effect numbers, with no
 * window involved. The array and the extra blocks its records point to are malloc'ed, and a record
 * taken in gets its own copy of the block. Append and replace make that copy before they change
 * the unit, so a failed allocation leaves the unit as it was.
 */
#include "videoedit/effect_list_ops.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

int effect_dialog_for_kind(int kind) {
  if (const veffect_kind_row* row = veffect_kind_of(kind)) return row->dialog;
  // Codes without a table row fall back on ranges; 0 and the codes from VEFFECT_FADE_IN to 49
  // share the dialog of the adjustments.
  if ((kind >= 0 && kind <= VEFFECT_BLUR) || (kind >= VEFFECT_FADE_IN && kind <= 49)) return EFFECT_DIALOG_VIDEO_FX;
  if (kind >= VEFFECT_LINE && kind <= 19) return EFFECT_DIALOG_SHAPE;
  return EFFECT_DIALOG_NONE;
}

bool effect_kind_taken(const int* listed_kinds, int count, int kind) {
  if (!effect_kind_is_single(kind) || listed_kinds == nullptr) return false;
  for (int i = 0; i < count; ++i)
    if (listed_kinds[i] == kind) return true;
  return false;
}

const char* effect_kind_refusal(int kind) {
  static const char* const texts[] = {
      "在视频效果列表中已存在RGB调整，不能增加，请选择修改",
      "在视频效果列表中已存在色调饱和度调整，不能增加，请选择修改",
      "在视频效果列表中已存在对比度亮度调整，不能增加，请选择修改",
      "在视频效果列表中已存在上下翻转调整，不能增加，请选择修改",
      "在视频效果列表中已存在左右镜像调整，不能增加，请选择修改",
      "在视频效果列表中已存在反色调整，不能增加，请选择修改",
      "在视频效果列表中已存在马赛克调整，不能增加，请选择修改",
      "在视频效果列表中已存在风化效果调整，不能增加，请选择修改",
      "在视频效果列表中已存在锐化效果调整，不能增加，请选择修改",
      "在视频效果列表中已存在模糊调整，不能增加，请选择修改",
  };
  // The texts stand in kind order starting at kind 1, so kind 3 reads texts[2]; the test keeps the
  // index inside the table.
  return effect_kind_is_single(kind) ? texts[kind - 1] : nullptr;
}

int effect_number_from_text(const char* text, int count) {
  if (text == nullptr || *text == '\0') return -1;
  // strtol reports overflow through errno but does not clear it on success, so a stale value would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // With a count of 5, "3" gives 3, "3a" stops at the letter and gives -1, and "7" fails the range
  // test below.
  if (errno != 0 || *end != '\0' || end == text) return -1;
  return n >= 0 && n < count ? static_cast<int>(n) : -1;
}

namespace {

std::uint16_t scaled(int value, int to, int from) {
  // Multiplying before dividing keeps precision: x 960 in a source 1920 wide gives 960 * 192 /
  // 1920 = 96. Fractions are dropped.
  return from == 0 ? 0 : static_cast<std::uint16_t>(value * to / from);
}

// A private copy of an effect's extra block, or none; false when it cannot be had.
bool copy_extra(const veffect_rec& from, void*& block) {
  block = nullptr;
  if (from.extra_len <= 0 || from.extra == nullptr) return true;
  block = std::malloc(static_cast<std::size_t>(from.extra_len));
  if (block == nullptr) return false;
  std::memcpy(block, from.extra, static_cast<std::size_t>(from.extra_len));
  return true;
}

void store_with_extra(veffect_rec& to, const veffect_rec& from, void* block) {
  // The assignment also copies the block pointer of from; replacing it at once keeps two records
  // from owning one block.
  to = from;
  to.extra = block;
  if (block == nullptr) to.extra_len = 0;
}

void free_extra(veffect_rec& effect) {
  if (effect.extra_len > 0) std::free(effect.extra);
  effect.extra = nullptr;
  effect.extra_len = 0;
}

bool names_effect(const unit_rec& unit, int i) { return i >= 0 && i < unit.veffect_count && unit.veffects != nullptr; }

}  // namespace

void effect_set_preview_rect(veffect_rec& effect, int source_w, int source_h) {
  effect.pv_x = scaled(effect.x, 192, source_w);
  effect.pv_y = scaled(effect.y, 128, source_h);
  effect.pv_w = scaled(effect.w, 192, source_w);
  effect.pv_h = scaled(effect.h, 128, source_h);
}

bool unit_effect_delete(unit_rec& unit, int i) {
  if (!names_effect(unit, i)) return false;
  free_extra(unit.veffects[i]);
  const int count = unit.veffect_count - 1;
  // Deleting index 1 of 5 leaves count at 4 and moves 3 records down. The block is freed
  // beforehand because this overwrites its pointer.
  std::memmove(unit.veffects + i, unit.veffects + i + 1, sizeof(veffect_rec) * static_cast<std::size_t>(count - i));
  unit.veffect_count = count;
  if (count == 0) {
    std::free(unit.veffects);
    unit.veffects = nullptr;
    return true;
  }
  // Shrinking cannot lose the records; a refused shrink keeps the larger block.
  if (void* smaller = std::realloc(unit.veffects, sizeof(veffect_rec) * static_cast<std::size_t>(count)))
    unit.veffects = static_cast<veffect_rec*>(smaller);
  return true;
}

bool unit_effect_swap(unit_rec& unit, int i, int j) {
  if (!names_effect(unit, i) || !names_effect(unit, j) || i == j) return false;
  std::swap(unit.veffects[i], unit.veffects[j]);
  return true;
}

int unit_effect_append(unit_rec& unit, const veffect_rec& effect) {
  const int count = unit.veffect_count > 0 && unit.veffects != nullptr ? unit.veffect_count : 0;
  void* block = nullptr;
  if (!copy_extra(effect, block)) return -1;
  auto* grown = static_cast<veffect_rec*>(
      std::realloc(count > 0 ? unit.veffects : nullptr, sizeof(veffect_rec) * static_cast<std::size_t>(count + 1)));
  // A failed realloc leaves the old array valid and owned by the unit, so just the new block copy
  // is released.
  if (grown == nullptr) {
    std::free(block);
    return -1;
  }
  store_with_extra(grown[count], effect, block);
  unit.veffects = grown;
  unit.veffect_count = count + 1;
  return count;
}

bool unit_effect_replace(unit_rec& unit, int i, const veffect_rec& effect) {
  if (!names_effect(unit, i)) return false;
  void* block = nullptr;
  if (!copy_extra(effect, block)) return false;
  free_extra(unit.veffects[i]);
  store_with_extra(unit.veffects[i], effect, block);
  return true;
}
