// The editor's command protocol. Every window of the editor talks to its
// owner with SendMessage(owner, WM_EDITCMD, code, argument): the receiver
// handles the code on the UI thread while the sender waits, so a worker
// thread may send too (it never touches a window itself). The codes each
// receiver takes are one enum here; a receiver dispatches them through a
// table of command_row (command_dispatch.h), the main dialog through
// CMD_MAIN_TABLE below.
#pragma once

#include "shared/command_dispatch.h"

#include "platform/winuser.h"

#include <span>

// The one message of the protocol; wparam is the code, lparam its argument.
inline constexpr UINT WM_EDITCMD = WM_USER + 30;
// The preview video window's own message (PVW_CMD codes).
inline constexpr UINT WM_PVWCMD = WM_USER + 33;

// ---- to the main dialog (g_main_hwnd) ---------------------------------------------------
// In the order the dispatcher tests them. "Tables" marks the codes that
// change the file, unit or slot tables (or start a job on them): the
// dispatcher refuses those while a job runs.
enum CMD_MAIN : UINT {
  CMD_MAIN_COLOR_CHANGED = 8889,           // the UI colour changed: every window re-applies it
  CMD_MAIN_HIDE_POPUP = 8888,              // hides the colour settings window
  CMD_MAIN_SET_CONTEXT_UNIT = 1111,        // the unit index of the next unit-menu command
  CMD_MAIN_TIMELINE_REFRESH = 1689,        // rebuilds the output timeline's data and scroll size
  CMD_MAIN_PLAY_EFFECT = 555,              // EFFECTPLAY: previews the current unit's audio or video effect (job)
  CMD_MAIN_UNIT_MENU = 444,                // UNITMENU: a unit-menu command on the context unit
  CMD_MAIN_RENDER = 333,                   // names and opens the output file, starts the render (job)
  CMD_MAIN_PREVIEW_OUTPUT = 222,           // previews the whole project (job)
  CMD_MAIN_BIND_CURRENT_UNIT = 111,        // argument 1: binds the checked unit and its effects to the panels
  CMD_MAIN_UNIT_PICK = 880,                // slot: a unit was clicked in the output timeline
  CMD_MAIN_SLOT_SELECT = 878,              // slot: a source clip window was activated
  CMD_MAIN_UNIT_SELECT = 885,              // slot: a unit was chosen in the unit list
  CMD_MAIN_UNIT_PLAY = 881,                // slot: the unit's source window plays the unit
  CMD_MAIN_UNIT_DELETE = 882,              // slot: deletes the unit, closes its windows (tables)
  CMD_MAIN_UNIT_MOVE_FORWARD = 883,        // slot: swaps the unit with the one before it (tables)
  CMD_MAIN_UNIT_MOVE_BACK = 884,           // slot: swaps the unit with the one after it (tables)
  CMD_MAIN_SLOT_CANCEL = 879,              // leaves modify mode in every source window
  CMD_MAIN_UNIT_MODIFY = 886,              // slot: enters or leaves modify mode for the slot
  CMD_MAIN_UNIT_UPDATE_AUDIO_RANGE = 890,  // slot: the unit takes its audio window's selection (tables)
  CMD_MAIN_UNIT_UPDATE_RANGE = 887,        // slot: the unit takes its video window's selection (tables)
  CMD_MAIN_UNIT_ADD_RANGE = 888,           // slot: adds the selection as a new unit of the slot (tables)
  CMD_MAIN_UNIT_ADD_RANGE_COPY = 889,      // slot: adds it as a unit of a further window pair (tables)
  CMD_MAIN_HIDE_POPUP_ALT = 88,            // as CMD_MAIN_HIDE_POPUP
  CMD_MAIN_SHOW_THUMB = 10000,             // + slot (0..11), frame index: shows that frame in the main dialog
  CMD_MAIN_SHOW_THUMB_LAST = 10011,        // the last slot's thumbnail code
  CMD_MAIN_FILE_ANALYSE = 44,              // file index: hands the file to the analysis window (job)
  CMD_MAIN_SLOT_CLOSE = 33,                // slot: closes its two windows, frees their data and the slot (tables)
  CMD_MAIN_UNIT_CLIPBOARD = 788,           // CLIPBOARD: copies the checked unit, or appends a copy of it
  CMD_MAIN_FILE_ACTION = 22,               // FILEACT: opens, converts, plays, pauses or stops a file
  CMD_MAIN_FILE = 11,                      // FILELIST: adds, deletes, saves or reloads the file list
  CMD_MAIN_PLAY_POSITION = 688,            // second reached, sent by playback threads; changes nothing
};
// The names the source clip windows use for two of the codes.
inline constexpr CMD_MAIN CMD_MAIN_UNIT_APPLY_CHANGE = CMD_MAIN_UNIT_UPDATE_RANGE;
inline constexpr CMD_MAIN CMD_MAIN_SLOT_FREE_FRAMES = CMD_MAIN_SLOT_CLOSE;

