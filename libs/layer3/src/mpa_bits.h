// MSB-first bit reader over a byte range; reads past the end give zeros.
#pragma once
#include <cstdint>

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

}  // namespace mpa_detail
