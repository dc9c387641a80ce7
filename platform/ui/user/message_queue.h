// Per-thread message queues: messages sent from other threads, posted
// messages, timers and windows waiting to be painted. Each thread that owns a
// window has one; the UI thread's queue also wakes Qt's event loop.
#pragma once

#include "window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <set>

namespace ui_detail {

using clock = std::chrono::steady_clock;

struct thread_queue;

// A message sent from another thread: the sender waits until `done`.
struct sent_message {
  HWND hwnd;
  UINT msg;
  WPARAM w;
  LPARAM l;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue mutex
  std::shared_ptr<thread_queue> sender;
};

struct timer_entry {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  clock::time_point due;
};

struct thread_queue {
  DWORD thread_id = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<sent_message>> sent;
  std::deque<MSG> posted;
  std::vector<timer_entry> timers;
  std::set<HWND> paint_pending;
  bool quit = false;
  int quit_code = 0;
  bool alive = true;
  std::uint64_t serial = 0;       // bumped under mutex by everything that wakes the thread
  int in_send = 0;                // messages being handled that were sent by another thread
  std::function<void()> on_wake;  // set once for the UI thread, before other threads see the queue
  HWND focus = nullptr;
  HWND active = nullptr;

  void notify();  // under no lock
};

using queue_ptr = std::shared_ptr<thread_queue>;

// The calling thread's queue, made on first use.
queue_ptr current_queue();
queue_ptr queue_of_thread(DWORD thread_id);

// Runs every message other threads sent to this thread. True if it ran any.
bool handle_sent_messages(const queue_ptr& q);
// Takes the next message for GetMessage/PeekMessage without waiting: posted
// messages first, then a due timer, then a window to paint.
bool take_message(const queue_ptr& q, HWND filter, UINT first, UINT last, bool remove, MSG* out);
// How long the thread may sleep before its next timer is due.
clock::duration time_to_next_timer(const queue_ptr& q);

// Sent by DestroyWindow from another thread: the window's own thread
// destroys it, so that its last messages run where its procedure lives.
constexpr UINT DESTROY_REQUEST = 0x0FFE;

// Calls the window's procedure on this thread.
LRESULT call_procedure(const window_ptr& w, UINT msg, WPARAM wp, LPARAM lp);
// Marks a window for WM_PAINT on its thread.
void request_paint(const window_ptr& w);
void drop_window_from_queue(const window_ptr& w);

}  // namespace ui_detail
