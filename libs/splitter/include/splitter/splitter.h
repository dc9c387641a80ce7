// zarvsplitter: the stream probe. It examines one media file at a time
// (mux_init, open_stream, then the getters) and reports its container kind,
// the MPEG video / MPEG audio / AC-3 descriptions, transport-stream PIDs, bit
// rates and the play figures derived from them; for AVI files it hands out
// the stream records and chunk indexes of its AVI reader.
//
// The records below cross the library boundary by copy: their layouts are
// fixed (little-endian, sizes and offsets checked at compile time).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

// What open_stream found (mux_get_main_stream).
enum SPLITTER_MAIN_STREAM : int {
  SPLITTER_TS = 0,   // MPEG-2 transport stream (188-byte packets)
  SPLITTER_PS = 1,   // program stream (pack header first) or VCD file
  SPLITTER_PES = 2,  // starts with a video or audio PES packet
  SPLITTER_ES = 3,   // elementary video, AC-3 or MPEG audio stream
  SPLITTER_AVI = 9,  // AVI file opened by the AVI reader
  SPLITTER_WAVE = 999,
  SPLITTER_MIDI = 998,
  SPLITTER_NONE = -99,
};

// The audio kind (mux_get_audio_mode).
enum SPLITTER_AUDIO_MODE : int {
  SPLITTER_AUDIO_MPEG = 0,
  SPLITTER_AUDIO_AC3 = 1,
  SPLITTER_AUDIO_DTS = 2,
  SPLITTER_AUDIO_LPCM = 3,
  SPLITTER_AUDIO_NONE = -99,
};

// Video mode (mux_get_video_mode): MPEG video seen, AVI with video chunks.
constexpr int SPLITTER_VIDEO_MPEG = 1;
constexpr int SPLITTER_VIDEO_AVI = 2;
constexpr int SPLITTER_VIDEO_NONE = -99;
// PID reported when a transport stream has no such stream.
constexpr int SPLITTER_NO_PID = -99;

// From the first MPEG video sequence header.
struct mpeg_video_desc_rec {
  std::int32_t width;
  std::int32_t height;
  double aspect;          // pel aspect ratio of the aspect code (0.0 for codes 0, 15)
  double frame_rate;      // 0.0 for rate codes outside 1-8
  std::int32_t bit_rate;  // bit/s
  std::int32_t vbv_size;  // bits
};

// From the first MPEG audio frame header.
struct mpeg_audio_desc_rec {
  std::int32_t layer;     // 0 Layer I, 1 Layer II, 2 Layer III
  std::int32_t bit_rate;  // kbit/s
  double sample_rate;     // Hz
  std::int32_t channels;  // 1 single channel, else 2
  std::int32_t reserved;
};

// From the first AC-3 sync frame.
struct ac3_desc_rec {
  float sample_rate;      // kHz: 48.0, 44.1, 32.0, or 0.0 for fscod 3
  std::int32_t bit_rate;  // kbit/s
  std::int32_t acmod;
};

// One chunk of an AVI stream.
struct avi_index_entry {
  std::int32_t position;  // file position of the chunk data (past its header)
  std::int32_t length;
  std::int32_t before;  // audio: bytes of the audio chunks before it; video: 0
};

// The AVI video stream, handed unchanged to the MPEG-4 engine.
struct video_stream_rec {
  BYTE bitmap_info[40];  // the BITMAPINFOHEADER of the stream's "strf"
  std::int32_t width;
  std::int32_t height;
  double fps;
  char compressor[8];  // fourcc, zero-filled
  std::int32_t stream_number;
  std::int32_t chunk_count;
  char chunk_tag[4];  // "00db" for stream 0 (no terminator)
  std::int32_t movi_position;
};

