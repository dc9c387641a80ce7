// The recording stand-in for message boxes: nothing is shown or printed; each
// box is kept with its text, caption and style so that tests can read what
// the user would have seen, and answered with a queued or the default answer.
#include "platform/msgbox.h"

#include "platform/kernel.h"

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

int default_answer(UINT type) {
  switch (type & 0x0Fu) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
  }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  recorder& r = boxes();
  std::lock_guard lock(r.mutex);
  // Windows captions a box without a caption "Error".
  r.shown.push_back({owner, text == nullptr ? "" : text, caption == nullptr ? "Error" : caption, type});
  if (r.answers.empty()) return default_answer(type);
  int answer = r.answers.front();
  r.answers.pop_front();
  return answer;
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
