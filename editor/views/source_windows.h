// The slots' source clip windows: the video window and the audio window of
// each edit-window slot, stacked on the two source tab pages. Every slot
// keeps its windows' data (project/edit_slots.h); the main window reaches
// the windows only through these entries, which the windows' module fills
// when it is linked. An entry left empty (a test linked without the
// windows), or a slot without windows, does nothing: the slots work on
// their data alone.
#pragma once

class CWnd;

struct source_window_procs {
  // Makes slot s's two windows on the two backdrops from the slot's data
  // and stores them in the slot (video_wnd, audio_wnd, video_hwnd); false
  // when it cannot.
  bool (*create)(int slot, CWnd* video_backdrop, CWnd* audio_backdrop) = nullptr;
  // Closes, destroys and deletes slot s's windows; the slot's pointers become null.
  void (*destroy)(int slot) = nullptr;
  // Both windows at the slot's origin, width x height.
  void (*layout)(int slot, int width, int height) = nullptr;
  // Both windows show the slot's data again: titles, selections, marks, tips.
  void (*refresh)(int slot) = nullptr;
  // The playback buttons of the video window (audio: false) on or off.
  void (*enable_buttons)(int slot, bool video, bool on) = nullptr;
  void (*apply_ui_color)(int slot) = nullptr;
  // Plays the slot's unit from its video window; false when the window cannot.
  bool (*play_unit)(int slot) = nullptr;
  // The video window asks the user for the unit's new sound source.
  void (*edit_sound)(int slot) = nullptr;
  // Both range views scrolled to their selection's start: the video view
  // puts it 96 pixels from its left edge, the audio view 20 entries.
  void (*scroll_to_selection)(int slot) = nullptr;
};
extern source_window_procs g_source_windows;

// The windows' names, for the message that tells the user they are missing.
inline constexpr const char* SOURCE_WINDOWS_NAME = "Cflvvideownd、Cflvaudiownd（FLV视频及音频编辑窗口）";
