#include "effects/palette_bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

// clang-format off
const std::uint32_t STD_PALETTE_256[256] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0xC0DCC0, 0xA6CAF0, 0xFFF0D4, 0xFFE2B1, 0xFFD48E, 0xFFC66B, 0xFFB848, 0xFFAA25,
    0xFFAA00, 0xDC9200, 0xB97A00, 0x966200, 0x734A00, 0x503200, 0xFFE3D4, 0xFFC7B1,
    0xFFAB8E, 0xFF8F6B, 0xFF7348, 0xFF5725, 0xFF5500, 0xDC4900, 0xB93D00, 0x963100,
    0x732500, 0x501900, 0xFFD4D4, 0xFFB1B1, 0xFF8E8E, 0xFF6B6B, 0xFF4848, 0xFF2525,
    0xFE0000, 0xDC0000, 0xB90000, 0x960000, 0x730000, 0x500000, 0xFFD4E3, 0xFFB1C7,
    0xFF8EAB, 0xFF6B8F, 0xFF4873, 0xFF2557, 0xFF0055, 0xDC0049, 0xB9003D, 0x960031,
    0x730025, 0x500019, 0xFFD4F0, 0xFFB1E2, 0xFF8ED4, 0xFF6BC6, 0xFF48B8, 0xFF25AA,
    0xFF00AA, 0xDC0092, 0xB9007A, 0x960062, 0x73004A, 0x500032, 0xFFD4FF, 0xFFB1FF,
    0xFF8EFF, 0xFF6BFF, 0xFF48FF, 0xFF25FF, 0xFE00FE, 0xDC00DC, 0xB900B9, 0x960096,
    0x730073, 0x500050, 0xF0D4FF, 0xE2B1FF, 0xD48EFF, 0xC66BFF, 0xB848FF, 0xAA25FF,
    0xAA00FF, 0x9200DC, 0x7A00B9, 0x620096, 0x4A0073, 0x320050, 0xE3D4FF, 0xC7B1FF,
    0xAB8EFF, 0x8F6BFF, 0x7348FF, 0x5725FF, 0x5500FF, 0x4900DC, 0x3D00B9, 0x310096,
    0x250073, 0x190050, 0xD4D4FF, 0xB1B1FF, 0x8E8EFF, 0x6B6BFF, 0x4848FF, 0x2525FF,
    0x0000FE, 0x0000DC, 0x0000B9, 0x000096, 0x000073, 0x000050, 0xD4E3FF, 0xB1C7FF,
    0x8EABFF, 0x6B8FFF, 0x4873FF, 0x2557FF, 0x0055FF, 0x0049DC, 0x003DB9, 0x003196,
    0x002573, 0x001950, 0xD4F0FF, 0xB1E2FF, 0x8ED4FF, 0x6BC6FF, 0x48B8FF, 0x25AAFF,
    0x00AAFF, 0x0092DC, 0x007AB9, 0x006296, 0x004A73, 0x003250, 0xD4FFFF, 0xB1FFFF,
    0x8EFFFF, 0x6BFFFF, 0x48FFFF, 0x25FFFF, 0x00FEFE, 0x00DCDC, 0x00B9B9, 0x009696,
    0x007373, 0x005050, 0xD4FFF0, 0xB1FFE2, 0x8EFFD4, 0x6BFFC6, 0x48FFB8, 0x25FFAA,
    0x00FFAA, 0x00DC92, 0x00B97A, 0x009662, 0x00734A, 0x005032, 0xD4FFE3, 0xB1FFC7,
    0x8EFFAB, 0x6BFF8F, 0x48FF73, 0x25FF57, 0x00FF55, 0x00DC49, 0x00B93D, 0x009631,
    0x007325, 0x005019, 0xD4FFD4, 0xB1FFB1, 0x8EFF8E, 0x6BFF6B, 0x48FF48, 0x25FF25,
    0x00FE00, 0x00DC00, 0x00B900, 0x009600, 0x007300, 0x005000, 0xE3FFD4, 0xC7FFB1,
    0xABFF8E, 0x8FFF6B, 0x73FF48, 0x57FF25, 0x55FF00, 0x49DC00, 0x3DB900, 0x319600,
    0x257300, 0x195000, 0xF0FFD4, 0xE2FFB1, 0xD4FF8E, 0xC6FF6B, 0xB8FF48, 0xAAFF25,
    0xAAFF00, 0x92DC00, 0x7AB900, 0x629600, 0x4A7300, 0x325000, 0xFFFFD4, 0xFFFFB1,
    0xFFFF8E, 0xFFFF6B, 0xFFFF48, 0xFFFF25, 0xFEFE00, 0xDCDC00, 0xB9B900, 0x969600,
    0x737300, 0x505000, 0xF2F2F2, 0xE6E6E6, 0xDADADA, 0xCECECE, 0xC2C2C2, 0xB6B6B6,
    0xAAAAAA, 0x9E9E9E, 0x929292, 0x868686, 0x7A7A7A, 0x6E6E6E, 0x626262, 0x565656,
    0x4A4A4A, 0x3E3E3E, 0x323232, 0x262626, 0x1A1A1A, 0x0E0E0E, 0xFFFBF0, 0xA0A0A4,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
