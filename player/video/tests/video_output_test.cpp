// The player's video output: the window an engine opens for its pictures,
// the frame it shows, the frame-grab hand-off and the window's size and
// style codes; and the pixel conversions of the frame grabs.
#include "shared/command_codes.h"
#include "shared/playback_state.h"
#include "video/preview_window.h"
#include "video/video_output.h"
#include "zarvtest/ui_test.h"

#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// A packed 4:2:2 frame of one colour.
std::vector<unsigned char> flat_frame(int w, int h, unsigned char y, unsigned char u, unsigned char v) {
  std::vector<unsigned char> f(std::size_t(w) * h * 2);
  for (std::size_t i = 0; i < f.size(); i += 4) f[i] = y, f[i + 1] = u, f[i + 2] = y, f[i + 3] = v;
  return f;
}

struct VideoOutput : ::testing::Test {
  void SetUp() override {
    window = ui_test::make_window("zarv_video_output_test", plain_proc, WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                                  RECT{300, 200, 500, 350});
    video_output_attach(window, &shown);
  }
  void TearDown() override {
    video_output_attach(nullptr, nullptr);
    DestroyWindow(window);
  }
  // Runs `engine` on a thread of its own, as the engines do, serving the
  // window's thread meanwhile.
  void on_engine_thread(const std::function<void()>& engine) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      engine();
      done = true;
    });
    ui_test::pump_until([&] { return done.load(); }, 10000);
    t.join();
  }
  HWND window = nullptr;
  std::atomic<BYTE> shown{0};
};

TEST_F(VideoOutput, AnEngineShowsItsPicturesInTheWindowAtTheTopLeft) {
  int opened = -1;
  on_engine_thread([&] { opened = video_window_open(0, 0, 176, 144, "/films/a.flv"); });
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(shown.load(), 1);
  EXPECT_EQ(g_video_hwnd.load(), window);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(platform_window_text(window), "TarnoQuvel播放/films/a.flv");
  RECT c{};
  GetClientRect(window, &c);
  EXPECT_EQ(c.right, 176);
  EXPECT_EQ(c.bottom, 144);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  // Pure red in BT.601 video range: Y 81, Cb 90, Cr 240.
  const std::vector<unsigned char> red = flat_frame(176, 144, 81, 90, 240);
  int presented = -1;
  on_engine_thread([&] { presented = video_present_frame(red.data()); });
  EXPECT_EQ(presented, 0);
  const COLORREF mid = ui_test::child_pixel(window, window, 88, 72);
  EXPECT_GT(GetRValue(mid), 240);
  EXPECT_LT(GetGValue(mid), 15);
  EXPECT_LT(GetBValue(mid), 15);
  ui_test::render_to_png(window, "video_output_red.png");
  // A repaint of the window (uncovered while paused) keeps the picture.
  InvalidateRect(window, nullptr, TRUE);
  ui_test::pump();
  EXPECT_GT(GetRValue(ui_test::child_pixel(window, window, 88, 72)), 240);
  on_engine_thread([] { video_window_close(); });
  EXPECT_EQ(shown.load(), 0);
  EXPECT_EQ(g_video_hwnd.load(), nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(VideoOutput, AGrabWithRoomForTheWholeFrameTakesTheNextFrame) {
  on_engine_thread([] { video_window_open(0, 0, 64, 48, "g.flv"); });
  const std::vector<unsigned char> frame = flat_frame(64, 48, 120, 128, 128);
  std::vector<unsigned char> grab(64 * 48 * 2 - 1, 0);
  g_grab_buf = grab.data();
  g_grab_cap = int(grab.size());
  g_grab_request = 1;
  on_engine_thread([&] { video_present_frame(frame.data()); });
  EXPECT_EQ(g_grab_request.load(), 1);  // too small: stays pending
  grab.assign(64 * 48 * 2, 0);
  g_grab_buf = grab.data();
  g_grab_cap = int(grab.size());
  on_engine_thread([&] { video_present_frame(frame.data()); });
  EXPECT_EQ(g_grab_request.load(), 0);
  EXPECT_TRUE(grab == frame);
  g_grab_buf = nullptr;
  on_engine_thread([] { video_window_close(); });
}

TEST_F(VideoOutput, TheSizeAndStyleCodesKeepThePictureArea) {
  on_engine_thread([] { video_window_open(0, 0, 160, 120, "s.flv"); });
  auto client = [&] {
    RECT c{};
    GetClientRect(window, &c);
    return SIZE{c.right, c.bottom};
  };
  SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_SIZE, 2);
  EXPECT_EQ(client().cx, 80);
  EXPECT_EQ(client().cy, 60);
  SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_STYLE, 2);  // popup: no frame
  EXPECT_EQ(client().cx, 80);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 80);
  SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_SIZE, 1);
  EXPECT_EQ(client().cx, 160);
  SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_SIZE, 0);
  EXPECT_EQ(client().cx, GetSystemMetrics(SM_CXSCREEN));
  // With a caption the window covers the screen: its frame does not push
  // the picture off it.
  SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_STYLE, 1);
  SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_SIZE, 0);
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_LT(client().cy, GetSystemMetrics(SM_CYSCREEN));
  // Closing the window is refused while the engine uses it.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  on_engine_thread([] { video_window_close(); });
}

