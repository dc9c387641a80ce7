// What every engine thread does around its loop: the main window's status
// line, seek slider and position code, the message boxes, the decoded-PCM
// buffer, and the sound effects library between decoder and queue. Engine
// threads reach the main window only by SendMessage.
#pragma once

#include "platform/wintypes.h"
#include "platform/winuser.h"

// The player's caption of its message boxes.
inline constexpr const char* PLAYER_CAPTION = "Quvel多媒体播放器";

// SendMessage to the main window's control `id`; 0 without the window.
LRESULT send_to_player_control(int id, UINT msg, WPARAM w, LPARAM l);
// The status line's text (then repainted with erasing).
void player_status(const char* text);
// printf-style, with g_play_path and the figures the text names.
void player_status_format(const char* format, ...);
// "文件%s播放结束，请选择其它功能" with g_play_path, and the seek slider at 0.
void player_status_ended();
void seek_slider_range(int max);
// The start of an engine's loop: the seek slider's range, then not paused,
// no seek asked for. The playback was set running before the thread
// started; a stop pressed while the engine opened its file stays in force.
void playback_loop_begin(int slider_max);
void seek_slider_pos(int pos);
// WM_USER+33 code 688 with the second reached (the LED display's time).
void report_position(int second);
// Once per second of playing time: the position code, the status line
// "播放文件%s  [%d/%d]秒" and the seek slider (in seconds), when `second`
// differs from `last` (which it then becomes).
void report_play_second(int second, int& last);
// A message box of the player (no owner, the player's caption).
void player_message(const char* text);
// The same with one %s (or other printf conversion) filled in.
void player_message_format(const char* format, ...);

// Handles the messages of the windows this thread made (a library's own
// video window), so that they repaint and answer while the engine waits.
void pump_thread_messages();

// g_pcm_buf: a fresh buffer of `bytes` (an older one is freed first),
// growing it to at least `bytes` when a block needs more room, and freeing
// it at the end. false when memory runs out.
bool pcm_buffer_alloc(int bytes);
bool pcm_buffer_reserve(int bytes);
void pcm_buffer_free();

// The sound effects library around a playback: zarvmix_init(rate,
// channels, 0) and g_effects_active = 1 at the start, the effects applied
// in place to each decoded block, zarvmix_setdisp(0) and g_effects_active =
// 0 at the end. Without the library bound the sound passes unchanged.
void effects_begin(int sample_rate, int channels);
void effects_apply(unsigned char* pcm, int bytes);
void effects_end();
// effects_apply, then pcm_queue_write; nothing for bytes <= 0.
void play_pcm(unsigned char* pcm, int bytes);

// The largest picture side an engine takes from a stream's header (the
// editor's probe holds the same): a header that claims more is damaged, and
// no buffer is sized from it.
inline constexpr long long STREAM_PICTURE_MAX_SIDE = 4096;
inline bool stream_picture_fits(long long width, long long height) {
  return width > 0 && height > 0 && width <= STREAM_PICTURE_MAX_SIDE && height <= STREAM_PICTURE_MAX_SIDE;
}

// The first thing of every engine thread: whichever way the engine ends
// (a refused file, a library that does not bind, a stop, the file's end),
// the playback is no longer running when its thread is gone, so that the
// main window takes the next play request.
struct playback_run_end {
  playback_run_end() = default;
  playback_run_end(const playback_run_end&) = delete;
  playback_run_end& operator=(const playback_run_end&) = delete;
  ~playback_run_end();
};
