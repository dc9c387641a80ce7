/*
 * Sets up headless the windows and libraries that engine threads use, then serves the windows'
 * messages while an engine plays. The start function has to come first, on the thread that will
 * pump, because it fills g_player_hwnd, to which the pump ties its timer. The sink can then be
 * restarted between playbacks.
 */
#include "engine_stand_in.h"

#include "shared/player_bindings.h"
#include "shared/resource.h"
#include "shared/playback_state.h"
#include "video/video_output.h"

#include "platform/commctrl.h"
#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/winuser.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace engine_stand_in {
namespace {

LRESULT CALLBACK plain(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

HWND make_window(const char* cls, DWORD style, int w, int h) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain;
  wc.lpszClassName = cls;
  RegisterClassA(&wc);
  return CreateWindowExA(0, cls, "", style, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

// For a child window the menu argument carries the control's id, by which the parent's controls
// are looked up.
HWND child(HWND parent, const char* cls, int id) {
  return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | TBS_NOTICKS, 0, 0, 60, 14, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

}  // namespace

bool start(double sink_speed) {
  // The last argument 0 keeps a value already in the environment, so a caller can still choose a
  // real display or sound driver.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  static char name[] = "zarv_engines";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  platform_ui_start(argc, argv);
  HWND owner = make_window("zarv_stand_in_owner", WS_POPUP, 400, 100);
  HWND seek = child(owner, TRACKBAR_CLASS, IDC_PLAYER_SEEK);
  SendMessageA(seek, TBM_SETRANGEMAX, TRUE, 100);
  for (int id : {IDC_PLAYER_LEFT_VOLUME, IDC_PLAYER_RIGHT_VOLUME}) {
    HWND v = child(owner, TRACKBAR_CLASS, id);
    // The range goes first: a trackbar starts with a maximum of 100 and would cut the position
    // 65535 down to it.
    SendMessageA(v, TBM_SETRANGEMAX, TRUE, 65535);
    SendMessageA(v, TBM_SETPOS, TRUE, 65535);
  }
  child(owner, "STATIC", IDC_PLAYER_STATUS);
  g_player_hwnd = owner;
  // Static, because its address is handed to the video output and must stay valid after this
  // function returns.
  static std::atomic<BYTE> shown{0};
  video_output_attach(make_window("zarv_stand_in_video", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 320, 240), &shown);
  // Only this binding decides the result; without the audio effects library just the mixer's start
  // is skipped.
  if (bind_zarvsplitter() != 0) return false;
  if (bind_zarvaudiofx() == 0) g_zarvaudiofx.zarvmix_begin();
  bind_zarvx264decode();
  restart_sink(sink_speed);
  return true;
}

void restart_sink(double sink_speed) {
  waveout_test::use_recording_sink(false);
  waveout_test::use_recording_sink(true, sink_speed);
}

bool pump_until(const std::function<bool()>& done, int ms) {
  // The player's own loop: GetMessage, which also runs what the window
  // system has queued (the repaints engine threads ask for); a timer asks
  // the condition again at least every 5 ms.
  constexpr UINT_PTR TICK = 1;
  SetTimer(g_player_hwnd, TICK, 5, nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Asked once before any wait, so a condition already met returns true even when ms is 0.
  bool met = done();
  while (!met && std::chrono::steady_clock::now() < until) {
    MSG msg;
    // Zero means a quit message and -1 an error; both end the wait early, with false.
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    met = done();
  }
  KillTimer(g_player_hwnd, TICK);
  return met;
}

}  // namespace engine_stand_in
