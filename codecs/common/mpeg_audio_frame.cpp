#include "mpeg_audio_frame.h"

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
  static const int kRates[3] = {44100, 48000, 32000};
  int rate = kRates[rate_index];
  if (version == 2) rate /= 2;
  if (version == 0) rate /= 4;
  static const int kBitrates[2][3][15] = {
      {// MPEG-1: Layer I, II, III
       {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {// MPEG-2 and 2.5
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  const bool mpeg1 = version == 3;
  const int layer_index = 3 - layer;  // 0 Layer I, 1 II, 2 III
  const int kbps = kBitrates[mpeg1 ? 0 : 1][layer_index][bitrate_index];
  if (layer_index == 0) return (12 * kbps * 1000 / rate + padding) * 4;
  const int coefficient = (layer_index == 2 && !mpeg1) ? 72 : 144;
  return coefficient * kbps * 1000 / rate + padding;
}

}  // namespace codecs
