/*
 * Builds the status line and LED texts from plain values and keeps no state: play_position_seconds
 * turns a position into seconds, and the seek and progress texts share seconds_text for their
 * common form.
 */
#include "shared/status_texts.h"

#include "splitter/splitter.h"

#include <algorithm>
#include <cstdio>

const char* const STATUS_CREDIT_TEXT = "Quvel多媒体播放器 感谢您的使用";

namespace {

// "<lead><path> [<second>/<seconds>]秒"
std::string seconds_text(const char* lead, const char* path, int second, int seconds) {
  return std::string(lead) + path + " [" + std::to_string(second) + "/" + std::to_string(seconds) + "]秒";
}

}  // namespace

std::string led_time_text(int seconds) {
  seconds = std::max(seconds, 0);
  char text[32];
  // 3725 gives 01:02:05; hours do not wrap at 24 and take a third digit from 100 on.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return text;
}

int play_position_seconds(int position, unsigned length, int seconds) {
  // The zero length test also guards the division below; 500 of 2000 over 120 seconds gives 30.
  if (length == 0 || position <= 0 || seconds <= 0) return 0;
  const double second = double(position) / double(length) * seconds;
  return std::clamp(static_cast<int>(second), 0, seconds);
}

std::string status_first_text() { return "请选择功能 Quvel多媒体播放器 版权所有"; }

std::string seek_choice_text(const char* path, int position, unsigned length, int seconds) {
  return seconds_text("选择播放", path, play_position_seconds(position, length, seconds), seconds);
}

std::string progress_text(const play_progress& p) {
  if (p.paused) return seconds_text("暂停播放", p.path, p.second, p.seconds);
  if (p.second <= 0) return {};
  // Tested after the pause, so a line paused at second 10 still shows its path and position.
  if (p.second % 5 == 0) return STATUS_CREDIT_TEXT;
  // Sound only (-99) shows no picture filter.
  if (p.play_mode != 0 && p.play_mode != -99 && p.main_stream != SPLITTER_AVI && p.video_bit_rate >= 100) {
    const char* lead = p.play_mode == 1 ? "正在播放I帧" : p.play_mode == 2 ? "正在播放P帧" : "正在播放B帧";
    return seconds_text(lead, p.path, p.second, p.seconds);
  }
  return seconds_text("正在播放", p.path, p.second, p.seconds);
}
