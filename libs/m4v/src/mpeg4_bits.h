// The MPEG-4 bit reader: most significant bit first over one compressed
// frame. Reads past the end of the frame see zero bits (never the memory
// behind it); overrun() tells the caller that the frame ran out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace m4v {

// The sizeof(Word) bytes of data from `at` on as a big-endian number; bytes
// at or past len read as zero.
template <typename Word>
Word load_big_endian(const std::uint8_t* data, std::size_t len, std::size_t at) {
  static_assert(sizeof(Word) == 4 || sizeof(Word) == 8);
  Word w = 0;
  if (at + sizeof(Word) <= len) {
    std::memcpy(&w, data + at, sizeof(Word));
    if constexpr (sizeof(Word) == 8) return __builtin_bswap64(w);
    return __builtin_bswap32(w);
  }
  for (std::size_t i = 0; i < sizeof(Word); ++i) w = static_cast<Word>((w << 8) | (at + i < len ? data[at + i] : 0u));
  return w;
}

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
  std::uint64_t window() const { return load_big_endian<std::uint64_t>(data_, len_, pos_ >> 3); }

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
    const std::uint32_t w = load_big_endian<std::uint32_t>(data_, len_, next_);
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
