// Fixed-width fields of file and stream layouts, read from and written to
// byte buffers in little- or big-endian order. The caller makes sure the
// bytes are there: these helpers check no bounds.
#pragma once

#include <cstdint>

// ---- little-endian -----------------------------------------------------------------

constexpr std::uint16_t read_le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
constexpr std::uint32_t read_le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
// Two's-complement fields (PCM samples, signed record members).
constexpr std::int16_t read_le16_signed(const std::uint8_t* p) { return static_cast<std::int16_t>(read_le16(p)); }
constexpr std::int32_t read_le32_signed(const std::uint8_t* p) { return static_cast<std::int32_t>(read_le32(p)); }

constexpr void write_le16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void write_le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- big-endian --------------------------------------------------------------------

constexpr std::uint16_t read_be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
constexpr std::uint32_t read_be24(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]};
}
constexpr std::uint32_t read_be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | read_be24(p + 1); }

constexpr void write_be16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
constexpr void write_be24(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * (2 - i)));
}
constexpr void write_be32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}
