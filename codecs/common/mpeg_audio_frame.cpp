/*
 * Computes a frame's length in bytes, header included, from its first four bytes. Fewer than four
 * bytes give 0, so a caller can tell "need more" from -1, a header that cannot be used.
 */
#include "mpeg_audio_frame.h"

#include "layer3/mpa_tables.h"

namespace codecs {

int mpeg_audio_frame_length(const std::uint8_t* p, std::size_t available) {
  if (available < 4) return 0;
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return -1;
  const int version = (p[1] >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
  const int layer = (p[1] >> 1) & 3;    // 1 Layer III, 2 Layer II, 3 Layer I
  const int bitrate_index = p[2] >> 4;
  const int rate_index = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return -1;
  const bool mpeg1 = version == 3;
  const int rate = mpa_tables::SAMPLE_RATES[mpeg1 ? 0 : version == 2 ? 1 : 2][rate_index];
  const int layer_index = 3 - layer;  // 0 Layer I, 1 II, 2 III
  const int kbps = mpa_tables::KBIT_RATES[mpeg1 ? 0 : 1][layer_index][bitrate_index];
  if (layer_index == 0) return (12 * kbps * 1000 / rate + padding) * 4;
  const int coefficient = (layer_index == 2 && !mpeg1) ? 72 : 144;
  // MPEG-1 Layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 truncates to 417, or 418
  // with padding.
  return coefficient * kbps * 1000 / rate + padding;
}

}  // namespace codecs
