// SWF movies laid out byte by byte for the reader's tests: a frame
// rectangle, a file and movie header, and tags in the short or long form.
#pragma once

#include <cstdint>

#include "zarvtest/bytes.h"
#include "zarvtest/files.h"

namespace swf_test {

using zarvtest::bytes;

// Bits written most significant first.
struct bit_writer {
  bytes out;
  int used = 8;
  void put(std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 8) out.push_back(0), used = 0;
      if ((v >> i) & 1) out.back() |= std::uint8_t(0x80 >> used);
      ++used;
    }
  }
};

inline bytes rect(int xmin, int xmax, int ymin, int ymax, int nbits = 15) {
  bit_writer w;
  w.put(std::uint32_t(nbits), 5);
  for (int v : {xmin, xmax, ymin, ymax}) w.put(std::uint32_t(v), nbits);
  return w.out;
}

struct swf_builder {
  bytes b;
  explicit swf_builder(const bytes& frame = rect(0, 6400, 0, 4800), std::uint8_t rate_lo = 0, std::uint8_t rate_hi = 12,
                       const char* sig = "FWS", std::uint32_t file_length = 1000) {
    b.assign(sig, sig + 3);
    b.push_back(6);
    zarvtest::append_le32(b, file_length);
    b.insert(b.end(), frame.begin(), frame.end());
    b.push_back(rate_lo);
    b.push_back(rate_hi);
    zarvtest::append_le16(b, 20);
  }
  swf_builder& tag(int code, const bytes& body, bool long_form = false) {
    if (long_form || body.size() >= 63) {
      zarvtest::append_le16(b, std::uint16_t(code << 6 | 63));
      zarvtest::append_le32(b, std::uint32_t(body.size()));
    } else {
      zarvtest::append_le16(b, std::uint16_t(code << 6 | int(body.size())));
    }
    b.insert(b.end(), body.begin(), body.end());
    return *this;
  }
  swf_builder& video_stream(int frames, int w, int h, int codec) {
    return tag(60, {1, 0, std::uint8_t(frames), std::uint8_t(frames >> 8), std::uint8_t(w), std::uint8_t(w >> 8),
                    std::uint8_t(h), std::uint8_t(h >> 8), 0, std::uint8_t(codec)});
  }
  // The reader waits for 32 bytes behind the file header: a filler tag
  // makes every movie long enough.
  swf_builder& end() { return tag(9, bytes(30, 0)).tag(0, {}); }
};

}  // namespace swf_test