// clang-format on

namespace {

const std::uint32_t STD_PALETTE_16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

RGBQUAD quad_of_rrggbb(std::uint32_t v) {
  return RGBQUAD{static_cast<BYTE>(v & 0xFF), static_cast<BYTE>((v >> 8) & 0xFF), static_cast<BYTE>((v >> 16) & 0xFF),
                 0};
}

DWORD colour_of_quad(const RGBQUAD& q) { return q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16); }

unsigned round_depth(unsigned bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

// The nearest palette entry as get_nearest_index finds it (smallest squared
// distance, the lower index on a tie), found quickly for whole pictures:
// entries are ordered by green and the search stops once the green
// difference alone exceeds the best distance.
class nearest_finder {
public:
  nearest_finder(const RGBQUAD* palette, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      entries_.push_back({palette[i].rgbGreen, palette[i].rgbRed, palette[i].rgbBlue, i});
    std::sort(entries_.begin(), entries_.end(),
              [](const entry& a, const entry& b) { return a.g < b.g || (a.g == b.g && a.index < b.index); });
  }
  unsigned find(DWORD colour) const {
    const int b = colour & 0xFF, g = (colour >> 8) & 0xFF, r = (colour >> 16) & 0xFF;
    long best = 200000;
    unsigned best_index = 0;
    const auto start =
        std::lower_bound(entries_.begin(), entries_.end(), g, [](const entry& e, int v) { return e.g < v; });
    auto consider = [&](const entry& e) {
      const long dr = e.r - r, dg = e.g - g, db = e.b - b;
      const long d = dr * dr + dg * dg + db * db;
      if (d < best || (d == best && e.index < best_index)) best = d, best_index = e.index;
    };
    for (auto it = start; it != entries_.end() && long(it->g - g) * (it->g - g) <= best; ++it) consider(*it);
    for (auto it = start; it != entries_.begin();) {
      --it;
      if (long(it->g - g) * (it->g - g) > best) break;
      consider(*it);
    }
    return best_index;
  }

private:
  struct entry {
    int g, r, b;
    unsigned index;
  };
  std::vector<entry> entries_;
};

}  // namespace

Cpalettebitmap::Cpalettebitmap(int type) { reset_info(type); }

Cpalettebitmap::~Cpalettebitmap() { destroy(); }

void Cpalettebitmap::reset_info(int type) {
  info = palette_info_rec{};
  info.image_type = type;
  header = BITMAPINFOHEADER{};
  header.biSize = 40;
}

BITMAPINFOHEADER* Cpalettebitmap::create(unsigned width, int height, unsigned bits, int type) {
  free_block();
  if (width == 0 || height <= 0 || width > 0x7FFFFFFF) return nullptr;
  bits = round_depth(bits);
  const unsigned long long stride =
      bits == 24 ? ((3ull * width + 3) & ~3ull) : ((static_cast<unsigned long long>(width) * bits + 31) / 32) * 4;
  const unsigned colours = bits == 24 ? 0 : 1u << bits;
  const unsigned long long image = stride * static_cast<unsigned long long>(height);
  if (image > 0x7FFFFFFF) return nullptr;
  block = new (std::nothrow) BYTE[40 + colours * 4 + image]();
  if (!block) return nullptr;
  info.image_type = type;
  info.stride = static_cast<DWORD>(stride);
  info.colour_type = bits == 24 ? 2 : 1;
  info.borrowed = false;
  header = BITMAPINFOHEADER{};
  header.biSize = 40;
  header.biWidth = static_cast<LONG>(width);
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(image);
  header.biClrUsed = colours;
  std::memcpy(block, &header, sizeof header);
  info.pixels = block + 40 + colours * 4;
  return reinterpret_cast<BITMAPINFOHEADER*>(block);
}

