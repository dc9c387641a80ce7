// The texts of the main window's status line and LED display. (The
// playback threads' own reports are in playback/engine_frame.h.)
#pragma once

#include <string>

// "%02d:%02d:%02d" of a number of seconds (hours, minutes, seconds).
std::string led_time_text(int seconds);

// The second a position stands for: position / length x seconds, 0 while
// the length is not known yet (0) and never outside 0..seconds.
int play_position_seconds(int position, unsigned length, int seconds);

// The status line's first text: the prompt and the maker's notice.
std::string status_first_text();
// Shown every fifth second of a playback in place of the playing text.
extern const char* const STATUS_CREDIT_TEXT;

// While the user drags the seek slider: "选择播放%s [%d/%d]秒".
std::string seek_choice_text(const char* path, int position, unsigned length, int seconds);

// What the 500 ms timer shows while a playback runs.
struct play_progress {
  const char* path = "";
  int second = 0;  // play_position_seconds of the position
  int seconds = 0;
  bool paused = false;
  int play_mode = 0;       // 0 all pictures, 1 I, 2 P, other B pictures only
  int main_stream = 0;     // of the stream probe library
  int video_bit_rate = 0;  // of the MPEG video description
};
// Empty when the status line keeps its text (second 0, not paused).
std::string progress_text(const play_progress& p);
