// Window classes by name (case-insensitive, as on Windows): the procedure,
// background brush and cursor a window gets from its class.
#pragma once

#include "platform/winuser.h"

#include <optional>
#include <string>

namespace ui_detail {

struct window_class {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
};

std::optional<window_class> find_class(const std::string& name);
// Classes of the standard controls register themselves through this.
void register_builtin_class(const char* name, WNDPROC proc, HBRUSH background);

}  // namespace ui_detail
