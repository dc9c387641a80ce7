// The main window's own program-wide state. What the playback threads share
// with it (the play path, the file table, the running playback's flags and
// figures) is in shared/playback_state.h.
#pragma once

#include "shared/playback_state.h"

#include "platform/wintypes.h"
#include "platform/winuser.h"

#include <atomic>
#include <vector>

class CDialog;
class Cvideowindow;

extern Cvideowindow* g_video_dialog;        // the video window, created hidden at start
extern CDialog* g_file_manager;             // the file manager window; null with a command-line file
extern std::atomic<BYTE> g_grab_by_hotkey;  // a dated frame grab was made during the run
// The MIDI player's registered messages, obtained before the application runs.
extern const UINT rwm_positionchanged;
extern const UINT rwm_playedoff;
// The MIDI file being played, read whole: the MIDI player reads it in place.
extern std::vector<BYTE> g_midi_data;

// The file list (g_file_table and g_file_count are the engines' too): the
// number the next list row shows, and the path the file manager's add
// button hands over.
extern int g_list_rows;
extern char g_add_path[512];

extern BYTE g_main_shown;  // whether the main window is shown (the tray icon toggles it)
extern int g_skin_index;   // 0..2
