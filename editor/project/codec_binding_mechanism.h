// The one mechanism behind every loader and release of codec_binding.h:
// LoadLibraryA of the file, GetProcAddress of each entry in lookup order,
// the messages and results of the library's row, and the binding count.
#pragma once

#include "codec_binding.h"
#include "platform/kernel.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace codec_binding_detail {

// Which message box a library's loader shows.
enum class box_kind {
  application,     // the application's box, captioned with its title
  plain_untitled,  // no owner, empty caption
  plain_editor,    // no owner, the editor's caption
};

struct library_rules {
  const char* file_name;     // "zirezo.dll"
  std::string load_message;  // shown when the file cannot be loaded
  int load_result;
  box_kind box;
};

struct entry_rule {
  const char* name;
  std::string message;  // shown when the entry is missing
  int result;
  std::function<void(FARPROC)> store;
};

// Bindings that are still held by jobs, per library.
struct binding_count {
  int holders = 0;
};

template <typename Group, typename F>
entry_rule slot(Group& group, F Group::*member, const char* name, std::string message, int result) {
  return {name, std::move(message), result, [&group, member](FARPROC p) { group.*member = reinterpret_cast<F>(p); }};
}

// The standard texts of a missing entry.
std::string numbered_text(const std::string& number);  // "取函数" + number + "错误，..."
std::string audiofx_text(const char* two_digits);      // "取zarvaudiofx.dll函数" + nn + "错误，..."
std::string load_text(const char* file_name);          // "装载动态库" + file + "错误"

// Binding operations share one lock; the message boxes are shown after it
// is released so that a box waiting for the user blocks no other job.
std::mutex& binding_lock();
std::string library_path(const char* file_name);
void show_box(box_kind box, const std::string& text);

// Shared steps of every loader; returns 0 or the row's negative result.
int bind_module(HMODULE& module, binding_count& count, const library_rules& rules,
                const std::vector<entry_rule>& entries, const std::function<void()>& clear, std::string& message);

template <typename Group>
int bind(Group& group, binding_count& count, const library_rules& rules, const std::vector<entry_rule>& entries) {
  std::string message;
  int result;
  {
    std::lock_guard lock(binding_lock());
    result = bind_module(
        group.module, count, rules, entries, [&group] { group = Group{}; }, message);
  }
  if (!message.empty()) show_box(rules.box, message);
  return result;
}

void release_module(HMODULE& module, binding_count& count, const std::function<void()>& clear);

template <typename Group>
void release(Group& group, binding_count& count) {
  std::lock_guard lock(binding_lock());
  release_module(group.module, count, [&group] { group = Group{}; });
}

}  // namespace codec_binding_detail
