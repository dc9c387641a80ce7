#include "app/shell_integration.h"

#include "platform/kernel.h"
#include "platform/winuser.h"

#include <string>

std::string program_folder() {
  char path[1024] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path);
  const std::size_t cut = p.find_last_of('/');
  return cut == std::string::npos ? std::string("./") : p.substr(0, cut + 1);
}

void open_help() { ShellExecuteA(nullptr, "open", (program_folder() + "zarvcutter.chm").c_str(), nullptr, nullptr, 1); }

void shell_open_url(const char* url) { ShellExecuteA(nullptr, "open", url, nullptr, nullptr, 1); }

void create_shortcuts() {}
