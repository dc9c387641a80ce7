#include "controls/bmp_file.h"

#include "platform/resources.h"

#include <algorithm>
#include <cstdint>

#include "bytes/byte_order.h"

namespace {

constexpr std::size_t FILE_HEADER = 14;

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
  HBITMAP bitmap = platform_load_bmp(data, size);
  if (bitmap == nullptr) return std::nullopt;
  std::optional<bmp_picture> out;
  BITMAP b;
  if (GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), sizeof b, &b) != 0) {
    // Read back as 32-bit rows, top row first: 0x00RRGGBB each.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = b.bmWidth;
    info.bmiHeader.biHeight = -b.bmHeight;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> rows(std::size_t(b.bmWidth) * b.bmHeight);
    if (GetDIBits(nullptr, bitmap, 0, UINT(b.bmHeight), rows.data(), &info, DIB_RGB_COLORS) == b.bmHeight) {
      out.emplace();
      out->width = b.bmWidth;
      out->height = b.bmHeight;
      out->pixels.reserve(rows.size());
      for (DWORD v : rows) out->pixels.push_back(RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v)));
    }
  }
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  return out;
}
