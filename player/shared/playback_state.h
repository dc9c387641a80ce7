// The state the player's main window and its playback engines share. The
// main window (UI thread) starts one engine thread at a time; both sides
// poll these globals in 10 ms steps. Everything one side writes while the
// other may read is atomic; what is filled before an engine starts (the
// path, the records) and only read during its run is plain.
#pragma once

#include "player_file.h"

#include "platform/winuser.h"
#include "splitter/splitter.h"

#include <atomic>
#include <cstdint>

// ---- filled by the main window before an engine starts ---------------------------------

// The main window: engines reach its seek slider (1000), volume sliders
// (1002, 1003) and status line (1009) through it.
extern HWND g_player_hwnd;
extern char g_play_path[512];  // the file being played
// The file list (the record at g_play_index describes the file being
// played) and the command-line file's own record, which replaces it while
// g_cmdline_file is 1.
constexpr int PLAYER_FILE_CAPACITY = 256;
extern player_file_rec g_file_table[PLAYER_FILE_CAPACITY];
extern int g_file_count;
extern int g_play_index;
extern BYTE g_cmdline_file;
extern char g_cmdline_path[512];
extern player_file_rec g_cmdline_rec;
// The audio CD: the drive opened by the drive scan, the table of contents
// it read (2-byte length, first and last track, 8-byte track descriptors)
// and the track to play (from 1).
constexpr int CD_TOC_BYTES = 804;
extern HANDLE g_cd_device;
extern BYTE g_cd_toc[CD_TOC_BYTES];
extern int g_cd_track;

// The record the engine plays from: the command-line file's or the list's.
const player_file_rec& playback_record();

// ---- the running playback --------------------------------------------------------------

extern std::atomic<BYTE> g_play_running;  // 1 while a playback runs; stop clears it
extern std::atomic<BYTE> g_play_paused;
extern std::atomic<BYTE> g_seek_dragging;               // the user holds the seek slider
extern std::atomic<unsigned> g_seek_request;            // target in the slider's unit, 0 none
extern std::atomic<int> g_play_pos;                     // position in the slider's unit
extern std::atomic<unsigned> g_play_length;             // length in the slider's unit
extern std::atomic<int> g_play_seconds;                 // duration
extern std::atomic<int> g_volume_left, g_volume_right;  // the volume sliders last read
extern std::atomic<BYTE> g_effects_active;              // an engine feeds the sound effects library
// The engines' decoded-PCM buffer: owned by the engine thread.
extern unsigned char* g_pcm_buf;
extern int g_pcm_buf_size;
extern int g_pcm_len;

// The stream's figures, filled by the engine at its start, read by the
// main window's timer, properties and frame grabs.
extern std::atomic<int> g_main_stream, g_video_mode, g_audio_mode;  // SPLITTER_* values
extern mpeg_video_desc_rec g_video_desc;
extern mpeg_audio_desc_rec g_audio_desc;
extern ac3_desc_rec g_ac3_desc;
extern std::atomic<int> g_chunk_ms;

// Picture filter of the MPEG engine (0 all, 1 I, 2 P, 3 B, -99 no video),
// its video-reset request (set by the timer when pictures stall) and the
// timer's picture counts.
extern std::atomic<int> g_play_mode;
extern std::atomic<BYTE> g_video_reset_request;
extern std::atomic<int> g_picnum_now, g_picnum_last;
// The main window's timer tick with the MPEG engine's picture count (-1
// without the library): a count that has not grown since the last tick asks
// the engine for a video reset.
void note_picture_count(int pictures);
extern std::atomic<int> g_video_win_style, g_video_win_size;

// The engine's video window while it shows pictures (0 otherwise), and the
// frame-grab hand-off: the UI thread sets buffer and capacity, then the
// request; the engine copies the next frame and clears the request.
extern std::atomic<HWND> g_video_hwnd;
extern std::atomic<int> g_grab_request;
extern std::atomic<unsigned char*> g_grab_buf;
extern std::atomic<int> g_grab_cap;
// What the grab buffer receives: 3 packed 4:2:2 frames of the player's
// video window, 4 zarvm4v's 24-bit picture, 0 nothing to grab.
extern std::atomic<int> g_grab_kind;