BITMAPINFOHEADER* Cpalettebitmap::create_from_bits(unsigned width, int height, unsigned, const void* pixels,
                                                   unsigned bytes) {
  reset_info(0);
  BITMAPINFOHEADER* h = create(width, height, 24, 0);
  if (h && pixels) std::memcpy(info.pixels, pixels, std::min<std::size_t>(bytes, header.biSizeImage));
  return h;
}

void Cpalettebitmap::destroy() {
  if (!info.borrowed) delete[] block;
  block = nullptr;
  info.pixels = nullptr;
}

void Cpalettebitmap::free_block() {
  delete[] block;
  block = nullptr;
  info.pixels = nullptr;
}

void Cpalettebitmap::copy_info(const Cpalettebitmap& other) {
  if (block) return;
  info = other.info;
  info.pixels = nullptr;
}

void Cpalettebitmap::transfer(Cpalettebitmap& other) {
  if (&other == this) return;
  free_block();
  block = other.block;
  info = other.info;
  header = other.header;
  other.block = nullptr;
  other.info.pixels = nullptr;
  other.header = BITMAPINFOHEADER{};
  other.header.biSize = 40;
}

RGBQUAD* Cpalettebitmap::palette() const {
  if (!block || header.biClrUsed == 0) return nullptr;
  return reinterpret_cast<RGBQUAD*>(block + 40);
}

void Cpalettebitmap::set_palette(const RGBQUAD* entries, int count) {
  RGBQUAD* p = palette();
  if (!p || !entries || count <= 0) return;
  std::copy_n(entries, std::min<unsigned>(static_cast<unsigned>(count), header.biClrUsed), p);
}

void Cpalettebitmap::set_palette_index(unsigned index, BYTE red, BYTE green, BYTE blue) {
  RGBQUAD* p = palette();
  index %= 256;
  if (p && index < header.biClrUsed) p[index] = RGBQUAD{blue, green, red, 0};
}

DWORD Cpalettebitmap::get_palette_colour(unsigned index) const {
  const RGBQUAD* p = palette();
  if (!p || index >= header.biClrUsed) return 0;
  return colour_of_quad(p[index]);
}

void Cpalettebitmap::set_std_palette() {
  RGBQUAD* p = palette();
  if (!p) return;
  if (depth() == 4)
    for (int i = 0; i < 16; ++i) p[i] = quad_of_rrggbb(STD_PALETTE_16[i]);
  else if (depth() == 8)
    for (int i = 0; i < 256; ++i) p[i] = quad_of_rrggbb(STD_PALETTE_256[i]);
}

void Cpalettebitmap::set_clr_important(unsigned n) {
  if (n == 0 || n > 256) {
    header.biClrImportant = 0;
  } else {
    switch (depth()) {
      case 1: header.biClrImportant = std::min(n, 2u); break;
      case 4: header.biClrImportant = std::min(n, 16u); break;
      case 8: header.biClrImportant = n; break;
      default: header.biClrImportant = 0; break;
    }
  }
  if (block) reinterpret_cast<BITMAPINFOHEADER*>(block)->biClrImportant = header.biClrImportant;
}

