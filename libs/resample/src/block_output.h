// Conversion of one interpolated block (floats, interleaved, in the input's
// scale) into the stream's output format.
#pragma once

#include "zarvresample/zarvpcmchange.h"

namespace pcm {

// How the output channels relate to the input channels.
enum class channel_map { same_count, input_mono, pair_mix };

channel_map channel_map_of(const Czarvpcmchange& s);

// Bytes one block of `frames` frames per channel takes in the output format.
int block_bytes(const Czarvpcmchange& s, int frames);

// Converts the block's in_channels * frames floats at y into out; returns the
// bytes written (block_bytes).
int convert_block(const Czarvpcmchange& s, const float* y, int frames, unsigned char* out);

}  // namespace pcm
