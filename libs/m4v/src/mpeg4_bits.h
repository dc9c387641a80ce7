// The MPEG-4 bit reader: most significant bit first over one compressed
// frame. Reads past the end of the frame see zero bits (never the memory
// behind it); overrun() tells the caller that the frame ran out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace m4v {

class bit_reader {
public:
  bit_reader(const std::uint8_t* data, std::size_t len) : data_(data), len_(data ? len : 0) {}

  // The next n bits (1..32) without consuming them.
  std::uint32_t peek(int n) const {
    const std::uint64_t word = window() << (pos_ & 7);
    return static_cast<std::uint32_t>(word >> (64 - n));
  }
  std::uint32_t get(int n) {
    const std::uint32_t v = peek(n);
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  bool get_bit() { return get(1) != 0; }
  void skip(int n) { pos_ += static_cast<std::size_t>(n); }

  void align() { pos_ = (pos_ + 7) & ~std::size_t{7}; }
  bool aligned() const { return (pos_ & 7) == 0; }
  std::size_t bit_pos() const { return pos_; }
  std::size_t bits_left() const { return pos_ >= len_ * 8 ? 0 : len_ * 8 - pos_; }
  bool overrun() const { return pos_ > len_ * 8; }

private:
  friend class bit_cache;

  // Eight bytes from the current byte on, big-endian, zero past the end.
  std::uint64_t window() const {
    const std::size_t byte = pos_ >> 3;
    std::uint64_t w = 0;
    if (byte + 8 <= len_) {
      std::memcpy(&w, data_ + byte, 8);
      w = __builtin_bswap64(w);
    } else {
      for (std::size_t i = 0; i < 8; ++i) w = (w << 8) | (byte + i < len_ ? data_[byte + i] : 0u);
    }
    return w;
  }

  const std::uint8_t* data_;
  std::size_t len_;
  std::size_t pos_ = 0;
};

// The same bits for a tight loop: the next ones wait left-aligned in a
// 64-bit register, at least 32 of them at any time, so that a read costs a
// shift and the memory is visited once per 32 bits. Takes over from a
// bit_reader and hands the position back with store().
class bit_cache {
public:
  explicit bit_cache(const bit_reader& br) : data_(br.data_), len_(br.len_), next_(br.pos_ >> 3) {
    refill();
    skip(static_cast<int>(br.pos_ & 7));
  }
  void store(bit_reader& br) const { br.pos_ = next_ * 8 - static_cast<std::size_t>(avail_); }

  // The next n bits (1..32) without consuming them.
  std::uint32_t peek(int n) const { return static_cast<std::uint32_t>(cache_ >> (64 - n)); }
  // Consumes n bits (0..32).
  void skip(int n) {
    cache_ <<= n;
    avail_ -= n;
    if (avail_ < 32) refill();
  }
  std::uint32_t get(int n) {
    const std::uint32_t v = peek(n);
    skip(n);
    return v;
  }
  bool get_bit() { return get(1) != 0; }

private:
  // 32 more bits behind the avail_ (at most 32) that are there; zero past
  // the end of the frame.
  void refill() {
    std::uint32_t w = 0;
    if (next_ + 4 <= len_) {
      std::memcpy(&w, data_ + next_, 4);
      w = __builtin_bswap32(w);
    } else {
      for (std::size_t i = 0; i < 4; ++i) w = (w << 8) | (next_ + i < len_ ? data_[next_ + i] : 0u);
    }
    cache_ |= std::uint64_t{w} << (32 - avail_);
    avail_ += 32;
    next_ += 4;
  }

  const std::uint8_t* data_;
  std::size_t len_;
  std::size_t next_;  // the next byte to load
  std::uint64_t cache_ = 0;
  int avail_ = 0;  // bits of cache_ still to be read
};

}  // namespace m4v
