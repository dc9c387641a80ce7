// The player's command protocol: the file manager, the main window's own
// controls and the playback threads send SendMessage(g_player_hwnd,
// WM_PLAYERCMD, code, argument); the main window handles it on the UI thread.
#pragma once

#include "platform/winuser.h"

inline constexpr UINT WM_PLAYERCMD = WM_USER + 33;
// The notification icon's callback message.
inline constexpr UINT WM_TRAYNOTIFY = WM_USER + 20;
// The registered messages of the MIDI player.
inline constexpr const char* RWM_POSITIONCHANGED = "rwm_positionchanged";
inline constexpr const char* RWM_PLAYEDOFF = "rwm_playedoff";

enum PLAYER_CMD : UINT {
  PLAYER_CMD_ADD = 88,             // adds the file in g_add_path to the file list
  PLAYER_CMD_SAVE = 89,            // writes the file-list cache file
  PLAYER_CMD_PLAY = 90,            // item index: plays that item
  PLAYER_CMD_STOP = 199,           // stops playback
  PLAYER_CMD_POSITION = 688,       // seconds: the LED display shows the time played
  PLAYER_CMD_DELETE = 1000,        // list row: deletes that item
  PLAYER_CMD_SELECT = 9000,        // item index: selects it in the combo box
  PLAYER_CMD_PLAY_CMDLINE = 9090,  // plays the file given on the command line
};

// The video window's own codes (WM_PLAYERCMD sent to the video window).
enum VIDEO_WINDOW_CMD : UINT {
  VIDEO_WINDOW_STYLE = 8888,  // 1 captioned, 2 popup, other a thin-bordered popup
  VIDEO_WINDOW_SIZE = 9999,   // 1 or 3 the picture's size, 2 half of it, other the whole screen
};
