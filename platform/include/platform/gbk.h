// GBK (code page 936) on disk, UTF-8 in memory: the one place where text that
// crosses a GBK file boundary is converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gbk {
// nullopt when the input is not valid UTF-8 or holds a character GBK lacks.
std::optional<std::string> from_utf8(std::string_view utf8);
// nullopt when the input is not valid GBK.
std::optional<std::string> to_utf8(std::string_view gbk);
}  // namespace gbk
