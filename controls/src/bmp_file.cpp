#include "controls/bmp_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "bytes/byte_order.h"

namespace {

constexpr std::size_t FILE_HEADER = 14;
constexpr std::int64_t MAX_PIXELS = 16384LL * 16384;

// Colour-table entries of a header: the colour count, or all 2^bits for 8 bits or less.
std::uint32_t palette_entries(const BYTE* info) {
  const unsigned bits = read_le16(info + 14);
  if (bits > 8) return 0;
  const std::uint32_t used = read_le32(info + 32);
  return used != 0 ? used : (1u << bits);
}

}  // namespace

std::vector<BYTE> bmp_file_from_resource(const std::vector<BYTE>& dib) {
  if (dib.size() < 40) return {};
  std::vector<BYTE> file(FILE_HEADER + dib.size());
  file[0] = 'B';
  file[1] = 'M';
  write_le32(file.data() + 2, std::uint32_t(file.size()));
  write_le32(file.data() + 6, 0);
  // The pixels follow the header and the colour table that the header
  // announces (its colour count, when it gives one).
  const std::uint64_t offset = FILE_HEADER + std::uint64_t(read_le32(dib.data())) + 4ull * palette_entries(dib.data());
  write_le32(file.data() + 10, std::uint32_t(std::min<std::uint64_t>(offset, 0xFFFFFFFFu)));
  std::copy(dib.begin(), dib.end(), file.begin() + FILE_HEADER);
  return file;
}

std::optional<bmp_picture> bmp_decode(const BYTE* data, std::size_t size) {
  if (data == nullptr || size < FILE_HEADER + 40 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const BYTE* info = data + FILE_HEADER;
  const std::uint32_t header_size = read_le32(info);
  const std::int32_t width = std::int32_t(read_le32(info + 4)), height = std::int32_t(read_le32(info + 8));
  const unsigned bits = read_le16(info + 14);
  const std::uint32_t compression = read_le32(info + 16);
  if (header_size < 40 || header_size > size - FILE_HEADER || read_le16(info + 12) != 1) return std::nullopt;
  if (width <= 0 || height == 0 || height == INT32_MIN || compression != 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  const std::int64_t rows = std::llabs(std::int64_t(height));
  if (std::int64_t(width) * rows > MAX_PIXELS) return std::nullopt;

  const std::uint32_t colours = palette_entries(info);
  if (colours > (1u << std::min(bits, 8u)) && bits <= 8) return std::nullopt;
  const std::uint64_t table = FILE_HEADER + std::uint64_t(header_size);
  if (table + 4ull * colours > size) return std::nullopt;
  const std::uint64_t offset = read_le32(data + 10);
  const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
  if (offset < table + 4ull * colours || offset > size || stride * rows > size - offset) return std::nullopt;

  auto palette = [&](std::uint32_t index) -> COLORREF {
    if (index >= colours) return 0;
    const BYTE* q = data + table + 4 * index;
    return RGB(q[2], q[1], q[0]);
  };
  bmp_picture out;
  out.width = width;
  out.height = int(rows);
  out.pixels.resize(std::size_t(width) * rows);
  for (std::int64_t y = 0; y < rows; ++y) {
    const BYTE* row = data + offset + stride * std::uint64_t(height > 0 ? rows - 1 - y : y);
    COLORREF* dst = out.pixels.data() + std::size_t(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      switch (bits) {
        case 1: dst[x] = palette((row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: dst[x] = palette((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF); break;
        case 8: dst[x] = palette(row[x]); break;
        case 16: {
          const unsigned v = read_le16(row + 2 * x);
          auto five = [](unsigned c) { return BYTE((c << 3) | (c >> 2)); };
          dst[x] = RGB(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
          break;
        }
        case 24: dst[x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: dst[x] = RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
      }
    }
  }
  return out;
}
