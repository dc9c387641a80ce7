/*
 * Gives engine threads their common services: text, slider and position messages to the main
 * window, the shared PCM buffer, and the path of decoded sound through the effects into the queue.
 * Window calls do nothing while g_player_hwnd is null, so an engine can run without a window.
 * effects_begin must come before play_pcm for the effects to be heard, and effects_end switches
 * them off again.
 */
#include "engine_frame.h"

#include "shared/command_codes.h"
#include "shared/player_bindings.h"
#include "shared/resource.h"
#include "pcm_queue.h"
#include "shared/playback_state.h"

#include "platform/commctrl.h"
#include "platform/msgbox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures, on a copy, because a va_list cannot be read twice. For "abc" n
  // is 3, 4 bytes are reserved for the terminator, and the resize cuts it off again. An empty or
  // failed result gives an empty string.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string s(std::size_t(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), format, args);
  s.resize(std::size_t(n));
  return s;
}

}  // namespace

LRESULT send_to_player_control(int id, UINT msg, WPARAM w, LPARAM l) {
  if (g_player_hwnd == nullptr) return 0;
  HWND control = GetDlgItem(g_player_hwnd, id);
  return control == nullptr ? 0 : SendMessageA(control, msg, w, l);
}

void player_status(const char* text) {
  if (g_player_hwnd == nullptr) return;
  HWND status = GetDlgItem(g_player_hwnd, IDC_PLAYER_STATUS);
  if (status == nullptr) return;
  SendMessageA(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  InvalidateRect(status, nullptr, TRUE);
}

void player_status_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  player_status(text.c_str());
}

void player_status_ended() {
  player_status_format("文件%s播放结束，请选择其它功能", g_play_path);
  seek_slider_pos(0);
}

void seek_slider_range(int max) {
  send_to_player_control(IDC_PLAYER_SEEK, TBM_SETRANGEMIN, TRUE, 0);
  send_to_player_control(IDC_PLAYER_SEEK, TBM_SETRANGEMAX, TRUE, max);
}

void playback_loop_begin(int slider_max) {
  seek_slider_range(slider_max);
  g_seek_dragging = 0;
  g_play_paused = 0;
  g_seek_request = 0;
}

playback_run_end::~playback_run_end() { g_play_running = 0; }

void seek_slider_pos(int pos) { send_to_player_control(IDC_PLAYER_SEEK, TBM_SETPOS, TRUE, pos); }

void report_position(int second) {
  if (g_player_hwnd != nullptr) SendMessageA(g_player_hwnd, WM_PLAYERCMD, PLAYER_CMD_POSITION, second);
}

// Engines may call this as often as they like, since a repeated second returns at once. Start
// `last` at a value such as -1, or second 0 goes unreported.
void report_play_second(int second, int& last) {
  if (second == last) return;
  last = second;
  report_position(second);
  player_status_format("播放文件%s  [%d/%d]秒", g_play_path, second, g_play_seconds.load());
  // The thumb the user holds stays where it is.
  if (g_seek_dragging != 1) seek_slider_pos(second);
}

void player_message(const char* text) { MessageBoxA(nullptr, text, PLAYER_CAPTION, MB_OK); }

void player_message_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  player_message(text.c_str());
}

void pump_thread_messages() {
  MSG msg;
  // PeekMessage returns at once when the queue is empty, so the engine is not held up as it would
  // be by GetMessage.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool pcm_buffer_alloc(int bytes) {
  // The old buffer is freed even if the new one then fails, which leaves a null pointer and size
  // 0.
  pcm_buffer_free();
  g_pcm_buf = static_cast<unsigned char*>(std::calloc(1, std::size_t(bytes)));
  if (g_pcm_buf == nullptr) return false;
  g_pcm_buf_size = bytes;
  return true;
}

bool pcm_buffer_reserve(int bytes) {
  if (g_pcm_buf != nullptr && g_pcm_buf_size >= bytes) return true;
  // Kept in a local first: if realloc fails, the old buffer and its size remain valid. On success
  // the block may have moved, so pointers taken from g_pcm_buf earlier must be read again.
  auto* bigger = static_cast<unsigned char*>(std::realloc(g_pcm_buf, std::size_t(bytes)));
  if (bigger == nullptr) return false;
  g_pcm_buf = bigger;
  g_pcm_buf_size = bytes;
  return true;
}

void pcm_buffer_free() {
  std::free(g_pcm_buf);
  g_pcm_buf = nullptr;
  g_pcm_buf_size = 0;
  g_pcm_len = 0;
}

void effects_begin(int sample_rate, int channels) {
  if (g_zarvaudiofx.module != nullptr) g_zarvaudiofx.zarvmix_init(sample_rate, channels, 0);
  // Set even without the library; effects_apply tests both the module and this flag.
  g_effects_active = 1;
}

void effects_apply(unsigned char* pcm, int bytes) {
  if (g_zarvaudiofx.module != nullptr && g_effects_active == 1)
    g_zarvaudiofx.zarvmix_change(reinterpret_cast<short*>(pcm), bytes);
}

void effects_end() {
  if (g_zarvaudiofx.module != nullptr) g_zarvaudiofx.zarvmix_setdisp(0);
  g_effects_active = 0;
}

void play_pcm(unsigned char* pcm, int bytes) {
  if (bytes <= 0) return;
  // Changes the caller's samples in place, so it has to run before the write, and only once per
  // block.
  effects_apply(pcm, bytes);
  pcm_queue_write(pcm, bytes);
}
