// A stand-in for the main dialog in the tests of the windows that send it
// commands: a window that is g_main_hwnd while the recorder lives and keeps
// every WM_EDITCMD it receives.
#pragma once

#include "shared/command_codes.h"
#include "project/window_globals.h"

#include "zarvtest/ui_test.h"

#include <vector>

class command_recorder {
public:
  struct command {
    UINT code;
    LPARAM argument;
    bool operator==(const command&) const = default;
  };

  command_recorder() {
    sent().clear();
    hwnd_ = ui_test::make_window("zarv_command_recorder", proc, WS_POPUP, RECT{0, 0, 10, 10});
    g_main_hwnd = hwnd_;
  }
  ~command_recorder() {
    g_main_hwnd = nullptr;
    DestroyWindow(hwnd_);
  }
  command_recorder(const command_recorder&) = delete;
  command_recorder& operator=(const command_recorder&) = delete;

  static std::vector<command>& sent() {
    static std::vector<command> commands;
    return commands;
  }

private:
  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg != WM_EDITCMD) return DefWindowProcA(h, msg, w, l);
    sent().push_back({UINT(w), l});
    return 0;
  }
  HWND hwnd_ = nullptr;
};
