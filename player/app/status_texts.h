// The texts of the main window's status line and LED display, and the few
// calls by which the playback threads report to the main window: the status
// line (control 1009) and the seek slider (control 1000).
#pragma once

#include <string>

// "%02d:%02d:%02d" of a number of seconds (hours, minutes, seconds).
std::string led_time_text(int seconds);

// The second a position stands for: position / length x seconds, 0 while
// the length is not known yet (0) and never outside 0..seconds.
int play_position_seconds(int position, unsigned length, int seconds);

// "文件%s播放结束，请选择其它功能": what every engine shows when it ends.
std::string play_end_text(const char* path);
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

// ---- reports of the playback threads -----------------------------------------------------------------
// The status line shows text (and is repainted, erasing).
void player_show_status(const std::string& text);
// The seek slider's range 0..maximum and its position (both with redraw).
void player_set_seek_range(unsigned maximum);
void player_set_seek_pos(int position);
// The end of a playback as every engine reports it: the end text with
// g_play_path, and the seek slider back at 0.
void player_report_end();
