/*
 * Turns single blocks of six ADPCM layouts into interleaved 16-bit samples. Each block decoder
 * loads its header, if the layout has one, into the channel records and then feeds nibbles to a
 * step helper, which updates a record and returns the next sample. The Yamaha and Creative layouts
 * have no header here, so their state runs on from call to call and blocks must arrive in stream
 * order. Where the nibbles of a byte alternate between channels, mono sends both to record 0.
 */
#include "wave_adpcm.h"

#include <algorithm>
#include <climits>

#include "bytes/byte_order.h"
#include "ima_block.h"

namespace {

short limit16(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }

// The IMA step on a channel record's predictor and step index.
short ima_nibble(adpcm_channel& c, unsigned nibble) {
  ima_channel ima{c.predictor, c.step_index};
  const short sample = ima_step(ima, nibble);
  c.predictor = ima.predictor;
  c.step_index = static_cast<std::int16_t>(ima.step_index);
  return sample;
}

// Adaptation factors of the Microsoft, Yamaha and Creative kinds.
constexpr int ADAPT[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Predicts from the last two samples and adds the nibble, read as -8 to 7, times delta. With
// samples 100 and 50, coefficients 512 and -256 and delta 16, nibble 12 gives 150 - 4 x 16 = 86,
// and delta becomes 307 x 16 >> 8 = 19.
short ms_nibble(adpcm_channel& c, unsigned nibble) {
  const int signed_nibble = (nibble & 8) ? static_cast<int>(nibble) - 16 : static_cast<int>(nibble);
  const int prediction = (c.sample1 * c.coeff1 + c.sample2 * c.coeff2) / 256;
  const short sample = limit16(prediction + signed_nibble * c.delta);
  c.sample2 = c.sample1;
  c.sample1 = sample;
  // The delta grows by up to 3x per nibble; a long run of large nibbles
  // would overflow it, so it is held where the product still fits.
  c.delta = std::clamp((ADAPT[nibble] * c.delta) >> 8, 16, INT_MAX / 768);
  return sample;
}

short yamaha_nibble(adpcm_channel& c, unsigned nibble) {
  static constexpr int DIFF[16] = {1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15};
  // The clamp below keeps step at 127 or more, so 0 marks a record that has not decoded a nibble
  // yet.
  if (c.step == 0) {
    c.predictor = 0;
    c.step = 127;
  }
  c.predictor = limit16(c.predictor + c.step * DIFF[nibble] / 8);
  // Only the low three bits pick the factor, so the sign does not matter: from 127, nibbles 7 and
  // 15 both lead to 127 x 614 >> 8 = 304.
  c.step = std::clamp((c.step * ADAPT[nibble & 7]) >> 8, 127, 24567);
  return static_cast<short>(c.predictor);
}

short creative_nibble(adpcm_channel& c, unsigned nibble) {
  int d = ((2 * static_cast<int>(nibble & 7) + 1) * c.step) >> 3;
  // Negating after the shift keeps both signs equal in size: step 511 gives 447 for nibble 3 and
  // -447 for nibble 11.
  if (nibble & 8) d = -d;
  c.predictor = limit16(((c.predictor * 254) >> 8) + d);
  c.step = std::clamp((c.step * ADAPT[nibble & 7]) >> 8, 511, 32767);
  return static_cast<short>(c.predictor);
}

}  // namespace

int ms_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out) {
  static constexpr int COEFF[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  if (len < 7 * channels) return -1;
  const unsigned char* p = in;
  for (int c = 0; c < channels; ++c) {
    // The table holds sets 0-6; a larger index cannot be decoded.
    if (p[c] > 6) return -1;
    ch[c].coeff1 = COEFF[p[c]][0];
    ch[c].coeff2 = COEFF[p[c]][1];
  }
  p += channels;
  // The header groups its fields by kind, not by channel: all deltas, then all sample1 values,
  // then all sample2 values, so these loops must keep their order.
  for (int c = 0; c < channels; ++c, p += 2) ch[c].delta = read_le16_signed(p);
  for (int c = 0; c < channels; ++c, p += 2) ch[c].sample1 = read_le16_signed(p);
  for (int c = 0; c < channels; ++c, p += 2) ch[c].sample2 = read_le16_signed(p);
  int count = 0;
  // sample2 is the older of the two, so it goes out first. A 256-byte stereo block gives 4 header
  // samples and 2 x 242 from nibbles, 488 in all.
  for (int c = 0; c < channels; ++c) out[count++] = ch[c].sample2;
  for (int c = 0; c < channels; ++c) out[count++] = ch[c].sample1;
  const int second = channels - 1;
  for (; p < in + len; ++p) {
    out[count++] = ms_nibble(ch[0], *p >> 4);
    out[count++] = ms_nibble(ch[second], *p & 15);
  }
  return count;
}

int ima_wav_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out) {
  if (len < 4 * channels) return -1;
  for (int c = 0; c < channels; ++c) {
    ch[c].predictor = read_le16_signed(in + 4 * c);
    ch[c].step_index = static_cast<std::int16_t>(std::min<int>(in[4 * c + 2], 88));
  }
  // The header's predictor is the block's first sample.
  int count = 0;
  for (int c = 0; c < channels; ++c) out[count++] = static_cast<short>(ch[c].predictor);
  // The data come in groups of four bytes per channel, eight samples each; an incomplete last
  // group is dropped.
  for (int pos = 4 * channels; pos + 4 * channels <= len; pos += 4 * channels) {
    for (int b = 0; b < 4; ++b) {
      for (int c = 0; c < channels; ++c) out[count++] = ima_nibble(ch[c], in[pos + 4 * c + b] & 15);
      for (int c = 0; c < channels; ++c) out[count++] = ima_nibble(ch[c], in[pos + 4 * c + b] >> 4);
    }
  }
  return count;
}