// Arguments of CMD_MAIN_UNIT_MENU.
enum UNITMENU : LPARAM {
  UNITMENU_PASTE_APPEND = 1,   // pastes the copied unit at the end
  UNITMENU_PASTE_INSERT = 2,   // pastes it before the context unit
  UNITMENU_DELETE = 3,         // deletes the context unit
  UNITMENU_MODIFY = 4,         // modifies its range
  UNITMENU_COPY = 5,           // copies it
  UNITMENU_PLAY = 6,           // plays it
  UNITMENU_MOVE_FIRST = 7,     // moves it to the start
  UNITMENU_MOVE_LAST = 8,      // moves it to the end
  UNITMENU_MOVE_FORWARD = 9,   // moves it one place forward
  UNITMENU_MOVE_BACK = 10,     // moves it one place back
  UNITMENU_EDIT_VIDEO = 11,    // opens its video editing window
  UNITMENU_EDIT_AUDIO = 12,    // opens its audio editing window
  UNITMENU_MODIFY_AUDIO = 22,  // changes its sound source
};
// Arguments of CMD_MAIN_FILE.
enum FILELIST : LPARAM {
  FILELIST_ADD = 1,     // asks for files and adds them
  FILELIST_DELETE = 2,  // deletes the checked files' records
  FILELIST_SAVE = 3,    // writes the file list file
  FILELIST_LOAD = 4,    // reads the file list file
};
// Arguments of CMD_MAIN_FILE_ACTION.
enum FILEACT : LPARAM {
  FILEACT_OPEN = 1,      // opens the checked file's edit windows in a slot
  FILEACT_CONVERT = 11,  // converts a range of the file (job)
  FILEACT_PLAY = 111,    // plays the file (job)
  FILEACT_PAUSE = 112,   // pauses or resumes its playback
  FILEACT_STOP = 113,    // stops every running job (never refused)
};
// Arguments of CMD_MAIN_UNIT_CLIPBOARD.
enum CLIPBOARD : LPARAM {
  CLIPBOARD_COPY = 1,   // remembers the checked unit
  CLIPBOARD_PASTE = 2,  // appends a copy of it (tables)
};
// Arguments of CMD_MAIN_PLAY_EFFECT.
enum EFFECTPLAY : LPARAM {
  EFFECTPLAY_AUDIO = 1,  // the current unit's current audio effect
  EFFECTPLAY_VIDEO = 2,  // the current unit's current video effect
};

// ---- to the source clip windows, the editing windows and the range views ------------
// Each receiver takes the codes its window uses; the senders name them here.
enum CMD_EDIT : UINT {
  CMD_EDIT_DELETE = 1,              // row: deletes that effect
  CMD_EDIT_MODIFY = 2,              // row: opens that effect's parameter dialog
  CMD_EDIT_RANGE_CONFIRM = 3,       // row: stores the edited range
  CMD_EDIT_RANGE_EDIT_ON = 4,       // row: starts editing the row's range
  CMD_EDIT_RANGE_START = 5,         // row: the start marker follows the mouse
  CMD_EDIT_RANGE_END = 6,           // row: the end marker follows the mouse
  CMD_EDIT_RANGE_EDIT_OFF = 8,      // row: cancels the range editing
  CMD_EDIT_RANGE_START_IDLE = 9,    // row: the start marker stops following
  CMD_EDIT_RANGE_END_IDLE = 10,     // row: the end marker stops following
  CMD_EDIT_ZOOM_IN = 21,            // zooms the timeline in
  CMD_EDIT_ZOOM_OUT = 22,           // zooms it out
  CMD_EDIT_PREVIEW = 23,            // row: previews that effect
  CMD_EDIT_STOP = 24,               // stops the preview
  CMD_EDIT_MOVE_UP = 25,            // row: moves that effect up
  CMD_EDIT_MOVE_DOWN = 26,          // row: moves that effect down
  CMD_EDIT_VIEW = 27,               // 1 shows, 2 closes the result view
  CMD_EDIT_ADD_EFFECT = 30,         // VEFFECT or AEFFECT kind: adds an effect of that kind
  CMD_EDIT_RANGE_SLIDER = 31,       // slider position of a range dialog: scrolls the timeline
  CMD_EDIT_SECOND_VIDEO = 55,       // EDITACT: report of the second-video overlay dialog
  CMD_EDIT_PICTURE_OVERLAY = 66,    // EDITACT: report of the picture overlay dialog
  CMD_EDIT_TEXT_OVERLAY = 77,       // EDITACT: report of the text overlay dialog
  CMD_EDIT_EFFECT_DIALOG = 88,      // EDITACT: report of the video effect dialog (audio: the filter dialog)
  CMD_EDIT_SHAPE_DIALOG = 99,       // EDITACT: report of the shape overlay dialog (audio: the volume dialog)
  CMD_EDIT_SCROLLED = 1199,         // vertical scroll position + 10000: the timeline was scrolled
  CMD_EDIT_RANGE_MENU = 1111,       // RANGEMENU: a command of a range view's menu
  CMD_EDIT_RENDER_PROGRESS = 3000,  // frames done, 0 at the end: background rendering progress
  CMD_EDIT_SLOT_DATA_DONE = 3001,   // the audio caching job finished for the window that asked
  CMD_EDIT_PLAYBACK = 6666,         // 1: a playback started (controls off), 2: it ended (controls on)
  CMD_EDIT_SHOW_FRAME = 6667,       // const Crgbimage*: a playback thread's frame for its owner to draw
  CMD_EDIT_POSITION = 8888,         // frame or chunk index: the playback position reached
  CMD_EDIT_SEL_START = 9991,        // the selection start the user picked
  CMD_EDIT_SEL_END = 9992,          // the selection end the user picked
  CMD_EDIT_HOVER_ROW = 10000,       // + row, frame entry index: the pointer is over that row
  CMD_EDIT_CHANGE_SOUND = 99999,    // 101: the video source window asks for the unit's new sound source
};
// The main dialog's name for CMD_EDIT_CHANGE_SOUND.
inline constexpr CMD_EDIT SRCWND_EDIT_SOUND = CMD_EDIT_CHANGE_SOUND;

