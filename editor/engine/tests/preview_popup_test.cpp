// The preview video window as a playback and its user drive it: shown by a
// playback thread with a picture's size, fed YUY2 pictures that appear
// stretched over its client area, stepped through its sizes and frames by
// the mouse and by WM_PVWCMD, hidden at the playback's end.
#include "engine/preview_geometry.h"
#include "engine/preview_popup.h"

#include "shared/command_codes.h"
#include "project/window_globals.h"
#include "yuv/yuv_convert.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int PIC_W = 320, PIC_H = 240;

// Four vertical bars (blue, green, red, white) as a 24-bit picture in
// YUY2.
std::vector<unsigned char> bars_yuy2(int w, int h) {
  std::vector<unsigned char> bgr(static_cast<std::size_t>(3) * w * h);
  const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) bgr[(static_cast<std::size_t>(y) * w + x) * 3 + c] = colours[x * 4 / w][c];
  std::vector<unsigned char> yuy2(static_cast<std::size_t>(2) * w * h);
  rgb24_to_yuy2(w, h, bgr.data(), yuy2.data(), 1);
  return yuy2;
}

bool near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Runs `work` on a thread of its own, as a playback thread would, while
// this (the window's) thread handles what it sends.
template <typename F>
auto on_playback_thread(F work) {
  decltype(work()) result{};
  std::atomic<bool> done{false};
  std::thread t([&] {
    result = work();
    done = true;
  });
  EXPECT_TRUE(ui_test::pump_until([&] { return done.load(); }, 5000));
  t.join();
  return result;
}

RECT window_rect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

class PreviewWindow : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(preview_popup_create(), nullptr);
    hwnd = g_preview_wnd->m_hWnd;
  }
  void TearDown() override {
    on_playback_thread([] { return pvw_release(); });
    preview_popup_destroy();
  }
  // Shows the window for a 320 x 240 picture at (0, 0) and presents the bars.
  void show_bars() {
    ASSERT_EQ(on_playback_thread([] { return pvw_show(0, 0, PIC_W, PIC_H, "clip.flv"); }), 0);
    const auto frame = bars_yuy2(PIC_W, PIC_H);
    ASSERT_EQ(on_playback_thread([&] { return pvw_present_frame(frame.data(), PIC_W, PIC_H); }), PVW_PRESENTED);
  }
  HWND hwnd = nullptr;
};

}  // namespace

// ---- the window's geometry ---------------------------------------------------------------------

TEST(PreviewGeometry, LeftClicksStepThroughPictureHalfPictureAndFullScreen) {
  const pvw_picture p{0, 0, 320, 240};
  const SIZE screen{1024, 768};
  int state = 0;
  std::vector<RECT> seen;
  for (int click = 0; click < 5; ++click) {
    seen.push_back(pvw_size_rect(state, p, screen));
    state = pvw_next_size_state(state);
  }
  const RECT want[] = {{0, 0, 320, 240}, {0, 0, 160, 120}, {0, 0, 320, 240}, {0, 0, 1024, 768}, {0, 0, 320, 240}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].right, want[i].right) << i;
    EXPECT_EQ(seen[i].bottom, want[i].bottom) << i;
  }
  // Half of an odd size rounds toward zero, at the picture's corner.
  const RECT half = pvw_size_rect(1, pvw_picture{10, 20, 321, 241}, screen);
  EXPECT_EQ(half.left, 10);
  EXPECT_EQ(half.right, 10 + 160);
  EXPECT_EQ(half.bottom, 20 + 120);
  // PVW_SIZE: 1, 2, 3 picture, half, picture; anything else the screen.
  EXPECT_EQ(pvw_size_step_of_command(1), 0);
  EXPECT_EQ(pvw_size_step_of_command(2), 1);
  EXPECT_EQ(pvw_size_step_of_command(3), 2);
  EXPECT_EQ(pvw_size_step_of_command(0), 3);
  EXPECT_EQ(pvw_size_step_of_command(7), 3);
}

