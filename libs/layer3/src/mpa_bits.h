// MSB-first bit reader over a byte range; reads past the end give zeros.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace mpa_detail {

class bit_reader {
public:
  bit_reader(const unsigned char* data, int bytes) : data_(data), bytes_(bytes) {}

  // Up to 25 bits.
  uint32_t read(int n) {
    if (n == 0) return 0;
    uint32_t v = peek32() << (pos_ & 7) >> (32 - n);
    pos_ += n;
    return v;
  }
  // A 32-bit window starting at the current bit; its top 25 bits are valid.
  uint32_t peek() const { return peek32() << (pos_ & 7); }
  void skip(int n) { pos_ += n; }
  int position() const { return pos_; }
  void seek(int bit) { pos_ = bit; }

private:
  uint32_t peek32() const {
    int i = pos_ >> 3;
    if (i + 4 <= bytes_)
      return uint32_t(data_[i]) << 24 | uint32_t(data_[i + 1]) << 16 | uint32_t(data_[i + 2]) << 8 | data_[i + 3];
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w = w << 8 | (i + k < bytes_ ? data_[i + k] : 0);
    return w;
  }

  const unsigned char* data_;
  int bytes_;
  int pos_ = 0;
};

// The same reading through a 64-bit cache, for the Huffman decoder's many
// short reads: refill() once per code word, then up to 56 bits come from
// the cache without further checks. Reads past the end give zeros.
class bit_cache {
public:
  bit_cache(const unsigned char* data, int bytes, int bit) : data_(data), bytes_(bytes), next_(bit >> 3) {
    refill();
    skip(bit & 7);
  }

  // Afterwards at least 56 bits are cached.
  void refill() {
    if (count_ > 56) return;
    if (next_ + 8 <= bytes_) {
      uint64_t w;
      std::memcpy(&w, data_ + next_, 8);  // the stream is big-endian
      if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
      cache_ |= w >> count_;
      const int whole = (63 - count_) >> 3;  // bytes that fit; the bits of the next one are its own
      next_ += whole;
      count_ += 8 * whole;
      return;
    }
    for (; count_ <= 56; count_ += 8, ++next_) cache_ |= uint64_t(next_ < bytes_ ? data_[next_] : 0) << (56 - count_);
  }
  // 1 to 32 bits.
  uint32_t peek(int n) const { return uint32_t(cache_ >> (64 - n)); }
  void skip(int n) {
    cache_ <<= n;
    count_ -= n;
  }
  uint32_t read(int n) {
    const uint32_t v = peek(n);
    skip(n);
    return v;
  }
  // The cached bits after the next n (n < 64), at the top.
  uint64_t after(int n) const { return cache_ << n; }
  int position() const { return 8 * next_ - count_; }

private:
  const unsigned char* data_;
  int bytes_;
  int next_;  // byte that comes into the cache next
  uint64_t cache_ = 0;
  int count_ = 0;  // valid bits at the top of the cache
};

}  // namespace mpa_detail
