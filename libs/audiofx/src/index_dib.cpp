/*
 * Builds a palette bitmap in one contiguous byte block and paints it through GDI. Creating it lays
 * out the block and fixes the row width and palette size that the pixel, palette and copy calls
 * rely on. Drawing copies the rows into a DIB section, which is kept with its memory DC until the
 * bitmap is destroyed or created anew. On an empty bitmap the pixel and palette calls do nothing
 * or return zero.
 */
#include "index_dib.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int HEADER_BYTES = 40;
// The largest side we make: faces are button-sized, and a side this long
// keeps every size computation far inside 32 bits.
constexpr int MAX_SIDE = 16384;
}  // namespace

Cindexdib::~Cindexdib() { destroy(); }

BYTE* Cindexdib::create(int width, int height, std::uint16_t bits_per_pixel) {
  destroy();
  // The old picture is already gone here, so a refused size leaves the bitmap empty.
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return nullptr;
  header_ = BITMAPINFOHEADER{};
  header_.biWidth = width;
  header_.biHeight = height;
  header_.biBitCount = bits_per_pixel;
  // Rows are padded to whole 32-bit words: 10 pixels of 8 bits are 80 bits, which take 3 words or
  // 12 bytes.
  line_width_ = ((width * bits_per_pixel + 31) / 32) * 4;
  header_.biSizeImage = DWORD(line_width_) * DWORD(height);
  palette_entries_ = bits_per_pixel == 1 ? 2 : bits_per_pixel == 4 ? 16 : bits_per_pixel == 8 ? 256 : 0;
  // size() reads biSizeImage and palette_entries_, so both must be set before this.
  block_.assign(size(), 0);
  std::memcpy(block_.data(), &header_, HEADER_BYTES);
  // This is the address of the header; the pixels start at bits().
  return block_.data();
}

std::size_t Cindexdib::size() const { return std::size_t(palette_entries_) * 4 + header_.biSizeImage + HEADER_BYTES; }

RGBQUAD* Cindexdib::palette() {
  return block_.empty() ? nullptr : reinterpret_cast<RGBQUAD*>(block_.data() + HEADER_BYTES);
}

BYTE* Cindexdib::bits() { return block_.empty() ? nullptr : block_.data() + HEADER_BYTES + palette_entries_ * 4; }
const BYTE* Cindexdib::bits() const {
  return block_.empty() ? nullptr : block_.data() + HEADER_BYTES + palette_entries_ * 4;
}

void Cindexdib::set_palette_entry(BYTE index, BYTE red, BYTE green, BYTE blue) {
  if (palette() == nullptr || index >= palette_entries_) return;
  palette()[index] = RGBQUAD{blue, green, red, 0};
}

RGBQUAD Cindexdib::palette_entry(int index) const {
  if (block_.empty() || index < 0 || index >= palette_entries_) return RGBQUAD{};
  RGBQUAD q;
  std::memcpy(&q, block_.data() + HEADER_BYTES + index * 4, 4);
  return q;
}

void Cindexdib::blend_palette(COLORREF colour, int percent) {
  percent = std::clamp(percent, 0, 100);
  // Integer division rounds down: an entry of 100 moved 25 percent towards 200 gives (5000 + 7500)
  // / 100 = 125.
  auto blend = [percent](int towards, BYTE entry) { return BYTE((towards * percent + entry * (100 - percent)) / 100); };
  for (int i = 0; i < palette_entries_; ++i) {
    RGBQUAD& q = palette()[i];
    q.rgbRed = blend(GetRValue(colour), q.rgbRed);
    q.rgbGreen = blend(GetGValue(colour), q.rgbGreen);
    q.rgbBlue = blend(GetBValue(colour), q.rgbBlue);
  }
}

// The value fills whole bytes, not pixels: with 4 bits a pixel, 0x33 sets every pixel to 3.
void Cindexdib::clear(BYTE value) {
  if (BYTE* b = bits()) std::memset(b, value, header_.biSizeImage);
}

void Cindexdib::set_pixel(int x, int y, BYTE index) {
  if (palette_entries_ == 0 || x < 0 || y < 0 || x >= width() || y >= height()) return;
  // Rows are stored bottom-up, so in a bitmap 4 high y = 0 is stored row 3.
  BYTE* row = bits() + std::size_t(height() - 1 - y) * line_width_;
  switch (header_.biBitCount) {
    case 8: row[x] = index; break;
    case 4: {
      BYTE& b = row[x / 2];
      // The even pixel of a pair is the high nibble; the other nibble must survive the write.
      b = x % 2 == 0 ? BYTE((b & 0x0F) | (index << 4)) : BYTE((b & 0xF0) | (index & 0x0F));
      break;
    }
    default: {
      // The leftmost pixel is the top bit: x = 10 is mask 0x20 in byte 1.
      const BYTE mask = BYTE(0x80 >> (x % 8));
      row[x / 8] = (index & 1) != 0 ? BYTE(row[x / 8] | mask) : BYTE(row[x / 8] & ~mask);
      break;
    }
  }
}

BYTE Cindexdib::pixel(int x, int y) const {
  if (palette_entries_ == 0 || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  const BYTE* row = bits() + std::size_t(height() - 1 - y) * line_width_;
  switch (header_.biBitCount) {
    case 8: return row[x];
    case 4: return x % 2 == 0 ? BYTE(row[x / 2] >> 4) : BYTE(row[x / 2] & 0x0F);
    default: return (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 1 : 0;
  }
}

std::size_t Cindexdib::copy_from(const Cindexdib& other) {
  if (other.empty() || create(other.width(), other.height(), other.header_.biBitCount) == nullptr) return 0;
  std::memcpy(block_.data(), other.block_.data(), block_.size());
  return block_.size();
}

void Cindexdib::draw(HDC target, int x, int y) {
  if (block_.empty()) return;
  if (section_ == nullptr) {
    // The section takes its colours from the block only here, so the palette must be final before
    // the first draw; later draws refresh the pixels alone.
    section_ = CreateDIBSection(target, reinterpret_cast<const BITMAPINFO*>(block_.data()), DIB_RGB_COLORS,
                                &section_bits_, nullptr, 0);
    if (section_ == nullptr || section_bits_ == nullptr) {
      drop_section();
      return;
    }
  }
  std::memcpy(section_bits_, bits(), header_.biSizeImage);
  if (memory_dc_ == nullptr) memory_dc_ = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(memory_dc_, reinterpret_cast<HGDIOBJ>(section_));
  BitBlt(target, x, y, width(), height(), memory_dc_, 0, 0, SRCCOPY);
  // Deselects the section, since GDI does not delete a bitmap that is still selected into a DC.
  SelectObject(memory_dc_, old);
}

void Cindexdib::drop_section() {
  if (section_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(section_));
  section_ = nullptr;
  section_bits_ = nullptr;
}

void Cindexdib::destroy() {
  if (memory_dc_ != nullptr) DeleteDC(memory_dc_);
  memory_dc_ = nullptr;
  drop_section();
  block_.clear();
  header_ = BITMAPINFOHEADER{};
  line_width_ = 0;
  palette_entries_ = 0;
}
