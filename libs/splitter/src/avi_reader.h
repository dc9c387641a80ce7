// The AVI reader: parses the RIFF structure of an AVI file, takes the video
// and audio stream descriptions and builds in memory the index of the video
// chunks and the index of the audio chunks. It only reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "splitter/splitter.h"

namespace splitter {

// Why the last avi_reader_open failed (avi_error_text gives the text).
enum avi_error : int {
  AVI_ERR_NONE = 0,
  AVI_ERR_SIZELIMIT = 1,
  AVI_ERR_OPEN = 2,
  AVI_ERR_READ = 3,
  AVI_ERR_WRITE = 4,
  AVI_ERR_WRITE_INDEX = 5,
  AVI_ERR_CLOSE = 6,
  AVI_ERR_NOT_PERM = 7,
  AVI_ERR_NO_MEM = 8,
  AVI_ERR_NO_AVI = 9,
  AVI_ERR_NO_HDRL = 10,
  AVI_ERR_NO_MOVI = 11,
  AVI_ERR_NO_VIDS = 12,
  AVI_ERR_NO_IDX = 13,
  AVI_ERR_UNKNOWN = 14,
};

extern int avi_last_error;
const char* avi_error_text(int code);

// One 16-byte entry of the "idx1" chunk (or of the index rebuilt by a scan).
struct avi_raw_entry {
  char tag[4];
  std::uint32_t flags;
  std::uint32_t offset;
  std::uint32_t length;
};

constexpr int MAX_EXTRA_DATA = 2047;

struct avi_reader_rec {
  BYTE video_format[40]{};  // BITMAPINFOHEADER
  BYTE audio_format[32]{};  // WAVEFORMATEX and what follows
  std::FILE* file = nullptr;
  int mode = 1;  // reading
  std::int32_t width = 0, height = 0;
  double frame_rate = 0.0;
  char compressor[8]{};
  std::int32_t video_stream = 0;
  std::int32_t video_chunks = 0;
  char video_tag[4]{};
  std::int32_t video_pos = 0;
  std::int32_t audio_format_tag = 0, audio_channels = 0, audio_rate = 0, audio_bits = 0;
  std::int32_t audio_stream = 0;
  std::int32_t audio_bytes = 0;
  std::int32_t audio_chunks = 0;
  char audio_tag[4]{};
  std::vector<avi_raw_entry> raw_index;
  std::vector<avi_index_entry> video_index;
  std::vector<avi_index_entry> audio_index;
  std::int32_t movi_position = 0;
  std::vector<BYTE> extra_data;  // codec extra data, at most kMaxExtraData bytes
  std::int64_t file_size = 0;
};

// Opens path ("rb"). Null on failure, with avi_last_error set.
avi_reader_rec* avi_reader_open(const char* path, int build_index);
// The same over a stream the reader then owns (closed on failure too).
avi_reader_rec* avi_reader_open_file(std::FILE* file, int build_index);
void avi_reader_close(avi_reader_rec* r);

// Appends a rebuilt index entry; -1 (reason 8, entry lost) when memory runs out.
int avi_index_append(avi_reader_rec* r, const char tag[4], int flags, std::uint32_t offset, std::uint32_t length);

}  // namespace splitter