TEST_F(VideoOutput, WithoutAWindowNothingOpens) {
  video_output_attach(nullptr, nullptr);
  EXPECT_EQ(video_window_open(0, 0, 176, 144, "x"), -2);
  EXPECT_EQ(video_present_frame(flat_frame(2, 2, 0, 0, 0).data()), 0);
}

TEST(FramePixels, YuvToRgbBlackAndWhiteAndClamping) {
  yuv_tables_init();
  const unsigned char y_black[4] = {16, 16, 16, 16}, y_white[4] = {235, 235, 235, 235}, c[1] = {128};
  unsigned char rgb[12];
  EXPECT_EQ(yuv420_to_rgb24(y_black, c, c, rgb, 2, 2), rgb + 12);
  for (unsigned char v : rgb) EXPECT_EQ(v, 0);
  yuv420_to_rgb24(y_white, c, c, rgb, 2, 2);
  for (unsigned char v : rgb) EXPECT_EQ(v, 255);
  // Red's Cr: the red byte comes first.
  const unsigned char y_red[4] = {81, 81, 81, 81}, cb[1] = {90}, cr[1] = {240};
  yuv420_to_rgb24(y_red, cb, cr, rgb, 2, 2);
  EXPECT_GT(rgb[0], 250);
  EXPECT_LT(rgb[1], 5);
  EXPECT_LT(rgb[2], 5);
}

TEST(FramePixels, PackedToPlanesKeepsTheSecondRowsChroma) {
  // 4 x 2: row 0 U 10/11 V 20/21, row 1 U 30/31 V 40/41.
  const unsigned char src[16] = {1, 10, 2, 20, 3, 11, 4, 21, 5, 30, 6, 40, 7, 31, 8, 41};
  unsigned char y[8], u[2], v[2];
  EXPECT_EQ(yuy2_to_planar(4, 2, src, y, u, v), 2);
  EXPECT_EQ(std::vector<unsigned char>(y, y + 8), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(u[0], 30);
  EXPECT_EQ(u[1], 31);
  EXPECT_EQ(v[0], 40);
  EXPECT_EQ(v[1], 41);
}

TEST(FramePixels, Rgb565InPlace) {
  // 0xF800 red, 0x07E0 green, 0x001F blue (little-endian words).
  unsigned char p[9] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00};
  rgb565_to_rgb24(p, 3, 1);
  EXPECT_EQ(std::vector<unsigned char>(p, p + 9), (std::vector<unsigned char>{0, 0, 0xF8, 0, 0xFC, 0, 0xF8, 0, 0}));
}

}  // namespace