// Arguments of CMD_EDIT_RANGE_MENU.
enum RANGEMENU : LPARAM {
  RANGEMENU_ADD = 1,            // adds (or saves) the selected range
  RANGEMENU_CANCEL_MODIFY = 2,  // gives up the change of a unit's range
  RANGEMENU_CANCEL_ADD = 3,     // gives up adding a range
  RANGEMENU_DELETE = 101,       // deletes the selected range's unit
};

// What a parameter dialog reports to its owner (lparam of its report code).
enum EDITACT : LPARAM {
  EDITACT_PLAY = 1,     // preview the effect being edited
  EDITACT_STOP = 2,     // stop the preview
  EDITACT_ADD = 3,      // confirmed: add the effect
  EDITACT_MODIFY = 33,  // confirmed: replace the effect being changed
  EDITACT_CLOSE = 4,    // given up: close the dialog
};

// ---- to the video overlay parameter dialogs --------------------------------------------
enum CMD_OVERLAY : UINT {
  CMD_OVERLAY_REDRAW = 11,            // renders the preview again
  CMD_OVERLAY_PICK_COLOR = 22,        // x * 65536 + y: takes the key colour at that picture point
  CMD_OVERLAY_FILL_COLOR = 44,        // 0x00RRGGBB: takes the fill colour
  CMD_OVERLAY_DRAG = 88,              // the placement rectangle was dragged
  CMD_OVERLAY_EXTRACTING = 111,       // 1: picture extraction started (controls off), 2: it ended
  CMD_OVERLAY_SOURCE_CHANGED = 8889,  // the second video's source file changed
};

// ---- to the output timeline view (g_timeline_hwnd) --------------------------------------
enum TIMELINE_CMD : UINT {
  TIMELINE_CMD_HOME = 100,             // scrolls the view to its start
  TIMELINE_CMD_UNIT_POSITION = 10000,  // + unit index, source frame or audio block: moves the play-position bar
};

// ---- to the preview video window (g_preview_hwnd), message WM_PVWCMD ----------------------
enum PVW_CMD : UINT {
  PVW_STYLE = 8888,  // PVW_STYLE_*: the window's frame
  PVW_SIZE = 9999,   // PVW_SIZE_*: the window's size
};
enum PVW_STYLE_ARG : LPARAM {
  PVW_STYLE_POPUP = 0,        // (any other value) a popup grown by 2 pixels on each side
  PVW_STYLE_FRAMED = 1,       // the saved caption and thick frame
  PVW_STYLE_THICK_FRAME = 2,  // a thick frame only
};
enum PVW_SIZE_ARG : LPARAM {
  PVW_SIZE_FULL_SCREEN = 0,   // (any other value) the whole screen
  PVW_SIZE_PICTURE = 1,       // the picture's size
  PVW_SIZE_HALF = 2,          // half the picture's size
  PVW_SIZE_PICTURE_LAST = 3,  // the picture's size, the next click going to full screen
};

// ---- the main dialog's dispatcher -------------------------------------------------------
class Cmaindialog;
using cmd_main_row = command_row<Cmaindialog>;
// The rows in the order the dispatcher tests them (a range row, such as the
// thumbnails, after every single code); the main dialog's commands define them.
extern const std::span<const cmd_main_row> CMD_MAIN_TABLE;
