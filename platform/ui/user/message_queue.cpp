/*
 * Gives each thread that asks for one a message queue, and moves messages between threads. A
 * thread_local holder owns the queue, while a shared table of weak pointers lets other threads
 * find it by thread id. Messages sent from other threads are run by handle_sent_messages, which
 * reports back through the sender's own mutex and condition variable; posted messages, quit,
 * timers and paints are handed out by take_message. When a thread ends, the holder destroys its
 * windows first and then releases the senders still waiting.
 */
#include "message_queue.h"
#include "qt/desktop.h"

#include "platform/kernel.h"

#include <algorithm>
#include <unordered_map>

namespace ui_detail {
namespace {

// The mutex guards the map alone; each queue has its own. The weak pointers don't keep a finished
// thread's queue alive.
struct queue_table {
  std::mutex mutex;
  std::unordered_map<DWORD, std::weak_ptr<thread_queue>> queues;
};

queue_table& queues() {
  static queue_table t;
  return t;
}

// The windows a thread made go with it, as on Windows: their procedures
// see WM_DESTROY on that thread before it ends. (The UI thread's windows
// live until the program ends.)
void destroy_windows_of(DWORD thread_id) {
  if (ui_started() && thread_id == ui_thread_id()) return;
  std::vector<window_ptr> own;
  for (const window_ptr& w : all_windows())
    if (w->thread_id == thread_id) own.push_back(w);
  // Top-level windows first: their children go with them.
  std::stable_partition(own.begin(), own.end(), [](const window_ptr& w) { return !is_child_style(w->style); });
  // The flag is tested again for each window because destroying a parent may already have taken
  // this child with it.
  for (const window_ptr& w : own)
    if (!w->destroyed) DestroyWindow(w->handle);
}

// Owns the thread's queue; when the thread ends, its windows are destroyed
// and messages still waiting to be handled are answered 0 so that their
// senders do not wait for ever.
struct queue_holder {
  queue_ptr queue;
  ~queue_holder() {
    if (!queue) return;
    destroy_windows_of(queue->thread_id);
    std::deque<std::shared_ptr<sent_message>> pending;
    {
      // Clearing alive and emptying sent under one lock lets other threads see both change
      // together. The senders are answered after it is released, so two queue mutexes are never
      // held at once here.
      std::lock_guard lock(queue->mutex);
      queue->alive = false;
      pending.swap(queue->sent);
    }
    for (auto& m : pending) {
      std::lock_guard lock(m->sender->mutex);
      m->done = true;
      m->sender->wake.notify_all();
    }
    queue_table& t = queues();
    std::lock_guard lock(t.mutex);
    t.queues.erase(queue->thread_id);
  }
};

thread_local queue_holder holder;

// Both bounds are inclusive, and 0, 0 means no filter.
bool in_range(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return msg >= first && msg <= last;
}

// Climbs from the window through its parents while they have the child style, so a grandchild
// matches but a popup with its own top-level style does not. take_message calls this with the
// queue's mutex held, so the window's mutex is taken inside it; taking the two in the opposite
// order could deadlock.
bool window_matches(HWND filter, HWND hwnd) {
  if (filter == nullptr) return true;
  if (filter == hwnd) return true;
  // A filter window takes its children's messages too.
  for (auto w = find_window(hwnd); w != nullptr;) {
    HWND parent;
    {
      std::lock_guard lock(w->mutex);
      parent = w->parent;
    }
    if (!is_child_style(w->style.load())) return false;
    if (parent == filter) return true;
    w = find_window(parent);
  }
  return false;
}

}  // namespace

void thread_queue::notify() {
  wake.notify_all();
  if (on_wake) on_wake();
}

queue_ptr current_queue() {
  if (!holder.queue) {
    auto q = std::make_shared<thread_queue>();
    q->thread_id = GetCurrentThreadId();
    holder.queue = q;
    queue_table& t = queues();
    std::lock_guard lock(t.mutex);
    t.queues[q->thread_id] = q;
  }
  return holder.queue;
}

// Gives null for a thread that has no queue or whose queue is already gone, so callers must check.
queue_ptr queue_of_thread(DWORD thread_id) {
  queue_table& t = queues();
  std::lock_guard lock(t.mutex);
  auto it = t.queues.find(thread_id);
  return it == t.queues.end() ? nullptr : it->second.lock();
}

LRESULT call_procedure(const window_ptr& w, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC proc = w->proc.load();
  if (proc == nullptr || w->destroyed.load()) return 0;
  return proc(w->handle, msg, wp, lp);
}

bool handle_sent_messages(const queue_ptr& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<sent_message> m;
    {
      std::lock_guard lock(q->mutex);
      if (q->sent.empty()) return any;
      m = q->sent.front();
      q->sent.pop_front();
      // Counted in the same lock that takes the message. It is a counter because a procedure may
      // itself end up handling further sent messages before it returns.
      ++q->in_send;
    }
    any = true;
    LRESULT result = 0;
    // The procedure runs with no queue lock held, so it may post or send itself. If the window no
    // longer exists, the sender gets 0.
    if (m->msg == DESTROY_REQUEST)
      result = DestroyWindow(m->hwnd);
    else if (auto w = find_window(m->hwnd))
      result = call_procedure(w, m->msg, m->w, m->l);
    {
      std::lock_guard lock(q->mutex);
      --q->in_send;
    }
    // done is set under the mutex the sender waits with, so the wake-up can't fall between its
    // check and its wait.
    std::lock_guard lock(m->sender->mutex);
    m->result = result;
    m->done = true;
    m->sender->wake.notify_all();
  }
}

