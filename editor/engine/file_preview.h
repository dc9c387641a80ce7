// The file and conversion preview threads: an FLV file played straight from
// its container, tag by tag, its pictures in the preview window and its
// sound through the wave output ring. No effects run.
//
// preview_infile_run plays the whole input file `play_file` of a job of the
// main dialog (the file list's play command). The conversion dialog plays
// the selected range of its file with a convert_preview: from the key frame
// at or before the selection start (those run-up pictures are shown, their
// sound is not played) to the selection end.
//
// Files that are not FLV (SWF, MTV, AMV, MP3) are refused with a status
// text: their data is not FLV tags.
#pragma once

#include "engine/playback_source.h"
#include "engine/source_job_report.h"
#include "engine/unit_playback.h"

#include <atomic>
#include <cstdint>

// The input file preview; 0.
int preview_infile_run(preview_job& job);

// What the conversion dialog gives its preview: the file, its range view,
// its flags, its status line, and the dialog, which takes CMD_EDIT_PLAYBACK
// (1: the preview started, its controls that could start other work go
// off; 2: it ended, they come back).
struct convert_preview {
  int file_index = -1;
  char source_path[ZARV_TEXT_LEN] = {};
  playback_view view;  // the dialog's view: entries, selection, configurations
  std::atomic<std::uint8_t> previewing{0};
  std::atomic<std::uint8_t> paused{0};
  HWND dialog = nullptr;
  HWND status_line = nullptr;  // 1029
  mpa_handle* mpa = nullptr;
};
// The thread procedure: parameter the convert_preview. 0.
DWORD WINAPI preview_convert_thread(LPVOID preview);

// What a source clip window gives its range playback: the window's file
// (or, for the sound of an audio window, the MP3 file that is the unit's
// sound), its view, its flags and the controls the thread reports to. The
// window keeps the view's entries unchanged while busy is set.
struct source_range_play : source_window_controls {
  int file_index = -1;
  char path[ZARV_TEXT_LEN] = {};  // the clip, or the MP3 file
  int sound_kind = AUDIOSRC_SOURCE;
  int mp3_rate = 0, mp3_channels = 0;  // the MP3 file's sound
  playback_view view;                  // frames (video window) or chunks (audio window), the selection
  // The video window's: where its thumbnails go (the window's entries) and
  // the clip's video index, rewritten with them; none, no thumbnails.
  source_job_report* report = nullptr;
  char index_path[ZARV_TEXT_LEN] = {};
};
// The video window's range: the clip's tags from the key frame at or
// before the selection start (pictures shown from the start on, sound
// played from there) to the selection end. On the way the frames without
// a thumbnail get one every half second of clip time; when any was made,
// the video index is rewritten at the end (a stop included) with the
// progress window showing the frames written, and a rewrite that fails
// keeps the old index and says so in the status line. 0.
int preview_source_video_run(source_range_play& play);
// The audio window's range: chunk by chunk from the selection start to its
// end, from the clip or from the MP3 file, a chunk's packed PCM used where
// it has one. 0.
int preview_source_sound_run(source_range_play& play);

// The AVC configuration block of input file i's video index into buffer
// (1024 bytes; at most 1016 are used, so that 8 zero bytes fit behind): its
// length, 0 when the index holds none, -1 when the index cannot be read.
int vidx_read_avc_config(int i, unsigned char* buffer);

// The refusal of a file that is not FLV.
constexpr const char* TEXT_NOT_FLV = "%s不是FLV文件，不能播放";
