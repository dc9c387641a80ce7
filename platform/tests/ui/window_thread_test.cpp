// Windows go with the thread that made them, and an invalidation without a
// window repaints every window of the program.
#include "platform/afx_thread.h"
#include "platform/kernel.h"
#include "platform/winuser.h"

#include "platform/ui_test_hooks.h"
#include "platform/wingdi.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> destroyed_on_own_thread{0};
std::atomic<DWORD> maker_thread{0};
std::atomic<int> paints{0};

LRESULT CALLBACK counting_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_DESTROY && GetCurrentThreadId() == maker_thread) ++destroyed_on_own_thread;
  if (msg == WM_PAINT) {
    ++paints;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}

void register_class() {
  static const bool done = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = counting_proc;
    wc.lpszClassName = "window thread test";
    return RegisterClassA(&wc) != 0;
  }();
  (void)done;
}

struct made {
  HWND top = nullptr;
  HWND child = nullptr;
};

UINT make_windows_and_end(LPVOID p) {
  auto* m = static_cast<made*>(p);
  maker_thread = GetCurrentThreadId();
  m->top = CreateWindowExA(0, "window thread test", "engine", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                           nullptr, nullptr);
  m->child = CreateWindowExA(0, "window thread test", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, m->top, nullptr, nullptr,
                             nullptr);
  return 0;
}

TEST(WindowThreads, AThreadsWindowsAreDestroyedWhenItEnds) {
  register_class();
  destroyed_on_own_thread = 0;
  made m;
  CWinThread* t = AfxBeginThread(make_windows_and_end, &m, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
  delete t;
  ASSERT_NE(m.top, nullptr);
  EXPECT_FALSE(IsWindow(m.top));
  EXPECT_FALSE(IsWindow(m.child));
  // Both saw WM_DESTROY on the thread that made them, before it ended.
  EXPECT_EQ(destroyed_on_own_thread, 2);
}

TEST(WindowThreads, TheUiThreadsWindowsStay) {
  register_class();
  HWND h = CreateWindowExA(0, "window thread test", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  ui_test::pump();
  EXPECT_TRUE(IsWindow(h));
  DestroyWindow(h);
}

TEST(WindowThreads, InvalidatingNoWindowRepaintsEveryWindow) {
  register_class();
  HWND a = CreateWindowExA(0, "window thread test", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
  HWND b = CreateWindowExA(0, "window thread test", "", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
  HWND child =
      CreateWindowExA(0, "window thread test", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, nullptr, nullptr, nullptr);
  ui_test::pump();
  paints = 0;
  ui_test::pump();
  EXPECT_EQ(paints, 0);
  EXPECT_TRUE(InvalidateRect(nullptr, nullptr, TRUE));
  ui_test::pump();
  EXPECT_EQ(paints, 3);
  DestroyWindow(a);
  DestroyWindow(b);
  (void)child;
}

// A playback thread draws its pictures into a window of the UI thread many
// times a frame; the UI thread is meanwhile busy in loops that do not run
// the widgets' queue (a join, a PeekMessage pump). However many drawings
// there were, one repaint call waits, and it runs once the UI thread waits
// for messages again.
TEST(WindowThreads, ABurstOfDrawingsFromAThreadQueuesOneRepaint) {
  register_class();
  HWND h = CreateWindowExA(0, "window thread test", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(h, nullptr);
  ui_test::pump();
  const int before = ui_test_hooks::queued_ui_calls();
  std::thread painter([h] {
    HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
    for (int i = 0; i < 2000; ++i) {
      HDC dc = GetDC(h);
      RECT r{i % 64, 0, i % 64 + 1, 48};
      FillRect(dc, &r, brush);
      ReleaseDC(h, dc);
    }
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  });
  painter.join();
  EXPECT_LE(ui_test_hooks::queued_ui_calls(), before + 1);
  // GetMessage waits in the widgets' own loop, which runs what is queued.
  constexpr UINT_PTR TICK = 7;
  SetTimer(h, TICK, 5, nullptr);
  const DWORD start = GetTickCount();
  MSG m;
  while (ui_test_hooks::queued_ui_calls() > 0 && GetTickCount() - start < 10000 && GetMessageA(&m, nullptr, 0, 0))
    DispatchMessageA(&m);
  KillTimer(h, TICK);
  EXPECT_EQ(ui_test_hooks::queued_ui_calls(), 0);
  DestroyWindow(h);
}

}  // namespace
