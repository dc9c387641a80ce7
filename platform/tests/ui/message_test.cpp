/*
 * Exercises the window and message calls of the platform layer: sends and posts between threads,
 * filtered peeks, timers, nested modal loops, subclassing, placement, focus, hot keys and waits
 * that pump. Windows come from one shared class whose procedure looks up a per-window function in
 * a locked map, so each test scripts its windows with lambdas. The test thread usually owns the
 * window and must pump for the work of other threads to reach it. Counters and traces filled by
 * the handlers are then compared with exact values. Handlers capture test locals by reference, so
 * those locals must outlive message delivery.
 */
#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int MESSAGES_PER_WORKER = 10000;

// WM_USER and above is free for private use by a window class, so DefWindowProcA gives these
// numbers no meaning of its own.
constexpr UINT MSG_CALL = WM_USER + 30;
constexpr UINT MSG_BACK = WM_USER + 31;
constexpr UINT MSG_FINISHED = WM_USER + 40;

// A window class whose procedure is a std::function looked up by handle.
using handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// Guards the map, because worker threads create and drop windows while other threads dispatch.
std::mutex handlers_mutex;
std::map<HWND, handler> handlers;
handler pending_handler;  // for the messages of CreateWindowEx itself

LRESULT CALLBACK test_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // The function is copied out under the lock and called after the lock is released. Handlers send
  // messages that come back into this procedure, possibly on the same thread, and std::mutex is
  // not recursive, so calling under the lock would deadlock.
  handler h;
  {
    std::lock_guard lock(handlers_mutex);
    auto it = handlers.find(hwnd);
    if (it != handlers.end()) h = it->second;
  }
  // A window not in the map yet, as during its own creation, or already erased, falls through to
  // the default procedure.
  if (h) return h(hwnd, msg, w, l);
  return DefWindowProcA(hwnd, msg, w, l);
}

HWND make_window(handler h) {
  // A static local is initialised once even when several workers arrive together, so the class is
  // registered a single time per run.
  static bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = "ztestwindow";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND hwnd = CreateWindowExA(0, "ztestwindow", "t", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr, nullptr, nullptr);
  // Locked only after creation: CreateWindowExA may call test_proc synchronously, which takes the
  // same mutex. The handler therefore sees no message sent during creation.
  std::lock_guard lock(handlers_mutex);
  handlers[hwnd] = [h](HWND hw, UINT m, WPARAM w, LPARAM l) {
    LRESULT r = h(hw, m, w, l);
    return r;
  };
  return hwnd;
}

// Destroys first and erases second, so the handler still receives WM_DESTROY. Call it on the
// thread that made the window.
void forget_window(HWND hwnd) {
  DestroyWindow(hwnd);
  std::lock_guard lock(handlers_mutex);
  handlers.erase(hwnd);
}

}  // namespace

TEST(Messages, WorkersSendingWhileTheUiThreadSendsBackNeverDeadlock) {
  constexpr int workers = 8;
  std::atomic<int> finished{0};
  std::atomic<long> handled{0};
  HWND dialog = make_window([&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == MSG_CALL) {
      // Runs on the thread that owns the dialog, inside its message loop. The worker is blocked in
      // its send at this point and must still serve MSG_BACK for its own window, or both threads
      // would wait for each other.
      ++handled;
      // Ask the worker back, while it waits in its own SendMessage.
      LRESULT echoed = SendMessageA(reinterpret_cast<HWND>(l), MSG_BACK, w, 0);
      return echoed + 1;
    }
    if (msg == MSG_FINISHED) {
      ++finished;
      return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  });
  ASSERT_NE(dialog, nullptr);

  // Each worker writes only its own slot and the test reads them after the joins, so plain ints
  // are enough.
  std::vector<int> answered(workers, 0), wrong(workers, 0), callbacks(workers, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) {
    threads.emplace_back([&, t] {
      HWND mine = make_window([&, t](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == MSG_BACK) {
          ++callbacks[t];
          return static_cast<LRESULT>(w) * 2;
        }
        return DefWindowProcA(hwnd, msg, w, l);
      });
      for (int i = 0; i < MESSAGES_PER_WORKER; ++i) {
        // Values are distinct across workers because i stays below 1000000. Worker 3 at i = 5
        // sends 3000005, gets asked back and answers 6000010, and the dialog returns 6000011; a
        // reply that belonged to another send would count as wrong.
        WPARAM value = static_cast<WPARAM>(t * 1000000 + i);
        LRESULT r = SendMessageA(dialog, MSG_CALL, value, reinterpret_cast<LPARAM>(mine));
        if (r == static_cast<LRESULT>(value) * 2 + 1)
          ++answered[t];
        else
          ++wrong[t];
      }
      forget_window(mine);
      // Posted after the last answered send, so the worker can end without waiting. Dispatching it
      // also lets the loop below check its count again.
      PostMessageA(dialog, MSG_FINISHED, 0, 0);
    });
  }
  MSG m;
  while (finished < workers && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  // By now every worker has had all its sends answered, so joining without pumping cannot block
  // them.
  for (auto& th : threads) th.join();
  EXPECT_EQ(handled.load(), long(workers) * MESSAGES_PER_WORKER);
  for (int t = 0; t < workers; ++t) {
    EXPECT_EQ(answered[t], MESSAGES_PER_WORKER) << t;
    EXPECT_EQ(wrong[t], 0) << t;
    EXPECT_EQ(callbacks[t], MESSAGES_PER_WORKER) << t;
  }
  forget_window(dialog);
}

