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
// A stored text that is GBK by its format but that an older writer may have
// left as UTF-8. Taken as UTF-8 when it is valid UTF-8 with a character
// beyond ASCII and either is no valid GBK or holds a character of three or
// four UTF-8 bytes (CJK, their punctuation, full-width forms): GB2312 text
// never forms those, while a UTF-8 Chinese text always does. Otherwise GBK;
// nullopt when it is neither.
std::optional<std::string> stored_to_utf8(std::string_view stored);
}  // namespace gbk