TEST(PreviewGeometry, RightClicksStepThroughCaptionPopupAndThickFrame) {
  const DWORD saved = WS_CAPTION | WS_THICKFRAME;
  const RECT r{100, 50, 420, 290};
  EXPECT_EQ(pvw_frame_style(pvw_frame_of_click(0), saved), saved);
  EXPECT_EQ(pvw_frame_style(pvw_frame_of_click(1), saved), static_cast<DWORD>(WS_POPUP));
  EXPECT_EQ(pvw_frame_style(pvw_frame_of_click(2), saved), static_cast<DWORD>(WS_THICKFRAME));
  EXPECT_EQ(pvw_next_frame_state(2), 0);
  const RECT grown = pvw_frame_rect(pvw_frame::popup, r);
  EXPECT_EQ(grown.left, 98);
  EXPECT_EQ(grown.top, 48);
  EXPECT_EQ(grown.right, 422);
  EXPECT_EQ(grown.bottom, 292);
  EXPECT_EQ(pvw_frame_rect(pvw_frame::thick, r).right, 420);
  EXPECT_EQ(pvw_frame_of_command(1), pvw_frame::saved);
  EXPECT_EQ(pvw_frame_of_command(2), pvw_frame::thick);
  EXPECT_EQ(pvw_frame_of_command(5), pvw_frame::popup);
}

TEST(PreviewGeometry, OverlayCoversTheClientAreaAndIsCutAtTheScreensEdges) {
  DDCAPS caps;
  caps.dwMinOverlayStretch = 1000;
  const SIZE screen{800, 600};
  // Inside the screen: the whole picture over the whole client area.
  pvw_overlay_rects r = pvw_place_overlay(POINT{50, 40}, RECT{0, 0, 200, 150}, caps, 320, 240, screen);
  EXPECT_EQ(r.dst.left, 50);
  EXPECT_EQ(r.dst.top, 40);
  EXPECT_EQ(r.dst.right, 250);
  EXPECT_EQ(r.dst.bottom, 190);
  EXPECT_EQ(r.src.right, 320);
  EXPECT_EQ(r.src.bottom, 240);
  // Dragged half off the left edge: the right half of the picture shows.
  r = pvw_place_overlay(POINT{-100, 40}, RECT{0, 0, 200, 150}, caps, 320, 240, screen);
  EXPECT_EQ(r.dst.left, 0);
  EXPECT_EQ(r.dst.right, 100);
  EXPECT_EQ(r.src.left, 160);
  EXPECT_EQ(r.src.right, 320);
  // Off the bottom right: the top left part.
  r = pvw_place_overlay(POINT{700, 550}, RECT{0, 0, 200, 100}, caps, 320, 240, screen);
  EXPECT_EQ(r.dst.right, 800);
  EXPECT_EQ(r.dst.bottom, 600);
  EXPECT_EQ(r.src.right, 160);
  EXPECT_EQ(r.src.bottom, 120);
  // Off the top: the bottom part.
  r = pvw_place_overlay(POINT{10, -50}, RECT{0, 0, 200, 100}, caps, 320, 240, screen);
  EXPECT_EQ(r.dst.top, 0);
  EXPECT_EQ(r.src.top, 120);
}

TEST(PreviewGeometry, StretchAndAlignmentOfTheDriverAreKept) {
  DDCAPS caps;
  caps.dwMinOverlayStretch = 1500;  // the overlay must be at least 1.5 times its source
  caps.dwCaps = DDCAPS_ALIGNSIZEDEST | DDCAPS_ALIGNSIZESRC;
  caps.dwAlignSizeDest = 8;
  caps.dwAlignSizeSrc = 16;
  const pvw_overlay_rects r = pvw_place_overlay(POINT{10, 10}, RECT{0, 0, 101, 100}, caps, 330, 240, SIZE{2000, 2000});
  EXPECT_EQ(r.dst.right, 10 + 152 + 6) << "152 = (1500 x 101 + 999) / 1000, then up to a multiple of 8";
  EXPECT_EQ(r.dst.right % 8, 0);
  EXPECT_EQ(r.dst.bottom, 10 + 150);
  EXPECT_EQ(r.src.right, 320) << "down to a multiple of 16";
}

// ---- the window ---------------------------------------------------------------------------------

TEST_F(PreviewWindow, AShownPictureFillsTheClientAreaWithItsColours) {
  show_bars();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(g_preview_hwnd.load(), hwnd);
  EXPECT_EQ(g_preview_wnd->shown, 1);
  EXPECT_EQ(platform_window_text(hwnd), "TarnoQuvel播放clip.flv");
  EXPECT_EQ(pvw_frames_presented(), 1);
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  RECT outer = window_rect(hwnd);
  const int dx = origin.x - outer.left, dy = origin.y - outer.top;
  const COLORREF want[4] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 255, 255)};
  for (int bar = 0; bar < 4; ++bar) {
    const int x = dx + (2 * bar + 1) * client.right / 8;
    const COLORREF got = ui_test::pixel_at(hwnd, x, dy + client.bottom / 2);
    EXPECT_TRUE(near(got, want[bar], 24)) << "bar " << bar << " " << std::hex << got;
  }
  EXPECT_TRUE(ui_test::render_to_png(hwnd, "preview_window.png"));
}

