// Bitmap files (.bmp): the one decoder of the layer, for files on disk
// (LoadImage with LR_LOADFROMFILE, bitmap files registered by number) and
// for bitmap files in memory (the controls' bitmap resources).
#include "platform/resources.h"

#include "gdi.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr std::size_t FILE_HEADER = 14;
constexpr std::size_t INFO_HEADER = 40;
constexpr LONG MAX_SIDE = 32768;

std::uint32_t u32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t u16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

HBITMAP platform_load_bmp(const BYTE* file, std::size_t size) {
  // File header (14 bytes), then at least a 40-byte info header.
  if (file == nullptr || size < FILE_HEADER + INFO_HEADER || file[0] != 'B' || file[1] != 'M') return nullptr;
  const std::uint32_t bits_offset = u32(&file[10]);
  const std::uint32_t header_size = u32(&file[14]);
  if (header_size < INFO_HEADER || FILE_HEADER + std::uint64_t(header_size) > size || u16(&file[26]) != 1)
    return nullptr;
  BITMAPINFOHEADER h;
  h.biWidth = static_cast<LONG>(u32(&file[18]));
  h.biHeight = static_cast<LONG>(u32(&file[22]));
  h.biPlanes = 1;
  h.biBitCount = u16(&file[28]);
  h.biCompression = u32(&file[30]);
  h.biClrUsed = u32(&file[46]);
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > MAX_SIDE || h.biHeight > MAX_SIDE || h.biHeight < -MAX_SIDE)
    return nullptr;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return nullptr;
  }
  int colours = 0;
  if (h.biBitCount <= 8) {
    // The count is unsigned on disk: compared before it becomes an int, so a
    // huge one cannot turn negative and shrink the table's size.
    const std::uint32_t count = h.biClrUsed != 0 ? h.biClrUsed : 1u << h.biBitCount;
    if (count > 256 || count > (1u << h.biBitCount)) return nullptr;
    colours = static_cast<int>(count);
  }
  const int masks = h.biCompression == BI_BITFIELDS ? 3 : 0;
  const std::size_t table = FILE_HEADER + std::size_t(header_size);
  const std::size_t table_bytes = std::size_t(colours) * 4 + std::size_t(masks) * 4;
  if (table + table_bytes > size) return nullptr;
  const std::size_t stride = ((std::size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const std::size_t image = stride * std::size_t(std::abs(h.biHeight));
  // The pixels follow the colour table and end within the file.
  if (bits_offset < table + table_bytes || std::uint64_t(bits_offset) + image > size) return nullptr;
  std::vector<BYTE> info_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  std::memcpy(info_bytes.data(), &h, sizeof h);
  std::memcpy(info_bytes.data() + sizeof h, &file[table], table_bytes);
  auto* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
  if (colours > 0) info->bmiHeader.biClrUsed = static_cast<DWORD>(colours);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr) return nullptr;
  std::memcpy(bits, &file[bits_offset], image);
  // The pixels were written behind the section's back: read them in.
  auto b = ui_detail::object_as<ui_detail::bitmap_object>(reinterpret_cast<HGDIOBJ>(dib));
  std::lock_guard lock(b->mutex);
  b->load_from_dib();
  return dib;
}

HBITMAP platform_load_bmp_file(const char* path) {
  if (path == nullptr) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform_load_bmp(file.data(), file.size());
}
