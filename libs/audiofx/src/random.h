// The library's own random generator (values 0 .. 32767), shared by the
// equaliser's dither and the reverb's taps so that runs are repeatable and
// tests can seed it. It steps as the platform's C library generator does.
#pragma once

#include <cstdint>

namespace audiofx {

void fx_srand(std::uint32_t seed);
int fx_rand();

}  // namespace audiofx