// The AVI audio stream.
struct avi_audio_rec {
  BYTE wave_format[32];        // first 32 bytes of the audio "strf" (WAVEFORMATEX first)
  std::int32_t stream_number;  // 99 without audio
  std::int32_t bytes;          // sum of the audio chunk lengths
  std::int32_t chunk_count;
  char chunk_tag[4];  // "01wb" for stream 1
  // The format tag with its lowest byte cleared: the chunk tag above is
  // written as a terminated string whose zero lands here. Callers read the
  // tag from wave_format.
  std::int32_t format_tag_high;
  std::int32_t channels;
  std::int32_t sample_rate;
  std::int32_t bits;
};

static_assert(sizeof(mpeg_video_desc_rec) == 32 && offsetof(mpeg_video_desc_rec, vbv_size) == 28);
static_assert(sizeof(mpeg_audio_desc_rec) == 24 && offsetof(mpeg_audio_desc_rec, channels) == 16);
static_assert(sizeof(ac3_desc_rec) == 12);
static_assert(sizeof(avi_index_entry) == 12);
static_assert(sizeof(video_stream_rec) == 80 && offsetof(video_stream_rec, fps) == 48 &&
              offsetof(video_stream_rec, chunk_tag) == 72 && offsetof(video_stream_rec, movi_position) == 76);
static_assert(sizeof(avi_audio_rec) == 64 && offsetof(avi_audio_rec, chunk_tag) == 44 &&
              offsetof(avi_audio_rec, format_tag_high) == 48 && offsetof(avi_audio_rec, bits) == 60);

// open_stream results.
constexpr int SPLITTER_OPEN_NO_LENGTH = -99;   // cannot be opened to take its length
constexpr int SPLITTER_OPEN_FAILED = -1;       // buffered open failed, or AVI refused
constexpr int SPLITTER_OPEN_EMPTY = -2;        // nothing could be read
constexpr int SPLITTER_OPEN_SHORT_TAIL = -88;  // unrecognised and shorter than a window

ZARV_EXPORT int WEP(int);
ZARV_EXPORT int mux_init();
ZARV_EXPORT int open_stream(const char* path);
ZARV_EXPORT int mux_get_allbit();
ZARV_EXPORT int mux_get_audio_bit();
ZARV_EXPORT int mux_get_video_bit();
ZARV_EXPORT int mux_get_ac3_bit();
ZARV_EXPORT int mux_play_num();
ZARV_EXPORT int mux_play_time();
ZARV_EXPORT int mux_get_filelen();
ZARV_EXPORT int mux_get_video_disp(mpeg_video_desc_rec* out);
ZARV_EXPORT int mux_get_audio_disp(mpeg_audio_desc_rec* out);
ZARV_EXPORT int mux_get_main_stream();
ZARV_EXPORT int mux_get_video_mode();
ZARV_EXPORT int mux_get_audio_mode();
ZARV_EXPORT double mux_get_min_pts();
ZARV_EXPORT double mux_get_max_pts();
ZARV_EXPORT int mux_get_video_pid();
ZARV_EXPORT int mux_get_audio_pid();
ZARV_EXPORT int mux_get_ac3_disp(ac3_desc_rec* out);
ZARV_EXPORT int mux_get_begin();
ZARV_EXPORT int mux_get_10num();
ZARV_EXPORT int mux_get_20num();
ZARV_EXPORT int mux_get_30num();
ZARV_EXPORT int mux_get_5num();
ZARV_EXPORT int mux_get_autonum();
ZARV_EXPORT void get_mpeg4_video(video_stream_rec* out);
ZARV_EXPORT void get_mpeg4_audio(avi_audio_rec* out);
ZARV_EXPORT void get_mpeg4_index(void* out);
ZARV_EXPORT int get_mpeg4_vindex_num();
ZARV_EXPORT int get_mpeg4_aindex_num();
ZARV_EXPORT void get_mpeg4_aindex(avi_index_entry* out);
ZARV_EXPORT void get_mpeg4_vindex(avi_index_entry* out);
ZARV_EXPORT int get_mpeg4_adddata(void* out);
