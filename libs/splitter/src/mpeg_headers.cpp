#include "mpeg_headers.h"

#include <array>

#include "layer3/mpa_tables.h"

namespace splitter {
namespace {

// Pel aspect ratios of the 4-bit aspect code (MPEG-1 table, also used for
// MPEG-2 streams); codes 0 and 15 are forbidden/reserved.
constexpr std::array<double, 16> PEL_ASPECT = {0.0,    1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                               0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015, 0.0};

// An MPEG-2 sequence header's code gives the display aspect ratio instead.
constexpr std::array<double, 16> DISPLAY_ASPECT = {0.0, 1.0, 4.0 / 3.0, 16.0 / 9.0, 2.21, 0, 0, 0,
                                                   0,   0,   0,         0,          0,    0, 0, 0};

// A sequence extension (MPEG-2) follows the sequence header at p within
// its quantiser matrices.
bool has_sequence_extension(const std::uint8_t* p, int len) {
  for (int k = 12; k + 4 < len && k < 12 + 2 * 64 + 8; ++k)
    if (p[k] == 0 && p[k + 1] == 0 && p[k + 2] == 1 && p[k + 3] == 0xB5) return (p[k + 4] >> 4) == 1;
  return false;
}

constexpr std::array<double, 16> PICTURE_RATE = {0.0,  23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94,
                                                 60.0, 0.0,    0.0,  0.0,  0.0,   0.0,  0.0,  0.0};

constexpr int AC3_KBIT[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};

bool is_mpeg_audio_sync(const std::uint8_t* p) { return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && p[1] != 0xFF; }

void store_sequence_header(probe_state& s, const std::uint8_t* p, int len) {
  s.video.width = p[4] * 16 + (p[5] >> 4);
  s.video.height = (p[5] & 15) * 256 + p[6];
  s.video.aspect = (has_sequence_extension(p, len) ? DISPLAY_ASPECT : PEL_ASPECT)[p[7] >> 4];
  s.video.frame_rate = PICTURE_RATE[p[7] & 15];
  // The two lowest bits of the 18-bit rate field are not used, and the top
  // byte counts 392000 bit/s: the figures the callers expect.
  s.video_rate_marker = p[8] == 0xFF && p[9] == 0xFF && (p[10] & 0xC0) == 0xC0;
  if (p[8] == 0xFF && p[9] == 0xFF && (p[10] & 0x30) == 0x30)
    s.video_bit_rate = 9999999;
  else
    s.video_bit_rate = p[8] * 392000 + p[9] * 1600;
  s.video.vbv_size = ((p[10] & 0x1F) * 32 + (p[11] >> 4) * 2) * 16384;
}

int parse_video(probe_state& s, const std::uint8_t* p, int len) {
  for (int i = 0; i < len - 6; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1 || p[i + 3] == 0xBA) continue;
    // The header's fields reach byte 11.
    if (p[i + 3] == 0xB3 && len - i >= 12) {
      store_sequence_header(s, p + i, len - i);
      return 0;
    }
    i += p[i + 4] * 256 + p[i + 5];
  }
  return 1;
}

int parse_mpeg_audio(probe_state& s, const std::uint8_t* p, int len) {
  for (int i = 0; i < len - 3; ++i) {
    if (!is_mpeg_audio_sync(p + i)) continue;
    const int version = (p[i + 1] >> 3) & 3;
    const int layer = 3 - ((p[i + 1] >> 1) & 3);
    // The reserved version and layer have no table row: not a header.
    if (version == 1 || layer == 3) continue;
    s.audio.layer = layer;
    s.audio_kbit = mpeg_audio_kbit(version, layer, p[i + 2] >> 4);
    s.audio.sample_rate = mpeg_audio_rate(version, (p[i + 2] >> 2) & 3);
    s.audio.channels = (p[i + 3] >> 6) == 3 ? 1 : 2;
    s.audio.reserved = 0;
    return 0;
  }
  return 1;
}

int parse_ac3(probe_state& s, const std::uint8_t* p, int len) {
  static constexpr float RATE_KHZ[4] = {48.0f, 44.1f, 32.0f, 0.0f};
  for (int i = 0; i < len - 6; ++i) {
    if (p[i] != 0x0B || p[i + 1] != 0x77) continue;
    s.ac3.sample_rate = RATE_KHZ[p[i + 4] >> 6];
    s.ac3_kbit = ac3_kbit(p[i + 4] & 0x3F);
    s.ac3.acmod = p[i + 6] >> 5;
    return 0;
  }
  return 1;
}

}  // namespace

int mpeg_audio_kbit(int version, int layer_index, int rate_index) {
  if (version == 1 || layer_index < 0 || layer_index > 2 || rate_index < 0 || rate_index > 15) return 0;
  return mpa_tables::KBIT_RATES[version == 3 ? 0 : 1][layer_index][rate_index];
}

int mpeg_audio_rate(int version, int rate_index) {
  static constexpr int MPEG1[4] = {44100, 48000, 32000, 0};
  if (version == 1 || rate_index < 0 || rate_index > 3) return 0;
  const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
  return MPEG1[rate_index] / divisor;
}

int ac3_kbit(int frame_size_code) {
  const int row = frame_size_code / 2;
  return frame_size_code >= 0 && row < 19 ? AC3_KBIT[row] : 0;
}

int es_header_parse(probe_state& s, const std::uint8_t* p, int len, es_kind kind) {
  switch (kind) {
    case es_kind::video: return parse_video(s, p, len);
    case es_kind::mpeg_audio: return parse_mpeg_audio(s, p, len);
    case es_kind::ac3: return parse_ac3(s, p, len);
  }
  return 1;
}

}  // namespace splitter
