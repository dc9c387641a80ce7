/*
 * Keeps all presets in one list, the built-in ones first and those from the file or the user after
 * them. Each entry pairs decoded fields with the bytes of its file record: load decodes the bytes,
 * entry_of encodes the fields, and rewrite puts the bytes out. add and remove change the list
 * before they call rewrite, so not_written means that the change holds in memory only.
 */
#include "eq_presets.h"

#include "platform/gbk.h"
#include "platform/kernel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace audiofx {
namespace {

// The first four entries are the flat defaults for 10, 15, 25 and 31 bands. The page counts on
// each band count's first preset being flat, so they have to stay ahead of the others.
struct builtin_preset {
  const char* name;
  int band_count;
  std::array<int, 10> gains;
};

// The presets the page brings along; the gains of bands 0 .. 9, all others 0 dB.
constexpr builtin_preset BUILTINS[EQ_BUILTIN_PRESETS] = {
    {"10频段缺省模式", 10, {}},
    {"15频段缺省模式", 15, {}},
    {"25频段缺省模式", 25, {}},
    {"31频段缺省模式", 31, {}},
    {"Normal自然模式", 10, {0, 8, 8, 8, 8, 6, 6, 2, 2, 4}},
    {"Rock摇滚模式", 10, {8, 6, -6, 8, -2, 4, 8, 10, 10, 10}},
    {"POP流行模式", 10, {-2, 4, 6, 8, 6, -2, -4, -2, -2, -2}},
    {"重金属模式", 10, {-10, -10, -10, -4, -4, 12, 16, 16, 16, 16}},
    {"超低音模式", 10, {10, 10, 10, 6, 4, 0, -6, -10, -10, -10}},
    {"重金属超低音模式", 10, {8, 8, 0, -8, -6, 0, 8, 12, 14, 14}},
    {"SoftRock柔和模式", 10, {4, 4, 0, -2, -4, -6, -4, 0, 4, 10}},
};

// The name as the file stores it: GBK, at most EQ_PRESET_NAME_BYTES.
std::string stored_name(const eq_preset_rec& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }

// Clearing the whole field first gives equal names equal bytes and ends a short name with zeros,
// where stored_name stops.
void set_name(eq_preset_rec& r, const std::string& gbk_name) {
  std::memset(r.name, 0, sizeof r.name);
  gbk_name.copy(r.name, EQ_PRESET_NAME_BYTES);
}

eq_preset_rec builtin_record(const builtin_preset& b) {
  eq_preset_rec r;
  set_name(r, gbk::from_utf8(b.name).value_or(std::string()));
  r.band_count = b.band_count;
  std::copy(b.gains.begin(), b.gains.end(), r.gain);
  r.builtin = 1;
  return r;
}

class file_handle {
public:
  explicit file_handle(HANDLE h) : h_(h) {}
  ~file_handle() {
    if (ok()) CloseHandle(h_);
  }
  file_handle(const file_handle&) = delete;
  file_handle& operator=(const file_handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // The handle is exchanged for the invalid value, so the destructor does not close it a second
  // time.
  bool close() { return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != FALSE; }

private:
  HANDLE h_;
};

}  // namespace

eq_preset_table::eq_preset_table() {
  for (const builtin_preset& b : BUILTINS) records_.push_back(entry_of(builtin_record(b)));
}

// For records made in the program; those read by load keep the bytes exactly as they were in the
// file.
eq_preset_table::entry eq_preset_table::entry_of(const eq_preset_rec& fields) {
  entry e;
  e.fields = fields;
  write_eq_preset(fields, e.bytes.data());
  return e;
}

void eq_preset_table::load(const std::string& path) {
  path_ = path;
  // Drops what an earlier load or add put after the built-ins. If the file cannot be opened, the
  // built-ins remain, and path_ is already set for a later save.
  records_.resize(EQ_BUILTIN_PRESETS);
  file_handle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return;
  entry e;
  DWORD got = 0;
  // Whole records only, and no more than the table holds: the file may be
  // damaged, cut short or far too long.
  while (!full() && ReadFile(file.get(), e.bytes.data(), EQ_PRESET_BYTES, &got, nullptr) && got == EQ_PRESET_BYTES) {
    read_eq_preset(e.bytes.data(), e.fields);
    records_.push_back(e);
  }
}

std::string eq_preset_table::name(int index) const {
  const std::string stored = stored_name(record(index));
  if (std::optional<std::string> text = gbk::to_utf8(stored)) return *text;
  // A name that is no GBK text shows what it has of plain letters.
  std::string shown = stored;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
  return shown;
}

int eq_preset_table::gain(const eq_preset_rec& preset, int band) {
  if (band < 0 || band >= EQ_MAX_BANDS) return 0;
  // The file may hold any number, so the gain is brought into the sliders' range here.
  return std::clamp<int>(preset.gain[band], -20, 20);
}

std::vector<int> eq_preset_table::of_band_count(int band_count) const {
  std::vector<int> items;
  for (int i = 0; i < count(); ++i)
    if (record(i).band_count == band_count) items.push_back(i);
  return items;
}

// For 10 bands the built-in matches are indexes 0 and 4 to 10, so item 3 is index 6. An item
// outside the list, such as -1 for no selection, gives -1.
int eq_preset_table::index_of_item(int band_count, int item) const {
  const std::vector<int> items = of_band_count(band_count);
  return item >= 0 && item < static_cast<int>(items.size()) ? items[std::size_t(item)] : -1;
}

preset_name_check eq_preset_table::check_name(const std::string& name) const {
  if (name.empty()) return preset_name_check::empty;
  const std::optional<std::string> stored = gbk::from_utf8(name);
  if (!stored) return preset_name_check::not_storable;
  // The limit counts GBK bytes, two for a Chinese character. A zero byte is refused as well, since
  // stored_name would cut the name there.
  if (stored->size() > std::size_t(EQ_PRESET_NAME_BYTES) || stored->find('\0') != std::string::npos)
    return preset_name_check::too_long;
  // Names are compared across all band counts, built-ins included.
  for (const entry& e : records_)
    if (stored_name(e.fields) == *stored) return preset_name_check::exists;
  return preset_name_check::ok;
}

preset_change eq_preset_table::add(const std::string& name, int band_count, const std::int32_t (&gains)[EQ_MAX_BANDS]) {
  if (full()) return preset_change::table_full;
  if (check_name(name) != preset_name_check::ok) return preset_change::bad_name;
  eq_preset_rec r;
  // check_name has already converted this name successfully, so the result can be used without a
  // test.
  set_name(r, *gbk::from_utf8(name));
  r.band_count = band_count;
  std::copy(std::begin(gains), std::end(gains), r.gain);
  r.builtin = 0;
  records_.push_back(entry_of(r));
  return rewrite() ? preset_change::done : preset_change::not_written;
}

preset_change eq_preset_table::remove(int index) {
  if (index < 0 || index >= count()) return preset_change::no_record;
  // Records the file marks as built-in are kept as well: they are the file's.
  if (index < EQ_BUILTIN_PRESETS || record(index).builtin == 1) return preset_change::builtin;
  // Later records move down by one, so indexes obtained before this call no longer fit.
  records_.erase(records_.begin() + index);
  return rewrite() ? preset_change::done : preset_change::not_written;
}

bool eq_preset_table::rewrite() const {
  if (path_.empty()) return false;
  // Every record after the built-ins is the file's or the user's: all of
  // them go back, in table order. The new content replaces the old file
  // only once it is written whole.
  std::vector<BYTE> content;
  // The stored bytes are written, not the decoded fields, so records loaded from the file go back
  // unchanged.
  for (std::size_t i = EQ_BUILTIN_PRESETS; i < records_.size(); ++i)
    content.insert(content.end(), records_[i].bytes.begin(), records_[i].bytes.end());
  const std::string temporary = path_ + ".tmp";
  bool written = false;
  {
    file_handle file(
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) return false;
    DWORD put = 0;
    // Removing the last record leaves nothing to write, and an empty file is then a valid result.
    // Otherwise the byte count must match, as a short write counts as failure.
    written = (content.empty() ||
               (WriteFile(file.get(), content.data(), DWORD(content.size()), &put, nullptr) && put == content.size()));
    // close stands first so that it runs even after a failed write; its own failure also counts.
    written = file.close() && written;
  }
  if (written && MoveFileA(temporary.c_str(), path_.c_str())) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

}  // namespace audiofx