TEST_F(PreviewWindow, APictureOfAnotherSizeIsNotShown) {
  show_bars();
  const auto small = bars_yuy2(160, 120);
  EXPECT_EQ(on_playback_thread([&] { return pvw_present_frame(small.data(), 160, 120); }), PVW_PRESENTED);
  EXPECT_EQ(pvw_frames_presented(), 1);
}

TEST_F(PreviewWindow, MouseStepsSizesAndFramesAndCloseIsRefused) {
  show_bars();
  RECT r = window_rect(hwnd);
  EXPECT_EQ(r.right - r.left, PIC_W);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_CAPTION, 0) << "shown with its caption frame";
  const int sizes[][2] = {{PIC_W, PIC_H},
                          {PIC_W / 2, PIC_H / 2},
                          {PIC_W, PIC_H},
                          {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                          {PIC_W, PIC_H}};
  for (const auto& size : sizes) {
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    r = window_rect(hwnd);
    EXPECT_EQ(r.right - r.left, size[0]);
    EXPECT_EQ(r.bottom - r.top, size[1]);
  }
  // Right button: shown with the caption frame, the clicks go on with the
  // popup 2 pixels larger on each side, the thick frame, the caption again.
  const RECT before = window_rect(hwnd);
  SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, 0);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_POPUP, 0);
  r = window_rect(hwnd);
  EXPECT_EQ(r.left, before.left - 2);
  EXPECT_EQ(r.right, before.right + 2);
  SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, 0);
  const DWORD style = GetWindowLongA(hwnd, GWL_STYLE);
  EXPECT_NE(style & WS_THICKFRAME, 0);
  EXPECT_NE(style & WS_CAPTION, WS_CAPTION);
  SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, 0);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // Every step still shows the picture.
  const auto frame = bars_yuy2(PIC_W, PIC_H);
  EXPECT_EQ(on_playback_thread([&] { return pvw_present_frame(frame.data(), PIC_W, PIC_H); }), PVW_PRESENTED);
}

TEST_F(PreviewWindow, CommandsSetSizeAndFrameFromOutside) {
  show_bars();
  SendMessageA(hwnd, WM_PVWCMD, PVW_SIZE, PVW_SIZE_HALF);
  RECT r = window_rect(hwnd);
  EXPECT_EQ(r.right - r.left, PIC_W / 2);
  SendMessageA(hwnd, WM_PVWCMD, PVW_SIZE, PVW_SIZE_FULL_SCREEN);
  r = window_rect(hwnd);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  // After the full screen the next click gives the picture size again.
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  r = window_rect(hwnd);
  EXPECT_EQ(r.right - r.left, PIC_W);
  SendMessageA(hwnd, WM_PVWCMD, PVW_STYLE, PVW_STYLE_POPUP);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_POPUP, 0);
  SendMessageA(hwnd, WM_PVWCMD, PVW_STYLE, PVW_STYLE_FRAMED);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_CAPTION, 0);
  // Other codes change nothing.
  const RECT before = window_rect(hwnd);
  EXPECT_EQ(SendMessageA(hwnd, WM_PVWCMD, 1234, 1), 0);
  r = window_rect(hwnd);
  EXPECT_EQ(r.right, before.right);
}

TEST_F(PreviewWindow, ReleaseHidesTheWindowAndLaterPicturesGoNowhere) {
  show_bars();
  EXPECT_EQ(on_playback_thread([] { return pvw_release(); }), 0);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(g_preview_hwnd.load(), nullptr);
  EXPECT_EQ(g_preview_wnd->shown, 0);
  const auto frame = bars_yuy2(PIC_W, PIC_H);
  EXPECT_EQ(pvw_present_frame(frame.data(), PIC_W, PIC_H), PVW_PRESENTED);
  EXPECT_EQ(pvw_frames_presented(), 1);
  // A second playback shows it again from the first size and frame.
  show_bars();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(window_rect(hwnd).right - window_rect(hwnd).left, PIC_W);
}

TEST(PreviewWindowMissing, WithoutTheWindowAPlaybackGoesOnWithoutPictures) {
  ASSERT_EQ(g_preview_wnd, nullptr);
  EXPECT_EQ(pvw_show(0, 0, 320, 240, "x"), -2);
  EXPECT_EQ(pvw_release(), 0);
  const auto frame = bars_yuy2(PIC_W, PIC_H);
  EXPECT_EQ(pvw_present_frame(frame.data(), PIC_W, PIC_H), PVW_PRESENTED);
}
