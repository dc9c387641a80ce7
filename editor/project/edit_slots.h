// The edit-window slots' data: what each slot's two source windows (the
// video window and the audio window) and their range views hold, kept here
// beside the slot table so that the slot operations, the unit commands and
// the project loader work on it whether or not the windows exist. The
// windows show this data and write the user's choices into it (the
// selection, the sound source, the range-change mode) before they send
// their commands.
//
// The operations: choosing a slot, filling a slot from a file, copying a
// slot's index data into another, importing a file's video and audio index
// into a slot, and setting or re-deriving a unit's sound (its source's own
// sound, silence or an MP3 file) with its audio range and effects. They
// report their progress through an import_progress (the progress window).
#pragma once

#include "project/index_files.h"
#include "project/project_tables.h"

#include <cstdint>
#include <string>
#include <vector>

// The progress of an index import (the shared progress window).
struct import_progress {
  virtual ~import_progress() = default;
  virtual void show(const std::string& caption, const char* status) {}
  virtual void status(const std::string& text) {}
  virtual void first_bar(int range, int position) {}
  virtual void second_bar(int range, int position) {}
  virtual void hide() {}
};

// What a range view holds: a file's index entries (with their owned
// thumbnails, compressed PCM and level arrays) and the selection.
struct range_view_data {
  range_view_data() = default;
  range_view_data(const range_view_data&) = delete;
  range_view_data& operator=(const range_view_data&) = delete;
  ~range_view_data();

  std::vector<vidx_entry_rec> video;     // thumbnails owned (new[])
  std::vector<std::uint8_t> avc_config;  // at most INDEX_CONFIG_CAPACITY bytes
  std::vector<aidx_entry_rec> audio;     // PCM blocks and level arrays owned (new[])
  std::vector<std::uint8_t> aac_config;
  int sel_start = 0, sel_end = 0;      // the selection, entry indexes
  int saved_start = 0, saved_end = 0;  // the saved copy of the selection
  int sound_kind = AUDIOSRC_SOURCE;    // what an audio view draws (silence draws nothing)
  bool modify = false;
  int scroll_width = 0, scroll_height = 0;
  int sample_rate = 0, channels = 0;  // of the audio entries' PCM

  void release_video();
  void release_audio();
  // Replaces this view's entries by copies of `from`'s (own blocks).
  void copy_video(const range_view_data& from);
  void copy_audio(const range_view_data& from);
  // Selection and saved selection both become [start, end].
  void select(int start, int end);
};

// What a source window holds besides its view.
struct source_window_data {
  std::string title;
  char path[ZARV_TEXT_LEN] = {};        // the file the window shows
  char index_path[ZARV_TEXT_LEN] = {};  // its video (or audio) index file
  int file_index = -1;
  int video_codec = 0;                // the video window's FLV video codec id
  int sound_kind = AUDIOSRC_SOURCE;   // AUDIOSRC of the unit's sound, as the user chose it
  char mp3_path[ZARV_TEXT_LEN] = {};  // the MP3 file of AUDIOSRC_MP3
  int sample_rate = 0, channels = 0;  // the audio window's MP3 sound
  int range_mode = -1;                // RANGEFX of the last confirmed change; -1 after an add
  int copy_slot = -1;                 // the slot a copy of this window's file was opened in
  bool selected = false;              // the selected pair (its caption in the inverted colour)
  bool modify = false;                // unit-modify mode
  bool modifying = false;             // in it, this window's unit is the one whose range moves
  std::string add_tooltip;            // the add button's tool tip
  int origin_x = 0, origin_y = 0;     // the window's place on its backdrop
  range_view_data view;

  void reset();
};

struct slot_windows_rec {
  source_window_data video;
  source_window_data audio;
};
extern slot_windows_rec g_slot_windows[SLOT_CAPACITY];

// The slot holds its windows' data (state 1) and is one of those handed out.
bool slot_usable(int slot);

// A text cut to its field (a field may be copied onto itself).
void text_copy(char (&to)[ZARV_TEXT_LEN], const char* from);
// A window title or status text from its pattern.
std::string text_printf(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Height of a slot's band in the source pages.
constexpr int SLOT_BAND_HEIGHT = 160;

// The slot for a new pair of windows: the first freed slot (state 2) of
// all twelve, else the next new one; -1 when twelve are handed out and
// none is free. g_slot_count is not changed here.
int slot_choose();
// The text of the message shown when no slot is free (caption "编辑文件添加").
constexpr const char* SLOT_FULL_TEXT = "窗口数量太多，请删除部分窗口";
// Frees the slot's windows' data and marks the slot free (state 2).
void slot_release(int slot);
// Frees every slot's windows' data (a new project); the states stay.
void slot_release_all();

// The slot's file facts and both windows' file fields from file f; the
// slot is then in use (state 1).
void slot_fill_from_file(int slot, int f);
// The slot's windows' origin (x 2, y 1 + 160 x row) in the slot and in both windows.
void slot_place(int slot, int row);

// Copies slot a's index data into slot t's views (t's old entries go).
// 0, or -1 for a slot outside the table.
int slot_copy_index_data(int target, int source, import_progress& progress);
// Loads file f's video index into slot s's video view (from a slot that
// holds the same file's entries when there is one), then the sound of unit
// u (-1: the file's own) into the audio view. 0, or -1 when the video index
// cannot be opened.
int slot_import_video(int slot, int f, int u, import_progress& progress);
// Loads file f's audio index into slot s's audio view. 0, or -1 when the
// index cannot be opened or is malformed.
int slot_import_audio(int f, int slot, import_progress& progress);

// A new pair of windows' data for file f in a free or new slot, both
// windows marked as the selected pair, the file's index data loaded (the
// file manager's edit command). The slot, or -1 when none is free (the
// slot choice has said so).
int slot_open_file(int f, import_progress& progress);
// A copy of slot a's windows (file, sound choice, index data, selection)
// in a free or new slot, marked as the selected pair. The slot, or -1.
int slot_clone(int a, import_progress& progress);
// Windows for unit u (of file f) in a free or new slot: its file's index
// data, its sound, its ranges as the selections; the unit's `slot` becomes
// that slot. The slot, or -1 when none is free.
int slot_open_for_unit(int u, int f, import_progress& progress);

// Closes a slot's windows before their data goes (set by the main window,
// which owns the windows). Null: there are no windows to close.
using slot_window_closer = void (*)(int slot);
extern slot_window_closer g_slot_window_closer;

// Unit u's sound becomes silence of its video's length (its audio effects
// go); the slot's windows follow. u may be g_unit_count (the unit being
// built). 0, or -1 for a unit or slot outside the tables.
int unit_sound_silence(int u, int slot);

enum SOUND_UPDATE : int {
  SOUND_UPDATE_AUDIO_RANGE = 1,  // the audio window's selection changed (its choice decides)
  SOUND_UPDATE_VIDEO_RANGE = 2,  // the video range changed (the video window's choice decides)
};
// Re-derives unit u's sound, audio range and audio effects after a range
// change in slot s (f: the unit's source file). Always 0.
int unit_sound_update(int mode, int u, int f, int slot, import_progress& progress);

// The file that supplies unit u's sound: its source (own sound), its MP3
// file, or -99 for silence; -1 when the file is not in the file list.
int unit_sound_file(const unit_rec& unit);