int yamaha_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out) {
  const int second = channels - 1;
  int count = 0;
  for (int i = 0; i < len; ++i) {
    out[count++] = yamaha_nibble(ch[0], in[i] & 15);
    out[count++] = yamaha_nibble(ch[second], in[i] >> 4);
  }
  return count;
}

int dk4_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out) {
  if (len < 4 * channels) return -1;
  int count = 0;
  for (int c = 0; c < channels; ++c) {
    ch[c].predictor = read_le16_signed(in + 4 * c);
    ch[c].step_index = static_cast<std::int16_t>(ima_limit_index(in[4 * c + 2]));
    out[count++] = static_cast<short>(ch[c].predictor);
  }
  const int second = channels - 1;
  // Unlike in ima_wav_decode, the high nibble comes first and stereo channels alternate within
  // each byte.
  for (int i = 4 * channels; i < len; ++i) {
    out[count++] = ima_nibble(ch[0], in[i] >> 4);
    out[count++] = ima_nibble(ch[second], in[i] & 15);
  }
  return count;
}

int dk3_adpcm_decode(const unsigned char* in, int len, adpcm_channel* ch, short* out) {
  if (len < 16) return -1;
  adpcm_channel& sum = ch[0];
  adpcm_channel& diff = ch[1];
  sum.predictor = read_le16_signed(in + 10);
  diff.predictor = read_le16_signed(in + 12);
  sum.step_index = static_cast<std::int16_t>(ima_limit_index(in[14]));
  diff.step_index = static_cast<std::int16_t>(ima_limit_index(in[15]));

  // Nibbles low first; a byte is taken only while another one follows it.
  int pos = 16;
  bool high_next = false;
  auto next_nibble = [&](unsigned& nibble) {
    if (high_next) {
      nibble = in[pos++] >> 4;
    } else {
      if (pos + 1 >= len) return false;
      nibble = in[pos] & 15;
    }
    high_next = !high_next;
    return true;
  };
  auto put_frame = [&](short*& o) {
    *o++ = limit16(sum.predictor + diff.predictor);
    *o++ = limit16(sum.predictor - diff.predictor);
  };
  short* o = out;
  unsigned nibble = 0;
  // Three nibbles make two stereo frames: sum, difference, frame, sum, frame, so the second frame
  // reuses the difference. With len 19, bytes 16 and 17 are read and give two frames, 4 samples;
  // the fourth nibble moves sum but writes nothing.
  while (next_nibble(nibble)) {
    ima_nibble(sum, nibble);
    if (!next_nibble(nibble)) break;
    ima_nibble(diff, nibble);
    put_frame(o);
    if (!next_nibble(nibble)) break;
    ima_nibble(sum, nibble);
    put_frame(o);
  }
  return static_cast<int>(o - out);
}

int creative_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out) {
  const int second = channels - 1;
  int count = 0;
  for (int i = 0; i < len; ++i) {
    out[count++] = creative_nibble(ch[0], in[i] >> 4);
    out[count++] = creative_nibble(ch[second], in[i] & 15);
  }
  return count;
}
