// Streams made by ffmpeg for the tests, and the reference decodes they are
// compared with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

bool have_ffmpeg();
// A fresh folder for this test program's files.
std::string fixture_dir();
// Runs ffmpeg with the arguments (quiet, overwriting); true on success.
bool ffmpeg(const std::string& args);
bytes read_file(const std::string& path);

struct yuv_picture {
  int width = 0, height = 0;
  bytes planes[3];
  int coding_type = 0;
};
// Every displayed picture of an elementary video stream, decoded by
// libmpeg2 in one piece.
std::vector<yuv_picture> libmpeg2_decode(const bytes& es);

// Opens the library with the memory driver (YUV planes, or RGB at bits).
int open_session(int capture, int rgb_bits = 0);
// Feeds the whole stream in chunks of `chunk` bytes; the first non-zero
// result, else 0.
int feed(const bytes& stream, int chunk);
