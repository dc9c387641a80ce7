// Reading outputs back with ffprobe and ffmpeg.
#pragma once

#include <string>
#include <vector>

struct probe_stream {
  std::string codec;
  int width = 0, height = 0, sample_rate = 0;
  double duration = 0;
  bool found = false;
};

// The first video ("v") or audio ("a") stream of a file.
probe_stream probe(const std::string& path, const char* kind);

// Every decoded picture as width x height x 3 bytes (blue, green, red).
std::vector<std::vector<unsigned char>> decode_pictures(const std::string& path, int width, int height);
// The sound decoded to mono 16-bit at its own rate.
std::vector<short> decode_sound(const std::string& path);

// PSNR of two blue, green, red pictures of the same size (rows without padding).
double psnr(const unsigned char* a, const unsigned char* b, std::size_t bytes);
// Frequency of a tone by its zero crossings, over the middle of the sound.
double tone_frequency(const std::vector<short>& pcm, int rate);
