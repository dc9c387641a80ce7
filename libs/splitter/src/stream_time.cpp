#include "stream_time.h"

#include <algorithm>

namespace splitter {
namespace {

// A 5-byte PES time stamp with its marker bits (prefix 0010 or 0011 and
// the three marker bits set): taken modulo 2^32 as the table does.
bool read_stamp(const std::uint8_t* b, double* seconds) {
  const int prefix = b[0] >> 4;
  if ((prefix != 2 && prefix != 3) || !(b[0] & 1) || !(b[2] & 1) || !(b[4] & 1)) return false;
  const std::uint32_t v = (std::uint32_t(b[0] >> 1) & 7u) << 30 | std::uint32_t(b[1]) << 22 |
                          std::uint32_t(b[2] >> 1) << 15 | std::uint32_t(b[3]) << 7 | std::uint32_t(b[4] >> 1);
  *seconds = v / 90000.0;
  return true;
}

// The PTS of a video or audio PES header at p (avail bytes present).
bool header_stamp(const std::uint8_t* p, int avail, double* seconds) {
  if (avail < 14) return false;
  if ((p[6] & 0xC0) == 0x80) return (p[7] & 0x80) && read_stamp(p + 9, seconds);  // MPEG-2 form
  int k = 6;                                                                      // MPEG-1 form
  while (k < avail && k < 22 && p[k] == 0xFF) ++k;
  if (k < avail && (p[k] & 0xC0) == 0x40) k += 2;
  return k + 5 <= avail && read_stamp(p + k, seconds);
}

}  // namespace

bool pes_time_range(const std::uint8_t* p, int len, double* first, double* last) {
  bool found = false;
  for (int i = 0; i + 3 < len; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
    const int c = p[i + 3];
    if (c < 0xC0 || c > 0xEF) continue;
    double t = 0;
    if (!header_stamp(p + i, len - i, &t)) continue;
    *first = found ? std::min(*first, t) : t;
    *last = found ? std::max(*last, t) : t;
    found = true;
  }
  return found;
}

void measure_variable_rate(probe_state& s, const std::uint8_t* head, int head_len, const std::uint8_t* tail,
                           int tail_len) {
  if (!s.video_rate_marker) return;
  double first = 0, unused = 0, tail_first = 0, last = 0;
  if (!pes_time_range(head, head_len, &first, &unused) || !pes_time_range(tail, tail_len, &tail_first, &last)) return;
  const double seconds = last - first;
  // Stamps that wrapped or a stream of a day and more: the marker stays.
  if (seconds < 0.5 || seconds > 86400.0) return;
  const double bits = double(static_cast<std::uint32_t>(s.file_length)) * 8.0;
  const double video = bits / seconds - (double(s.audio_kbit) + s.ac3_kbit) * 1000.0;
  if (video >= 1.0 && video < 2.0e9) s.video_bit_rate = static_cast<int>(video);
}

}  // namespace splitter
