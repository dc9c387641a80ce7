/*
 * Builds a GIF89a byte stream from indexed pictures, keeping one frame in memory between the call
 * that takes it and the call that writes it. A single process-wide state carries the screen size
 * and the frame slot: gif_set_frame fills the slot, gif_set_delay may still change its delay, and
 * gif_write_frame turns it into a control block, an image descriptor, a palette and LZW data. A
 * second gif_open discards the state of the first. gif_write_lzw uses the same coder but needs no
 * open GIF.
 */
#include "effects/gif_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// width and height are those of the screen, not of the picture passed in. pixels keeps its rows
// top first even when interlaced is set; they are reordered only on writing.
struct gif_frame_slot {
  int delay = 0;  // hundredths of a second
  int interlaced = 0;
  int left = 0, top = 0;
  int transparent = 0;
  unsigned char key_index = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int colour_count = 0;
  std::vector<unsigned char> palette;
};

struct gif_state {
  gif_frame_slot slot;
  std::vector<unsigned char> global_palette;
  int width = 0, height = 0;
  int global_colour_count = 0;
  unsigned char background_index = 1;
  // Used only as on or off: a nonzero value makes the header carry the looping block, and the
  // number itself is not written.
  int loop = 0;
  int interlace = 0;
  int transparency = 0;
};

// Null before gif_open and after gif_close; the header and frame functions test it first and do
// nothing, or return -1, without it.
std::unique_ptr<gif_state> g_gif;

// Table bits for a colour count: 1 up to 2 colours ... 8 above 128.
int table_bits(int count) {
  // Five colours, for example, step past 2 and 4 to 8 entries and give 3; a count of 0 still gives
  // 1.
  int bits = 1;
  while (bits < 8 && (1 << bits) < count) ++bits;
  return bits;
}

// Low byte first, as GIF stores its 16-bit fields: 300 (0x012C) goes out as 2C 01. Higher bits are
// dropped.
void put16(FILE* f, int v) {
  std::fputc(v & 0xFF, f);
  std::fputc((v >> 8) & 0xFF, f);
}

// GIF LZW coder: codes packed least significant bit first into sub-blocks
// of up to 255 bytes; strings found through an open-addressing hash with
// linear probing, at most about half full.
class lzw_writer {
public:
  // code_size: the LZW minimum code size, 2 to 8 (the pixels' bits, at least 2).
  lzw_writer(FILE* f, int code_size)
      : file_(f),
        code_size_(code_size),
        clear_(1 << code_size),
        end_(clear_ + 1),
        free_ent_(clear_ + 2),
        width_(code_size + 1),
        max_code_((1 << width_) - 1) {}

  void encode(const std::vector<unsigned char>& pixels) { encode(pixels.data(), pixels.size()); }

  // ent is the code of the longest string matched so far. While that string plus the next pixel is
  // in the table, the match grows; otherwise ent is written, the longer string gets the next free
  // code and matching restarts at the pixel. Pixels 7 7 7 with code size 8 give the codes 256
  // (clear), 7, 258 (the pair 7 7) and 257 (end).
  void encode(const unsigned char* const data, const std::size_t n) {
    // Has to come before the output of the clear code, which looks at the pending flag to reset
    // the width.
    clear_table();
    output(clear_);
    if (n == 0) {
      output(end_);
      flush_bits();
      return;
    }
    int ent = data[0];
    for (std::size_t i = 1; i < n; ++i) {
      const int c = data[i];
      const std::int32_t fcode = (c << 12) + ent;
      int h = slot_of(fcode);
      while (htab_[h] >= 0 && htab_[h] != fcode) h = (h + 1) & (HSIZE - 1);
      // The probe stops at the key or at a free slot, so on a miss h is already the place for the
      // new string.
      if (htab_[h] == fcode) {
        ent = codetab_[h];
        continue;
      }
      output(ent);
      ent = c;
      if (free_ent_ < MAX_CODES) {
        codetab_[h] = static_cast<std::uint16_t>(free_ent_++);
        htab_[h] = fcode;
      } else {
        // A full table starts again rather than going on unchanged.
        clear_table();
        // Goes out at the width still in force, 12 bits by now, because the decoder reads it at
        // that width. ent already holds the unmatched pixel, so no data is lost.
        output(clear_);
      }
    }
    output(ent);
    output(end_);
    flush_bits();
  }

private:
  static constexpr int HASH_BITS = 13, HSIZE = 1 << HASH_BITS;
  static constexpr int MAX_CODES = 4096;

