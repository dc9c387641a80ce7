// The preview video window: the one topmost window in which the playback
// threads show their pictures. Each picture is put on a DirectDraw overlay
// surface that is stretched over the window's client area. The main dialog
// makes the window once, hidden (preview_popup_create); a playback shows it
// at its first picture (pvw_show), presents every picture (pvw_present_frame)
// and hides it at its end (pvw_release). While shown, the left button steps
// through the sizes, the right button through the frames, and WM_PVWCMD
// (PVW_SIZE, PVW_STYLE) chooses either from outside.
//
// The playback threads call pvw_show and pvw_release; the window's own
// work (text, showing, moving, the DirectDraw set-up and release) is sent
// to the window and done on its thread. pvw_present_frame writes the
// overlay and places it from the playback thread, as the overlay is drawn
// by the platform's surfaces.
#pragma once

#include "platform/afxwin.h"

#include <atomic>
#include <cstdint>

struct HWND__;

class Cpreviewpopup : public CDialog {
public:
  Cpreviewpopup();
  // Makes the window (template 237, no parent) hidden and topmost at (0, 0)
  // with size 0 x 0 and the style of saved_style. FALSE when it cannot.
  BOOL create();

  DWORD saved_style = WS_CAPTION | WS_THICKFRAME;  // 0xC40000
  std::atomic<std::uint8_t> shown{0};              // 1 while a playback shows the window

protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  void OnOK() override {}
  void OnCancel() override {}

private:
  bool subclassed_ = false;  // the playback procedure runs (after the first show)
};

// Makes g_preview_wnd (a hidden preview window); the existing one when it
// is there. Null when it cannot be made.
Cpreviewpopup* preview_popup_create();
// Destroys g_preview_wnd (after every playback has been joined).
void preview_popup_destroy();

// The window while a playback shows it; null otherwise.
extern std::atomic<HWND> g_preview_hwnd;

// Shows the window for a picture of width x height at (x, y) with the title
// "TarnoQuvel播放<text>" and sets the overlay up. 0; -2 when there is no
// window or the set-up failed (the window is then hidden again and the
// playback goes on without pictures).
int pvw_show(int x, int y, int width, int height, const char* text);
// Frees the DirectDraw objects and hides the window. 0.
int pvw_release();

// Results of pvw_present_frame.
constexpr int PVW_PRESENTED = 0;     // shown, or nothing to show on (no window)
constexpr int PVW_LOCK_FAILED = -1;  // the overlay cannot be written: the playback ends
constexpr int PVW_CAPS_FAILED = -2;  // the driver's capabilities cannot be read
// Shows one YUY2 picture (height rows of width x 2 bytes, top first) of the
// size given to pvw_show; a picture of another size is not shown.
int pvw_present_frame(const unsigned char* yuy2, int width, int height);
// Handles what is waiting for the window on the calling thread. 0.
int pvw_pump_messages();
// The set-up on the window: 0, 1 on failure.
int pvw_ddraw_setup(HWND__* hwnd, int width, int height);
// 1 when the display offers overlays that can be stretched.
int pvw_overlay_supported();
// The procedure of the shown window: sizes, frames and PVW_CMD.
LRESULT pvw_wndproc(HWND__* hwnd, UINT msg, WPARAM w, LPARAM l);
// Pictures presented since the window was last shown (for the tests and
// the benchmark, which watch what a playback shows).
int pvw_frames_presented();
// Called on the playback's thread with each picture presented (for the
// tests, which compare what a playback shows); null for none.
using pvw_frame_observer = void (*)(const unsigned char* yuy2, int width, int height);
void pvw_set_frame_observer(pvw_frame_observer observer);
