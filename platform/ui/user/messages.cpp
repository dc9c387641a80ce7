// Sending, posting and retrieving messages; timers; registered messages.
#include "message_queue.h"
#include "qt/desktop.h"

#include "platform/kernel.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

using namespace ui_detail;

namespace {

// The serial is raised under the same lock as the push, so a thread that read it earlier finds it
// changed and does not sleep past the message. The wake-up comes after the lock is released, so
// the woken thread can take the mutex at once.
void push_posted(const queue_ptr& q, const MSG& m) {
  {
    std::lock_guard lock(q->mutex);
    q->posted.push_back(m);
    ++q->serial;
  }
  q->notify();
}

// The sender's side of a cross-thread SendMessage: handle what others send
// to this thread until the reply has come.
void wait_for_reply(const queue_ptr& me, const std::shared_ptr<sent_message>& m) {
  std::unique_lock lock(me->mutex);
  // Every wake-up leads back to this test, so one that was meant for something else does no harm.
  while (!m->done) {
    if (!me->sent.empty()) {
      // Handlers run without the lock. The reply may come meanwhile, so done is tested again
      // before any sleep.
      lock.unlock();
      handle_sent_messages(me);
      lock.lock();
      continue;
    }
    me->wake.wait(lock);
  }
}

// The message this thread took last through GetMessageA or PeekMessageA, even if only peeked at;
// GetMessageTime and GetMessagePos answer from it.
thread_local MSG last_message;

// Waits until something arrives for this thread or a timer is due.
void wait_for_work(const queue_ptr& q, std::uint64_t seen) {
  if (on_ui_thread()) {
    ui_wait_for_events();
    return;
  }
  // The deadline may go stale while the thread sleeps; SetTimer raises the serial, so GetMessageA
  // comes round and reckons a new one.
  auto until = clock::now() + time_to_next_timer(q);
  std::unique_lock lock(q->mutex);
  q->wake.wait_until(lock, until, [&] { return q->serial != seen || !q->sent.empty(); });
}

std::uint64_t serial_of(const queue_ptr& q) {
  std::lock_guard lock(q->mutex);
  return q->serial;
}

}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto win = find_window(hwnd);
  if (win == nullptr) return 0;
  // Within one thread the procedure is called directly, ahead of anything that waits in the queue.
  if (win->thread_id == GetCurrentThreadId()) return call_procedure(win, msg, w, l);
  auto me = current_queue();
  // Shared by the sender and the target's queue. It carries the sender's own queue along, which is
  // where the sender waits.
  auto m = std::make_shared<sent_message>(sent_message{hwnd, msg, w, l, 0, false, me});
  auto& target = win->queue;
  {
    std::lock_guard lock(target->mutex);
    // Tested under the same lock as the push: a message left in a queue that nobody reads would
    // hold the sender in wait_for_reply, which has no time limit.
    if (!target->alive) return 0;
    target->sent.push_back(m);
    ++target->serial;
  }
  target->notify();
  wait_for_reply(me, m);
  return m->result;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (hwnd == nullptr) return PostThreadMessageA(GetCurrentThreadId(), msg, w, l);
  auto win = find_window(hwnd);
  if (win == nullptr) return FALSE;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = GetTickCount();
  push_posted(win->queue, m);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM w, LPARAM l) {
  auto q = thread_id == GetCurrentThreadId() ? current_queue() : queue_of_thread(thread_id);
  if (q == nullptr) return FALSE;
  MSG m;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = GetTickCount();
  push_posted(q, m);
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  auto q = current_queue();
  {
    std::lock_guard lock(q->mutex);
    // Quitting is a flag with a code, not an entry among the posted messages. A second call before
    // it is taken replaces the code.
    q->quit = true;
    q->quit_code = exit_code;
    ++q->serial;
  }
  q->notify();
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  auto q = current_queue();
  // Sent messages are handled even when the peek then finds nothing, so window procedures may run
  // inside this call.
  handle_sent_messages(q);
  MSG m;
  if (!take_message(q, hwnd, first, last, (remove & PM_REMOVE) != 0, &m)) return FALSE;
  if (msg != nullptr) *msg = m;
  last_message = m;
  return TRUE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  auto q = current_queue();
  // Optional, so that the scope exists only on the UI thread; it then lasts over all the waits
  // until the function returns.
  std::optional<ui_get_message_scope> scope;
  if (on_ui_thread()) scope.emplace();
  for (;;) {
    // This must come before the queue is looked through. Read after a fruitless take_message, the
    // serial could already count a new message, and the wait would sleep on it.
    std::uint64_t seen = serial_of(q);
    handle_sent_messages(q);
    MSG m;
    if (take_message(q, hwnd, first, last, true, &m)) {
      if (msg != nullptr) *msg = m;
      last_message = m;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    wait_for_work(q, seen);
  }
}

BOOL WaitMessage() {
  auto q = current_queue();
  std::uint64_t seen = serial_of(q);
  handle_sent_messages(q);
  MSG m;
  // Looks without removing, so the message is still there for the next GetMessageA or
  // PeekMessageA.
  if (take_message(q, nullptr, 0, 0, false, &m)) return TRUE;
  std::optional<ui_get_message_scope> scope;
  if (on_ui_thread()) scope.emplace();
  // Waits once and does not look again: a sent message also ends the wait, so TRUE does not
  // promise a message to take.
  wait_for_work(q, seen);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds, DWORD) {
  // The kernel's handles and this queue have no wait in common: the handles
  // are asked in short steps, the queue between them.
  constexpr DWORD STEP_MS = 5;
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD signalled = 0, first = WAIT_TIMEOUT;
    for (DWORD i = 0; i < count; ++i) {
      if (WaitForSingleObject(handles[i], 0) != WAIT_OBJECT_0) continue;
      ++signalled;
      if (first == WAIT_TIMEOUT) first = WAIT_OBJECT_0 + i;
    }
    // The handles come before the queue, so a signalled one wins over a waiting message. With
    // several signalled the lowest index is reported: handles 1 and 2 of three give WAIT_OBJECT_0
    // + 1. Without the test of count, waiting for all of no handles would succeed at once, as 0 ==
    // 0.
    if (count > 0 && (wait_all ? signalled == count : signalled > 0)) return wait_all ? WAIT_OBJECT_0 : first;
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) return WAIT_OBJECT_0 + count;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD elapsed = GetTickCount() - start;
    if (milliseconds != INFINITE && elapsed >= milliseconds) return WAIT_TIMEOUT;
    // The check above ensures elapsed is below the limit, so the difference cannot wrap; 12 ms
    // with 10 gone leaves a step of 2.
    DWORD step = milliseconds == INFINITE ? STEP_MS : std::min(STEP_MS, milliseconds - elapsed);
    if (count > 0 && !wait_all)
      WaitForSingleObject(handles[0], step);
    else
      Sleep(step);
  }
}

