// The equaliser presets: eleven built-in presets followed by the user's,
// which live in the preset file "zarveqset.eq" beside the library: a
// headerless run of 196-byte records. The file comes from outside and is
// read with care: a short tail is ignored, reading stops when the table is
// full, and every rewrite goes through a temporary file that replaces the
// old one only once it is whole.
#pragma once

#include "param_record.h"

#include <array>
#include <string>
#include <vector>

namespace audiofx {

constexpr int EQ_PRESET_CAPACITY = 255;  // records in the table, built-ins included
constexpr int EQ_BUILTIN_PRESETS = 11;
constexpr int EQ_PRESET_NAME_BYTES = 63;  // GBK bytes of a name, before its terminating zero
constexpr const char* EQ_PRESET_FILE_NAME = "zarveqset.eq";

// Why a name cannot become a preset's name.
enum class preset_name_check {
  ok,
  empty,
  exists,       // some preset of the table has it, whatever its band count
  too_long,     // more than EQ_PRESET_NAME_BYTES in GBK
  not_storable  // holds a character GBK lacks
};

enum class preset_change {
  done,
  table_full,
  bad_name,
  builtin,  // built-in presets are never deleted
  no_record,
  not_written  // the table changed, the file kept its old content
};

class eq_preset_table {
public:
  eq_preset_table();

  // Back to the built-ins, then the user presets of the file at `path`
  // (none when it is missing); later rewrites go to the same path.
  void load(const std::string& path);
  const std::string& path() const { return path_; }

  int count() const { return static_cast<int>(records_.size()); }
  bool full() const { return count() >= EQ_PRESET_CAPACITY; }
  const eq_preset_rec& record(int index) const { return records_.at(std::size_t(index)).fields; }
  // The record's name for the screen (the file holds GBK).
  std::string name(int index) const;
  // A preset's gain of a band, within the -20 .. +20 dB that the sliders
  // show, whatever the file held.
  static int gain(const eq_preset_rec& preset, int band);

  // The table indexes of the presets of a band count, in table order: the
  // items of the preset list.
  std::vector<int> of_band_count(int band_count) const;
  // The table index of item `item` of that list, or -1.
  int index_of_item(int band_count, int item) const;

  preset_name_check check_name(const std::string& name) const;
  // Appends a user preset (gains of all 31 bands) and rewrites the file.
  preset_change add(const std::string& name, int band_count, const std::int32_t (&gains)[EQ_MAX_BANDS]);
  // Removes a user preset and rewrites the file.
  preset_change remove(int index);

private:
  bool rewrite() const;

  // A record's fields, and its bytes as the file holds them: a record read
  // from the file goes back exactly as it came.
  struct entry {
    eq_preset_rec fields;
    std::array<BYTE, EQ_PRESET_BYTES> bytes{};
  };
  static entry entry_of(const eq_preset_rec& fields);
  std::vector<entry> records_;
  std::string path_;
};

}  // namespace audiofx
