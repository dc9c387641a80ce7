// Byte-level reading, building and editing of fixture files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "zarvtest/files.h"

namespace zarvtest {

inline void put_le32(bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
inline std::uint32_t get_le32(const bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
inline void append_le32(bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void append_le16(bytes& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
inline void append_str(bytes& b, const char* s) {
  for (; *s; ++s) b.push_back(std::uint8_t(*s));
}

// The offset of the first `what` at or after `from`; npos when there is none.
inline std::size_t find(const bytes& b, const std::string& what, std::size_t from = 0) {
  for (std::size_t i = from; i + what.size() <= b.size(); ++i)
    if (std::equal(what.begin(), what.end(), b.begin() + static_cast<long>(i))) return i;
  return std::string::npos;
}

// FNV-1a (64 bits) of the bytes, going on from `hash`: a short fingerprint
// of a test's output, to pin results that must not change.
constexpr std::uint64_t FNV_START = 0xcbf29ce484222325u;
inline std::uint64_t fnv1a(const void* data, std::size_t n, std::uint64_t hash = FNV_START) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3u;
  return hash;
}

}  // namespace zarvtest
