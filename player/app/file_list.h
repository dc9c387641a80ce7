// The player's file list as data: the table of file records (g_file_table,
// g_file_count) and its cache file "mpgfileinfo.dat" in the program folder,
// an int32 count and that many 536-byte records, little-endian.
//
// The cache is outside input: a damaged one (a count that the file does not
// hold, a path or type name without its end, figures no probe gives) is
// refused as a whole, and the list starts without it.
#pragma once

#include "shared/player_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t PLAYER_RECORD_BYTES = 536;

// The cache file's path: the program folder followed by "/mpgfileinfo.dat",
// unless set_file_cache_path named another (the tests' own copy).
std::string file_cache_path();
void set_file_cache_path(const std::string& path);

// One record in its stored form, field by field.
void encode_player_record(const player_file_rec& rec, std::uint8_t* out);
// False (and *rec unspecified) for a record no probe writes.
bool decode_player_record(const std::uint8_t* in, player_file_rec* rec);

enum class cache_status { read, missing, damaged };
struct cache_contents {
  cache_status status = cache_status::missing;
  std::vector<player_file_rec> records;  // empty unless read
};
cache_contents parse_file_cache(const std::uint8_t* bytes, std::size_t size);
cache_contents read_file_cache(const std::string& path);
// Writes every record of the table that is not a drive item, in table
// order. The old file is replaced only once the new one is complete; false
// (nothing changed) when it cannot be written.
bool write_file_cache(const std::string& path, const player_file_rec* table, int count);

// Items of the optical drive ("VCD", "DVD", "CD"): never cached.
bool is_drive_item(const player_file_rec& rec);

// The table. Appending to a full table (PLAYER_FILE_CAPACITY records)
// gives -1 and changes nothing.
int file_table_append(const player_file_rec& rec);
int file_table_find(const char* path);  // the first record with exactly this path, or -1
void file_table_remove(int index);      // the records after it move down
void file_table_clear();

// The message shown when the table is full.
extern const char* const FILE_TABLE_FULL_TEXT;