  // Fibonacci hashing: the key times 2^32 / golden ratio, its top bits.
  static int slot_of(std::int32_t key) {
    return static_cast<int>((static_cast<std::uint32_t>(key) * 2654435761u) >> (32 - HASH_BITS));
  }

  void clear_table() {
    std::fill(std::begin(htab_), std::end(htab_), -1);
    free_ent_ = clear_ + 2;
    clear_pending_ = true;
  }

  void output(int code) {
    // At most 7 bits are left over from the previous call and a code has at most 12, so the 32-bit
    // accumulator cannot overflow.
    acc_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += width_;
    while (bits_ >= 8) {
      put_byte(acc_ & 0xFF);
      acc_ >>= 8;
      bits_ -= 8;
    }
    if (clear_pending_) {
      // The width goes back to its first size after the clear code is out.
      width_ = code_size_ + 1;
      max_code_ = (1 << width_) - 1;
      clear_pending_ = false;
    } else if (free_ent_ > max_code_ && width_ < 12) {
      // encode adds an entry after writing a code, so the width grows one code later than the
      // table, in step with a decoder whose table lags by one entry. With code size 8, once code
      // 511 is assigned the next code still takes 9 bits and the one after it 10.
      ++width_;
      max_code_ = width_ == 12 ? MAX_CODES : (1 << width_) - 1;
    }
  }

  void flush_bits() {
    // The last partial byte is filled up with zero bits.
    if (bits_ > 0) put_byte(acc_ & 0xFF);
    acc_ = 0;
    bits_ = 0;
    if (count_ > 0) write_block();
  }

  void put_byte(unsigned v) {
    block_[count_++] = static_cast<unsigned char>(v);
    if (count_ == 255) write_block();
  }

  // Called only with at least one byte waiting: a zero length would end the image data early.
  void write_block() {
    std::fputc(count_, file_);
    std::fwrite(block_, 1, count_, file_);
    count_ = 0;
  }

  FILE* file_;
  // A string is its prefix code and its last pixel, (pixel << 12) + prefix
  // (below 2^20; -1 marks a free slot). 32-bit keys and 16-bit codes keep
  // both tables near the first-level cache's size.
  std::int32_t htab_[HSIZE];
  std::uint16_t codetab_[HSIZE] = {};
  int code_size_;
  int clear_, end_;
  int free_ent_;
  int width_;
  int max_code_;
  bool clear_pending_ = false;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
  unsigned char block_[255];
  int count_ = 0;
};

}  // namespace

int gif_open(int width, int height) {
  gif_state* s = new (std::nothrow) gif_state;
  if (!s) return -1;
  g_gif.reset(s);
  try {
    s->global_palette.assign(768, 0);
  } catch (const std::bad_alloc&) {
    g_gif.reset();
    return -2;
  }
  s->width = width;
  s->height = height;
  s->global_colour_count = 0;
  s->background_index = 1;
  s->loop = 9999999;
  s->interlace = 0;
  s->transparency = 0;
  return 0;
}