TEST(Messages, SendingToADestroyedOrUnknownWindowAnswersZero) {
  HWND w = make_window(
      [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return m == MSG_CALL ? 5 : DefWindowProcA(h, m, wp, lp); });
  // A non-zero answer from the live window, so that the zeros below can be told apart from the
  // handler's own reply.
  EXPECT_EQ(SendMessageA(w, MSG_CALL, 0, 0), 5);
  forget_window(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(SendMessageA(w, MSG_CALL, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(w, MSG_CALL, 0, 0));
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), MSG_CALL, 0, 0), 0);
}

TEST(Messages, PostedMessagesArriveOncePerSenderInOrder) {
  constexpr int senders = 4, each = 500;
  // Needs no lock: posted messages are dispatched on the thread that made the window, which is
  // also the one that reads this.
  std::vector<std::vector<int>> seen(senders);
  std::atomic<int> done{0};
  HWND w = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == MSG_CALL)
      seen[wp].push_back(static_cast<int>(lp));
    else if (m == MSG_FINISHED)
      ++done;
    else
      return DefWindowProcA(h, m, wp, lp);
    return 0;
  });
  std::vector<std::thread> threads;
  for (int s = 0; s < senders; ++s)
    threads.emplace_back([&, s] {
      for (int i = 0; i < each; ++i) PostMessageA(w, MSG_CALL, s, i);
      // Comes last from each sender, so with order kept per sender, a full count of these means
      // that every MSG_CALL has been handled.
      PostMessageA(w, MSG_FINISHED, 0, 0);
    });
  MSG m;
  while (done < senders && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  for (auto& t : threads) t.join();
  for (int s = 0; s < senders; ++s) {
    ASSERT_EQ(seen[s].size(), std::size_t(each)) << s;
    for (int i = 0; i < each; ++i) ASSERT_EQ(seen[s][i], i) << s;
  }
  forget_window(w);
}

