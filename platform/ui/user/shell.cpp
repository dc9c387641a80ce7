// The bell, and the shell's "open" verb through the desktop's opener
// (xdg-open, started with an argument vector).
#include "platform/winuser.h"

#include "qt/desktop.h"

#include "platform/shell.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

HINSTANCE shell_result(std::intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

constexpr std::intptr_t OPENED = 42;  // any value above 32 means success

}  // namespace

BOOL MessageBeep(UINT) {
  if (ui_detail::on_ui_thread()) ui_detail::beep();
  return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (file == nullptr || *file == 0) return shell_result(SE_ERR_FNF);
  if (verb != nullptr && std::strcmp(verb, "open") != 0) return shell_result(SE_ERR_NOASSOC);
  // An address as the user would type it ("www.x.com") gets its scheme.
  std::string target = file;
  if (target.rfind("www.", 0) == 0) target = "http://" + target;
  // A handler that fails does so at once; one that takes longer has started.
  const int r = platform_open_with_desktop(target.c_str(), 1000);
  if (r < 0) return shell_result(SE_ERR_NOASSOC);
  return shell_result(r == 0 ? OPENED : SE_ERR_NOASSOC);
}
