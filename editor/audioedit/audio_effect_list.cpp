/*
 * Formats effect records as the texts of a list row and edits a unit's effect array in place. The
 * array and its extra blocks live on the C heap, so they are resized with realloc and released
 * with free. Append and overwrite copy the incoming extra block before they touch the unit, so a
 * failed allocation has nothing to undo. The texts turn byte counts into seconds through one
 * shared helper.
 */
#include "audioedit/audio_effect_list.h"

#include "audioedit/fir_design.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The separate declaration carries the format attribute, which lets the compiler check each call's
// arguments against its pattern.
std::string printed(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* pattern, ...) {
  // A longer result is cut to 255 bytes and still terminated.
  char text[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// Two bytes per sample: 44100 Hz stereo gives 176400. The floors of 1 keep the result at 2 or
// more, so callers can divide by it.
double bytes_per_second(int rate, int channels) { return double(std::max(rate, 1)) * std::max(channels, 1) * 2.0; }

bool is_filter(int kind) { return kind >= 20 && kind <= 29; }

// aeffect_kind_name recognises an unknown kind by comparing with this text, so it has to match
// what aeffect_name returns for one.
constexpr const char* AEFFECT_UNKNOWN_NAME = "未知";

// A malloc'ed copy of the record's extra block, or null (none, or no memory: ok false).
void* copy_extra(const aeffect_rec& e, bool& ok) {
  ok = true;
  if (e.extra_len <= 0 || e.extra == nullptr) return nullptr;
  void* block = std::malloc(std::size_t(e.extra_len));
  if (block == nullptr) {
    ok = false;
    return nullptr;
  }
  std::memcpy(block, e.extra, std::size_t(e.extra_len));
  return block;
}

}  // namespace

const char* aeffect_kind_name(int kind) {
  // The project's name of the kind; the panel leaves an unknown kind's cell empty.
  const char* name = aeffect_name(kind);
  return std::strcmp(name, AEFFECT_UNKNOWN_NAME) == 0 ? "" : name;
}

std::string aeffect_description(const aeffect_rec& e, int rate, int channels) {
  const double b = bytes_per_second(rate, channels);
  // p3 holds an index into the dialog's tap choices, not a count; only the filter texts below use
  // the result.
  const int taps = fir_nominal_taps(e.p3);
  switch (e.kind) {
    // Levels are stored with 20 added: a p1 of 20 shows as 0, 26 as 6 and 14 as -6.
    case AEFFECT_VOLUME: return printed("左声道%d 右声道%d", e.p1 - 20, e.p2 - 20);
    case AEFFECT_INVERT: return "音频声音幅度取反";
    // For the fades p1 is a length or position in bytes: 352800 at 44100 Hz stereo shows as 2.00.
    case AEFFECT_FADE_IN: return printed("音频声音渐入时间从开始到%.2f秒", e.p1 / b);
    case AEFFECT_FADE_OUT: return printed("音频声音淡出时间从%.2f秒到结束", e.p1 / b);
    case AEFFECT_SWAP: return "音频声音左声道与右声道互换";
    case AEFFECT_MIX: return "音频左右声道相互混合";
    // One value moves both sides in opposite directions: a p1 of 26 shows 6 on the left and -6 on
    // the right.
    case AEFFECT_BALANCE: return printed("音频左右均衡 左声道调整[%d]DB,右声道调整[%d]DB,", e.p1 - 20, 20 - e.p1);
    case AEFFECT_VOICE_FILTER: return printed("音频人声过滤 范围[%d],强度[%d]DB,", e.p1, e.p2);
    case AEFFECT_BAND_PASS: return printed("音频带通滤波 范围[%d--%d Hz],精度[%d]", e.p1, e.p2, taps);
    case AEFFECT_LOW_PASS: return printed("音频低通滤波 截止频率[%d Hz],精度[%d]", e.p2, taps);
    case AEFFECT_HIGH_PASS: return printed("音频高通滤波 起始频率[%d Hz],精度[%d]", e.p1, taps);
    case AEFFECT_BAND_STOP: return printed("音频带止滤波 范围[%d--%d Hz],精度[%d]", e.p1, e.p2, taps);
    case AEFFECT_SOUND_FX: return printed("Quvel音频音效调整[%d]", e.p1);
    default: return "";
  }
}

std::string aeffect_seconds_text(std::int32_t byte_position, int rate, int channels) {
  // Without the cast, positions from 2 GiB up would show as negative times; 2147483648 bytes at
  // 44100 Hz stereo gives 12173.94.
  return printed("%.2f", double(std::uint32_t(byte_position)) / bytes_per_second(rate, channels));
}

const char* aeffect_add_refusal(const std::vector<int>& listed, int kind) {
  // Filters exclude one another even when their kinds differ: a list that holds 21 refuses 27 as
  // well as 21.
  const bool taken = std::find(listed.begin(), listed.end(), kind) != listed.end() ||
                     (is_filter(kind) && std::any_of(listed.begin(), listed.end(), is_filter));
  if (!taken) return nullptr;
  switch (kind) {
    case AEFFECT_VOLUME: return "在音频效果列表中已存在音量大小调整，不能增加，请选择修改";
    case AEFFECT_FADE_IN: return "在音频效果列表中已存在音量渐入调整，不能增加，请选择修改";
    case AEFFECT_FADE_OUT: return "在音频效果列表中已存在音量淡出调整，不能增加，请选择修改";
    case AEFFECT_SWAP: return "在音频效果列表中已存在音量左右互换调整，不能增加，请选择修改";
    case AEFFECT_MIX: return "在音频效果列表中已存在音量左右声道混音调整，不能增加，请选择修改";
    case AEFFECT_BALANCE: return "在音频效果列表中已存在音量左右声道平衡调整，不能增加，请选择修改";
    case AEFFECT_VOICE_FILTER: return "在音频效果列表中已存在人声过滤调整，不能增加，请选择修改";
    case AEFFECT_BAND_STOP: return "在音频效果列表中已存在带止滤波调整，不能增加，请选择修改";
    case AEFFECT_SOUND_FX: return "在音频效果列表中已存在Quvel音效调整，不能增加，请选择修改";
    default: return "在音频效果列表中已存在滤波调整，不能增加，请选择修改";
  }
}

bool unit_aeffect_delete(unit_rec& unit, int i) {
  if (i < 0 || i >= unit.aeffect_count || unit.aeffects == nullptr) return false;
  // The block must go first, because the move below overwrites the only pointer to it.
  if (unit.aeffects[i].extra_len > 0) std::free(unit.aeffects[i].extra);
  // With five effects and i = 1, records 2 to 4 move down one place; for the last effect the size
  // is zero and nothing moves.
  std::memmove(unit.aeffects + i, unit.aeffects + i + 1, sizeof(aeffect_rec) * std::size_t(unit.aeffect_count - i - 1));
  --unit.aeffect_count;
  if (unit.aeffect_count == 0) {
    // The empty case is handled apart because realloc with a size of zero has no portable result.
    std::free(unit.aeffects);
    unit.aeffects = nullptr;
    return true;
  }
  // A failed shrink leaves the larger block, which still holds the records.
  if (void* smaller = std::realloc(unit.aeffects, sizeof(aeffect_rec) * std::size_t(unit.aeffect_count)))
    unit.aeffects = static_cast<aeffect_rec*>(smaller);
  return true;
}

bool unit_aeffect_swap(unit_rec& unit, int i, int j) {
  if (i == j || i < 0 || j < 0 || i >= unit.aeffect_count || j >= unit.aeffect_count || !unit.aeffects) return false;
  std::swap(unit.aeffects[i], unit.aeffects[j]);
  return true;
}

int unit_aeffect_append(unit_rec& unit, const aeffect_rec& effect, std::uint32_t first_entry, std::uint32_t end_entry,
                        std::int32_t start_byte, std::int32_t end_byte) {
  bool ok = true;
  void* block = copy_extra(effect, ok);
  if (!ok) return -1;
  const int n = std::max(unit.aeffect_count, 0);
  // A null array makes realloc act as malloc, so the first effect needs no special case. The array
  // may move here, so effect must not refer to one of its own records: its fields are read
  // afterwards.
  auto* grown = static_cast<aeffect_rec*>(std::realloc(unit.aeffects, sizeof(aeffect_rec) * std::size_t(n + 1)));
  if (grown == nullptr) {
    std::free(block);
    return -1;
  }
  unit.aeffects = grown;
  aeffect_rec& r = grown[n];
  r = aeffect_rec{};
  r.kind = effect.kind;
  r.p1 = effect.p1;
  r.p2 = effect.p2;
  r.p3 = effect.p3;
  r.fx_index = effect.fx_index;
  r.start_entry = first_entry;
  r.end_entry = end_entry;
  r.start_byte = start_byte;
  r.end_byte = end_byte;
  r.extra = block;
  // The length follows the block that was really copied, so a positive extra_len means that the
  // record owns a block. Delete and overwrite rely on this when they free.
  r.extra_len = block != nullptr ? effect.extra_len : 0;
  unit.aeffect_count = n + 1;
  return n;
}

bool unit_aeffect_overwrite(unit_rec& unit, int i, const aeffect_rec& effect) {
  if (i < 0 || i >= unit.aeffect_count || unit.aeffects == nullptr) return false;
  bool ok = true;
  // Copying before the old block is freed also keeps the call valid when effect is record i
  // itself.
  void* block = copy_extra(effect, ok);
  if (!ok) return false;
  aeffect_rec& r = unit.aeffects[i];
  if (r.extra_len > 0) std::free(r.extra);
  r.kind = effect.kind;
  r.p1 = effect.p1;
  r.p2 = effect.p2;
  r.p3 = effect.p3;
  r.fx_index = effect.fx_index;
  r.extra = block;
  r.extra_len = block != nullptr ? effect.extra_len : 0;
  return true;
}

// The old extra pointer is replaced without being freed, so the record passed in must not own a
// block. 64 taps give an extra_len of 512; an empty design gives a null block, zero counts and
// true.
bool aeffect_take_taps(aeffect_rec& effect, const std::vector<double>& taps) {
  const std::size_t bytes = sizeof(double) * taps.size();
  void* block = bytes > 0 ? std::malloc(bytes) : nullptr;
  if (bytes > 0 && block == nullptr) return false;
  if (bytes > 0) std::memcpy(block, taps.data(), bytes);
  effect.fx_index = int(taps.size());
  effect.extra_len = int(bytes);
  effect.extra = block;
  return true;
}
