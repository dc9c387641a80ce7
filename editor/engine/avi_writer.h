// The AVI file writer: a 2048-byte header area at the start of the file,
// the video and audio chunks appended as they come, an in-memory index
// written as "idx1" at the end, and the complete RIFF header filled in when
// the file is finished. One writer writes one file.
#pragma once

#include <cstdint>
#include <vector>

struct avi_index_entry {
  char id[4];
  std::uint32_t flags;   // 0x10 key picture, 0 otherwise
  std::uint32_t offset;  // of the chunk's 8-byte header, from the file start
  std::uint32_t length;  // data bytes without the pad byte
};

struct avi_writer_rec {
  int fd = -1;
  int width = 0, height = 0;
  double fps = 0.0;
  char compressor[5] = {};
  int video_chunks = 0;
  int audio_format = 0, audio_channels = 0, audio_rate = 0, audio_bits = 0, audio_byte_rate = 0;
  long long audio_total = 0;    // the counts passed with the audio chunks (source PCM bytes)
  long long audio_encoded = 0;  // data bytes of the audio chunks
  long long audio_samples = 0;  // MP3: samples (per channel) of the frames in the chunks
  long long position = 2048;    // where the next chunk goes
  std::vector<avi_index_entry> index;
};

constexpr int AVI_HEADER_BYTES = 2048;
constexpr long long AVI_SIZE_LIMIT = 2000000000LL;

avi_writer_rec* AVI_create_output(const char* path);
void AVI_describe_video(avi_writer_rec* avi, int width, int height, double fps, const char* compressor);
void AVI_describe_audio(avi_writer_rec* avi, int channels, int rate, int bits, int format, int kbps);
// 0, or -1 (size limit, index, short write): the file stays whole up to the
// last good chunk. key marks the picture as a key picture in the index.
int AVI_put_video_chunk(avi_writer_rec* avi, const unsigned char* data, int length, bool key = true);
int AVI_put_audio_chunk(avi_writer_rec* avi, const unsigned char* data, int length, int counted);
// Writes the index and the header; 0, or -1 when either cannot be written.
int AVI_close_output_file(avi_writer_rec* avi);
// Finishes the file, closes it and frees the writer: AVI_close_output_file's
// result (also -1 when closing the descriptor fails).
int AVI_release(avi_writer_rec* avi);