TEST(Messages, PeekMessageFiltersByWindowAndLeavesOthersQueued) {
  HWND a = make_window([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
  HWND b = make_window([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
  PostMessageA(a, MSG_CALL, 1, 0);
  PostMessageA(b, MSG_CALL, 2, 0);
  PostMessageA(a, MSG_CALL, 3, 0);
  MSG m;
  // The queue holds 1 for a, 2 for b and 3 for a. Taking b's message out of the middle must leave
  // 1 and 3 in order; the PM_NOREMOVE peek then shows 1 without using it up, so the next peek gets
  // 1 again.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  // Limited to MSG_CALL so that an unrelated message in the queue cannot make this succeed.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, MSG_CALL, MSG_CALL, PM_REMOVE));
  forget_window(a);
  forget_window(b);
}

TEST(Messages, TimersTickOnTheWindowsThreadUntilKilled) {
  // Once on the UI thread, once on a worker thread that pumps its own window.
  auto run = [] {
    int ticks = 0;
    DWORD tick_thread = 0;
    HWND w = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_TIMER && wp == 7) {
        ++ticks;
        tick_thread = GetCurrentThreadId();
        // Killed from inside its own tick, so the count must stop at exactly 3.
        if (ticks == 3) KillTimer(h, 7);
        return 0;
      }
      return DefWindowProcA(h, m, wp, lp);
    });
    EXPECT_EQ(SetTimer(w, 7, 15, nullptr), 7u);
    // Until the third tick (however long a loaded machine takes), then a
    // while longer: the killed timer ticks no more.
    DWORD start = GetTickCount();
    // Zero means the third tick has not come yet; afterwards it holds the time of that tick and
    // switches the loop to its 200 ms watch.
    DWORD third = 0;
    MSG m;
    while (third == 0 ? GetTickCount() - start < 30000 : GetTickCount() - third < 200) {
      // Peeks rather than blocking in GetMessageA, which might never return once the timer is dead
      // and nothing else arrives.
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
      else
        Sleep(2);
      if (third == 0 && ticks == 3) third = GetTickCount();
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(tick_thread, GetCurrentThreadId());
    // False because the handler has already removed this timer.
    EXPECT_FALSE(KillTimer(w, 7));
    forget_window(w);
  };
  run();
  std::thread worker(run);
  worker.join();
}

TEST(Messages, ModalLoopsNestInsideModalLoops) {
  // Each modal loop pumps until its window's end flag is set, as DoModal does.
  std::vector<std::string> trace;
  // Touched only on the test's thread: even the message sent by the closer thread is handled
  // there.
  std::map<HWND, bool> ended;
  auto modal = [&](HWND hwnd) {
    MSG m;
    while (!ended[hwnd] && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  };
  // Declared ahead of outer, whose handler captures it by reference, and filled in before the
  // first message is dispatched.
  HWND inner = nullptr;
  std::thread closer;
  HWND outer = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == MSG_CALL) {
      trace.push_back("outer opens inner");
      // Queued before the nested loop starts, so that loop itself dispatches it and the closer
      // thread starts while the loop is running.
      PostMessageA(inner, MSG_CALL, 0, 0);
      modal(inner);
      trace.push_back("inner closed");
      // Needs no wake-up message: this handler runs from a dispatched message, so the outer loop
      // checks its flag as soon as it returns.
      ended[h] = true;
      return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
  });
  inner = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == MSG_CALL) {
      // A worker ends the inner loop by a message sent from its thread.
      closer = std::thread([h] { SendMessageA(h, MSG_FINISHED, 0, 0); });
      return 0;
    }
    if (m == MSG_FINISHED) {
      trace.push_back("inner ends");
      ended[h] = true;
      // A sent message is handled inside GetMessageA without making it return, so without a posted
      // one the loop could sleep on and not see its flag.
      PostMessageA(h, WM_NULL, 0, 0);  // wakes the loop, as ending a modal loop does
      return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
  });
  PostMessageA(outer, MSG_CALL, 0, 0);
  modal(outer);
  closer.join();
  std::vector<std::string> expected{"outer opens inner", "inner ends", "inner closed"};
  EXPECT_EQ(trace, expected);
  forget_window(inner);
  forget_window(outer);
}

namespace {
WNDPROC subclassed_original = nullptr;
std::vector<UINT> subclass_seen;
LRESULT CALLBACK subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  subclass_seen.push_back(m);
  // Adds 100 to the answer of the replaced procedure, so 101 proves that both ran: 1 from the
  // window's handler plus 100 here.
  if (m == MSG_CALL) return 100 + CallWindowProcA(subclassed_original, h, m, w, l);
  return CallWindowProcA(subclassed_original, h, m, w, l);
}
}  // namespace

TEST(Messages, SubclassingSeesMessagesFirstAndPassesThemOn) {
  HWND w = make_window(
      [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return m == MSG_CALL ? 1 : DefWindowProcA(h, m, wp, lp); });
  subclassed_original =
      reinterpret_cast<WNDPROC>(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
  // SetWindowLongA returns the previous value, here the class's procedure, which subclass_proc
  // needs for passing messages on.
  ASSERT_EQ(subclassed_original, test_proc);
  EXPECT_EQ(SendMessageA(w, MSG_CALL, 0, 0), 101);
  SetWindowLongA(w, GWL_USERDATA, 4711);
  EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 4711);
  LONG_PTR style = GetWindowLongA(w, GWL_STYLE);
  SetWindowLongA(w, GWL_STYLE, style | WS_BORDER);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_BORDER, WS_BORDER);
  EXPECT_EQ(subclass_seen.front(), UINT(MSG_CALL));
  // Put back before the window is destroyed, so the closing messages go straight to test_proc.
  SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclassed_original));
  forget_window(w);
}

