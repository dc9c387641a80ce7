// In-place radix-2 complex FFT over interleaved re, im floats, unscaled in
// both directions (sign -1 forward, +1 inverse).
#pragma once

namespace audiofx {

void fft_in_place(float* data, int points, int sign);

}  // namespace audiofx
