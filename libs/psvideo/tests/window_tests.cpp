// The "dxrgb" and "dx" drivers: pictures reach the video window, and the
// window answers clicks with its size and border cycles.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "display_driver.h"
#include "platform/msgbox.h"
#include "zarvtest/ui_test.h"
#include "platform/winuser.h"
#include "psvideo_state.h"
#include "stream_fixtures.h"
#include "video_window.h"
#include "zarvpsvideo.h"
#include "zarvtest/bad_input.h"

namespace {

bytes video_es(const std::string& name, const std::string& size) {
  if (!ffmpeg("-f lavfi -i testsrc=size=" + size + ":rate=25:duration=0.4 -c:v mpeg2video -g 5 -f mpeg2video " + name))
    return {};
  return read_file(fixture_dir() + "/" + name);
}

struct Window : ::testing::Test {
  void SetUp() override {
    if (!have_ffmpeg()) GTEST_SKIP();
    stream = video_es("w176.m2v", "176x144");
    ASSERT_FALSE(stream.empty());
    msgbox_record::clear();
  }
  void TearDown() override { mpeg_close(); }

  // Opens the library with the named driver and shows the stream in the
  // library's own window, in window mode `mode`.
  HWND play(const char* driver, int mode) {
    display_driver_choose(driver);
    EXPECT_EQ(mpeg_init(0, 1), 0);
    mpeg_setdisp(10, 10, 176, 144);
    mpeg_setdispmode(mode);
    mpeg_setstreammode(PSVIDEO_VIDEO_ES);
    EXPECT_EQ(feed(stream, 4096), 0);
    ui_test::pump();
    return psv().driver->get_window();
  }
  static SIZE size_of(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // The area the picture is shown in.
  static SIZE client_size_of(HWND wnd) {
    RECT r{};
    GetClientRect(wnd, &r);
    return SIZE{r.right, r.bottom};
  }
  bytes stream;
};

TEST_F(Window, RgbPicturesAreBlittedIntoTheWindow) {
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(mpeg_getpicnum(), static_cast<int>(libmpeg2_decode(stream).size()));
  EXPECT_TRUE(msgbox_record::shown().empty());
  // The test picture's colour bars show in the client area (not the
  // black background of the class).
  const ui_test::picture shot = ui_test::capture(wnd);
  ASSERT_GT(shot.width, 0);
  int coloured = 0;
  for (int x = 0; x < shot.width; x += 4)
    for (int y = 0; y < shot.height; y += 4)
      if ((shot.at(x, y) & 0xFFFFFF) != 0) ++coloured;
  EXPECT_GT(coloured, 100);
}

TEST_F(Window, LeftClicksCycleThroughTheSizes) {
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  const SIZE want[] = {
      {176, 144}, {88, 72}, {176, 144}, {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, {176, 144}};
  for (const SIZE& s : want) {
    SendMessageA(wnd, WM_LBUTTONDOWN, 0, 0);
    ui_test::pump();
    const SIZE got = client_size_of(wnd);
    EXPECT_EQ(got.cx, s.cx);
    EXPECT_EQ(got.cy, s.cy);
  }
}

TEST_F(Window, RightClicksCycleThroughTheBorders) {
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  const LONG_PTR style = GetWindowLongPtrA(wnd, GWL_STYLE);
  SendMessageA(wnd, WM_RBUTTONDOWN, 0, 0);
  EXPECT_EQ(GetWindowLongPtrA(wnd, GWL_STYLE) & WS_CAPTION, 0);
  const SIZE before = size_of(wnd);
  SendMessageA(wnd, WM_RBUTTONDOWN, 0, 0);
  EXPECT_EQ(size_of(wnd).cx, before.cx + 4);
  SendMessageA(wnd, WM_RBUTTONDOWN, 0, 0);
  EXPECT_EQ(GetWindowLongPtrA(wnd, GWL_STYLE), style);
}

TEST_F(Window, ModeThreeGoesBackToTheDisplayRectangle) {
  HWND wnd = play("dxrgb", 3);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(mpeg_setwindispmode(0, 3), 0);
  SendMessageA(wnd, WM_LBUTTONDOWN, 0, 0);
  RECT r{};
  GetWindowRect(wnd, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(client_size_of(wnd).cx, 176);
}

// Each size shows the whole picture at its aspect: the display size as
// the client area, half of it scaled down (not cut), the screen without
// caption with the picture as large as it fits, centred.
TEST_F(Window, EverySizeShowsTheWholePictureAtItsAspect) {
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(client_size_of(wnd).cx, 176);
  EXPECT_EQ(client_size_of(wnd).cy, 144);
  // The window as captured, frame included: the client area's offset in it.
  const auto client_at = [](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    return POINT{o.x - r.left, o.y - r.top};
  };
  const ui_test::picture full = ui_test::capture(wnd);
  const POINT full_at = client_at(wnd);
  // Half size: the picture's right-hand and bottom colours are still there.
  ASSERT_EQ(mpeg_setwindispmode(0, 1), 0);
  ui_test::pump();
  ASSERT_EQ(feed(stream, 4096), 0);
  ui_test::pump();
  EXPECT_EQ(client_size_of(wnd).cx, 88);
  EXPECT_EQ(client_size_of(wnd).cy, 72);
  const ui_test::picture half = ui_test::capture(wnd);
  const POINT half_at = client_at(wnd);
  const auto close = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 60) return false;
    return true;
  };
  int alike = 0, tried = 0;
  for (int y = 4; y < 72; y += 8)
    for (int x = 4; x < 88; x += 8, ++tried)
      if (close(half.at(half_at.x + x, half_at.y + y), full.at(full_at.x + 2 * x, full_at.y + 2 * y))) ++alike;
  EXPECT_GT(alike, tried * 3 / 4) << alike << " of " << tried;
  // Full screen: no caption, the picture's height fills the screen's.
  ASSERT_EQ(mpeg_setwindispmode(0, 3), 0);
  ui_test::pump();
  EXPECT_EQ(GetWindowLongPtrA(wnd, GWL_STYLE) & WS_CAPTION, 0);
  const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_EQ(client_size_of(wnd).cx, screen.cx);
  const RECT dest = static_cast<dx_driver_data*>(psv().driver->data)->dest;
  const double aspect = double(dest.right - dest.left) / double(dest.bottom - dest.top);
  EXPECT_NEAR(aspect, 176.0 / 144.0, 0.02);
  EXPECT_TRUE(dest.bottom - dest.top == screen.cy || dest.right - dest.left == screen.cx);
  // Back to the picture size: the caption comes back.
  ASSERT_EQ(mpeg_setwindispmode(0, 2), 0);
  ui_test::pump();
  EXPECT_NE(GetWindowLongPtrA(wnd, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(client_size_of(wnd).cx, 176);
  // Full screen again, left with Escape in the picture's window: the
  // picture's size with its caption.
  ASSERT_EQ(mpeg_setwindispmode(0, 3), 0);
  ui_test::pump();
  ui_test::press_key(wnd, VK_ESCAPE);
  ui_test::pump();
  EXPECT_NE(GetWindowLongPtrA(wnd, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(client_size_of(wnd).cx, 176);
  EXPECT_EQ(client_size_of(wnd).cy, 144);
}

// The host sets the sizes from a thread of its own (the player's menu),
// not the one that feeds the stream and owns the window: the picture's
// rectangle follows the client area all the same, whole and centred.
TEST_F(Window, SizesSetFromTheHostsThreadMoveThePictureWithTheWindow) {
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  for (int size : {1, 3, 2, 1}) {
    SCOPED_TRACE(size);
    std::atomic<bool> done{false};
    std::thread host([&] {
      mpeg_setwindispmode(0, size);
      done = true;
    });
    while (!done) ui_test::pump();
    host.join();
    ui_test::pump();
    RECT c{};
    GetClientRect(wnd, &c);
    POINT o{0, 0};
    ClientToScreen(wnd, &o);
    const RECT d = static_cast<dx_driver_data*>(psv().driver->data)->dest;
    EXPECT_TRUE(d.right - d.left == c.right || d.bottom - d.top == c.bottom)
        << d.right - d.left << "x" << d.bottom - d.top << " in " << c.right << "x" << c.bottom;
    EXPECT_NEAR((d.left + d.right) / 2, o.x + c.right / 2, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, o.y + c.bottom / 2, 1);
  }
}

TEST_F(Window, ANewSequenceInTheOwnWindowIsShownToo) {
  const bytes other = video_es("w64.m2v", "64x48");
  ASSERT_FALSE(other.empty());
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  ASSERT_EQ(feed(other, 4096), 0);
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_EQ(mpeg_getpicnum(), static_cast<int>(libmpeg2_decode(other).size()));  // since the second set-up
  EXPECT_EQ(psv().driver->get_window(), wnd);
}

TEST_F(Window, AfterResetVideoTheOwnWindowIsKeptAndDestroyedAtClose) {
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  reset_video();
  EXPECT_EQ(psv().host_wnd, wnd);
  ASSERT_EQ(feed(stream, 4096), 0);
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_EQ(psv().driver->get_window(), wnd);
  mpeg_close();
  EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(Window, ALentWindowAnswersClicksWithTheSizeCycle) {
  WNDCLASSA wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "psvideo_host_window";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, "psvideo_host_window", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  display_driver_choose("dxrgb");
  ASSERT_EQ(mpeg_init(0, 1), 0);
  mpeg_setdisp(10, 10, 176, 144);
  mpeg_setwinhandle(host);
  mpeg_setstreammode(PSVIDEO_VIDEO_ES);
  ASSERT_EQ(feed(stream, 4096), 0);
  SendMessageA(host, WM_LBUTTONDOWN, 0, 0);
  SendMessageA(host, WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(client_size_of(host).cx, 88);
  mpeg_close();
  EXPECT_TRUE(IsWindow(host));  // the host's window stays the host's
  DestroyWindow(host);
}

TEST_F(Window, OverlayTextIsXoredAtTheTopRightOnceTheTimerShowsIt) {
  HWND wnd = play("dxrgb", 0);
  ASSERT_NE(wnd, nullptr);
  const ui_test::picture before = ui_test::capture(wnd);
  mpeg_close();
  // Again, with a timer tick (period 0: shown from the first tick on)
  // after the set-up of the sequence and before its last pictures.
  ASSERT_EQ(mpeg_init(0, 1), 0);
  mpeg_setdisp(10, 10, 176, 144);
  mpeg_setstreammode(PSVIDEO_VIDEO_ES);
  ASSERT_EQ(mpeg_readdata(stream.data(), 4096), 0);
  ui_test::pump();
  wnd = psv().driver->get_window();
  ASSERT_NE(wnd, nullptr);
  SendMessageA(wnd, WM_TIMER, VIDEO_OVERLAY_TIMER, 0);
  ASSERT_EQ(feed(bytes(stream.begin() + 4096, stream.end()), 4096), 0);
  ui_test::pump();
  const ui_test::picture after = ui_test::capture(wnd);
  ASSERT_EQ(before.width, after.width);
  RECT client{};
  GetClientRect(wnd, &client);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  RECT frame{};
  GetWindowRect(wnd, &frame);
  // The text box in window coordinates: right-aligned, 12 pixels a byte.
  const int len = 11, right = origin.x - frame.left + client.right;
  const int left = right - 12 * len - 4, top = origin.y - frame.top + 2;
  int inside = 0, outside = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (before.at(x, y) != after.at(x, y)) {
        const bool in_box = x >= left - 2 && x < right + 2 && y >= top - 2 && y < top + 24;
        (in_box ? inside : outside)++;
      }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(Window, OverlayDriverShowsEveryPicture) {
  HWND wnd = play("dx", 0);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(mpeg_getpicnum(), static_cast<int>(libmpeg2_decode(stream).size()));
  EXPECT_TRUE(msgbox_record::shown().empty());
}

// A stream whose later sequences decode nothing: the decoder names frame
// buffers of earlier sequences for display, freed (or released surfaces) by
// then. Each DirectDraw driver shows only the pictures really decoded.
TEST(WindowBadInput, ResequencedStreamShowsOnlyDecodedPictures) {
  const bytes stream = zarvtest::bad_input("mpeg-ps-resequence-freed-frame.mpg");
  ASSERT_FALSE(stream.empty());
  for (const char* driver : {"dxrgb", "dx"}) {
    msgbox_record::clear();
    display_driver_choose(driver);
    ASSERT_EQ(mpeg_init(0, 1), 0);
    mpeg_setstreammode(PSVIDEO_VIDEO_ES);
    EXPECT_EQ(feed(stream, 4096), 0) << driver;
    ui_test::pump();
    // The last sequence (32 x 32) decoded no picture.
    EXPECT_EQ(mpeg_getpicnum(), 0) << driver;
    EXPECT_TRUE(msgbox_record::shown().empty()) << driver;
    mpeg_close();
  }
}

std::vector<LPARAM> g_statuses;
LRESULT CALLBACK status_proc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == PSVIDEO_STATUS_MESSAGE) g_statuses.push_back(l);
  return DefWindowProcA(wnd, msg, w, l);
}

TEST(StatusWindow, FatalStreamErrorsAreReportedToTheStatusWindow) {
  WNDCLASSA wc;
  wc.lpfnWndProc = status_proc;
  wc.lpszClassName = "psvideo_status_test";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND wnd = CreateWindowExA(0, "psvideo_status_test", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                             nullptr);
  ASSERT_NE(wnd, nullptr);
  display_driver_choose("memory");
  ASSERT_EQ(mpeg_init(0, 1), 0);
  mpeg_setmsghandle(wnd, 77);
  mpeg_setstreammode(PSVIDEO_PROGRAM);
  const uint8_t bad_pack[16] = {0, 0, 1, 0xBA, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  mpeg_readdata(bad_pack, sizeof bad_pack);
  mpeg_close();
  DestroyWindow(wnd);
  EXPECT_EQ(g_statuses, std::vector<LPARAM>{PSVIDEO_STATUS_PACK_HEADER});
}

}  // namespace
