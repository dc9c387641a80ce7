/*
 * Carries the input file records between runs and keeps indexes into the file table valid when a
 * record is removed. Reading goes from file_list_read through file_list_parse, which returns a new
 * vector and leaves the global tables alone; file_list_keeps is a separate check against the files
 * on disk. Units, slots and slot windows name a file by its table index, so removal has to
 * renumber all three.
 */
#include "project/file_list_file.h"

#include "project/edit_slots.h"
#include "project/media_probe.h"
#include "project/record_layout.h"
#include "project/settings_file.h"

#include "bytes/byte_order.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::string file_list_path() { return settings_file_path(FILE_LIST_FILE_NAME); }

namespace {

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

bool file_list_write(const char* path, infile_rec* files, int count) {
  // Created in the target's own folder so that the final move stays within one file system.
  const std::string temp = platform_make_temp_file(folder_of(path).c_str(), ".dat");
  std::FILE* f = temp.empty() ? nullptr : std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return false;
  std::uint8_t head[4];
  write_le32(head, std::uint32_t(count));
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  for (int i = 0; i < count && ok; ++i) {
    files[i].listed = 1;
    std::uint8_t record[INFILE_REC_SIZE];
    infile_rec_store(files[i], record);
    ok = std::fwrite(record, 1, sizeof record, f) == sizeof record;
  }
  // Buffered bytes may fail to reach the file only here, so both results count. Each call stands
  // before `&& ok` so that the file is closed even after an earlier failure.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && MoveFileA(temp.c_str(), path);
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

std::vector<infile_rec> file_list_parse(const std::uint8_t* data, std::size_t size) {
  std::vector<infile_rec> files;
  if (data == nullptr || size < 4) return files;
  const std::int32_t stored = read_le32_signed(data);
  // The count is believed only as far as the bytes and the table go.
  const std::size_t whole = (size - 4) / INFILE_REC_SIZE;
  // Only whole records count: 3748 bytes hold two records of 1824 and 96 spare bytes, so a stored
  // count of 5 becomes 2.
  const std::size_t count = stored < 0 ? 0 : std::min<std::size_t>(std::size_t(stored), whole);
  for (std::size_t k = 0; k < count && k < std::size_t(FILE_LIST_READ_LIMIT); ++k) {
    infile_rec file{};
    // A malformed record is skipped but still uses up one of the FILE_LIST_READ_LIMIT places.
    if (!infile_rec_load(data + 4 + k * INFILE_REC_SIZE, file)) continue;
    files.push_back(file);
  }
  return files;
}

std::vector<infile_rec> file_list_read(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return {};
  // A bounded number of records is read, whatever count the file claims.
  std::vector<std::uint8_t> bytes(4 + std::size_t(FILE_LIST_READ_LIMIT) * INFILE_REC_SIZE);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return file_list_parse(bytes.data(), got);
}

bool file_list_keeps(const infile_rec& file) {
  return file_length(file.path) > 1000 &&
         (file_length(file.video_index_path) > 10 || file_length(file.audio_index_path) > 10);
}

bool infile_is_video(const infile_rec& file) { return file.media_kind >= 10 && file.width >= 10 && file.height >= 10; }

bool infile_index_shared(int f, const char* path) {
  for (int i = 0; i < g_infile_count; ++i) {
    if (i == f) continue;
    const infile_rec& other = g_infile_table[i];
    if (std::strcmp(other.video_index_path, path) == 0 || std::strcmp(other.audio_index_path, path) == 0) return true;
  }
  return false;
}

bool infile_used_by_units(const char* path) {
  for (int u = 0; u < g_unit_count; ++u) {
    const unit_rec& unit = g_unit_table[u];
    if (std::strcmp(unit.source_path, path) == 0) return true;
    // A path left in mp3_path counts only while the unit's sound kind is AUDIOSRC_MP3.
    if (unit.sound_kind == AUDIOSRC_MP3 && std::strcmp(unit.mp3_path, path) == 0) return true;
  }
  return false;
}

void infile_table_remove(int k) {
  if (k < 0 || k >= g_infile_count) return;
  for (int i = k; i + 1 < g_infile_count; ++i) g_infile_table[i] = g_infile_table[i + 1];
  --g_infile_count;
  g_infile_table[g_infile_count] = infile_rec{};
  // With k = 2, index 2 becomes -1, 5 becomes 4, and 1 or -1 stays.
  auto mend = [k](int& index) {
    if (index == k)
      index = -1;
    else if (index > k)
      --index;
  };
  for (int u = 0; u < g_unit_count; ++u) {
    mend(g_unit_table[u].file_index);
    mend(g_unit_table[u].sound_file_index);
  }
  for (int s = 0; s < SLOT_CAPACITY; ++s) {
    mend(g_slot_table[s].file_index);
    mend(g_slot_windows[s].video.file_index);
    mend(g_slot_windows[s].audio.file_index);
  }
}
