// The output types: one row per OUTMODE with what a job of that type does at
// each step (opener, picture writer, sound path, finisher). A job picks its
// row once, from g_output_mode, when it opens its output; the picture writer
// variant within the row is picked at the same moment from g_swf_mode or
// g_video_codec. The writers then call through the row instead of asking the
// settings again at every picture, chunk or end step.
#pragma once

#include "project/project_tables.h"

#include <cstdint>
#include <cstdio>
#include <string>

class Coutputwriter;
struct sound_path;

// One output picture handed to a picture writer: the work buffer made ready
// by the row's preparation (bottom-up rows or a copy; the YUV preparations
// fill the writer's own planes instead) and what the caller gave with it.
struct picture_job {
  const unsigned char* work;
  int stride;
  int time;  // FLV timestamp, MP4/3GP sample duration or GIF delay (ms)
  int screen_frame_type;
  std::FILE* stream;   // the MPEG video stream
  double source_rate;  // frames per second of the source, 0 or less: none
};

// How a picture is made ready for the encoder of a picture writer.
enum PICTURE_PREP : std::uint8_t {
  PREP_BOTTOM_UP_ROWS,  // the rows into the work buffer, bottom row first
  PREP_SORENSON_YUV,    // 4:2:0 planes, V before U, into yuv_frame
  PREP_H263_YUV,        // 4:2:0 planes, U before V, into yuv_frame
  PREP_MPEG_I420,       // I420 into mpeg_yuv
  PREP_COPY,            // the picture's bytes into the work buffer
};

// One way of coding the pictures of an output type.
struct picture_path {
  PICTURE_PREP prep;
  void (Coutputwriter::*write)(const picture_job& job);
  void (Coutputwriter::*release)();  // closes the video encoder; none: nothing to close
};

// Which picture path of its row a job takes.
enum PICTURE_CHOICE : std::uint8_t {
  PICTURES_ONE,             // the first
  PICTURES_BY_SWF_MODE,     // g_swf_mode 0: the first, else the second
  PICTURES_BY_VIDEO_CODEC,  // VCODEC_H263, VCODEC_MPEG4, any other: the third
};

// The fixed parameters of an MPEG output type; width 0: size, rates and
// aspect come from the MPEG settings.
struct mpeg_profile {
  int width, height;
  int vbv, bitrate, aspect;
  bool mpeg1;       // MPEG-1 video
  bool vcd_delays;  // the multiplexer's fixed VCD delays
  // The disc's sound: Layer II stereo at this rate (Hz) and bit rate
  // (kbit/s); 0: the MP3 settings' Layer III.
  int sound_rate, sound_kbps;
};

struct output_type {
  OUTMODE mode;
  int (Coutputwriter::*open)(const char* path, int source);
  PICTURE_CHOICE choice;
  picture_path pictures[3];
  const sound_path* sound;
  std::FILE* Coutputwriter::*sound_file;  // where the sound sink writes; none: the container takes it itself
  int (Coutputwriter::*finish)(const std::string& final_name);
  const mpeg_profile* mpeg;  // MPEG types only
  const char* name;          // the type as the messages name it ("FLV", "MP4", ...)
};

// The row of an OUTMODE value; none for a value that is no output type.
const output_type* output_type_of(int mode);

// The picture path that the settings choose within a row.
const picture_path& output_pictures(const output_type& type, int swf_mode, int video_codec);
