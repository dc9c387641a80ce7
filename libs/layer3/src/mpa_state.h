// The whole state of one decoder, shared by the decoder's modules.
#pragma once
#include "layer3/mpa_decoder.h"

#include <cstdint>

namespace mpa_detail {

constexpr int SUBBANDS = 32;
constexpr int GRANULE_LINES = 576;
constexpr int RESERVOIR_BYTES = 8192;
// Zero bytes kept after the reservoir so the bit reader can look ahead.
constexpr int RESERVOIR_SLACK = 8;

// Polyphase synthesis of one channel: the matrixing vectors of the last
// 16 blocks, newest at `offset`.
struct synth_channel {
  alignas(64) float ring[16][64];  // whole cache lines for the window sums' vector loads
  int offset;
};

struct layer12_state {
  int subband_limit;  // subbands at or above it are read but stay silent
  // [channel][block][subband]: 36 blocks for Layer II, 12 for Layer I.
  float samples[2][36][SUBBANDS];
};

struct granule_channel_info {
  int part2_3_length;
  int big_values;
  int global_gain;
  int scalefac_compress;
  int window_switching;
  int block_type;
  int mixed_block;
  int table_select[3];
  int subblock_gain[3];
  int region0_count;
  int region1_count;
  int preflag;
  int scalefac_scale;
  int count1_table;
};

struct side_info {
  int main_data_begin;
  int private_bits;
  int scfsi[2][4];
  granule_channel_info gr[2][2];
};

struct scale_factors {
  int long_sf[22];
  int short_sf[13][3];
  // Largest intensity position of each band (MPEG-2 second channel): a
  // band holding it is not intensity coded.
  int long_illegal[22];
  int short_illegal[13];
};

struct layer3_state {
  unsigned char reservoir[RESERVOIR_BYTES + RESERVOIR_SLACK];
  int fill;             // bytes held
  int main_data_start;  // start of the current frame's main data
  side_info si;
  scale_factors sf[2];
  float lines[2][GRANULE_LINES];
  int line_count[2];               // lines holding data, this granule
  int prev_transformed[2];         // subbands with output in the previous granule
  float overlap[2][18][SUBBANDS];  // second halves of the last transforms, [time][subband]
  int granule_counter;
  // Band limits of the stream: subbands at or above subband_limit, and
  // so lines at or above line_limit, stay silent.
  int subband_limit;
  int line_limit;
  const int* long_bounds;   // 23 boundaries
  const int* short_bounds;  // 14 boundaries
};

}  // namespace mpa_detail

struct mpa_decoder {
  mpa_frame_facts facts;  // last frame examined with remember
  int min_frame_bytes;
  int remembered_rate;
  int remembered_pcm_bytes;
  // Stream chosen by mpa_decode_init (layer 0: none).
  int layer;
  int version;
  int sample_rate;
  int channels;
  mpa_detail::synth_channel synth[2];
  mpa_detail::layer12_state l12;
  mpa_detail::layer3_state l3;
};

namespace mpa_detail {

// Layer decoders: each writes the frame's PCM to pcm (Layer III may write
// nothing when its reservoir does not reach back far enough).
void layer12_init(mpa_decoder& dec, const mpa_frame_facts& h);
void layer3_init(mpa_decoder& dec, const mpa_frame_facts& h);
void layer1_decode_frame(mpa_decoder& dec, const mpa_frame_facts& h, const unsigned char* frame, int size,
                         int16_t* pcm);
void layer2_decode_frame(mpa_decoder& dec, const mpa_frame_facts& h, const unsigned char* frame, int size,
                         int16_t* pcm);
void layer3_decode_frame(mpa_decoder& dec, const mpa_frame_facts& h, const unsigned char* frame, int size,
                         int16_t* pcm);
// True when Layer II has an allocation table for this frame's rate and mode.
bool layer2_has_table(const mpa_frame_facts& h);

// Subbands at or above this limit are never decoded: (24000 x 64 + R / 2) / R, at most 31.
int subband_limit(int sample_rate);

}  // namespace mpa_detail
