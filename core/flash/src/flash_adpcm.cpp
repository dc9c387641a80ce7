#include "flash/flash_adpcm.h"

#include <algorithm>

namespace {

struct flv_channel {
  std::int32_t predictor = 0;
  std::int16_t step_index = 0;
};

// One decoding stream at a time per process, as the callers use it.
flv_channel g_flv_channel[2];

// Index changes per code size (2 to 5 bits), indexed by the code's
// magnitude bits.
const int INDEX_2[] = {-1, 2};
const int INDEX_3[] = {-1, -1, 2, 4};
const int INDEX_4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int INDEX_5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
const int* const INDEX_TABLES[] = {INDEX_2, INDEX_3, INDEX_4, INDEX_5};

// Most significant bit first; the position is the count of bits read.
// Reading past the data yields zero bits, so a short packet cannot overrun.
class msb_bit_reader {
public:
  msb_bit_reader(const unsigned char* data, long bits) : data_(data), bits_(bits) {}

  // n is at most 16: the three bytes from the current one hold the field.
  unsigned read(int n) {
    unsigned v = 0;
    if (pos_ + n <= bits_) {
      const long byte = pos_ >> 3;
      const long bytes = (bits_ + 7) >> 3;
      for (long i = 0; i < 3; ++i) v = (v << 8) | (byte + i < bytes ? data_[byte + i] : 0u);
      v = (v >> (24 - (pos_ & 7) - n)) & ((1u << n) - 1);
    } else {
      for (int i = 0; i < n; ++i) {
        const long p = pos_ + i;
        v = (v << 1) | (p < bits_ ? (data_[p >> 3] >> (7 - (p & 7))) & 1u : 0u);
      }
    }
    pos_ += n;
    return v;
  }
  long pos() const { return pos_; }

private:
  const unsigned char* data_;
  long bits_;
  long pos_ = 0;
};

short decode_code(flv_channel& ch, unsigned code, int n, const int* index_table) {
  const unsigned sign_mask = 1u << (n - 1);
  int step = ADPCM_STEP_TABLE[ch.step_index];
  int difference = 0;
  for (unsigned mask = 1u << (n - 2); mask != 0; mask >>= 1) {
    if (code & mask) difference += step;
    step >>= 1;
  }
  difference += step;
  if (code & sign_mask)
    ch.predictor -= difference;
  else
    ch.predictor += difference;
  ch.step_index = static_cast<std::int16_t>(std::clamp(ch.step_index + index_table[code & ~sign_mask], 0, 88));
  ch.predictor = std::clamp(ch.predictor, -32768, 32767);
  return static_cast<short>(ch.predictor);
}

}  // namespace

void flvadpcm_reset() {
  for (flv_channel& ch : g_flv_channel) ch = flv_channel{};
}

int flvadpcm_decode(const unsigned char* in, int len, int channels, short* out) {
  // The state holds two channels; anything else would run past it.
  if (in == nullptr || len <= 0 || channels < 1 || channels > 2) return 0;
  const long total = static_cast<long>(len) * 8;
  msb_bit_reader bits(in, total);
  const int n = static_cast<int>(bits.read(2)) + 2;
  const int* index_table = INDEX_TABLES[n - 2];
  int count = 0;
  while (bits.pos() <= total - 22L * channels) {
    for (int c = 0; c < channels; ++c) {
      flv_channel& ch = g_flv_channel[c];
      ch.predictor = static_cast<std::int16_t>(bits.read(16));
      ch.step_index = static_cast<std::int16_t>(bits.read(6));
      out[count++] = static_cast<short>(ch.predictor);
    }
    for (int i = 0; i < 4095 && bits.pos() <= total - static_cast<long>(n) * channels; ++i) {
      for (int c = 0; c < channels; ++c) out[count++] = decode_code(g_flv_channel[c], bits.read(n), n, index_table);
    }
  }
  return count;
}
