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

  // Copies len bytes (at most the area) and restarts at the first bit.
  void load(const std::uint8_t* data, int len) {
    const int n = len < AREA_BYTES ? len : AREA_BYTES;
    std::memcpy(buf_, data, static_cast<std::size_t>(n));
    std::memset(buf_ + n, 0, sizeof buf_ - static_cast<std::size_t>(n));
    pos_ = 0;
    sync_pos_ = 0;
    end_ = false;
  }

  unsigned get(int n) {
    if (n == 0) return 0;
    if (pos_ + n > AREA_BITS) end_ = true;
    if (pos_ >= AREA_BITS) {
      pos_ += n;
      return 0;
    }
    // Eight bytes from the current byte hold any n <= 32 bits that follow;
    // the padding after the area is zero.
    std::uint64_t w;
    std::memcpy(&w, buf_ + (pos_ >> 3), sizeof w);
    w = __builtin_bswap64(w);  // the bytes are big-endian
    const int shift = 64 - static_cast<int>(pos_ & 7) - n;
    pos_ += n;
    return static_cast<unsigned>((w >> shift) & ((std::uint64_t{1} << n) - 1));
  }
  int get_signed(int n) {
    const unsigned v = get(n);
    return (v & (1u << (n - 1))) ? static_cast<int>(v) - (1 << n) : static_cast<int>(v);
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
  long pos_ = 0;
  long sync_pos_ = 0;
  bool end_ = false;
};

}  // namespace a52
