// Binding a library by name, one row per library and one per entry point.
// A program keeps, per library, a group of its module handle and one
// pointer per entry point; its binding table gives the library's row (the
// file, the message and result when it cannot be loaded, the box that
// tells it) and the entries' rows in lookup order (the name, the pointer
// it fills, the message and result when it is missing).
//
// The steps are separate so that each program keeps its own rules around
// them (the editor counts the jobs that hold a library; the player forgets
// the handle before a load): load, look_up, and show after the lock is
// released, so that a box waiting for the user blocks no other binding.
#pragma once

#include "platform/wintypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace library_binding {

// How a failure is told: the application's box (AfxMessageBox), a plain
// box without owner (MessageBoxA with the row's caption), or not at all.
// An entry's row may keep the box of its library's row.
enum class box { application, plain, none, as_library };

struct library_row {
  const char* file_name;     // "zirezo.dll"
  std::string load_message;  // shown when the file cannot be loaded
  int load_result = -1;
  box shown = box::application;  // for the load and, unless an entry says otherwise, its entries
  const char* caption = "";      // of a plain box
};

struct entry_row {
  const char* name;
  std::string message;  // shown when the entry is missing; empty: nothing shown
  int result;
  box shown;  // as_library, or its own box (a plain one untitled)
  void (*store)(void* pointer, FARPROC proc);
  void* pointer;
};

// The row of an entry whose address goes into `pointer`.
template <class F>
entry_row entry(F& pointer, const char* name, std::string message, int result, box shown = box::as_library) {
  return {name,
          std::move(message),
          result,
          shown,
          [](void* p, FARPROC proc) { *static_cast<F*>(p) = reinterpret_cast<F>(proc); },
          &pointer};
}

// What a failed step tells once the lock is released.
struct failure {
  int result = 0;  // 0: no failure
  std::string message;
  box shown = box::none;
  const char* caption = "";
};

// The standard texts of a failure.
std::string load_text(const char* file_name);          // "装载动态库" + file + "错误"
std::string numbered_text(const std::string& number);  // "取函数" + number + "错误，..."
std::string audiofx_text(const char* two_digits);      // "取zarvaudiofx.dll函数" + nn + "错误，..."

// The one lock of every binding step of the program.
std::mutex& lock();

// Loads the library's file, or the path put in its place; null with the
// row's failure in `out` when it cannot.
HMODULE load(const library_row& library, failure& out);
// Looks up each entry of `module` in order and, when `store`, fills its
// pointer. False at the first missing one, with its failure in `out`; the
// entries before it stay filled.
bool look_up(HMODULE module, const library_row& library, const std::vector<entry_row>& entries, bool store,
             failure& out);
// Shows the failure's box, if any (outside the lock).
void show(const failure& f);

// For tests: load the library named file_name from path instead; a null
// path restores the normal lookup. The messages keep naming file_name.
void redirect(const char* file_name, const char* path);

}  // namespace library_binding