void gif_write_header(FILE* f) {
  if (!g_gif || !f) return;
  const gif_state& s = *g_gif;
  std::fputs("GIF89a", f);
  put16(f, s.width);
  put16(f, s.height);
  // With a colour count of 0 this is 1, so the table has two entries (6 bytes). The 768-byte
  // palette covers the largest case, 8 bits.
  const int bits = table_bits(s.global_colour_count);
  std::fputc(0x80 | ((bits - 1) << 4) | (bits - 1), f);
  std::fputc(s.background_index, f);
  std::fputc(0, f);
  std::fwrite(s.global_palette.data(), 1, 3 * (std::size_t{1} << bits), f);
  if (s.loop) {
    static const unsigned char netscape[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                             'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    std::fwrite(netscape, 1, sizeof netscape, f);
  }
}

void gif_set_delay(int slot, int delay_ms) {
  // Milliseconds become hundredths, rounded down: 45 gives 4, and less than 10 gives 0.
  if (g_gif && slot == 0) g_gif->slot.delay = delay_ms / 10;
}

int gif_set_frame(int slot, int width, int height, int delay_ms, const unsigned char* pixels,
                  const unsigned char* palette) {
  if (!g_gif || !pixels || !palette || slot != 0 || width < 0 || height < 0) return -1;
  gif_state& s = *g_gif;
  gif_frame_slot& f = s.slot;
  // The key index: the most frequent index over the first five rows and the
  // third pixel of every row (lowest index on a tie).
  long counts[256] = {};
  for (int y = 0; y < std::min(height, 5); ++y)
    for (int x = 0; x < width; ++x) ++counts[pixels[static_cast<std::size_t>(y) * width + x]];
  if (width >= 3)
    for (int y = 0; y < height; ++y) ++counts[pixels[static_cast<std::size_t>(y) * width + 2]];
  // The index is stored whether or not transparency is on; gif_write_frame sets the flag that
  // makes it count. An empty picture gives 0.
  f.key_index = static_cast<unsigned char>(std::max_element(std::begin(counts), std::end(counts)) - counts);
  f.delay = delay_ms / 10;
  f.interlaced = s.interlace;
  f.transparent = s.transparency;
  f.colour_count = 256;
  f.left = f.top = 0;
  f.width = s.width;
  f.height = s.height;
  try {
    f.palette.assign(palette, palette + 768);
    // The frame is the whole screen; a smaller picture leaves the rest 0.
    f.pixels.assign(static_cast<std::size_t>(f.width) * f.height, 0);
  } catch (const std::bad_alloc&) { return -1; }
  const int copy_w = std::min(width, f.width), copy_h = std::min(height, f.height);
  // Source rows lie width apart and slot rows f.width apart, hence the copy row by row. A picture
  // larger than the screen loses its right and bottom parts.
  for (int y = 0; y < copy_h; ++y)
    std::memcpy(&f.pixels[static_cast<std::size_t>(y) * f.width], pixels + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(copy_w));
  return 0;
}

void gif_write_frame(FILE* file, int slot) {
  if (!g_gif || !file || slot != 0) return;
  const gif_frame_slot& f = g_gif->slot;
  const unsigned char gce[] = {0x21,
                               0xF9,
                               0x04,
                               static_cast<unsigned char>(f.transparent ? 0x09 : 0x08),
                               static_cast<unsigned char>(f.delay & 0xFF),
                               static_cast<unsigned char>((f.delay >> 8) & 0xFF),
                               f.key_index,
                               0x00};
  std::fwrite(gce, 1, sizeof gce, file);
  std::fputc(0x2C, file);
  put16(file, f.left);
  put16(file, f.top);
  put16(file, f.width);
  put16(file, f.height);
  // A field of n stands for 2^(n+1) entries: 256 colours give 7 and a table of 768 bytes.
  const int size_field = table_bits(f.colour_count) - 1;
  std::fputc((f.colour_count ? 0x80 : 0) | (f.interlaced ? 0x40 : 0) | size_field, file);
  std::vector<unsigned char> table(3 * (std::size_t{1} << (size_field + 1)), 0);
  std::memcpy(table.data(), f.palette.data(), std::min(table.size(), f.palette.size()));
  std::fwrite(table.data(), 1, table.size(), file);
  // The minimum code size; it must agree with the code size given to the coder below.
  std::fputc(8, file);
  std::vector<unsigned char> order;
  const std::vector<unsigned char>* stream = &f.pixels;
  if (f.interlaced) {
    // For a height of 10 the passes take rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < f.height; y += step[pass])
        order.insert(order.end(), f.pixels.begin() + static_cast<long>(y) * f.width,
                     f.pixels.begin() + static_cast<long>(y + 1) * f.width);
    stream = &order;
  }
  // On the heap because the coder's two tables alone take 48 KB.
  auto coder = std::make_unique<lzw_writer>(file, 8);
  coder->encode(*stream);
  std::fputc(0x00, file);
}

void gif_close() { g_gif.reset(); }

void gif_write_lzw(FILE* file, const unsigned char* pixels, std::size_t count, int code_size) {
  auto coder = std::make_unique<lzw_writer>(file, code_size);
  coder->encode(pixels, count);
}
