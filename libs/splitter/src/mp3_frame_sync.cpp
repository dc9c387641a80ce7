/*
 * Scans a buffer for a sync pattern and accepts it only when two equally spaced headers repeat it,
 * since stray data can resemble a single sync.
 */
#include "mp3_frame_sync.h"

namespace splitter {
namespace {

constexpr int TAIL_GUARD = 200;

bool is_sync(const std::uint8_t* p) { return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && p[1] != 0xFF; }

bool repeats(const std::uint8_t* first, const std::uint8_t* other) {
  return other[0] == first[0] && other[1] == first[1] && ((other[2] >> 4) == (first[2] >> 4) || other[3] == first[3]);
}

}  // namespace

int mp3_frame_sync(const std::uint8_t* buf, int len) {
  const int end = len - TAIL_GUARD;  // headers must start (and end) before it
  for (int i = 0; i + 3 < end; ++i) {
    if (!is_sync(buf + i)) continue;
    // Spacings are tried from the smallest up; the bound keeps the third header's four bytes
    // before end.
    for (int d = 1; d <= MAX_FRAME_SPACING && i + 2 * d + 3 < end; ++d)
      if (repeats(buf + i, buf + i + d) && repeats(buf + i, buf + i + 2 * d)) return i;
  }
  return -1;
}

}  // namespace splitter
