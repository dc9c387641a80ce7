// Copying a text into a caller's fixed-size buffer, as the Win32 calls do.
#pragma once

#include "platform/wintypes.h"

#include <string_view>

namespace platform_detail {
// The longest prefix of `text` that fits in `max_bytes` bytes without cutting
// a UTF-8 character in two.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);
// Copies as much of `text` as fits in size-1 bytes (at a character boundary)
// and zero-terminates it; returns the number of bytes copied. Nothing is
// written when size is 0.
DWORD copy_to_buffer(std::string_view text, LPSTR buffer, DWORD size);
}  // namespace platform_detail
