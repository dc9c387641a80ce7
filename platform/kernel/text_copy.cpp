#include "text_copy.h"

#include <cstring>

namespace platform_detail {

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the character
  // that would be cut.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

DWORD copy_to_buffer(std::string_view text, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  std::string_view part = utf8_prefix(text, size - 1);
  std::memcpy(buffer, part.data(), part.size());
  buffer[part.size()] = '\0';
  return static_cast<DWORD>(part.size());
}

}  // namespace platform_detail