DWORD platform_wait_pumping(HANDLE handle, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  bool quit = false;
  WPARAM quit_code = 0;
  DWORD result = WAIT_TIMEOUT;
  // The handle is asked at least once, so that a wait of 0 ms tells whether it is signalled.
  for (bool first = true;; first = false) {
    const DWORD elapsed = GetTickCount() - start;
    const bool timed_out = milliseconds != INFINITE && elapsed >= milliseconds;
    if (timed_out && !first) break;
    const DWORD left = milliseconds == INFINITE ? INFINITE : (timed_out ? 0 : milliseconds - elapsed);
    const DWORD count = handle != nullptr ? 1 : 0;
    result = MsgWaitForMultipleObjects(count, &handle, FALSE, left, QS_ALLINPUT);
    // Only the answer for a waiting message goes on pumping; a signalled handle or the end of the
    // time leaves the loop.
    if (result != WAIT_OBJECT_0 + count) break;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Held back until the wait is over. Posted again in here, it would be peeked again and
        // again and the inner loop would not end.
        quit = true;
        quit_code = msg.wParam;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (quit) PostQuitMessage(int(quit_code));
  // If the time runs out after a round of messages, result still says WAIT_OBJECT_0 + count. For a
  // null handle that equals WAIT_OBJECT_0, hence the test of the handle.
  return handle != nullptr && result == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void platform_join_pumping(HANDLE& thread) {
  if (thread == nullptr) return;
  // Pumping lets the thread finish even while it is blocked in a SendMessageA to a window of this
  // one. A plain wait would leave both waiting for each other.
  platform_wait_pumping(thread, INFINITE);
  CloseHandle(thread);
  thread = nullptr;
}

BOOL TranslateMessage(const MSG* msg) { return FALSE; }  // WM_CHAR comes with the key events already

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer's procedure travels in lParam and is called without looking for a window, so timers
  // without one work too.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  auto w = find_window(msg->hwnd);
  if (w == nullptr) return 0;
  if (msg->message != WM_PAINT) return call_procedure(w, msg->message, msg->wParam, msg->lParam);
  unsigned before = w->paints.load();
  LRESULT r = call_procedure(w, WM_PAINT, 0, 0);
  // A handler that neither painted nor validated would be asked again for ever.
  if (w->paints.load() == before) ValidateRect(msg->hwnd, nullptr);
  return r;
}

BOOL InSendMessage() {
  auto q = current_queue();
  std::lock_guard lock(q->mutex);
  return q->in_send > 0 ? TRUE : FALSE;
}

DWORD GetMessageTime() { return last_message.time; }
// Each coordinate is cut to 16 bits, x in the low word: -5 becomes 0xFFFB, so readers must take
// the halves as signed.
DWORD GetMessagePos() { return MAKELONG(WORD(last_message.pt.x), WORD(last_message.pt.y)); }

UINT RegisterWindowMessageA(LPCSTR name) {
  static std::mutex mutex;
  static std::unordered_map<std::string, UINT> numbers;
  if (name == nullptr || *name == 0) return 0;
  std::lock_guard lock(mutex);
  // The registered range of Windows: 0xC000 to 0xFFFF.
  auto [it, added] = numbers.emplace(name, 0xC000u + static_cast<UINT>(numbers.size()));
  // An existing name keeps its entry and number. Entries are never removed, so the size is a fresh
  // number for a new name: the first gets 0xC000, the second 0xC001.
  return it->second;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc) {
  queue_ptr q;
  if (hwnd != nullptr) {
    auto w = find_window(hwnd);
    if (w == nullptr) return 0;
    q = w->queue;
  } else {
    q = current_queue();
  }
  if (milliseconds < 10) milliseconds = 10;  // the system's shortest timer
  {
    std::lock_guard lock(q->mutex);
    if (hwnd == nullptr) {
      // A timer without a window gets a fresh id.
      UINT_PTR next = 1;
      for (auto& t : q->timers)
        if (t.hwnd == nullptr && t.id >= next) next = t.id + 1;
      // One above the highest id in use, without filling gaps: with 1 and 4 taken, the next is 5.
      id = next;
    }
    auto due = clock::now() + std::chrono::milliseconds(milliseconds);
    bool found = false;
    for (auto& t : q->timers)
      if (t.hwnd == hwnd && t.id == id) {
        // Setting a timer that already runs replaces its period and procedure and starts its time
        // afresh.
        t = timer_entry{hwnd, id, milliseconds, proc, due};
        found = true;
      }
    if (!found) q->timers.push_back(timer_entry{hwnd, id, milliseconds, proc, due});
    ++q->serial;
  }
  q->notify();
  // Since 0 means failure, a window's timer with id 0 is reported as 1. It is still stored under
  // 0, and KillTimer finds it by that.
  return hwnd == nullptr ? id : (id == 0 ? 1 : id);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  queue_ptr q;
  if (hwnd != nullptr) {
    auto w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    q = w->queue;
  } else {
    q = current_queue();
  }
  std::lock_guard lock(q->mutex);
  // The serial stays as it is: a thread sleeping towards this timer just wakes at the old time and
  // finds nothing due.
  auto n = std::erase_if(q->timers, [&](const timer_entry& t) { return t.hwnd == hwnd && t.id == id; });
  // WM_TIMER is made when the queue is read, never posted: none arrives after this.
  return n > 0 ? TRUE : FALSE;
}
