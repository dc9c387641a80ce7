// The output types: one row per OUTMODE with what differs between them.
// A job picks its row once, when it opens its output (from g_output_mode
// as it stands then); the row makes the type's writer, which keeps the
// type's own state (its encoders, its container's counters) until the job
// ends, and the rest of the job reads the row's policies (what a picture's
// time is, where the sound goes, whether it is an MPEG type) instead of
// asking the settings again.
//
// Adding an output type: a writer in a file pair of its own (see
// flv_output.cpp) and one row in output_types.cpp.
#pragma once

#include "project/project_tables.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class Coutputwriter;
class Crgbimage;
struct sound_path;

// One output picture of enc_width x enc_height handed to a type's writer
// and what the caller gave with it.
struct picture_job {
  const Crgbimage& picture;
  int time;  // as the row's PICTURE_TIME says
  int screen_frame_type;
  std::FILE* stream;   // the MPEG video stream
  double source_rate;  // frames per second of the source, 0 or less: none
};

// The private state and steps of one output type's writer. The job
// (Coutputwriter) holds what every type shares: the files, the picture
// size, the picture counts and the settings it opened with.
class output_type_writer {
public:
  virtual ~output_type_writer() = default;
  // Binds the type's encoders, creates its file, settles the picture size
  // and starts the encoders: 0, or the opener's negative result.
  virtual int open(Coutputwriter& job, const char* path, int source) = 0;
  // Encodes one picture and writes it; a failed write sets g_output_write_error.
  virtual void write_picture(Coutputwriter& job, const picture_job& picture) = 0;
  // One encoded block of sound (counted: the PCM bytes it encodes), for
  // the types whose container takes it (FLV tags, AVI chunks).
  virtual void write_sound(Coutputwriter& job, std::FILE* stream, const unsigned char* data, int n, int counted);
  // Closes the video encoders; also when the job is given up.
  virtual void close_encoders() {}
  // The container's end steps: 0, -1, or OUTPUT_WORK_KEPT.
  virtual int finish(Coutputwriter& job, const std::string& final_name) = 0;
  // The output time (ms) that the frames written so far reach (GIF).
  virtual int shown_ms() const { return 0; }
  // The container keeps a file of its own open (the AVI writer).
  virtual bool holds_file() const { return false; }
};

// Which picture path (0, 1 or 2) of its type a job takes.
enum PICTURE_CHOICE : std::uint8_t {
  PICTURES_ONE,             // 0
  PICTURES_BY_SWF_MODE,     // swf_mode 0: 0 (H.263), else 1 (screen video / JPEG pictures)
  PICTURES_BY_VIDEO_CODEC,  // VCODEC_H263 0, VCODEC_MPEG4 1, any other 2 (H.264)
};

// What the time passed with each picture is.
enum PICTURE_TIME : std::uint8_t {
  TIME_STAMP,      // the picture's output time (FLV, SWF)
  TIME_DURATION,   // the picture's duration, at least 1 ms (MP4, 3GP sample durations)
  TIME_AVI_TICKS,  // 90000 / the output rate (AVI; its chunks carry no time)
  TIME_GIF_DELAY,  // the time since the frames written so far end (GIF)
  TIME_NONE,       // 0: the encoder keeps its own rate (MPEG)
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

// Which file a type's writer writes through: it must be free before a new
// output of the type opens.
enum OUTPUT_FILE : std::uint8_t {
  FILE_SHARED,     // the job's out_file (FLV, SWF, GIF; MPEG: its video stream)
  FILE_CONTAINER,  // the container's own, held by the writer until it closes (AVI)
  FILE_MUXER,      // the muxer's own, opened and closed within the job's end steps (MP4, 3GP)
};

// What the output parameter dialog's codec list shows for a type.
enum CODEC_LIST : std::uint8_t {
  CODECS_NONE,  // "无视频编码" (GIF)
  CODECS_H263,  // "H263编码" alone
  CODECS_ALL,   // H.263, MPEG-4 and H.264 (VCODEC order)
};

// The output type as the parameter and conversion dialogs show it, and
// what choosing it does to the video settings.
struct type_dialog {
  const char* params_text;   // its row in the output parameter dialog's type list
  const char* convert_text;  // its row in the conversion dialog's type list
  CODEC_LIST codecs;
  // The codec list is enabled; with H.263 alone (SWF) picking it takes the
  // H.263 path (SWF mode 0).
  bool codec_choosable = false;
  bool resets_swf_mode = false;  // choosing the type sets SWF mode 0 (FLV, SWF, 3GP)
  bool resets_codec = false;     // choosing the type sets the video codec to 0 (3GP: H.263; GIF: none)
};

struct output_type {
  OUTMODE mode;
  const char* name;       // the type as the messages name it ("FLV", "MP4", ...)
  const char* mode_text;  // the type in the output description; %s: the video codec (PICTURES_BY_VIDEO_CODEC)
  const char* extension;  // of the output file's name
  // Of the work file written first, from which the end steps write the
  // output (FLV: the metadata goes in then); none: written in place.
  const char* work_extension;
  // H.263 (VCODEC_H263) takes only its standard picture sizes in this type.
  bool h263_sizes;
  std::unique_ptr<output_type_writer> (*create)(int picture_path);  // the writer, for the path the job takes
  PICTURE_CHOICE choice;
  PICTURE_TIME time;
  const sound_path* sound;
  const char* sound_text;                 // the progress caption's words for the sound; none: the type has no sound
  std::FILE* Coutputwriter::*sound_file;  // where the sound sink writes; none: the container takes it itself
  const mpeg_profile* mpeg;               // MPEG types only
  OUTPUT_FILE file;
  type_dialog dialog;
};

// The row of an OUTMODE value; none for a value that is no output type.
const output_type* output_type_of(int mode);

// The rows in the dialogs' type lists' order (FLV, AVI, MP4, GIF, SWF, 3GP,
// VCD, SVCD, DVD, MPEG-1, MPEG-2): the list row of a mode (-1: none) and
// the row at a list row (clamped to the rows).
int output_type_count();
int output_type_row(int mode);
const output_type& output_type_at(int row);

// The picture path (0, 1 or 2) that the settings choose within a row.
int output_picture_path(const output_type& type, int swf_mode, int video_codec);
