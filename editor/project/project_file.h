// The project file (*.ZRJ): "zcp", version 1, the unit count, then each unit
// with its video effects, their extra blocks, its audio effects and theirs.
//
// Opening reads and checks the whole file before anything of the current
// project is touched: a damaged or foreign file is refused with a message
// and the project stays as it was.
#pragma once

#include "project/project_tables.h"

#include <string>
#include <vector>

constexpr int PROJECT_VERSION = 1;

enum PROJECT_RESULT : int {
  PROJECT_OK = 0,
  PROJECT_CANNOT_OPEN = -1,  // the file cannot be opened or written
  PROJECT_BAD_MAGIC = -2,    // not a project file
  PROJECT_BAD_VERSION = -3,  // a project file of another version
  PROJECT_CORRUPT = -4,      // counts, lengths or texts out of range
};

// Writes the unit table to `path`: to a new file beside it first, which then
// replaces the old one, so a failed save leaves the old file whole. A
// failure shows "保存FLV编辑工程文件失败" and returns PROJECT_CANNOT_OPEN.
int project_write(const char* path);

// Opens `path`: on success the project is reset and replaced by the file's
// units that fit the current file list (the others are dropped, as are
// units beyond the free slots); g_dirty is cleared. Any failure but
// PROJECT_CANNOT_OPEN shows its message; the current project is unchanged.
int project_read(const char* path);

// A unit of the project file last read that did not open as it was saved:
// left out (its source not in the file list, its index files not fitting
// it, or no slot free), or opened with silence for its MP3 sound.
struct project_unit_not_opened {
  int number = 0;  // in the file, from 1
  std::string source_path;
  std::string mp3_path;  // the MP3 sound that was not there; empty when the unit was left out
};
// Those of the last successful project_read; empty when every unit opened.
const std::vector<project_unit_not_opened>& project_units_not_opened();
// The text that tells the user about them: each unit with its file, and
// each file that is gone from its folder.
std::string project_not_opened_text(const char* project_path, const std::vector<project_unit_not_opened>& units);

// Empties the project: stops a running job, frees every unit's effects,
// frees the slots.
void project_reset();

// The unit's range fits its source's index files: 1 <= video_end <= the
// video index's frames - 1, and for the source's own sound, audio_end is an
// entry of the audio index.
bool unit_index_file_check(const char* video_index_path, const char* audio_index_path, int video_end, int sound_kind,
                           int audio_end);

// Gives a loaded unit a slot on file `file_index`; returns the slot or -1
// when none is free. The main window replaces the default, which only
// records the slot's file, with one that opens the slot's windows.
using project_slot_opener = int (*)(int file_index, const unit_rec& unit);
extern project_slot_opener g_project_slot_opener;
int project_open_slot_data(int file_index, const unit_rec& unit);
