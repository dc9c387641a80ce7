// Decoder for the ADPCM sound of FLV and SWF files (FLV sound format 1):
// packets of a 2-bit code size, then per packet and channel a 16-bit sample
// and a 6-bit step index followed by up to 4095 codes of 2 to 5 bits.
// The editor, the player and the ADPCM library share this one decoder.
#pragma once

#include <cstdint>

// The 89 step sizes shared by every IMA-style ADPCM kind.
inline constexpr std::int16_t ADPCM_STEP_TABLE[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Sets both channels' predictor and step index to 0 (before a stream).
void flvadpcm_reset();

// Decodes len bytes of ADPCM data for 1 or 2 channels into out; returns the
// number of 16-bit values written (all channels counted), 0 when the data
// is too short for one packet header or the channel count is not 1 or 2.
int flvadpcm_decode(const unsigned char* in, int len, int channels, short* out);
