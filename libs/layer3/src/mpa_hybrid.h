// The hybrid filter bank of Layer III: inverse MDCT of each subband's 18
// lines (one 36-point or three 12-point transforms by block type), overlap
// with the previous granule and frequency inversion, into the 18 blocks of
// 32 subband samples the polyphase synthesis takes.
#pragma once
#include "mpa_state.h"

namespace mpa_detail {

// Transforms the first `subbands` subbands of the channel's lines (those
// above come out silent) and keeps the second halves as the overlap.
void hybrid_transform(const granule_channel_info& g, const float* lines, float (*overlap)[SUBBANDS], int subbands,
                      float (*blocks)[SUBBANDS]);

// The long-block transforms of `groups` groups of eight subbands with the
// window of block type 0, 1 or 3: the portable and the AVX2 build
// (hybrid_transform picks one by the processor; both give the same values).
void long_groups_sse2(const float* lines, float (*overlap)[SUBBANDS], int groups, int subbands, int block_type,
                      float (*blocks)[SUBBANDS]);
void long_groups_avx2(const float* lines, float (*overlap)[SUBBANDS], int groups, int subbands, int block_type,
                      float (*blocks)[SUBBANDS]);

}  // namespace mpa_detail
