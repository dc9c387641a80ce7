// Polyphase synthesis: blocks of 32 subband samples (full scale 32768) to
// 32 PCM samples each, per channel.
#pragma once
#include "mpa_state.h"

namespace mpa_detail {

void synth_reset(synth_channel& ch);
// One block of one channel; the 32 samples go to out[0], out[stride], ...
void synth_block(synth_channel& ch, const float* subbands, int16_t* out, int stride);
// The 32 window sums of the block last stored: portable and AVX2 builds
// of the same sums (synth_block picks one by the processor).
void window_sums_sse2(const synth_channel& ch, const float* window, double* out);
void window_sums_avx2(const synth_channel& ch, const float* window, double* out);
// The 32-point DCT of the synthesis: out[m] = sum in[k] cos(pi m (2k + 1) / 64).
void synth_dct32(const float* in, float* out);
// The synthesis of n blocks of one channel, `block_step` floats apart, each
// giving 32 samples `stride` apart, `pcm_step` samples after the last
// block's: the portable and the AVX2 build (the entry points below pick one
// by the processor; both give the same samples).
void synth_run_sse2(synth_channel& ch, const float* blocks, int n, int block_step, int16_t* pcm, int pcm_step,
                    int stride);
void synth_run_avx2(synth_channel& ch, const float* blocks, int n, int block_step, int16_t* pcm, int pcm_step,
                    int stride);
// Truncates toward zero and saturates to the 16-bit range.
int16_t synth_to_pcm(double sum);

// n blocks (at most 36) per channel, mono or interleaved two-channel output
// (the first channel's samples first): 12 or 36 per Layer I or II frame,
// 18 per Layer III granule.
void synth_mono(synth_channel& ch, const float (*blocks)[SUBBANDS], int16_t* pcm, int n);
void synth_stereo(synth_channel* ch, const float (*left)[SUBBANDS], const float (*right)[SUBBANDS], int16_t* pcm,
                  int n);

}  // namespace mpa_detail
