/*
 * Passes ADPCM blocks to the decoder picked by the last accepted init call. The choice, the two
 * channel records and the first-block flag live in globals, so init must run before decode and
 * again at the start of each new stream. The tag decoders count 16-bit samples, which the exported
 * decode call doubles into bytes.
 */
#include "zarvnibble.h"

#include "flash/flash_adpcm.h"
#include "ima_block.h"
#include "wave_adpcm.h"

namespace {

constexpr int MODE_NONE = -1;
constexpr int MODE_IMA_BLOCK = 99980;
constexpr int MODE_FLASH = 99999;

constexpr int TAG_UNKNOWN = 0;
constexpr int TAG_MS = 2;
constexpr int TAG_IMA = 17;
constexpr int TAG_YAMAHA = 32;
constexpr int TAG_DK4 = 97;
constexpr int TAG_DK3 = 98;
constexpr int TAG_CREATIVE = 512;

// One stream at a time per process.
int g_mode = MODE_NONE;
adpcm_channel g_channel[2];
// Streams of tag 0 yield their first samples once, from the first block.
bool g_first_block_done = false;

// The first samples of a tag-0 stream, (byte - 128) x 128 per channel.
int unknown_tag_decode(const unsigned char* in, int len, int channels, short* out) {
  if (g_first_block_done) return 0;
  if (len < channels) return -1;
  g_first_block_done = true;
  // Byte 0 gives -16384 and byte 255 gives 16256.
  for (int c = 0; c < channels; ++c) out[c] = static_cast<short>((in[c] - 128) * 128);
  return channels;
}

// Samples of a WAVE-tag block, or -1.
int tag_decode(const unsigned char* in, int len, int channels, short* out) {
  switch (g_mode) {
    case TAG_UNKNOWN: return unknown_tag_decode(in, len, channels, out);
    case TAG_MS: return ms_adpcm_decode(in, len, channels, g_channel, out);
    case TAG_IMA: return ima_wav_decode(in, len, channels, g_channel, out);
    case TAG_YAMAHA: return yamaha_adpcm_decode(in, len, channels, g_channel, out);
    case TAG_DK4: return dk4_adpcm_decode(in, len, channels, g_channel, out);
    case TAG_DK3: return dk3_adpcm_decode(in, len, g_channel, out);
    case TAG_CREATIVE: return creative_adpcm_decode(in, len, channels, g_channel, out);
    default: return 0;
  }
}

}  // namespace

ZARV_EXPORT int zarv_adpcm_init(int mode) {
  if (mode == MODE_FLASH) {
    flvadpcm_reset();
    g_mode = mode;
    return 0;
  }
  if (mode == MODE_IMA_BLOCK) {
    ima_block_reset();
    g_mode = mode;
    return 0;
  }
  // A mode outside 0 to 999 is handed back and the decoder chosen before stays active. A tag in
  // range without a case in tag_decode is accepted, but its blocks then decode to 0 bytes.
  if (mode < 0 || mode > 999) return mode;
  for (adpcm_channel& c : g_channel) c = adpcm_channel{};
  g_first_block_done = false;
  g_mode = mode;
  if (mode == TAG_CREATIVE) {
    // The Creative step starts at the lowest value its clamp allows, as the layout has no header
    // to set it.
    g_channel[0].step = g_channel[1].step = 511;
    return 511;
  }
  return mode;
}

// Leaves the mode and the channel records as they are, so decoding still works after it.
ZARV_EXPORT void zarv_adpcm_close() {}

ZARV_EXPORT int zarv_adpcm_decode(const unsigned char* in, int len, short* out, int, int, int channels) {
  if (g_mode == MODE_NONE) return 0;
  if (in == nullptr || out == nullptr || len < 0) return -1;
  if (g_mode == MODE_FLASH) return flvadpcm_decode(in, len, channels, out) * 2;
  if (g_mode == MODE_IMA_BLOCK) return ima_block_decode(in, len, 0, out) * 2;
  // The channel records hold two channels.
  if (channels < 1 || channels > 2) return -1;
  const int samples = tag_decode(in, len, channels, out);
  return samples < 0 ? -1 : samples * 2;
}
