// Helpers of the zarvresample tests: 16-bit buffers, running a stream over a
// whole input, and tone analysis by FFT.
#pragma once

#include <cstdint>
#include <vector>

#include "zarvresample/zarvpcmchange.h"

namespace pcmtest {

std::vector<unsigned char> to_bytes16(const std::vector<int>& samples);
std::vector<int> from_bytes16(const std::vector<unsigned char>& bytes);

// Interleaved sine frames: channel ch gets amplitude * sin(2 pi f t + phase[ch]).
std::vector<int> sine16(double freq, double rate, double amplitude, int frames, int channels,
                        const std::vector<double>& phase = {});

// Feeds input to an initialised stream in chunks of chunk_bytes (0 = one
// call) with out capacity 8 x the pcm_init result, full blocks; returns every
// byte written.
std::vector<unsigned char> convert_all(Czarvpcmchange& s, const std::vector<unsigned char>& input, int init_result,
                                       int chunk_bytes = 0);

// A stream set up as the editor does it: pcm_init(out/in, 0, channels, 16),
// then output channels and bits.
struct stream_setup {
  double in_rate;
  double out_rate;
  int channels;
};

struct tone_report {
  double freq;       // measured frequency of the strongest tone, Hz
  double amplitude;  // its amplitude in sample units
  double spur_db;    // strongest other component relative to the tone, dB
};

// Analyses one channel (frames from `first`, a power of two long) of
// interleaved samples with a Blackman-Harris window.
tone_report analyse_tone(const std::vector<int>& samples, int channels, int channel, int first, int length,
                         double rate);

}  // namespace pcmtest
