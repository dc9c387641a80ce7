// The editor's rules around the shared binding steps
// (binding/library_binding.h) for every loader and release of
// codec_binding.h: a library is counted per job that holds it, and a
// module left by a failed load that no job holds is loaded afresh.
#pragma once

#include "codec_binding.h"

#include "binding/library_binding.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace codec_binding_detail {

using library_binding::audiofx_text;
using library_binding::entry_row;
using library_binding::library_row;
using library_binding::load_text;
using library_binding::numbered_text;

// The boxes of the editor's libraries: the application's box, or a plain
// one untitled or with the editor's caption.
inline library_row application_box(const char* file_name, std::string message, int result) {
  return {file_name, std::move(message), result, library_binding::box::application, ""};
}
inline library_row plain_untitled_box(const char* file_name, std::string message, int result) {
  return {file_name, std::move(message), result, library_binding::box::plain, ""};
}
inline library_row plain_editor_box(const char* file_name, std::string message, int result) {
  return {file_name, std::move(message), result, library_binding::box::plain, "QuvelFLV编辑器"};
}

// Bindings that are still held by jobs, per library.
struct binding_count {
  int holders = 0;
};

template <typename Group, typename F>
entry_row slot(Group& group, F Group::*member, const char* name, std::string message, int result) {
  return library_binding::entry(group.*member, name, std::move(message), result);
}

// Shared steps of every loader; returns 0 or the row's negative result.
int bind_module(HMODULE& module, binding_count& count, const library_row& rules, const std::vector<entry_row>& entries,
                const std::function<void()>& clear, library_binding::failure& failure);

template <typename Group>
int bind(Group& group, binding_count& count, const library_row& rules, const std::vector<entry_row>& entries) {
  library_binding::failure failure;
  int result;
  {
    std::lock_guard lock(library_binding::lock());
    result = bind_module(
        group.module, count, rules, entries, [&group] { group = Group{}; }, failure);
  }
  library_binding::show(failure);
  return result;
}

void release_module(HMODULE& module, binding_count& count, const std::function<void()>& clear);

template <typename Group>
void release(Group& group, binding_count& count) {
  std::lock_guard lock(library_binding::lock());
  release_module(group.module, count, [&group] { group = Group{}; });
}

}  // namespace codec_binding_detail
