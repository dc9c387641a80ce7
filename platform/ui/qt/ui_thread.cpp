#include "desktop.h"

#include "user/message_queue.h"

#include "platform/kernel.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <vector>

namespace ui_detail {
namespace {

const QEvent::Type WAKE_EVENT = static_cast<QEvent::Type>(QEvent::User + 412);

std::atomic<DWORD> ui_thread{0};
std::vector<int> get_message_levels;  // UI thread only: Qt loop levels of the GetMessage calls running

class dispatcher : public QObject {
public:
  dispatcher() {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { serve(); });
  }
  std::atomic<bool> wake_posted{false};
  // The wake event in flight, made by the thread that posted it. Qt hands
  // it over under its own lock, which ThreadSanitizer cannot see; taking
  // it through this atomic first orders the event's making before its use.
  std::atomic<QEvent*> wake_event{nullptr};

  bool event(QEvent* e) override {
    if (e != wake_event.load(std::memory_order_acquire) || e->type() != WAKE_EVENT) return QObject::event(e);
    wake_event.store(nullptr, std::memory_order_relaxed);
    wake_posted = false;
    serve();
    return true;
  }

private:
  // Inside our own GetMessage loop only sent messages are handled here; in
  // Qt's own loops (QApplication::exec, a Qt dialog) everything is.
  bool ours_is_innermost() const {
    return !get_message_levels.empty() && QThread::currentThread()->loopLevel() <= get_message_levels.back();
  }

  void serve() {
    auto q = current_queue();
    handle_sent_messages(q);
    if (!ours_is_innermost()) {
      MSG m;
      // A bounded batch keeps Qt's input flowing even if a window keeps posting.
      for (int n = 0; n < 256 && take_message(q, nullptr, 0, 0, true, &m); ++n) {
        if (m.message == WM_QUIT) {
          std::lock_guard lock(q->mutex);
          q->quit = true;
          q->quit_code = static_cast<int>(m.wParam);
          break;
        }
        DispatchMessageA(&m);
        handle_sent_messages(q);
      }
    }
    auto wait = time_to_next_timer(q);
    if (wait < std::chrono::hours(1)) {
      timer_.start(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1);
    }
  }

  QTimer timer_;
};

dispatcher* the_dispatcher = nullptr;
std::atomic<int> queued_calls{0};  // run_on_ui calls handed to the UI thread and not yet run

}  // namespace

bool ui_started() { return ui_thread.load() != 0; }
bool on_ui_thread() { return ui_started() && ui_thread.load() == GetCurrentThreadId(); }
DWORD ui_thread_id() { return ui_thread.load(); }

void ensure_ui() {
  if (ui_started()) return;
  if (gettid() != getpid()) return;
  platform_ui_start(0, nullptr);
}

void run_on_ui(std::function<void()> job) {
  if (!ui_started()) return;
  if (on_ui_thread()) {
    job();
    return;
  }
  queued_calls.fetch_add(1, std::memory_order_relaxed);
  QMetaObject::invokeMethod(
      the_dispatcher,
      [job = std::move(job)] {
        queued_calls.fetch_sub(1, std::memory_order_relaxed);
        job();
      },
      Qt::QueuedConnection);
}

int queued_ui_calls() { return queued_calls.load(std::memory_order_relaxed); }

void ui_wait_for_events() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents); }

ui_get_message_scope::ui_get_message_scope() { get_message_levels.push_back(QThread::currentThread()->loopLevel()); }
ui_get_message_scope::~ui_get_message_scope() { get_message_levels.pop_back(); }

}  // namespace ui_detail

void platform_ui_start(int argc, char** argv) {
  using namespace ui_detail;
  if (ui_started()) return;
  if (QApplication::instance() == nullptr) {
    static int app_argc = 1;
    static char app_name[] = "zarv";
    static char* app_argv[] = {app_name, nullptr};
    if (argc > 0 && argv != nullptr) app_argv[0] = argv[0];
    new QApplication(app_argc, app_argv);
  }
  the_dispatcher = new dispatcher;
  auto q = current_queue();
  q->on_wake = [] {
    if (the_dispatcher->wake_posted.exchange(true)) return;
    auto* wake = new QEvent(WAKE_EVENT);
    the_dispatcher->wake_event.store(wake, std::memory_order_release);
    QCoreApplication::postEvent(the_dispatcher, wake);
  };
  ui_thread = GetCurrentThreadId();
}

BOOL platform_is_ui_thread() { return ui_detail::on_ui_thread() ? TRUE : FALSE; }