TEST(Messages, WindowStateFromAWorkerDoesNotWaitForTheUiThread) {
  HWND w = make_window([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
  // The UI thread is not pumping while the worker runs: none of these may block.
  std::thread worker([w] {
    SetWindowTextA(w, "进度 50%");
    EnableWindow(w, FALSE);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageA(w, MSG_CALL, 0, 0);
  });
  // Joined without pumping on purpose: a call that waited for this thread would hang the test
  // here.
  worker.join();
  EXPECT_EQ(platform_window_text(w), "进度 50%");
  EXPECT_FALSE(IsWindowEnabled(w));
  // Room for 7 bytes and the NUL. The two Chinese characters take three bytes each in UTF-8 and
  // the space one, so the cut falls exactly before "50%".
  char buffer[8];
  EXPECT_EQ(GetWindowTextA(w, buffer, sizeof buffer), 7);  // cut, NUL-terminated
  EXPECT_STREQ(buffer, "进度 ");
  forget_window(w);
}

TEST(Messages, RegisteredMessagesAreStablePerName) {
  UINT a = RegisterWindowMessageA("rwm_positionchanged");
  UINT b = RegisterWindowMessageA("rwm_playedoff");
  // Registered messages lie in 0xC000 to 0xFFFF, clear of the WM_USER range.
  EXPECT_GE(a, 0xC000u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessageA("rwm_positionchanged"), a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST(Messages, PlacementMovesAndRestoresATopLevelWindow) {
  HWND w = make_window([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
  WINDOWPLACEMENT p;
  p.showCmd = SW_SHOWNORMAL;
  p.rcNormalPosition = RECT{20, 30, 180, 150};
  ASSERT_TRUE(SetWindowPlacement(w, &p));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right, 180);
  EXPECT_EQ(r.bottom, 150);
  EXPECT_TRUE(IsWindowVisible(w));
  // From maximised, the normal rectangle comes back with SW_SHOWNORMAL.
  ShowWindow(w, SW_MAXIMIZE);
  WINDOWPLACEMENT got;
  ASSERT_TRUE(GetWindowPlacement(w, &got));
  EXPECT_EQ(got.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(got.rcNormalPosition.left, 20);
  EXPECT_EQ(got.rcNormalPosition.bottom, 150);
  // showCmd is still SW_SHOWNORMAL, so this call both leaves the maximised state and applies the
  // new rectangle.
  p.rcNormalPosition = RECT{0, 0, 64, 48};
  ASSERT_TRUE(SetWindowPlacement(w, &p));
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 64);
  EXPECT_EQ(r.bottom - r.top, 48);
  EXPECT_FALSE(SetWindowPlacement(w, nullptr));
  forget_window(w);
}

TEST(Messages, ChildrenHaveIdsGeometryAndFocus) {
  HWND parent = make_window([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
  MoveWindow(parent, 100, 50, 300, 200, TRUE);
  std::vector<UINT> child_seen;
  // Created directly because make_window makes only popups. For a WS_CHILD window the menu
  // argument carries the control id, here 1001.
  HWND child = CreateWindowExA(0, "ztestwindow", "c", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent,
                               reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  {
    std::lock_guard lock(handlers_mutex);
    handlers[child] = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
      child_seen.push_back(m);
      return DefWindowProcA(h, m, wp, lp);
    };
  }
  EXPECT_EQ(GetDlgItem(parent, 1001), child);
  EXPECT_EQ(GetDlgCtrlID(child), 1001);
  EXPECT_EQ(GetParent(child), parent);
  RECT r;
  GetWindowRect(child, &r);
  // Child positions are relative to the parent's client area. The parent has no frame, so 100 + 10
  // = 110 and 50 + 20 = 70 on the screen.
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 110);
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(child_seen.back(), UINT(WM_SETFOCUS));
  forget_window(parent);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST(Messages, HotKeysReachTheirWindowWhoeverHasTheKeyboard) {
  std::vector<std::pair<WPARAM, LPARAM>> got;
  HWND w = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_HOTKEY) got.emplace_back(wp, lp);
    return DefWindowProcA(h, m, wp, lp);
  });
  HWND other = make_window([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
  EXPECT_TRUE(RegisterHotKey(w, 3, MOD_CONTROL | MOD_ALT, 'P'));
  // A combination belongs to one window at a time, even when the second asks with a different id.
  EXPECT_FALSE(RegisterHotKey(other, 1, MOD_CONTROL | MOD_ALT, 'P'));  // taken
  EXPECT_TRUE(platform_hot_key_pressed(MOD_CONTROL | MOD_ALT, 'P'));
  EXPECT_FALSE(platform_hot_key_pressed(MOD_CONTROL, 'P'));
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // One message only: the press without MOD_ALT matched no registration.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, 3u);
  EXPECT_EQ(got[0].second, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'P'));
  EXPECT_TRUE(UnregisterHotKey(w, 3));
  EXPECT_FALSE(platform_hot_key_pressed(MOD_CONTROL | MOD_ALT, 'P'));
  forget_window(w);
  forget_window(other);
}

TEST(Messages, WindowsAreDestroyedOnTheirOwnThread) {
  DWORD destroyed_on = 0;
  HWND w = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_DESTROY) destroyed_on = GetCurrentThreadId();
    return DefWindowProcA(h, m, wp, lp);
  });
  std::atomic<bool> done{false};
  BOOL result = FALSE;
  std::thread worker([&] {
    result = DestroyWindow(w);
    done = true;
  });
  MSG m;
  // Pumps so that the destruction asked for by the worker can run here. It polls because setting
  // the flag posts no message that would wake a blocking call.
  while (!done) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    else
      Sleep(1);
  }
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(destroyed_on, GetCurrentThreadId());
  EXPECT_FALSE(IsWindow(w));
  // Only the map entry is left to drop; the window itself is already gone.
  std::lock_guard lock(handlers_mutex);
  handlers.erase(w);
}

namespace {

TEST(FindWindow, FindsTopLevelWindowsByClassAndTitle) {
  HWND first = make_window([](HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); });
  SetWindowTextA(first, "zarv find me");
  char cls[64] = {};
  GetClassNameA(first, cls, sizeof cls);
  EXPECT_EQ(FindWindowA(cls, "zarv find me"), first);
  EXPECT_EQ(FindWindowA(nullptr, "zarv find me"), first);
  // Class names match regardless of case, and a null class, as above, matches any.
  EXPECT_EQ(FindWindowA("ZTESTWINDOW", "zarv find me"), first);
  EXPECT_EQ(FindWindowA(cls, "another title"), nullptr);
  EXPECT_EQ(FindWindowA("zarv no such class", nullptr), nullptr);
  DestroyWindow(first);
  EXPECT_EQ(FindWindowA(cls, "zarv find me"), nullptr);
}

}  // namespace

