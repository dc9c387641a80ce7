/*
 * Derives duration and chunk sizes by arithmetic on a probe_state that the probe has already
 * filled. Nothing is cached, so a figure follows the rates as they stand at the call. The rate
 * figures rest on total_bit_rate and check it before dividing, while the time-stamp getters walk
 * the recorded stamps.
 */
#include "probe_figures.h"

#include <cstdint>

namespace splitter {

int total_bit_rate(const probe_state& s) {
  return static_cast<int>(std::int64_t(s.video_bit_rate) + (std::int64_t(s.audio_kbit) + s.ac3_kbit) * 1000);
}

int play_time_seconds(const probe_state& s) {
  const std::int64_t r = total_bit_rate(s);
  if (r <= 0) return 0;
  // A length of 2 to 4 GiB is negative in the signed field; the cast makes it positive again.
  const std::uint32_t length = static_cast<std::uint32_t>(s.file_length);
  // Large files divide first, as the callers' figures always have.
  return static_cast<int>(length >= 20000000 ? length / r * 8 : std::int64_t(length) * 8 / r);
}

int play_ms_per_chunk(const probe_state& s) {
  const int r = total_bit_rate(s);
  return r > 0 ? 30080000 / r : 0;
}

int auto_chunk_bytes(const probe_state& s) {
  if (total_bit_rate(s) <= 0) return 0;
  // 1024 here, not 1000: the figure the playback code's chunk sizes expect.
  const std::int64_t r = (std::int64_t(s.audio_kbit) + s.ac3_kbit) * 1024 + s.video_bit_rate;
  if (r <= 0) return 0;
  // Whole milliseconds only: at 1000000 bit/s of video alone t is 30, b is 3750 and the result
  // about 3900.
  const std::int64_t t = 30080000 / r;
  const std::int64_t b = t * r / 8000;
  return static_cast<int>(double(b) * 1.04);
}

int bytes_per_ms(const probe_state& s, int ms) {
  const std::int64_t r = total_bit_rate(s);
  return r > 0 ? static_cast<int>(r * ms / 8000) : 0;
}

double pts_min(const probe_state& s) {
  double v = 99.0;
  for (int i = 0; i < s.pts_count; ++i)
    if (s.pts[i].pass == 0 && s.pts[i].seconds > v) v = s.pts[i].seconds;
  return v;
}

double pts_max(const probe_state& s) {
  double v = 0.0;
  for (int i = 0; i < s.pts_count; ++i)
    if (s.pts[i].pass == 1 && s.pts[i].seconds < v) v = s.pts[i].seconds;
  return v;
}

}  // namespace splitter
