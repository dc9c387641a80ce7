/*
 * Finds the project's video files, reads their frame entries, chooses the part to use after a load
 * and packs that part into an extraction job. Files are identified by their index in
 * g_infile_table throughout.
 */
#include "videoedit/overlay_source.h"

#include <algorithm>
#include <cstring>

#include "project/index_files.h"
#include "project/project_tables.h"

namespace {
// Media kinds above this hold video.
constexpr int VIDEO_KIND_FLOOR = 10;
}  // namespace

std::vector<int> overlay_video_files() {
  std::vector<int> files;
  for (int i = 0; i < g_infile_count; ++i)
    if (g_infile_table[i].media_kind > VIDEO_KIND_FLOOR) files.push_back(i);
  return files;
}

int overlay_video_file_of(const char* path) {
  if (path == nullptr) return -1;
  // The comparison is exact, including case, and the first match in table order wins.
  for (int i : overlay_video_files())
    if (std::strcmp(g_infile_table[i].path, path) == 0) return i;
  return -1;
}

bool overlay_read_entries(const char* index_path, std::vector<vidx_entry_rec>& entries) {
  vidx_file index;
  // On failure the caller's list stays as it was.
  if (vidx_read(index_path, false, index) != INDEX_READ_OK) return false;
  entries = std::move(index.entries);
  index.entries.clear();
  return true;
}

overlay_part overlay_part_after_load(const std::vector<vidx_entry_rec>& entries, bool keep,
                                     const overlay_part& stored) {
  const int count = static_cast<int>(entries.size());
  overlay_part p;
  if (count < 1) return p;
  if (keep) {
    // With 120 entries, a stored part 50 to 200 becomes 50 to 120, and one starting at 130 starts
    // at 119. The stored first_ms is kept even when first was clamped.
    p.first = std::clamp(stored.first, 0, count - 1);
    p.end = std::clamp(stored.end, p.first, count);
    p.first_ms = stored.first_ms;
    return p;
  }
  p.first = 0;
  p.end = count - 1;
  p.first_ms = entries[0].time_ms;
  return p;
}

overlay_extract_job overlay_job_for(int file, int first, int end, int unit_duration_ms) {
  overlay_extract_job job;
  // An index outside the table gives a default job with empty paths and an empty part.
  if (file < 0 || file >= g_infile_count) return job;
  const infile_rec& r = g_infile_table[file];
  job.flv_path = r.path;
  job.index_path = r.video_index_path;
  job.codec = mediakind_flv_video_codec(r.media_kind);
  job.first = first;
  job.end = end;
  job.unit_duration_ms = unit_duration_ms;
  return job;
}
