/*
 * Keeps the working copy of a unit's audio effects. copy_from takes the records and their extra
 * blocks out of the unit, the editing methods change the copy, and write_to replaces the unit's
 * effects with a fresh copy, so list and unit do not share a block. Copying a record copies only
 * its block pointer, which is why both directions detach the pointer before giving the record a
 * block of its own.
 */
#include "audioedit/audio_edit_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool audio_edit_addable_kind(int kind) {
  switch (kind) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 20:
    case 21:
    case 22:
    case 23:
    case 30: return true;
    default: return false;
  }
}

int audio_range_source::start_byte(int frame) const {
  return entries != nullptr && frame >= 0 && frame < count ? entries[frame].pcm_start : 0;
}

int audio_range_source::end_byte(int frame) const {
  // The end index is exclusive: a range that runs to the last entry ends with it.
  if (entries == nullptr || count <= 0) return 0;
  // With 10 entries, an end of 10 is clamped to 9 and gives the last entry's pcm_end.
  return entries[std::clamp(frame, 0, count - 1)].pcm_end;
}

namespace {

void* copy_block(const void* extra, int len) {
  if (extra == nullptr || len <= 0) return nullptr;
  void* block = std::malloc(std::size_t(len));
  if (block != nullptr) std::memcpy(block, extra, std::size_t(len));
  return block;
}

void free_block(aeffect_rec& e) {
  // A length above 0 marks an owned block. Resetting both fields makes a second call do nothing.
  if (e.extra_len > 0) std::free(e.extra);
  e.extra = nullptr;
  e.extra_len = 0;
}

void set_block(aeffect_rec& e, const void* extra, int len) {
  // The old block goes first, so extra must not point into the record's own block.
  free_block(e);
  e.extra = copy_block(extra, len);
  e.extra_len = e.extra != nullptr ? len : 0;
}

}  // namespace

void aeffect_list::copy_from(const unit_rec& unit) {
  clear();
  if (unit.aeffect_count <= 0 || unit.aeffects == nullptr) return;
  records_.assign(unit.aeffects, unit.aeffects + unit.aeffect_count);
  for (aeffect_rec& e : records_) {
    const void* from = e.extra;
    const int len = e.extra_len;
    // After assign the record still points at the unit's block; left in place, set_block would
    // free it under the unit.
    e.extra = nullptr;
    e.extra_len = 0;
    set_block(e, from, len);
  }
}

void aeffect_list::write_to(unit_rec& unit) const {
  if (unit.aeffect_count > 0 && unit.aeffects != nullptr) {
    for (int i = 0; i < unit.aeffect_count; ++i) free_block(unit.aeffects[i]);
    std::free(unit.aeffects);
  }
  unit.aeffects = nullptr;
  unit.aeffect_count = 0;
  if (records_.empty()) return;
  auto* array = static_cast<aeffect_rec*>(std::calloc(records_.size(), sizeof(aeffect_rec)));
  if (array == nullptr) return;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    array[i] = records_[i];
    // Detached for the same reason: set_block would otherwise free the list's own block.
    array[i].extra = nullptr;
    array[i].extra_len = 0;
    set_block(array[i], records_[i].extra, records_[i].extra_len);
  }
  unit.aeffects = array;
  unit.aeffect_count = int(records_.size());
}

std::vector<int> aeffect_list::kinds() const {
  std::vector<int> k;
  for (const aeffect_rec& e : records_) k.push_back(e.kind);
  return k;
}

void aeffect_list::clear() {
  for (aeffect_rec& e : records_) free_block(e);
  records_.clear();
}

int aeffect_list::append(int kind, int p1, int p2, int p3, int word5, const void* extra, int extra_len,
                         const unit_rec& unit, const audio_range_source& source) {
  aeffect_rec e{};
  e.kind = kind;
  e.p1 = p1;
  e.p2 = p2;
  e.p3 = p3;
  e.fx_index = word5;
  e.start_entry = std::uint32_t(unit.audio_start);
  e.end_entry = std::uint32_t(unit.audio_end);
  e.start_byte = source.start_byte(unit.audio_start);
  e.end_byte = source.end_byte(unit.audio_end);
  set_block(e, extra, extra_len);
  // The block now belongs to the stored record, so the local one must not free it.
  records_.push_back(e);
  return count() - 1;
}

void aeffect_list::change(int r, int kind, int p1, int p2, int p3, int word5, const void* extra, int extra_len) {
  if (r < 0 || r >= count()) return;
  aeffect_rec& e = records_[std::size_t(r)];
  e.kind = kind;
  e.p1 = p1;
  e.p2 = p2;
  e.p3 = p3;
  e.fx_index = word5;
  set_block(e, extra, extra_len);
}

void aeffect_list::remove(int r) {
  if (r < 0 || r >= count()) return;
  // Erasing a record does not free its block, so this comes first.
  free_block(records_[std::size_t(r)]);
  records_.erase(records_.begin() + r);
}

bool aeffect_list::swap(int a, int b) {
  if (a < 0 || b < 0 || a >= count() || b >= count() || a == b) return false;
  std::swap(records_[std::size_t(a)], records_[std::size_t(b)]);
  return true;
}

bool aeffect_list::set_range(int r, int first, int end, const audio_range_source& source) {
  // From first frame 4, an end of 5 is refused and 6 is accepted.
  if (r < 0 || r >= count() || first + 1 >= end) return false;
  aeffect_rec& e = records_[std::size_t(r)];
  // Measured before the offsets are overwritten, because the fade-out below needs the old length.
  const long long old_len = static_cast<long long>(e.end_byte) - e.start_byte;
  e.start_entry = std::uint32_t(first);
  e.end_entry = std::uint32_t(end);
  e.start_byte = source.start_byte(first);
  e.end_byte = source.end_byte(end);
  const long long len = static_cast<long long>(e.end_byte) - e.start_byte;
  // A fade-in of 8000 bytes on a new range of 5000 becomes 5000. A negative p1 compares as a huge
  // unsigned value and is cut too.
  if (e.kind == AEFFECT_FADE_IN && len >= 0 && static_cast<unsigned long long>(len) <= unsigned(e.p1)) e.p1 = int(len);
  if (e.kind == AEFFECT_FADE_OUT) {
    // p1 is where the fade begins within the range; the fade runs to the
    // range's end. Keep its length: it begins that far before the new end.
    const long long fade = std::clamp<long long>(old_len - e.p1, 0, std::max<long long>(0, old_len));
    // Old length 10000 with p1 7000 is a fade of 3000. A new length of 8000 gives p1 5000; a new
    // length of 2000 gives 0, so the fade fills the range.
    e.p1 = int(std::clamp<long long>(len - fade, 0, std::max<long long>(0, len)));
  }
  return true;
}
