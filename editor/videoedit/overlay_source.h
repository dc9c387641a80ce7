// The second video of a second-video overlay, apart from its page: the
// project's video files it may be chosen from, its frame entries read from
// its video index, the part a load selects, and the extraction job for a
// chosen part.
#pragma once

#include <string>
#include <vector>

#include "project/effect_records.h"
#include "videoedit/overlay_extract.h"

// Indexes into the input-file table of the files that hold video, in table order.
std::vector<int> overlay_video_files();
// The video file whose path is path; -1 when none is.
int overlay_video_file_of(const char* path);

// The entries of a video index file with their pictures (owned by the
// caller: release_copies). False when the file cannot be read; every count
// and length in it is checked against what it holds.
bool overlay_read_entries(const char* index_path, std::vector<vidx_entry_rec>& entries);

// The part after a load of count entries: the whole file (its last entry
// excluded, the end being exclusive) or, keeping the selection, the stored
// part clamped to the entries.
struct overlay_part {
  int first = 0, end = 0, first_ms = 0;
};
overlay_part overlay_part_after_load(const std::vector<vidx_entry_rec>& entries, bool keep, const overlay_part& stored);

// The job that extracts [first, end) of input file `file` for a unit that
// lasts unit_duration_ms.
overlay_extract_job overlay_job_for(int file, int first, int end, int unit_duration_ms);
