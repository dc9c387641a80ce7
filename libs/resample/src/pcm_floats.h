// 16-bit samples to and from the floats the stream works in, eight at a
// time: every sample of the stream passes through both once.
#pragma once

namespace pcm {

// n little-endian 16-bit samples as floats of the same value.
void floats_from_16(const unsigned char* in, int n, float* out);

// n floats as little-endian 16-bit samples: truncated toward zero and held
// in the sample range.
void floats_to_16(const float* y, int n, unsigned char* out);

}  // namespace pcm
