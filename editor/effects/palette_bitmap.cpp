/*
 * Keeps a packed DIB of 1, 4, 8 or 24 bits in one block (header, palette, rows) and reduces it to
 * fewer colours. create allocates the block, and the palette and pixel methods work inside it,
 * while a second copy of the header lives in the object. decrease_bpp fills a temporary object
 * through reduce_24 or reduce_indexed, which ask nearest_colour_finder for the entry of each
 * pixel, and then takes over its block with transfer. Colours travel as numbers with blue in the
 * lowest byte, then green, then red.
 */
#include "effects/palette_bitmap.h"

#include "effects/nearest_colour.h"

#include <emmintrin.h>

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

// The table values are written red first, so 0x800000 becomes a quad with red 0x80 and green and
// blue 0.
RGBQUAD quad_of_rrggbb(std::uint32_t v) {
  return RGBQUAD{static_cast<BYTE>(v & 0xFF), static_cast<BYTE>((v >> 8) & 0xFF), static_cast<BYTE>((v >> 16) & 0xFF),
                 0};
}

DWORD colour_of_quad(const RGBQUAD& q) { return q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16); }

// Rounds up to the next depth that create can lay out: 0 gives 1, 5 gives 8, and everything above
// 8 gives 24.
unsigned round_depth(unsigned bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

// The index store of the 1, 4 and 8-bit rows: 8 bits a byte, 4 bits high
// nibble first, 1 bit most significant bit first.
void store_index(BYTE* row, int depth, long x, unsigned index) {
  // Below 8 bits a byte is shared by several pixels, so the masks keep the neighbours' bits. At
  // depth 4, x = 3 writes the low nibble of row[1] and leaves pixel 2 in the high one. Other
  // depths store nothing.
  switch (depth) {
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

BYTE clamp_channel(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

struct pixel_channels {
  int blue, green, red;
};

// The current and the next row of a picture under error diffusion, each
// pixel as four 16-bit lanes (blue, green, red, 0) with one spare pixel on
// both sides, so that the shares of the edge pixels land in the spares.
// The error of a pixel against its palette entry goes 7/16 to the right,
// 2/16 to the lower left, 4/16 below and 1/16 to the lower right, each
// share truncated toward zero and each sum limited to 0 .. 255.
class error_rows {
public:
  // Both rows start as zeros, spares included. Palette slots past the given entries stay zero, and
  // an index handed to diffuse must be below 256.
  error_rows(int width, const RGBQUAD* palette, unsigned entries)
      : width_(width), rows_{std::vector<std::int16_t>(4 * (width + 2)), std::vector<std::int16_t>(4 * (width + 2))} {
    for (unsigned i = 0; i < std::min(entries, 256u); ++i)
      palette_[i] = _mm_setr_epi16(palette[i].rgbBlue, palette[i].rgbGreen, palette[i].rgbRed, 0, 0, 0, 0, 0);
  }
  // The offset of 4 lanes skips the left spare, so pixel -1 is a valid place to write to.
  std::int16_t* first_row() { return rows_[turn_].data() + 4; }
  std::int16_t* next() { return rows_[1 - turn_].data() + 4; }
  // Swaps the roles of the two rows without copying. The row that was next becomes current with
  // the shares it has gathered; the other one holds old values until load overwrites it.
  void advance() { turn_ = 1 - turn_; }

  // Overwrites the pixels of the row, so it must run before any share is added to that row. The
  // fourth lane and the spares are not touched.
  void load(std::int16_t* row, const BYTE* pixels) const {
    for (int x = 0; x < width_; ++x, pixels += 3) {
      row[4 * x] = pixels[0];
      row[4 * x + 1] = pixels[1];
      row[4 * x + 2] = pixels[2];
    }
  }
  // Pixel x of the current row with every share it has received so far.
  __m128i pixel(int x) const { return load_pixel(current() + 4 * x); }
  // The extraction zero-extends each lane, which gives the right value because lanes are kept
  // within 0 .. 255.
  static pixel_channels channels(__m128i p) {
    return {_mm_extract_epi16(p, 0), _mm_extract_epi16(p, 1), _mm_extract_epi16(p, 2)};
  }
  // Sends the error of pixel x (value p, given palette entry index) to its
  // neighbours; returns pixel x + 1 with its share, which the current row
  // need not keep.
  __m128i diffuse(int x, __m128i p, unsigned index) {
    std::int16_t* below = next() + 4 * x;
    // Each lane of the error lies in -255 .. 255, so even the largest weight, 7 * 255 = 1785, fits
    // in 16 bits. The shifts below form the weighted errors, and with_share does the division by
    // 16.
    const __m128i e = _mm_sub_epi16(p, palette_[index]);
    add_share(below - 4, _mm_slli_epi16(e, 1));                               // 2
    add_share(below, _mm_slli_epi16(e, 2));                                   // 4
    add_share(below + 4, e);                                                  // 1
    return with_share(pixel(x + 1), _mm_sub_epi16(_mm_slli_epi16(e, 3), e));  // 7
  }

private:
  std::int16_t* current() const { return const_cast<std::int16_t*>(rows_[turn_].data()) + 4; }
  static __m128i load_pixel(const std::int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
  // value + weighted / 16 (truncated toward zero), limited to 0 .. 255.
  static __m128i with_share(__m128i value, __m128i weighted) {
    // An arithmetic shift alone rounds down, so negative lanes first get 15 added. For -20 the sum
    // is -5 and the shift gives -1, as -20 / 16 does in C++; without the 15 it would give -2.
    const __m128i toward_zero = _mm_and_si128(_mm_srai_epi16(weighted, 15), _mm_set1_epi16(15));
    const __m128i share = _mm_srai_epi16(_mm_add_epi16(weighted, toward_zero), 4);
    return _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(value, share), _mm_setzero_si128()), _mm_set1_epi16(255));
  }
  static void add_share(std::int16_t* to, __m128i weighted) {
    // Loads and stores exactly 8 bytes, one pixel of four lanes, so the neighbours in the row stay
    // as they are.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), with_share(load_pixel(to), weighted));
  }

  int width_;
  std::vector<std::int16_t> rows_[2];
  // Index in rows_ of the current row; the other one is the next row.
  int turn_ = 0;
  __m128i palette_[256] = {};
};

}  // namespace

Cpalettebitmap::Cpalettebitmap(int type) { reset_info(type); }

Cpalettebitmap::~Cpalettebitmap() { destroy(); }

// Clears the description only and leaves block alone; create_from_bits relies on create to release
// the old block afterwards.
void Cpalettebitmap::reset_info(int type) {
  info = palette_info_rec{};
  info.image_type = type;
  header = BITMAPINFOHEADER{};
  header.biSize = 40;
}

// The old block is released first, so it is gone even when the call returns null. A width of 0, a
// height of 0 or less, an image above 0x7FFFFFFF bytes and a failed allocation all give null.
BITMAPINFOHEADER* Cpalettebitmap::create(unsigned width, int height, unsigned bits, int type) {
  free_block();
  if (width == 0 || height <= 0 || width > 0x7FFFFFFF) return nullptr;
  bits = round_depth(bits);
  // Computed in 64 bits so that a large width cannot wrap before the size check. Rows end on a
  // 4-byte boundary: 5 pixels take 16 bytes at 24 bits, and 10 pixels take 8 bytes at 4 bits.
  const unsigned long long stride =
      bits == 24 ? ((3ull * width + 3) & ~3ull) : ((static_cast<unsigned long long>(width) * bits + 31) / 32) * 4;
  const unsigned colours = bits == 24 ? 0 : 1u << bits;
  const unsigned long long image = stride * static_cast<unsigned long long>(height);
  if (image > 0x7FFFFFFF) return nullptr;
  // The trailing parentheses zero the block, so a new picture has index 0 or black everywhere and
  // a black palette.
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
  // From here on the header exists twice. A later change to a field must reach both copies, as
  // set_clr_important does it.
  std::memcpy(block, &header, sizeof header);
  info.pixels = block + 40 + colours * 4;
  return reinterpret_cast<BITMAPINFOHEADER*>(block);
}

// Makes a 24-bit picture whatever depth is passed. The source rows must already be padded to 4
// bytes, since they are copied as one run; surplus bytes are ignored, and a short source leaves
// the rest black.
BITMAPINFOHEADER* Cpalettebitmap::create_from_bits(unsigned width, int height, unsigned, const void* pixels,
                                                   unsigned bytes) {
  reset_info(0);
  BITMAPINFOHEADER* h = create(width, height, 24, 0);
  if (h && pixels) std::memcpy(info.pixels, pixels, std::min<std::size_t>(bytes, header.biSizeImage));
  return h;
}

// A borrowed block is only forgotten, not deleted. Clearing the pointers makes a second call
// harmless.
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

// Does nothing once this object has a block, because info describes that block. The pixel pointer
// is dropped since it points into the other object's memory.
void Cpalettebitmap::copy_info(const Cpalettebitmap& other) {
  if (block) return;
  info = other.info;
  info.pixels = nullptr;
}

// Moves the block instead of copying it. The source must lose its pointer, or both destructors
// would delete the same memory; the check for itself keeps free_block from deleting the block
// about to be taken.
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

// Null for a 24-bit picture too, as create gives it no colours; callers use this as the test for
// an indexed picture.
RGBQUAD* Cpalettebitmap::palette() const {
  if (!block || header.biClrUsed == 0) return nullptr;
  return reinterpret_cast<RGBQUAD*>(block + 40);
}

// Extra entries are ignored, and a shorter list leaves the remaining entries as they were.
void Cpalettebitmap::set_palette(const RGBQUAD* entries, int count) {
  RGBQUAD* p = palette();
  if (!p || !entries || count <= 0) return;
  std::copy_n(entries, std::min<unsigned>(static_cast<unsigned>(count), header.biClrUsed), p);
}

void Cpalettebitmap::set_palette_index(unsigned index, BYTE red, BYTE green, BYTE blue) {
  RGBQUAD* p = palette();
  // The index wraps before it is checked: 257 sets entry 1, while 20 in a 16-colour picture sets
  // nothing.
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

// Zero means that the whole palette takes part in colour searches, and so does a number above 256.
// Other numbers are limited to the palette size: 100 becomes 16 at 4 bits.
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
  // Outside the picture the background index answers if one is set (not negative), otherwise 0.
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
  store_index(info.pixels + static_cast<std::size_t>(y) * info.stride, depth(), x, index);
}

DWORD Cpalettebitmap::get_pixel_colour(long x, long y) const {
  // The background is looked up in the palette, so a 24-bit picture, which has none, gives 0 here.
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
  // An indexed picture can hold only its palette's colours, so reading the pixel back may give
  // another colour than the one set.
  set_pixel_index(x, y, get_nearest_index(colour));
}

unsigned Cpalettebitmap::get_nearest_index(DWORD colour) const {
  const RGBQUAD* p = palette();
  if (!p) return 0;
  const unsigned n = header.biClrImportant ? std::min(header.biClrImportant, header.biClrUsed) : header.biClrUsed;
  const int b = colour & 0xFF, g = (colour >> 8) & 0xFF, r = (colour >> 16) & 0xFF;
  // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
  // accepted whatever the colour. The strict comparison below then keeps the lower index on a tie.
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
  // At the same depth there is work only if fewer important colours are wanted. A picture limited
  // to 16 passes unchanged when 32 are asked for; one with no limit (0) goes on to be reduced.
  if (bits == static_cast<unsigned>(depth()) &&
      (important == 0 || (header.biClrImportant != 0 && header.biClrImportant < important)))
    return true;
  const int old_depth = depth();
  // The result is built beside this picture, which therefore keeps its pixels and palette if a
  // step below fails; tmp frees its own block on the way out.
  Cpalettebitmap tmp;
  tmp.info = info;
  tmp.info.pixels = nullptr;
  tmp.info.borrowed = false;
  if (!tmp.create(static_cast<unsigned>(width()), height(), bits, info.image_type)) return false;
  // Has to follow create, which resets the header, and come before the number of usable entries is
  // worked out.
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
    // A given palette must really hold 16 or 256 entries (2 in the 1-bit case), even when fewer
    // are important, because that many are read from it.
    case 8:
      if (pal)
        tmp.set_palette(pal, tmp.depth() == 4 ? 16 : 256);
      else
        tmp.set_std_palette();
      break;
    // Reached when the wanted depth rounds up to 24, for example 16 for a 24-bit picture.
    default: return false;
  }
  // The same limit as in get_nearest_index, so the finder cannot return an entry beyond the
  // important ones. The palette has to be filled before the finder is given it.
  const unsigned used =
      tmp.header.biClrImportant ? std::min(tmp.header.biClrImportant, tmp.header.biClrUsed) : tmp.header.biClrUsed;
  nearest_colour_finder nearest(tmp.palette(), used);
  if (old_depth == 24)
    reduce_24(tmp, nearest, error_diffusion);
  else
    reduce_indexed(tmp, nearest, error_diffusion);
  if (old_depth == 1) {
    tmp.set_palette_index(0, 0, 0, 0);
    tmp.set_palette_index(1, 255, 255, 255);
  }
  transfer(tmp);
  return true;
}

// A 24-bit picture: the rows are read directly, and the diffused error
// goes into working copies of the current and the next row (this picture
// is replaced by the reduced one at the end, so its own pixels need not
// change). Each neighbour receives its shares in the order in which the
// pixels are visited, each addition limited to 0 .. 255.
void Cpalettebitmap::reduce_24(Cpalettebitmap& out, nearest_colour_finder& nearest, bool error_diffusion) {
  const int W = width(), H = height(), depth_out = out.depth();
  auto source = [this](int y) { return info.pixels + static_cast<std::size_t>(y) * info.stride; };
  auto target = [&out](int y) { return out.info.pixels + static_cast<std::size_t>(y) * out.info.stride; };
  // Cancel and progress are accessed atomically, so another thread may set the one and read the
  // other during the loop. Cancel is looked at between rows; a row once begun is finished.
  auto cancelled = [this] { return std::atomic_ref<LONG>(info.cancel).load() != 0; };
  auto report = [this, H](int y) {
    // The product is formed in 64 bits because y * 100 can exceed an int in a very tall picture.
    // Row 150 of 200 reports 75, and the last row stays below 100.
    std::atomic_ref<LONG>(info.progress).store(static_cast<LONG>(static_cast<long long>(y) * 100 / H));
  };
  if (!error_diffusion) {
    for (int y = 0; y < H && !cancelled(); ++y) {
      report(y);
      const BYTE* p = source(y);
      for (int x = 0; x < W; ++x, p += 3) store_index(target(y), depth_out, x, nearest.find(p[2], p[1], p[0]));
    }
    return;
  }
  error_rows rows(W, out.palette(), out.header.biClrUsed);
  // Row 0 is loaded here; each later row is loaded one step ahead, before the shares from the row
  // above are added to it.
  rows.load(rows.first_row(), source(0));
  for (int y = 0; y < H && !cancelled(); ++y) {
    report(y);
    // Below the last row the shares go into a row that is never read.
    if (y + 1 < H) rows.load(rows.next(), source(y + 1));
    BYTE* out_row = target(y);
    // The pixel being worked on travels in this variable: diffuse returns the right neighbour with
    // its 7/16 share already added. After the last pixel it returns the spare, which is not used.
    __m128i pixel = rows.pixel(0);
    for (int x = 0; x < W; ++x) {
      const pixel_channels c = error_rows::channels(pixel);
      const unsigned index = nearest.find(c.red, c.green, c.blue);
      if (depth_out == 8)
        out_row[x] = static_cast<BYTE>(index);
      else
        store_index(out_row, depth_out, x, index);
      pixel = rows.diffuse(x, pixel, index);
    }
    rows.advance();
  }
}

// A 1, 4 or 8-bit picture, pixel by pixel through its palette; the diffused
// error changes its own pixels (to their nearest entries of its palette).
void Cpalettebitmap::reduce_indexed(Cpalettebitmap& out, nearest_colour_finder& nearest, bool error_diffusion) {
  const int W = width(), H = height();
  for (int y = 0; y < H && !std::atomic_ref<LONG>(info.cancel).load(); ++y) {
    std::atomic_ref<LONG>(info.progress).store(static_cast<LONG>(static_cast<long long>(y) * 100 / H));
    for (int x = 0; x < W; ++x) {
      // Read again for each pixel, since earlier calls of spread may have changed it.
      const DWORD c = get_pixel_colour(x, y);
      out.set_pixel_index(x, y, nearest.find((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
      if (!error_diffusion) continue;
      // Read back through the palette of the result, so the error is measured against the entry
      // that was stored.
      const DWORD q = out.get_pixel_colour(x, y);
      int e[3];
      // Channel k is byte k of the colour: 0 blue, 1 green, 2 red.
      for (int k = 0; k < 3; ++k)
        e[k] = static_cast<int>((c >> (8 * k)) & 0xFF) - static_cast<int>((q >> (8 * k)) & 0xFF);
      // The integer division truncates toward zero: an error of -20 with weight 7 gives -140 / 16
      // = -8, and a channel of 5 then ends at 0 after clamping. Shares that fall outside the
      // picture are dropped.
      auto spread = [&](int px, int py, int weight) {
        if (!inside(px, py)) return;
        const DWORD v = get_pixel_colour(px, py);
        DWORD to = 0;
        for (int k = 0; k < 3; ++k)
          to |= static_cast<DWORD>(clamp_channel(static_cast<int>((v >> (8 * k)) & 0xFF) + weight * e[k] / 16))
                << (8 * k);
        // The sum is stored as the nearest entry of this picture's palette, so a share too small
        // to reach another entry has no effect.
        set_pixel_colour(px, py, to);
      };
      spread(x + 1, y, 7);
      spread(x - 1, y + 1, 2);
      spread(x, y + 1, 4);
      spread(x + 1, y + 1, 1);
    }
  }
}
