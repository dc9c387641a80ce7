// Loading and releasing a library for its binding group, with the count of
// the jobs that hold it.
#include "codec_binding_mechanism.h"

#include "platform/msgbox.h"

#include <map>

namespace codec_binding_detail {

namespace {
std::map<std::string, std::string>& redirects() {
  static std::map<std::string, std::string> paths;
  return paths;
}
}  // namespace

std::string numbered_text(const std::string& number) { return "取函数" + number + "错误，请检查是否该版本动态库"; }

std::string audiofx_text(const char* two_digits) {
  return std::string("取zarvaudiofx.dll函数") + two_digits + "错误，请检查是否该版本动态库";
}

std::string load_text(const char* file_name) { return std::string("装载动态库") + file_name + "错误"; }

std::mutex& binding_lock() {
  static std::mutex lock;
  return lock;
}

std::string library_path(const char* file_name) {
  const auto it = redirects().find(file_name);
  return it == redirects().end() ? file_name : it->second;
}

void show_box(box_kind box, const std::string& text) {
  switch (box) {
    case box_kind::application: AfxMessageBox(text.c_str(), MB_OK); break;
    case box_kind::plain_untitled: MessageBoxA(nullptr, text.c_str(), "", MB_OK); break;
    case box_kind::plain_editor: MessageBoxA(nullptr, text.c_str(), "QuvelFLV编辑器", MB_OK); break;
  }
}

int bind_module(HMODULE& module, binding_count& count, const library_rules& rules,
                const std::vector<entry_rule>& entries, const std::function<void()>& clear, std::string& message) {
  // A module left by a failed load, which no job holds: load it afresh.
  if (module != nullptr && count.holders == 0) {
    FreeLibrary(module);
    clear();
  }
  HMODULE loaded = LoadLibraryA(library_path(rules.file_name).c_str());
  if (loaded == nullptr) {
    message = rules.load_message;
    return rules.load_result;
  }
  // While jobs hold the library the pointers are theirs to call: the same
  // module gives the same entries, so they are looked up but not rewritten.
  const bool first = count.holders == 0;
  module = loaded;
  for (const entry_rule& entry : entries) {
    FARPROC proc = GetProcAddress(loaded, entry.name);
    if (proc == nullptr) {
      message = entry.message;
      // The module stays loaded with the entries found so far, unless it
      // belongs to running jobs: then this load's own reference goes.
      if (!first) FreeLibrary(loaded);
      return entry.result;
    }
    if (first) entry.store(proc);
  }
  ++count.holders;
  return 0;
}

void release_module(HMODULE& module, binding_count& count, const std::function<void()>& clear) {
  if (module == nullptr) return;
  FreeLibrary(module);
  if (count.holders > 1) {
    --count.holders;
    return;
  }
  count.holders = 0;
  clear();
}

}  // namespace codec_binding_detail

void codec_binding_redirect(const char* file_name, const char* path) {
  std::lock_guard lock(codec_binding_detail::binding_lock());
  if (path == nullptr)
    codec_binding_detail::redirects().erase(file_name);
  else
    codec_binding_detail::redirects()[file_name] = path;
}
