// Frame header, frame sizes and the Xing / VBRI tag of a stream's first frame.
#include "mpa_header.h"

#include <cstring>

#include "layer3/mpa_tables.h"

namespace mpa_detail {
namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint32_t big_endian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int side_info_bytes(const mpa_frame_facts& h) {
  if (h.layer != 3) return 0;
  bool mono = h.mode == 3;
  if (h.version == 1) return mono ? 17 : 32;
  return mono ? 9 : 17;
}

// Frame size in bytes for bit rate B at sample rate R, without padding.
int size_without_padding(const mpa_frame_facts& h, int B, int R) {
  switch (h.layer) {
    case 1: return (12 * B / R) * 4;
    case 2: return 144 * B / R;
    // MPEG-2 and MPEG-2.5 Layer III frames carry 576 samples instead of 1152, hence the halving:
    // 64000 bit/s at 22050 Hz gives 417 / 2 = 208 bytes.
    default: return (144 * B / R) / (h.version == 1 ? 1 : 2);
  }
}

int padding_unit(const mpa_frame_facts& h) { return h.layer == 1 ? 4 : 1; }

}  // namespace

int header_bitrate(const mpa_frame_facts& h) {
  return mpa_tables::KBIT_RATES[h.version == 1 ? 0 : 1][h.layer - 1][h.bitrate_index] * 1000;
}

int header_samplerate(const mpa_frame_facts& h) { return mpa_tables::SAMPLE_RATES[h.version - 1][h.samplerate_index]; }

int samples_per_frame(const mpa_frame_facts& h) {
  if (h.layer == 1) return 384;
  if (h.layer == 2 || h.version == 1) return 1152;
  return 576;
}

// The rate is a divisor here and must not be zero.
int frame_size_with_padding(const mpa_frame_facts& h, int sample_rate) {
  return size_without_padding(h, header_bitrate(h), sample_rate) + h.padding * padding_unit(h);
}

int tag_position(const mpa_frame_facts& h) { return 4 + (h.crc_present ? 2 : 0) + side_info_bytes(h); }

int side_info_size(const mpa_frame_facts& h) { return side_info_bytes(h); }

// Reads four bytes without a length check, so callers must have them; out is written only on
// success.
bool parse_header(const unsigned char* f, mpa_frame_facts* out) {
  if (f[0] != 0xFF) return false;
  int version;
  // The high nibble completes the sync and carries the upper version bit: 0xFB is MPEG-1, 0xF3
  // MPEG-2 and 0xE3 MPEG-2.5.
  switch (f[1] >> 4) {
    case 0xF: version = (f[1] & 0x08) ? 1 : 2; break;
    case 0xE: version = 3; break;
    default: return false;
  }
  int layer_bits = (f[1] >> 1) & 3;
  int bitrate_index = f[2] >> 4;
  int samplerate_index = (f[2] >> 2) & 3;
  // These refusals keep the later table lookups in bounds and the rates nonzero: layer bits 0
  // would become layer 4, and sample-rate index 3 would pass the end of a three-entry row.
  if (layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || samplerate_index == 3) return false;
  mpa_frame_facts h{};
  h.version = version;
  h.layer = 4 - layer_bits;
  // The stored bit is inverted: 0 means a CRC follows the header.
  h.crc_present = 1 - (f[1] & 1);
  h.bitrate_index = bitrate_index;
  h.samplerate_index = samplerate_index;
  h.padding = (f[2] >> 1) & 1;
  h.private_bit = f[2] & 1;
  h.mode = f[3] >> 6;
  h.mode_extension = (f[3] >> 4) & 3;
  h.copyright = (f[3] >> 3) & 1;
  h.original = (f[3] >> 2) & 1;
  h.emphasis = f[3] & 3;
  *out = h;
  return true;
}

bool frame_facts(const unsigned char* frame, int available, mpa_frame_facts* out) {
  mpa_frame_facts h;
  if (!parse_header(frame, &h)) return false;
  const int R = header_samplerate(h);
  const int B = header_bitrate(h);
  h.sample_rate = R;
  h.bit_rate = B;
  h.channels = h.mode == 3 ? 1 : 2;
  h.bits = 16;

  const unsigned char* tag = frame + tag_position(h);
  // 18 bytes reach the end of the furthest field read below, the VBRI frame count at offsets 14 to
  // 17.
  const bool room_for_tag = available >= tag_position(h) + 18;
  bool tagged = false;
  if (room_for_tag && std::memcmp(tag, "Xing", 4) == 0) {
    uint32_t flags = big_endian32(tag + 4);
    if ((flags & 3) == 0) return false;
    h.tag_frames = int32_t(big_endian32(tag + 8));
    h.tag_bytes = int32_t(big_endian32(tag + 12));
    tagged = true;
  } else if (room_for_tag && std::memcmp(tag, "VBRI", 4) == 0) {
    h.tag_bytes = int32_t(big_endian32(tag + 10));
    h.tag_frames = int32_t(big_endian32(tag + 14));
    tagged = true;
  }

  const int unit = padding_unit(h);
  if (tagged) {
    // A tag frame's own bit rate says little about the frames after it, so the sizes span the
    // row's lowest and highest rates: 104 to 1045 bytes for MPEG-1 Layer III at 44100 Hz.
    const int* row = mpa_tables::KBIT_RATES[h.version == 1 ? 0 : 1][h.layer - 1];
    h.tag_frame_size = size_without_padding(h, B, R) + h.padding * unit;
    h.short_frame_size = size_without_padding(h, row[1] * 1000, R);
    h.long_frame_size = size_without_padding(h, row[14] * 1000, R) + unit;
    h.bit_rate = 0;
  } else {
    h.short_frame_size = size_without_padding(h, B, R);
    h.long_frame_size = h.short_frame_size + unit;
  }
  h.pcm_bytes = samples_per_frame(h) * h.channels * 2;
  *out = h;
  return true;
}

}  // namespace mpa_detail