bool take_message(const queue_ptr& q, HWND filter, UINT first, UINT last, bool remove, MSG* out) {
  std::unique_lock lock(q->mutex);
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    if (!in_range(it->message, first, last)) continue;
    // A posted WM_QUIT passes any window filter, but must still lie in the message range.
    if (it->message != WM_QUIT && !window_matches(filter, it->hwnd)) continue;
    *out = *it;
    if (remove) q->posted.erase(it);
    return true;
  }
  // The quit flag is looked at after the posted messages, so matching ones still waiting are
  // delivered first.
  if (q->quit && in_range(WM_QUIT, first, last)) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(q->quit_code);
    if (remove) q->quit = false;
    return true;
  }
  auto now = clock::now();
  if (in_range(WM_TIMER, first, last)) {
    // The first due timer in list order wins, not the most overdue. With an interval of 100 ms,
    // one taken 350 ms late is next due 100 ms from now.
    for (auto& t : q->timers) {
      if (t.due > now || !window_matches(filter, t.hwnd)) continue;
      *out = MSG{};
      out->hwnd = t.hwnd;
      out->message = WM_TIMER;
      out->wParam = t.id;
      out->lParam = reinterpret_cast<LPARAM>(t.proc);
      out->time = GetTickCount();
      // A late timer fires once, not once per missed period.
      if (remove) t.due = now + std::chrono::milliseconds(t.interval);
      return true;
    }
  }
  if (in_range(WM_PAINT, first, last)) {
    for (HWND h : q->paint_pending) {
      if (!window_matches(filter, h)) continue;
      *out = MSG{};
      out->hwnd = h;
      out->message = WM_PAINT;
      // Stays pending until BeginPaint or ValidateRect empties its region.
      if (find_window(h) == nullptr) {
        // The window is gone, so its entry is dropped and the search starts over, as erasing ends
        // the use of this iterator. The lock must be released first because the call takes the
        // same non-recursive mutex.
        q->paint_pending.erase(h);
        lock.unlock();
        return take_message(q, filter, first, last, remove, out);
      }
      return true;
    }
  }
  return false;
}

clock::duration time_to_next_timer(const queue_ptr& q) {
  std::lock_guard lock(q->mutex);
  auto now = clock::now();
  // One hour is the upper limit when no timer is set. Timers due in 40 and 15 ms give 15 ms, and
  // an overdue one gives zero.
  clock::duration best = std::chrono::hours(1);
  for (auto& t : q->timers) best = std::min(best, t.due > now ? t.due - now : clock::duration::zero());
  return best;
}

void request_paint(const window_ptr& w) {
  auto& q = w->queue;
  {
    std::lock_guard lock(q->mutex);
    // A window already pending needs no second wake-up, so repeated requests collapse into one
    // WM_PAINT.
    if (!q->paint_pending.insert(w->handle).second) return;
    ++q->serial;
  }
  q->notify();
}

// Sent messages are left in place, since their senders still wait for an answer.
void drop_window_from_queue(const window_ptr& w) {
  auto& q = w->queue;
  std::lock_guard lock(q->mutex);
  q->paint_pending.erase(w->handle);
  std::erase_if(q->timers, [&](const timer_entry& t) { return t.hwnd == w->handle; });
  std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == w->handle; });
}

}  // namespace ui_detail
