// Layer I and Layer II: allocation, scale factors and requantisation of the
// subband samples, then the synthesis of the frame's 12 or 36 blocks.
#include "mpa_bits.h"
#include "mpa_state.h"
#include "mpa_synth.h"

#include <cmath>
#include <cstring>

namespace mpa_detail {
namespace {

// Quantisation classes: L levels; grouped classes code three samples in one
// code word of `bits` bits, plain classes one sample per `bits` bits.
struct quant_class {
  // Fixes both the sample range and the step: grouped digits and plain codes are centred on zero,
  // then scaled by 2 / L.
  int levels;
  int bits;
  bool grouped;
};

constexpr int CLASS_COUNT = 17;
// The index into this array is the class number kept in `cls` and used for `level_factor`, so the
// order may change but the two must agree. A grouped width holds L cubed combinations: 27 fit in 5
// bits, 125 in 7, 729 in 10.
const quant_class CLASSES[CLASS_COUNT] = {
    {3, 5, true},      {5, 7, true},      {7, 3, false},      {9, 10, true},      {15, 4, false},    {31, 5, false},
    {63, 6, false},    {127, 7, false},   {255, 8, false},    {511, 9, false},    {1023, 10, false}, {2047, 11, false},
    {4095, 12, false}, {8191, 13, false}, {16383, 14, false}, {32767, 15, false}, {65535, 16, false}};

// Level count 0 matches no class and gives -1, which is how an unallocated subband gets its mark
// in the Layer II decoder.
int class_of_levels(int levels) {
  for (int i = 0; i < CLASS_COUNT; ++i)
    if (CLASSES[i].levels == levels) return i;
  return -1;
}

// A group of subbands sharing an allocation width and the level count of
// each allocation value (0: not allocated).
struct alloc_group {
  // Both ends are inclusive.
  int first, last;  // subbands
  int width;
  // Indexed by a value of `width` bits, so a group of width 2 reaches just the first four entries;
  // the rest stay zero.
  int levels[16];
};

// The groups run upwards and cover 0 to subbands - 1 without a gap. The Layer II decoder depends
// on it: it sets classes by walking the groups, then reads them back for every subband below
// `subbands`.
struct alloc_table {
  int subbands;
  int group_count;
  alloc_group groups[4];
};

// Tables A and B differ just in where the last group ends, hence the parameter; `subbands` must be
// last + 1.
#define HIGH_RATE_GROUPS(last)                                                                    \
  {                                                                                               \
    {0, 2, 4, {0, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535}}, \
        {3, 10, 4, {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535}},    \
        {11, 22, 3, {0, 3, 5, 7, 9, 15, 31, 65535}}, {                                            \
      23, last, 2, { 0, 3, 5, 65535 }                                                             \
    }                                                                                             \
  }

const alloc_table TABLE_A = {27, 4, HIGH_RATE_GROUPS(26)};
const alloc_table TABLE_B = {30, 4, HIGH_RATE_GROUPS(29)};
const alloc_table TABLE_C = {8,
                             2,
                             {{0, 1, 4, {0, 3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767}},
                              {2, 7, 3, {0, 3, 5, 9, 15, 31, 63, 127}}}};
const alloc_table TABLE_D = {12,
                             2,
                             {{0, 1, 4, {0, 3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767}},
                              {2, 11, 3, {0, 3, 5, 9, 15, 31, 63, 127}}}};
const alloc_table TABLE_LOW_RATE = {
    30,
    3,
    {{0, 3, 4, {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383}},
     {4, 10, 3, {0, 3, 5, 9, 15, 31, 63, 127}},
     {11, 29, 2, {0, 3, 5, 9}}}};

// MPEG-1 choice by sample rate, channel count and bit-rate index:
// 'a'..'d' for the tables, 0 where the standard allows no such stream.
// One channel at 224-384 kbit/s is not for encoders either, but such frames
// are well formed (ffmpeg writes mono at 384 kbit/s by default): they take
// the table of one channel at 192 kbit/s.
const char MPEG1_CHOICE[3][2][16] = {
    {{0, 0, 0, 0, 'c', 0, 'c', 'a', 'a', 'a', 'b', 'b', 'b', 'b', 'b', 0},           // 44100, two channels
     {0, 'c', 'c', 'a', 'a', 'a', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 0}},  // 44100, one channel
    {{0, 0, 0, 0, 'c', 0, 'c', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0},           // 48000
     {0, 'c', 'c', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0}},
    {{0, 0, 0, 0, 'd', 0, 'd', 'a', 'a', 'a', 'b', 'b', 'b', 'b', 'b', 0},  // 32000
     {0, 'd', 'd', 'a', 'a', 'a', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 0}}};

// Indexes MPEG1_CHOICE without range checks, so the header fields must already be in range: sample
// rate index 0 to 2, bit-rate index 0 to 15. For example, index 1 (48000), mode 3 and bit-rate
// index 2 give 'c', thus TABLE_C with 8 subbands.
const alloc_table* choose_table(const mpa_frame_facts& h) {
  if (h.version != 1) return &TABLE_LOW_RATE;
  switch (MPEG1_CHOICE[h.samplerate_index][h.mode == 3 ? 1 : 0][h.bitrate_index]) {
    case 'a': return &TABLE_A;
    case 'b': return &TABLE_B;
    case 'c': return &TABLE_C;
    case 'd': return &TABLE_D;
    default: return nullptr;
  }
}

struct layer12_tables {
  float scale[64];                  // 65536 x 2^(-i / 3)
  float level_factor[CLASS_COUNT];  // 2 / L
  // Digits (minus their offset) of the grouped codes, least significant first.
  int8_t group3[32][3];
  // Sized for every 7-bit code, though three base-5 digits need just 125, so a code of 125 to 127
  // still indexes inside the table.
  int8_t group5[128][3];
  int8_t group9[1024][3];
};

layer12_tables make_tables() {
  layer12_tables t{};
  for (int i = 0; i < 64; ++i) t.scale[i] = float(65536.0 * std::pow(2.0, -i / 3.0));
  for (int i = 0; i < CLASS_COUNT; ++i) t.level_factor[i] = float(2.0 / CLASSES[i].levels);
  // Peels off base-3 digits from the low end: code 5 is 2 + 1 x 3 + 0 x 9, giving digits 2, 1, 0
  // and offsets 1, 0, -1. The base-5 and base-9 tables work alike with offsets 2 and 4.
  for (int c = 0; c < 32; ++c)
    for (int d = 0, v = c; d < 3; ++d, v /= 3) t.group3[c][d] = int8_t(v % 3 - 1);
  for (int c = 0; c < 128; ++c)
    for (int d = 0, v = c; d < 3; ++d, v /= 5) t.group5[c][d] = int8_t(v % 5 - 2);
  for (int c = 0; c < 1024; ++c)
    for (int d = 0, v = c; d < 3; ++d, v /= 9) t.group9[c][d] = int8_t(v % 9 - 4);
  return t;
}

// Built on the first call and shared by all decoders afterwards; initialisation of a local static
// is thread-safe.
const layer12_tables& tables() {
  static const layer12_tables t = make_tables();
  return t;
}

// The allocation starts behind the 32 header bits and, when present, the 16-bit CRC.
int first_bit(const mpa_frame_facts& h) { return 32 + (h.crc_present ? 16 : 0); }

// The first subband whose samples both channels share. In mode 1, extension 0 gives 4 and
// extension 3 gives 16; other modes give 32, so nothing is shared.
int stereo_bound(const mpa_frame_facts& h) { return h.mode == 1 ? 4 * (h.mode_extension + 1) : SUBBANDS; }

void synthesize(mpa_decoder& dec, int channels, int blocks, int16_t* pcm) {
  auto& s = dec.l12.samples;
  if (channels == 1)
    synth_mono(dec.synth[0], s[0], pcm, blocks);
  else
    synth_stereo(dec.synth, s[0], s[1], pcm, blocks);
}

// Layer I: n + 1 bits per sample for allocation n; 15 is not allowed and
// leaves the subband silent.
float layer1_sample(bit_reader& br, int alloc, float scale) {
  const int bits = alloc + 1;
  int code = int(br.read(bits));
  // Allocation 2 reads 3 bits and subtracts 3, so code 0 becomes -3 and code 6 becomes 3. The 2 /
  // L factor is already in `scale`.
  return float(code - ((1 << (bits - 1)) - 1)) * scale;
}

}  // namespace

int subband_limit(int sample_rate) {
  // Subbands below 24000 Hz, rounded, each being sample_rate / 64 wide. 44100 gives 35 and 48000
  // gives 32, both capped at 31, so the top subband is silent.
  int limit = (24000 * 64 + sample_rate / 2) / sample_rate;
  return limit < 31 ? limit : 31;
}

bool layer2_has_table(const mpa_frame_facts& h) { return choose_table(h) != nullptr; }

// Must run before the first frame, as both decoders take their subband limit from here.
void layer12_init(mpa_decoder& dec, const mpa_frame_facts& h) {
  dec.l12.subband_limit = subband_limit(h.sample_rate);
  std::memset(dec.l12.samples, 0, sizeof dec.l12.samples);
}

void layer1_decode_frame(mpa_decoder& dec, const mpa_frame_facts& h, const unsigned char* frame, int size,
                         int16_t* pcm) {
  const layer12_tables& t = tables();
  bit_reader br(frame, size);
  br.seek(first_bit(h));
  const int channels = h.channels;
  const int bound = channels == 1 ? SUBBANDS : stereo_bound(h);
  const int limit = dec.l12.subband_limit;

  int alloc[2][SUBBANDS];
  for (int sb = 0; sb < SUBBANDS; ++sb) {
    if (sb < bound) {
      for (int ch = 0; ch < channels; ++ch) alloc[ch][sb] = int(br.read(4));
    } else {
      // Above the bound one allocation serves both channels, but the scale factors below are still
      // read per channel.
      alloc[0][sb] = alloc[1][sb] = int(br.read(4));
    }
  }
  float scale[2][SUBBANDS] = {};
  for (int sb = 0; sb < SUBBANDS; ++sb)
    for (int ch = 0; ch < channels; ++ch) {
      int a = alloc[ch][sb];
      if (a == 0 || a == 15) continue;
      // Allocation 2 means 7 levels, 14 means 32767; each value from 1 to 14 has a class, so the
      // index is never -1.
      int cls = class_of_levels((2 << a) - 1);
      scale[ch][sb] = t.scale[br.read(6)] * t.level_factor[cls];
    }

  auto& samples = dec.l12.samples;
  // Unallocated subbands are skipped below and would otherwise replay the previous frame.
  std::memset(samples, 0, sizeof samples);
  for (int blk = 0; blk < 12; ++blk) {
    for (int sb = 0; sb < SUBBANDS; ++sb) {
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) {
          int a = alloc[ch][sb];
          if (a == 0 || a == 15) continue;
          // Read even at or above the limit: the bits must be consumed to keep later samples
          // aligned.
          float v = layer1_sample(br, a, scale[ch][sb]);
          samples[ch][blk][sb] = sb < limit ? v : 0.0f;
        }
      } else {
        int a = alloc[0][sb];
        if (a == 0 || a == 15) continue;
        int bits = a + 1;
        int code = int(br.read(bits)) - ((1 << (bits - 1)) - 1);
        // One code, scaled by each channel's own factor, keeps the level difference between the
        // channels.
        for (int ch = 0; ch < 2; ++ch) samples[ch][blk][sb] = sb < limit ? float(code) * scale[ch][sb] : 0.0f;
      }
    }
  }
  synthesize(dec, channels, 12, pcm);
}