namespace {

// A worker that sends to a window of the thread that waits for it, then ends.
struct sending_worker {
  HWND target;
  int sends;
};

DWORD WINAPI send_then_end(LPVOID arg) {
  const auto* job = static_cast<const sending_worker*>(arg);
  for (int i = 0; i < job->sends; ++i) SendMessageA(job->target, MSG_CALL, WPARAM(i), 0);
  return 0;
}

}  // namespace

TEST(Messages, JoiningWhilePumpingServesTheEndingThreadAndKeepsAQuitRequest) {
  std::vector<int> served;
  HWND w = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != MSG_CALL) return DefWindowProcA(h, m, wp, lp);
    served.push_back(int(wp));
    return 0;
  });
  // Lives on this stack and is read by the thread, which is safe to rely on only because the join
  // below finishes before the test returns.
  sending_worker job{w, 3};
  // A quit asked for before the wait is not dispatched by it: the loop that
  // waits for it still finds it afterwards.
  PostQuitMessage(7);
  HANDLE thread = CreateThread(nullptr, 0, send_then_end, &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The thread's sends wait for this thread to answer, so a plain wait on the handle would never
  // end. The handle comes back null.
  platform_join_pumping(thread);
  EXPECT_EQ(thread, nullptr);
  EXPECT_EQ(served, (std::vector<int>{0, 1, 2}));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, WPARAM(7));
  HANDLE none = nullptr;
  platform_join_pumping(none);  // nothing to join
  forget_window(w);
}

TEST(Messages, MessageWaitsAnswerTheHandleAWaitingMessageOrTheTime) {
  int dispatched = 0;
  HWND w = make_window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != MSG_BACK) return DefWindowProcA(h, m, wp, lp);
    ++dispatched;
    return 0;
  });
  // Manual reset and initially unsignalled: once set, it satisfies each of the waits below until
  // ResetEvent.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  const DWORD start = GetTickCount();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_GE(GetTickCount() - start, 30u);
  PostMessageA(w, MSG_BACK, 0, 0);
  // With one handle, the index just past it, WAIT_OBJECT_0 + 1, reports a message instead of the
  // handle.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(dispatched, 0);  // the wait only says a message is there
  // Without a handle the wait dispatches for its time and answers the time.
  EXPECT_EQ(platform_wait_pumping(nullptr, 20), WAIT_TIMEOUT);
  EXPECT_EQ(dispatched, 1);
  SetEvent(event);
  // The queued message was dispatched by the pumping wait above, so the answer is now the
  // handle's.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(platform_wait_pumping(event, 1000), WAIT_OBJECT_0);
  // A wait of no time asks the handle all the same (a join that only looks).
  EXPECT_EQ(platform_wait_pumping(event, 0), WAIT_OBJECT_0);
  ResetEvent(event);
  EXPECT_EQ(platform_wait_pumping(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
  forget_window(w);
}
