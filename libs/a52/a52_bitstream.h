// Bit reader over one AC-3 frame: the frame is copied into a fixed area
// and read most significant bit first; reads past the area give zero bits
// and set the end-of-data flag, so a short or broken frame cannot overrun.
#pragma once

#include <cstdint>
#include <cstring>

namespace a52 {

class bit_reader {
public:
  static constexpr int AREA_BYTES = 4000;

  // Copies len bytes (at most the area) and restarts at the first bit. The
  // rest of the area is zero: only what a longer frame before left there
  // needs clearing.
  void load(const std::uint8_t* data, int len) {
    const int n = len < AREA_BYTES ? len : AREA_BYTES;
    std::memcpy(buf_, data, static_cast<std::size_t>(n));
    if (filled_ > n) std::memset(buf_ + n, 0, static_cast<std::size_t>(filled_ - n));
    filled_ = n;
    pos_ = 0;
    sync_pos_ = 0;
    end_ = false;
  }

  // The read position as a plain value: a tight loop reads through a local
  // copy, which the compiler keeps in registers, and hands it back after.
  struct cursor {
    long pos;
    bool end;
  };
  cursor save() const { return {pos_, end_}; }
  void restore(cursor c) {
    pos_ = c.pos;
    end_ = c.end;
  }

  unsigned get(int n) {
    cursor c = save();
    const unsigned v = get(c, n);
    restore(c);
    return v;
  }
  unsigned get(cursor& c, int n) const {
    if (n == 0) return 0;
    if (c.pos + n > AREA_BITS) c.end = true;
    if (c.pos >= AREA_BITS) {
      c.pos += n;
      return 0;
    }
    // Eight bytes from the current byte hold any n <= 32 bits that follow;
    // the padding after the area is zero.
    std::uint64_t w;
    std::memcpy(&w, buf_ + (c.pos >> 3), sizeof w);
    w = __builtin_bswap64(w);  // the bytes are big-endian
    const int shift = 64 - static_cast<int>(c.pos & 7) - n;
    c.pos += n;
    return static_cast<unsigned>((w >> shift) & ((std::uint64_t{1} << n) - 1));
  }
  void skip(long bits) {
    if (bits <= 0) return;
    pos_ += bits;
    if (pos_ > AREA_BITS) end_ = true;
  }

  // Called after the sync word: bits consumed count from its first bit.
  void mark_sync() { sync_pos_ = pos_ - 16; }
  long consumed() const { return pos_ - sync_pos_; }
  bool at_end() const { return end_; }

private:
  static constexpr long AREA_BITS = AREA_BYTES * 8L;
  std::uint8_t buf_[AREA_BYTES + 8] = {};
  int filled_ = 0;  // bytes of buf_ that may be non-zero
  long pos_ = 0;
  long sync_pos_ = 0;
  bool end_ = false;
};

}  // namespace a52
