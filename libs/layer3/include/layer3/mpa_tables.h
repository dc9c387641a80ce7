// The figures an MPEG audio frame header selects: the decoder, the stream
// probes, the writers that count frames and the codec stand-ins all read
// them from here. Header only, so that each shared library (its symbols
// hidden) compiles in its own copy without linking the decoder.
#pragma once

namespace mpa_tables {

// kbit/s by [MPEG-1 or not][layer - 1][bit-rate index]; MPEG-2.5 uses the
// MPEG-2 row. Index 0 (free format) and 15 (reserved) give 0.
inline constexpr int KBIT_RATES[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

// Hz by [MPEG-1, MPEG-2, MPEG-2.5][sample-rate index 0-2]; index 3 is
// reserved.
inline constexpr int SAMPLE_RATES[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

}  // namespace mpa_tables
