// Message boxes: each box is recorded with its text, caption and style so
// that tests can read what the user saw. A queued answer answers it at once;
// otherwise a real box is shown when the UI runs on a display, and without
// one (no UI yet, or Qt's offscreen platform) the box's default answers.
#include "platform/msgbox.h"

#include "platform/kernel.h"

#include "msgbox_presenter.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>

namespace {

struct recorder {
  std::mutex mutex;
  std::vector<msgbox_record::entry> shown;
  std::deque<int> answers;
  std::string app_caption;
  bool caption_set = false;
};

recorder& boxes() {
  static recorder r;
  return r;
}

constinit std::atomic<platform_detail::message_box_presenter> presenter{nullptr};

int default_answer(UINT type) {
  switch (type & 0x0Fu) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
  }
}

}  // namespace

void platform_detail::set_message_box_presenter(message_box_presenter p) { presenter = p; }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Windows captions a box without a caption "Error".
  msgbox_record::entry e{owner, text == nullptr ? "" : text, caption == nullptr ? "Error" : caption, type};
  {
    recorder& r = boxes();
    std::lock_guard lock(r.mutex);
    r.shown.push_back(e);
    if (!r.answers.empty()) {
      int answer = r.answers.front();
      r.answers.pop_front();
      return answer;
    }
  }
  bool shown = false;
  const platform_detail::message_box_presenter show = presenter;
  const int answer = show == nullptr ? 0 : show(owner, e.text.c_str(), e.caption.c_str(), type, &shown);
  return shown ? answer : default_answer(type);
}

void platform_set_app_caption(const char* caption) {
  recorder& r = boxes();
  std::lock_guard lock(r.mutex);
  r.app_caption = caption == nullptr ? "" : caption;
  r.caption_set = true;
}

int AfxMessageBox(LPCSTR text, UINT type) {
  std::string caption;
  {
    recorder& r = boxes();
    std::lock_guard lock(r.mutex);
    caption = r.app_caption;
    if (!r.caption_set) {
      // Until the application names itself: the program's file name, as MFC does.
      char path[MAX_PATH];
      DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
      caption = std::filesystem::path(std::string(path, n)).stem().string();
    }
  }
  return MessageBoxA(nullptr, text, caption.c_str(), type);
}

namespace msgbox_record {

std::vector<entry> shown() {
  recorder& r = boxes();
  std::lock_guard lock(r.mutex);
  return r.shown;
}

void clear() {
  recorder& r = boxes();
  std::lock_guard lock(r.mutex);
  r.shown.clear();
  r.answers.clear();
}

void queue_answer(int answer) {
  recorder& r = boxes();
  std::lock_guard lock(r.mutex);
  r.answers.push_back(answer);
}

}  // namespace msgbox_record
