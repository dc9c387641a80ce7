// Interpolation through one blended filter per phase.
//
// With a whole step in phases (every rational ratio) the fraction of the time
// position never changes and the stream only ever reaches `rows` distinct
// phases. For each of them the linear blend of the two neighbouring
// sub-filters is fixed, so it is done once when the stream is set up: every
// output then costs one dot product instead of two, with no branch on the
// fraction, and the rows are laid out for the vector units (oldest frame
// first, each coefficient repeated once per channel, so that the interleaved
// window is read straight through and both channels of a frame share one
// vector).
//
// The blend is worked out in double precision and rounded to float once; the
// sums are in float, eight or four products at a time. Against summing each
// sub-filter on its own in extended precision and blending the two results
// this changes only the rounding: a few units in the last place of a float
// output, where one step of a 16-bit sample is thousands of them.
#pragma once

#include <vector>

#include "zarvresample/zarvpcmchange.h"

struct phase_table_rec {
  // The time positions the table serves: the step, the phase count, the
  // fraction and the phase residue the stream keeps from its start.
  double step;
  double fraction;
  int phases;
  int group;    // gcd of step and phases: a reachable phase is group * row + residue
  int residue;  // phase % group of every reachable phase
  int channels;
  // Advance per output sample, in rows and whole input samples.
  int row_step;
  int sample_step;
  int rows;
  int span;                    // frames each row covers
  int row_floats;              // span * channels: coefficients per row
  std::vector<int> first;      // per row: its oldest frame, relative to the current sample
  std::vector<float> storage;  // the coefficients, with room to align them
  const float* coefs;          // rows * row_floats inside storage, 64-byte aligned
};

namespace pcm {

// The table for a stream's design, time position and step, or nullptr when
// the stream does not qualify: a fractional step, other than 1 or 2
// channels, or more rows than are worth keeping. The caller owns the table.
phase_table_rec* make_phase_table(const Fpoly_T& poly, const Tval_T& time, double step, int channels);

void free_phase_table(phase_table_rec* t);

// Whether the table serves a block that starts at `time` (the caller may
// have moved the stream's time or step since the table was made).
bool phase_table_serves(const phase_table_rec& t, const Tval_T& time, double step, int channels);

// Floats the interpolation may read beyond the newest frame a block needs;
// they meet zero coefficients but must be readable and finite.
int phase_table_overread(const phase_table_rec& t);

// The vector units an interpolation is written for: SSE2 runs on every
// x86-64, the other is picked when the machine has it.
enum class simd_level { sse2, avx2_fma };
simd_level machine_simd_level();

// Interpolates `frames` interleaved frames from the interleaved window, in
// which frame `current_frame` holds the sample at `time`.
void phase_table_interp(const phase_table_rec& t, const float* window, int current_frame, const Tval_T& time,
                        int frames, float* out, simd_level level);

}  // namespace pcm
