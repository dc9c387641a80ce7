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

// The AVC configuration block of input file i's video index into buffer
// (1024 bytes; at most 1016 are used, so that 8 zero bytes fit behind): its
// length, 0 when the index holds none, -1 when the index cannot be read.
int vidx_read_avc_config(int i, unsigned char* buffer);

// The refusal of a file that is not FLV.
constexpr const char* TEXT_NOT_FLV = "%s不是FLV文件，不能播放";
