// The player's program-wide state: what the main window sets up and the
// playback threads read or report through. The UI thread owns all of it;
// the flags and figures an engine thread polls or writes while it plays
// are atomic, everything else is written before a playback thread starts
// (the thread's start orders it) and not changed while one runs.
#pragma once

#include "splitter/splitter.h"

#include "platform/wintypes.h"
#include "platform/winuser.h"

#include <atomic>
#include <cstddef>

class Cvideowindow;
class Cfilemanagerdialog;

// ---- start-up and the command line -------------------------------------------------------------
inline constexpr std::size_t PLAYER_PATH_SIZE = 512;
extern BYTE g_cmdline_file;                    // 1 when the command line named a file
extern char g_cmdline_path[PLAYER_PATH_SIZE];  // that file, without its quotes
extern HWND g_player_hwnd;                     // the main window, set first in its initialisation
extern Cvideowindow* g_video_dialog;           // the video window, created hidden at start
extern Cfilemanagerdialog* g_file_manager;     // null with a command-line file
extern std::atomic<BYTE> g_grab_by_hotkey;     // a dated frame grab was made during the run
// The MIDI player's registered messages, obtained before the application runs.
extern const UINT rwm_positionchanged;
extern const UINT rwm_playedoff;

// ---- the play path --------------------------------------------------------------------------------
extern char g_play_path[PLAYER_PATH_SIZE];  // the file being played
extern int g_play_index;                    // its index in the file table
extern int g_cd_track;                      // the track number for the audio-CD engine
extern std::atomic<BYTE> g_play_running;    // 1 while a playback runs; a stop sets 0
extern std::atomic<BYTE> g_play_paused;     // 1 while paused
// Picture filter of the MPEG engine: 0 all, 1 I, 2 P, 3 B pictures only, -99 no video.
extern std::atomic<int> g_play_mode;

// ---- position, seeking and volume -----------------------------------------------------------------
extern std::atomic<BYTE> g_seek_dragging;     // 1 while the user drags the seek slider
extern std::atomic<unsigned> g_seek_request;  // seek target in the slider's unit, 0 for none
extern std::atomic<int> g_play_pos;           // position in the slider's unit
extern std::atomic<unsigned> g_play_length;   // length in the slider's unit
extern std::atomic<int> g_play_seconds;       // duration in seconds
extern std::atomic<int> g_volume_left;        // the last read volume slider positions
extern std::atomic<int> g_volume_right;

// ---- the main window's own state ---------------------------------------------------------------------
extern BYTE g_main_shown;  // whether the main window is shown (the tray icon toggles it)
extern int g_skin_index;   // 0..2

// ---- the video windows -------------------------------------------------------------------------------
// The window an engine shows its pictures in while it plays, else null.
extern std::atomic<HWND> g_video_hwnd;
// The size and style last chosen from the settings menu.
extern std::atomic<int> g_video_win_style;
extern std::atomic<int> g_video_win_size;

// ---- what the MPEG engine reports to the timer ----------------------------------------------------------
extern std::atomic<int> g_main_stream;  // SPLITTER_MAIN_STREAM of the playing file
// Its MPEG video description: written by the engine before it sets
// g_play_running, read by the timer only while that is 1.
extern mpeg_video_desc_rec g_video_desc;
extern std::atomic<BYTE> g_video_reset_request;  // set by the timer when the picture count stalls
extern std::atomic<int> g_picnum_now;            // the timer's picture counts
extern std::atomic<int> g_picnum_last;