// Follows the bit stream order: all allocations, all scale factor selectors, all scale factors,
// then 12 parts of three samples per subband. Reading any field out of turn shifts everything
// after it.
void layer2_decode_frame(mpa_decoder& dec, const mpa_frame_facts& h, const unsigned char* frame, int size,
                         int16_t* pcm) {
  const alloc_table* table = choose_table(h);
  // Returns with `pcm` untouched; layer2_has_table tells a caller beforehand.
  if (!table) return;
  const layer12_tables& t = tables();
  bit_reader br(frame, size);
  br.seek(first_bit(h));
  const int channels = h.channels;
  const int subbands = table->subbands;
  const int bound_all = channels == 1 ? SUBBANDS : stereo_bound(h);
  // A table may end below the stereo bound: TABLE_C with a bound of 16 gives 8, so no subband is
  // shared.
  const int bound = bound_all < subbands ? bound_all : subbands;
  const int limit = dec.l12.subband_limit;

  // Class index per channel and subband, -1 when not allocated.
  int cls[2][SUBBANDS];
  for (int g = 0; g < table->group_count; ++g) {
    const alloc_group& grp = table->groups[g];
    for (int sb = grp.first; sb <= grp.last; ++sb) {
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) cls[ch][sb] = class_of_levels(grp.levels[br.read(grp.width)]);
      } else {
        cls[0][sb] = cls[1][sb] = class_of_levels(grp.levels[br.read(grp.width)]);
      }
    }
  }
  int scfsi[2][SUBBANDS] = {};
  for (int sb = 0; sb < subbands; ++sb)
    for (int ch = 0; ch < channels; ++ch)
      if (cls[ch][sb] >= 0) scfsi[ch][sb] = int(br.read(2));
  float scale[2][SUBBANDS][3] = {};
  for (int sb = 0; sb < subbands; ++sb)
    for (int ch = 0; ch < channels; ++ch) {
      if (cls[ch][sb] < 0) continue;
      int s[3];
      // The selector says which thirds of the frame share a factor: 0 none, 1 the first two, 2 all
      // three, 3 the last two.
      switch (scfsi[ch][sb]) {
        case 0:
          s[0] = int(br.read(6));
          s[1] = int(br.read(6));
          s[2] = int(br.read(6));
          break;
        case 1:
          s[0] = s[1] = int(br.read(6));
          s[2] = int(br.read(6));
          break;
        case 2: s[0] = s[1] = s[2] = int(br.read(6)); break;
        default:
          s[0] = int(br.read(6));
          s[1] = s[2] = int(br.read(6));
          break;
      }
      for (int k = 0; k < 3; ++k) scale[ch][sb][k] = t.scale[s[k]] * t.level_factor[cls[ch][sb]];
    }

  auto& samples = dec.l12.samples;
  std::memset(samples, 0, sizeof samples);
  // Reads the three codes of one subband part as level offsets.
  auto read_triple = [&](int c, int out[3]) {
    const quant_class& q = CLASSES[c];
    if (q.grouped) {
      uint32_t code = br.read(q.bits);
      const int8_t* d = q.levels == 3 ? t.group3[code] : q.levels == 5 ? t.group5[code] : t.group9[code];
      for (int k = 0; k < 3; ++k) out[k] = d[k];
    } else {
      const int mid = (1 << (q.bits - 1)) - 1;
      for (int k = 0; k < 3; ++k) out[k] = int(br.read(q.bits)) - mid;
    }
  };
  for (int part = 0; part < 12; ++part) {
    // Four parts, or 12 blocks, per scale factor: parts 0 to 3 use the first, 4 to 7 the second, 8
    // to 11 the third.
    const int sf = part >> 2;
    for (int sb = 0; sb < subbands; ++sb) {
      int v[3];
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) {
          if (cls[ch][sb] < 0) continue;
          read_triple(cls[ch][sb], v);
          // Tested after the read, so that the dropped subband's bits are still consumed.
          if (sb >= limit) continue;
          // The three values are successive in time: part 5, k = 2 lands in block 17 with scale
          // factor 1.
          for (int k = 0; k < 3; ++k) samples[ch][3 * part + k][sb] = float(v[k]) * scale[ch][sb][sf];
        }
      } else {
        if (cls[0][sb] < 0) continue;
        read_triple(cls[0][sb], v);
        if (sb >= limit) continue;
        for (int ch = 0; ch < 2; ++ch)
          for (int k = 0; k < 3; ++k) samples[ch][3 * part + k][sb] = float(v[k]) * scale[ch][sb][sf];
      }
    }
  }
  synthesize(dec, channels, 36, pcm);
}

}  // namespace mpa_detail
