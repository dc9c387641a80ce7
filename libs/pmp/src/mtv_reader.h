// The MTV reader: a 512-byte header, then 512-byte blocks. A block whose
// first 12 bytes are zero starts a frame; a frame's MP3 data begin at byte 12
// of its first block, and its last blocks hold the raw picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace pmp {

constexpr int MTV_BLOCK = 512;
constexpr std::size_t MTV_MAX_FRAMES = 43200;

struct mtv_file {
  std::vector<std::int64_t> frames;  // start offsets
  int width = 0, height = 0, bits = 0;
  int mode = 0;         // 1: 5-5-5 RGB, 2 otherwise
  int audio_value = 0;  // A of the header
  int sample_rate = 0, channels = 0;
  int fps = 0, duration = 0;
  std::int64_t data_end = 0;

  std::int64_t picture_bytes() const { return std::int64_t(width) * height * bits / 8; }
};

// Reads the header and scans the blocks of f. Returns the MPEG audio version
// index of the first frame or MTV_ERR_NOT_MTV / MTV_ERR_NOT_MP3.
int mtv_scan(std::FILE* f, mtv_file& m);

// Reads one frame; see mtv_getdata.
int mtv_read_frame(std::FILE* f, const mtv_file& m, int frame, unsigned char* sound, int sound_cap,
                   unsigned char* picture, int* picture_len);

}  // namespace pmp
