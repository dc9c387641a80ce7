// The stream probe's module state: everything open_stream learns about the
// file last examined. One instance lives in the library (one stream at a
// time); the parsing steps take it by reference so they can run alone.
#pragma once

#include <array>
#include <cstdint>

#include "splitter/splitter.h"

namespace splitter {

// Bytes examined at the head (and, for unrecognised heads, the tail).
constexpr int PROBE_WINDOW = 752000;
constexpr int MAX_PTS = 150;
constexpr int GATHER_SIZE = 9000;

struct pts_entry {
  double seconds;  // low 32 bits of the 33-bit time stamp / 90000
  int pass;        // 0: taken from the head of the file
};

// A transport-stream PES gather buffer (one for video, one for audio).
struct gather_buffer {
  std::array<std::uint8_t, GATHER_SIZE> bytes{};
  int fill = 0;
};

struct probe_state {
  int main_stream = SPLITTER_NONE;
  int video_mode = SPLITTER_VIDEO_NONE;
  int audio_mode = SPLITTER_AUDIO_NONE;
  int video_pid = SPLITTER_NO_PID;
  int audio_pid = SPLITTER_NO_PID;
  int begin = 0;
  std::int32_t file_length = 0;
  int video_bit_rate = 0;          // bit/s
  bool video_rate_marker = false;  // the sequence header's rate field is the variable-rate marker
  int audio_kbit = 0;              // MPEG audio, kbit/s
  int ac3_kbit = 0;                // kbit/s
  mpeg_video_desc_rec video{};
  mpeg_audio_desc_rec audio{};
  ac3_desc_rec ac3{};
  std::array<pts_entry, MAX_PTS> pts{};
  int pts_count = 0;
  gather_buffer video_gather;
  gather_buffer audio_gather;

  // mux_init: forgets the stream but keeps the description fields and the
  // file length of the previous file (callers see them with bit rate 0).
  void reset() {
    main_stream = SPLITTER_NONE;
    video_mode = SPLITTER_VIDEO_NONE;
    audio_mode = SPLITTER_AUDIO_NONE;
    video_pid = SPLITTER_NO_PID;
    audio_pid = SPLITTER_NO_PID;
    pts_count = 0;
    video_bit_rate = audio_kbit = ac3_kbit = 0;
    video_rate_marker = false;
    begin = 0;
  }

  void add_pts(double seconds) {
    if (pts_count < MAX_PTS) pts[pts_count++] = {seconds, 0};
  }
};

}  // namespace splitter
