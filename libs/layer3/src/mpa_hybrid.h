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

}  // namespace mpa_detail