unsigned Cpalettebitmap::get_pixel_index(long x, long y) const {
  if (!block || !inside(x, y)) return info.background_index >= 0 ? static_cast<unsigned>(info.background_index) : 0;
  const BYTE* row = info.pixels + static_cast<std::size_t>(y) * info.stride;
  switch (depth()) {
    case 8: return row[x];
    case 4: return (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    default: return 0;
  }
}

void Cpalettebitmap::set_pixel_index(long x, long y, unsigned index) {
  if (!block || !inside(x, y)) return;
  BYTE* row = info.pixels + static_cast<std::size_t>(y) * info.stride;
  switch (depth()) {
    case 8: row[x] = static_cast<BYTE>(index); break;
    case 4: {
      BYTE& b = row[x / 2];
      b = (x % 2 == 0) ? static_cast<BYTE>((b & 0x0F) | ((index & 0x0F) << 4))
                       : static_cast<BYTE>((b & 0xF0) | (index & 0x0F));
      break;
    }
    case 1: {
      BYTE& b = row[x / 8];
      const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
      b = (index & 1) ? (b | bit) : (b & ~bit);
      break;
    }
    default: break;
  }
}

DWORD Cpalettebitmap::get_pixel_colour(long x, long y) const {
  if (!block || !inside(x, y)) return info.background_index >= 0 ? get_palette_colour(info.background_index) : 0;
  if (depth() == 24) {
    const BYTE* p = info.pixels + static_cast<std::size_t>(y) * info.stride + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  return get_palette_colour(get_pixel_index(x, y));
}

void Cpalettebitmap::set_pixel_colour(long x, long y, DWORD colour) {
  if (!block || !inside(x, y)) return;
  if (depth() == 24) {
    BYTE* p = info.pixels + static_cast<std::size_t>(y) * info.stride + 3 * x;
    p[0] = colour & 0xFF;
    p[1] = (colour >> 8) & 0xFF;
    p[2] = (colour >> 16) & 0xFF;
    return;
  }
  set_pixel_index(x, y, get_nearest_index(colour));
}

unsigned Cpalettebitmap::get_nearest_index(DWORD colour) const {
  const RGBQUAD* p = palette();
  if (!p) return 0;
  const unsigned n = header.biClrImportant ? std::min(header.biClrImportant, header.biClrUsed) : header.biClrUsed;
  const int b = colour & 0xFF, g = (colour >> 8) & 0xFF, r = (colour >> 16) & 0xFF;
  long best = 200000;
  unsigned index = 0;
  for (unsigned i = 0; i < n; ++i) {
    const long db = p[i].rgbBlue - b, dg = p[i].rgbGreen - g, dr = p[i].rgbRed - r;
    const long d = db * db + dg * dg + dr * dr;
    if (d == 0) return i;
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

bool Cpalettebitmap::decrease_bpp(unsigned bits, bool error_diffusion, const RGBQUAD* pal, unsigned important) {
  if (!block || bits > static_cast<unsigned>(depth())) return false;
  if (bits == static_cast<unsigned>(depth()) &&
      (important == 0 || (header.biClrImportant != 0 && header.biClrImportant < important)))
    return true;
  const int old_depth = depth();
  Cpalettebitmap tmp;
  tmp.info = info;
  tmp.info.pixels = nullptr;
  tmp.info.borrowed = false;
  if (!tmp.create(static_cast<unsigned>(width()), height(), bits, info.image_type)) return false;
  if (important) tmp.set_clr_important(important);
  switch (tmp.depth()) {
    case 1:
      if (pal) {
        tmp.set_palette(pal, 2);
      } else {
        tmp.set_palette_index(0, 0, 0, 0);
        tmp.set_palette_index(1, 255, 255, 255);
      }
      break;
    case 4:
    case 8:
      if (pal)
        tmp.set_palette(pal, tmp.depth() == 4 ? 16 : 256);
      else
        tmp.set_std_palette();
      break;
    default: return false;
  }
  const int W = width(), H = height();
  const unsigned used =
      tmp.header.biClrImportant ? std::min(tmp.header.biClrImportant, tmp.header.biClrUsed) : tmp.header.biClrUsed;
  const nearest_finder nearest(tmp.palette(), used);
  for (int y = 0; y < H && !std::atomic_ref<LONG>(info.cancel).load(); ++y) {
    std::atomic_ref<LONG>(info.progress).store(static_cast<LONG>(static_cast<long long>(y) * 100 / H));
    for (int x = 0; x < W; ++x) {
      const DWORD c = get_pixel_colour(x, y);
      tmp.set_pixel_index(x, y, nearest.find(c));
      if (!error_diffusion) continue;
      const DWORD q = tmp.get_pixel_colour(x, y);
      int e[3];
      for (int k = 0; k < 3; ++k)
        e[k] = static_cast<int>((c >> (8 * k)) & 0xFF) - static_cast<int>((q >> (8 * k)) & 0xFF);
      auto spread = [&](int px, int py, int weight) {
        if (!inside(px, py)) return;
        const DWORD v = get_pixel_colour(px, py);
        DWORD out = 0;
        for (int k = 0; k < 3; ++k) {
          const int ch = static_cast<int>((v >> (8 * k)) & 0xFF) + weight * e[k] / 16;
          out |= static_cast<DWORD>(std::clamp(ch, 0, 255)) << (8 * k);
        }
        set_pixel_colour(px, py, out);
      };
      spread(x + 1, y, 7);
      spread(x - 1, y + 1, 2);
      spread(x, y + 1, 4);
      spread(x + 1, y + 1, 1);
    }
  }
  if (old_depth == 1) {
    tmp.set_palette_index(0, 0, 0, 0);
    tmp.set_palette_index(1, 255, 255, 255);
  }
  transfer(tmp);
  return true;
}
