// The audio effect processor: applies one audio effect of a unit in place to
// a block of 16-bit signed interleaved PCM of one or two channels.
#pragma once

#include "project/effect_records.h"

// The most FIR taps the processor holds; a longer filter is refused.
constexpr int AEFFECT_MAX_TAPS = 512;

// effect: kind, p1, p2 are read. pos: bytes of this effect processed before
// this block; range_len: the effect's length in bytes. taps/tap_count and the
// caller's histories (tap_count entries each, zero at the effect's start) are
// used by the FIR kinds 20-29, sample_rate by the voice filter. channels 2
// is stereo; any other value is one channel. Returns the byte count for
// kinds 1 to 7, else 0.
int aeffect_apply(aeffect_rec effect, short* pcm, int bytes, int pos, int range_len, const double* taps, int tap_count,
                  double* hist_left, double* hist_right, int sample_rate, int channels);

// The voice filter's low-pass: a[0..2] feed-forward, b[0..1] = b1, b2 feedback.
void voice_filter_design(float rate, float corner_hz, float strength_db, float* a, float* b);

// The sound effects library's block processor (kind 30), installed by the
// editor's binding of that library; without one the block is left as it is.
using aeffect_zarvmix_change_fn = int (*)(short* pcm, int bytes);
void aeffect_set_zarvmix_change(aeffect_zarvmix_change_fn fn);

// Clears the voice filter's memories (they otherwise carry over from call to
// call for the whole process).
void voice_filter_reset();
