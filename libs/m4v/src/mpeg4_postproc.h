// Post-processing: the filter set of a level and the deblocking of one
// plane into the post-processing picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mpeg4_state.h"

namespace m4v {

// Filter set bits: 1 luma across vertical edges, 2 luma across horizontal
// edges, 4 and 8 the same for chroma.
int filters_for_level(int level);
// One segment across a block edge: s points at s1 (s0 and s9 lie one step
// outside), step 1 across a vertical edge or the pitch across a horizontal one.
void filter_segment(std::uint8_t* s, std::ptrdiff_t step, bool dc_mode, int qp);
// A w x h plane copied into dst (pitch w) in strips of 4 rows, filtered on
// the way; mb_shift 4 for luma, 3 for chroma, picks a segment's quantiser.
void deblock_plane(const std::uint8_t* src, int src_pitch, std::uint8_t* dst, int w, int h, bool vertical,
                   bool horizontal, int mb_shift, const decoder_state& st);

}  // namespace m4v
