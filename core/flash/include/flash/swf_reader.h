// An incremental reader of Flash movie files: the file header, the movie
// header, the embedded video stream's and the stream sound's figures, and
// an index of the sound stream blocks and video frames. Every other tag is
// skipped by its length.
//
// Bytes are appended to a context in any number of pieces; each run parses
// as far as they allow. The reader never inflates: for a compressed movie
// ("CWS") the caller appends the file's first 8 bytes and then the inflated
// body.
#pragma once

#include <cstdint>

struct swfparse_rec {
  std::uint32_t version;
  std::uint32_t header_file_length;  // FileLength as stored
  std::int32_t width;                // pixels, from the frame RECT
  std::int32_t height;
  double frame_rate;
  std::uint32_t frame_count;
  std::int32_t state;       // SWF_STATE_*
  std::int32_t compressed;  // 1 for "CWS"
  std::uint8_t* data;       // owned copy of the appended bytes
  std::int32_t data_len;
  std::uint8_t* next_pos;  // where the next step begins
  std::uint8_t* pos;       // working position of the running step
  std::int32_t bit;        // bit index 0..7 at pos, most significant first
  std::int32_t tag_code;
  std::uint32_t tag_length;
  std::int32_t video_width;  // of the last DefineVideoStream
  std::int32_t video_height;
  std::int32_t video_frames;
  std::int32_t video_codec;
  std::int32_t sound_rate;  // of the last SoundStreamHead(2)
  std::int32_t sound_channels;
  std::int32_t sound_format;
  std::int32_t sound_bits;
};

constexpr std::int32_t SWF_STATE_FILE_HEADER = 0;
constexpr std::int32_t SWF_STATE_MOVIE_HEADER = 1;
constexpr std::int32_t SWF_STATE_TAGS = 2;
constexpr std::int32_t SWF_STATE_ENDED = 3;

// Results of swf_parser_run.
constexpr int SWF_NEED_DATA = 1;
constexpr int SWF_NOT_SWF = 3;
constexpr int SWF_END = 4;

constexpr int SWFTAG_SOUND_STREAM_BLOCK = 19;
constexpr int SWFTAG_VIDEO_FRAME = 61;

// One indexed tag: a sound stream block or a video frame.
struct swftag_rec {
  std::int32_t offset;   // of the body from the start of the context's data
  std::uint32_t length;  // of the body
  std::int32_t code;
  std::int32_t char_id;      // -1: neither indexed tag carries one
  const std::uint8_t* body;  // in g_swf_file; null when no file image is loaded
};

constexpr int SWF_TAG_INDEX_CAPACITY = 100000;  // holds at most capacity - 1 entries
extern swftag_rec g_swf_tag_index[SWF_TAG_INDEX_CAPACITY];
extern int g_swf_tag_count;  // reset by the caller before each file

// The loaded file image the index entries point into, and its length.
extern std::uint8_t* g_swf_file;
extern int g_swf_file_len;

// A context in its initial state: no data, file header expected.
swfparse_rec* swf_parser_new();
// Copies length bytes behind the data. 0, or -1 (nothing appended, the
// context unchanged) when the buffer cannot grow.
int swf_parser_append(swfparse_rec* context, const std::uint8_t* data, int length);
// SWF_NEED_DATA, SWF_NOT_SWF or SWF_END; never 0.
int swf_parser_run(swfparse_rec* context);
void swf_parser_free(swfparse_rec* context);
