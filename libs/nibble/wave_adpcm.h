// Decoders of the ADPCM kinds that WAVE format tags name. Each takes one
// block, the channel count (1 or 2) and the two channel records, writes
// interleaved 16-bit samples to out and returns how many it wrote, or -1
// for a block too short for its headers.
#pragma once

#include <cstdint>

struct adpcm_channel {
  std::int32_t predictor = 0;
  std::int16_t step_index = 0;
  std::int32_t step = 0;
  std::int16_t sample1 = 0;
  std::int16_t sample2 = 0;
  std::int32_t coeff1 = 0;
  std::int32_t coeff2 = 0;
  std::int32_t delta = 0;
};

int ms_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out);
int ima_wav_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out);
int yamaha_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out);
int dk4_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out);
// Always two channels, coded as sum and difference.
int dk3_adpcm_decode(const unsigned char* in, int len, adpcm_channel* ch, short* out);
int creative_adpcm_decode(const unsigned char* in, int len, int channels, adpcm_channel* ch, short* out);
