// The unit playback thread and the effect preview threads: one edit unit
// played in the preview window with its sound through the wave output
// ring, its pictures decoded through its source's video index entries.
//
// preview_unit_thread plays a unit with all its effects, for its slot's
// unit, with a unit_player as its parameter (unit_playback_start); the
// source clip video window's own thread runs the same playback on the
// window's flags (preview_window_unit_run). The effect previews play the main dialog's
// current unit with only its current audio effect or only its current
// video effect; the main dialog's jobs start them (preview_job).
//
// Pause holds the frame loop (nothing is skipped); a stop clears g_playing
// (or the owner's busy flag) or sets the owner's stop request, and the loop
// ends at its next test. With sound
// the ring paces the pictures; without sound each picture waits for its
// time.
#pragma once

#include "engine/playback_source.h"

#include "platform/kernel.h"

#include <atomic>
#include <cstdint>

struct mpa_handle;

// What the source clip video window gives the unit playback: the window's
// slot and file, its view and its slot's audio view, its flags and the
// controls the thread reports to. The window keeps the views' entries
// unchanged while busy is set.
struct unit_player {
  HWND window = nullptr;        // takes CMD_EDIT_PLAYBACK (1 started, 2 ended: its edit button)
  HWND status_label = nullptr;  // 1011: "正在播放[%d/%d]秒", "播放结束"
  HWND slider = nullptr;        // 1008: the frame reached
  int slot = -1;
  int file_index = -1;
  playback_view video_view;  // the window's own view
  playback_view audio_view;  // the view of the slot's audio window
  std::atomic<std::uint8_t> busy{0};
  std::atomic<std::uint8_t> paused{0};
  std::atomic<std::uint8_t> stop{0};  // a request to end, cleared by each start
  mpa_handle* mpa = nullptr;          // the window's MPEG audio decoder, opened by the thread
  HANDLE thread = nullptr;
};

// The same taken from a source clip video window that owns its flags: the
// thread reads them through these pointers, so that the window's stop
// button and its close (a stop request, then a join that handles the
// messages the thread sends) end the playback before the window's data goes.
struct window_unit_play : source_window_controls {
  int slot = -1;
  int file_index = -1;
  playback_view video_view;  // the window's own view, its selection the unit's range
  playback_view audio_view;  // the view of the slot's audio window
};
// Plays the first unit of the slot with all its effects from the views'
// selection to the unit's end; nothing when the slot has no unit or the file
// is outside the table. 0.
int preview_window_unit_run(window_unit_play& play);

// The thread procedure: parameter the unit_player. 0.
DWORD WINAPI preview_unit_thread(LPVOID player);
// Starts the thread for the player's slot; false while it is busy, while
// another playback runs (g_playing) or when the thread cannot start.
bool unit_playback_start(unit_player& player);
// Asks the playback to end (busy cleared, the stop request set) and waits
// for it, handling this thread's messages meanwhile.
void unit_playback_stop(unit_player& player);
// Waits for an ended or ending playback's thread and forgets it.
void unit_playback_join(unit_player& player);

// What a job of the main dialog reads and changes: its flags, its status
// line, and the current unit, file, slot, effects, file and slot to play as the
// dispatcher left them.
struct preview_job {
  std::atomic<std::uint8_t>* busy = nullptr;
  std::atomic<std::uint8_t>* paused = nullptr;
  HWND status_label = nullptr;
  int unit = -1, file = -1, slot = -1;
  int aeffect = -1, veffect = -1;
  int play_file = -1;
  int play_slot = -1;
  HWND window = nullptr;  // CMD_EDIT_PLAYBACK, when one is given
  // Set when a stop was asked for since the job started (null: none is
  // kept); the threads end on it as on a cleared g_playing.
  const std::atomic<std::uint8_t>* stop = nullptr;
};
inline bool stop_asked(const std::atomic<std::uint8_t>* stop) { return stop != nullptr && stop->load() != 0; }

// The unit of the job's play_slot played with all its effects from the slot's
// views (its windows' data), from its own range whatever the views select:
// the per-second texts go to the job's status line. The main dialog plays
// a unit so while the slot has no source window to play it. 0.
int preview_slot_unit_run(preview_job& job);

// The effect previews: the current unit with only its audio effect (no
// video effects), or only its video effect (no audio effects). 0, -1 for
// a unit or effect index outside the tables.
int preview_aeffect_run(preview_job& job);
int preview_veffect_run(preview_job& job);
// Unit job.unit played from a copy of its record whose audio effects are
// the caller's own (an editing window's effect under preview): every audio
// effect of the copy, no video effects. The copy is read and its effects'
// run-time words written by the thread; the unit in the table is not
// touched. 0, -1 for a unit outside the tables.
int preview_unit_copy_run(preview_job& job, unit_rec& copy);

// An effect that is not (yet) in the unit's list, with its filter state:
// what an effect editor previews while the user tunes it. It runs over the
// whole unit from the unit's first sound entry (its position 0 there), on
// the editor's own taps and histories, which the editor keeps until the
// playback has been joined.
struct pending_aeffect {
  aeffect_rec effect{};
  const double* taps = nullptr;
  int tap_count = 0;
  double* left = nullptr;
  double* right = nullptr;
  int range_length = 0;
  int rate = 0, channels = 0;  // handed to the effect
};
// The job's unit played with only the pending effect on its sound, its
// pictures as they are. The job's window (may be null) gets
// CMD_EDIT_PLAYBACK 1 and 2 at the start and the end. 0, -1 for a unit
// outside the tables.
int preview_pending_aeffect_run(preview_job& job, pending_aeffect& effect);

// The texts of the playback threads.
constexpr const char* TEXT_PLAYING_SECOND = "正在播放[%d/%d]秒";
constexpr const char* TEXT_PLAY_END = "播放结束";
constexpr const char* TEXT_PLAY_FAILED = "播放失败";
constexpr const char* TEXT_NO_MEMORY = "内存不足，播放失败";

// Sets a control's text from a playback thread (sent to the control's thread).
void playback_set_text(HWND control, const char* text);
// "正在播放[%d/%d]秒" into the control when time_ms falls in another second
// than `last_second` (then updated) of a file of duration_s seconds; the
// second, or -1 when it was shown already.
int playback_show_second(HWND control, int& last_second, int time_ms, int duration_s);
