// The inverse transform of AC-3 blocks: 256 coefficients to 256 output
// samples, by the 512-point transform or, for a block-switched channel, two
// 256-point transforms, windowed and overlapped with the previous block.
#pragma once

namespace a52 {

// Builds the twiddle factors, FFT roots and window (once).
void imdct_init();

// coeff: 256 coefficients; delay: 256 values (16-byte aligned) that the
// transform keeps from the previous block in a layout of its own, zero for
// silence, updated; out: 256 samples.
void imdct_long(const float* coeff, float* delay, float* out);
void imdct_short(const float* coeff, float* delay, float* out);

}  // namespace a52
