// The AMV reader: a RIFF file of form "AMV " whose header list describes the
// picture ("amvh") and the sound ("strf"), and whose stream data, from the
// fixed offset 304, are chunks tagged "00dc" (JPEG) and "01wb" (IMA ADPCM).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace pmp {

constexpr std::int64_t AMV_STREAM_DATA = 304;

struct amv_chunk {
  char tag[4];
  std::int64_t position;  // of the chunk header
  std::uint32_t size;
};

struct amv_index_entry {
  std::int64_t position;  // of the data
  std::uint32_t size;
  std::int64_t before;  // sound: bytes of sound before it
};

struct amv_file {
  std::FILE* file = nullptr;
  int mode = 1;
  int width = 0, height = 0;
  double fps = 0.0;
  int video_chunks = 0;
  char video_tag[4]{};
  int format_tag = 0, channels = 0, sample_rate = 0, bits = 0;
  char sound_tag[4]{};
  std::int64_t sound_bytes = 0;
  int sound_chunks = 0;
  std::vector<amv_chunk> chunks;
  std::vector<amv_index_entry> video_index;
  std::vector<amv_index_entry> sound_index;
  std::int64_t file_size = 0;

  // The largest picture chunk read: what the callers' picture buffers hold.
  std::int64_t picture_capacity() const {
    if (width <= 0 || height <= 0) return 0;
    const std::int64_t pixels = std::int64_t(width) * height;  // below 2^62
    return pixels > INT64_MAX / 6 ? INT64_MAX : pixels * 6;
  }
};

// Reads the header list and indexes the stream data of a.file. False when
// the file is not an AMV file with a video stream.
bool amv_scan(amv_file& a);

// Reads chunk index; see amv_getdata.
int amv_read_chunk(amv_file& a, int index, unsigned char* sound, int sound_cap, unsigned char* picture,
                   int* picture_len);

}  // namespace pmp
