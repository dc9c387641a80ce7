// A window's command table: the WM_EDITCMD handler of a window looks its
// code up in a table of rows, one row per code (or range of codes), and
// refuses the rows that change the project's tables while a job runs (the
// job's thread reads those tables without a lock).
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <span>

enum class while_running { allowed, refused };

template <class Owner>
struct command_row {
  using handler_type = void (*)(Owner& owner, UINT code, LPARAM argument);

  constexpr command_row(UINT code, handler_type handler, while_running running = while_running::allowed)
      : code(code), last_code(code), handler(handler), running(running) {}
  // A range of codes (code - first names the item, such as a slot).
  constexpr command_row(UINT first, UINT last, handler_type handler, while_running running)
      : code(first), last_code(last), handler(handler), running(running) {}
  // A code refused while a job runs for some arguments only (those for
  // which refused_for is true), such as a file action that opens windows
  // beside one that stops the job.
  constexpr command_row(UINT code, handler_type handler, bool (*refused_for)(LPARAM argument))
      : code(code), last_code(code), handler(handler), running(while_running::allowed), refused_for(refused_for) {}

  UINT code;
  UINT last_code;
  handler_type handler;
  while_running running;
  bool (*refused_for)(LPARAM argument) = nullptr;

  bool refused(LPARAM argument) const {
    return running == while_running::refused || (refused_for != nullptr && refused_for(argument));
  }
};

enum class command_result { handled, refused, unknown };

// Runs the first row that takes `code`, in table order. A window whose rows
// never touch the project's tables passes job_running false.
template <class Owner>
command_result dispatch_command(std::span<const command_row<Owner>> table, Owner& owner, UINT code, LPARAM argument,
                                bool job_running) {
  for (const command_row<Owner>& row : table) {
    if (code < row.code || code > row.last_code) continue;
    if (job_running && row.refused(argument)) return command_result::refused;
    row.handler(owner, code, argument);
    return command_result::handled;
  }
  return command_result::unknown;
}

template <class Owner, std::size_t N>
command_result dispatch_command(const command_row<Owner> (&table)[N], Owner& owner, UINT code, LPARAM argument,
                                bool job_running) {
  return dispatch_command(std::span<const command_row<Owner>>(table), owner, code, argument, job_running);
}

// Runs the row of a choice carried as a command's argument (a menu item, a
// dialog's report) in a table of its own, the row getting `passed` as its
// argument; a choice no row takes does nothing.
template <class Owner, std::size_t N>
command_result dispatch_choice(const command_row<Owner> (&table)[N], Owner& owner, LPARAM choice, LPARAM passed,
                               bool job_running) {
  if (choice < 0 || choice > LPARAM(UINT(-1))) return command_result::unknown;
  return dispatch_command(table, owner, UINT(choice), passed, job_running);
}
