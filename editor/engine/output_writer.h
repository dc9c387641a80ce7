// The output side of a render or a conversion: one job's output. It opens
// the output through its type's row (output_types.h), which makes the
// type's own writer (flv_output, swf_output, gif_output, avi_output,
// mp4_output, mpeg_output); it hands that writer every picture, and the
// audio sink hands it the sound blocks its container takes; its end steps
// finish the file. What all types share is kept here: the files, the
// encoded picture size, the picture counts and the settings taken when
// the output opened. The main dialog owns one Coutputwriter; the render
// threads drive it (see audio_sink.h for the sound).
#pragma once

#include "engine/output_settings.h"
#include "engine/output_types.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class Crgbimage;

constexpr int OUTPUT_WORK_KEPT = -2;

class Coutputwriter {
public:
  Coutputwriter() = default;
  ~Coutputwriter();
  Coutputwriter(const Coutputwriter&) = delete;
  Coutputwriter& operator=(const Coutputwriter&) = delete;

  // ---- openers: (path, source) with source -1 for a project render (the
  // first unit's picture size) or the input file's index for a conversion.
  // Each takes the settings as they stand and keeps them, with the row
  // and its picture path, for the rest of the job.
  //
  // The opener of g_output_mode's type; -3 for a value that is no type.
  // For the MPEG types the streams out_file (video) and tmp_audio_file are
  // opened by the job start-up first; path is not used. 3GP takes no
  // source: its picture size is the output size.
  int open_output(const char* path, int source);

  // Encodes one picture of enc_width x enc_height and writes it. time: as
  // the row's PICTURE_TIME says (picture_time gives it); screen_frame_type:
  // 1 key, 2 inter, anything else: chosen by the key picture spacing;
  // source_rate: frames per second of the source, 0 or less for a picture
  // not taken from a source. Returns 0, or -1 when a write failed or no
  // output is open.
  int write_video_frame(const Crgbimage& picture, int time, int screen_frame_type, std::FILE* stream,
                        double source_rate);
  // The time to pass with a picture: t its output time (ms), duration its
  // duration (ms); 0 without an open output.
  int picture_time(int t, int duration) const;
  // Sets up the MPEG types' rate conversion for pictures from a source at
  // this rate (frames per second): in every group of about one second's
  // source pictures, the difference to the output rate is dropped or
  // repeated. Other types code every picture once.
  void convert_rate_from(double source_rate);
  // One encoded block of sound for a container that takes it itself.
  void write_sound(std::FILE* stream, const unsigned char* data, int n, int counted);

  // End steps of a render: flushes the encoders, finishes the container
  // (SWF header patch, AVI index, MP4 box, MPEG multiplex, FLV metadata into
  // final_path), closes everything. 0; -1 when any write of the output
  // failed (then no output file is left behind); OUTPUT_WORK_KEPT when the
  // FLV metadata could not be written into final_path: the work file, whole
  // and playable, is then kept as the output.
  int finish_output(const char* final_path);
  // Gives up an output that was opened but never written (its job could
  // not start): closes everything and removes the files it made.
  void abandon_output();

  // The stream that the sound of the job goes to through the audio sink:
  // the FLV file, the MPEG audio stream, or none (the container takes it).
  std::FILE* sound_stream() const;
  // The row the job was opened with; none before an opener ran and after
  // the end steps.
  const output_type* type() const { return type_; }
  // The settings the job was opened with.
  const output_settings& settings() const { return settings_; }
  // The picture path (0, 1 or 2) of the row that the job takes.
  int picture_path() const { return path_; }
  // A container with a file of its own (the AVI writer) is still open.
  bool holds_file() const { return writer_ && writer_->holds_file(); }

  // ---- for the type writers --------------------------------------------------
  // The steps every file opener starts with: the file, its name, no frames
  // yet, and the output picture size for the source; false after telling
  // the user.
  bool open_work_file(const char* path, int source, const char* failure_text);
  // The size chosen in the settings, or for 0 x 0 the source's own.
  void output_size(int source, int& width, int& height) const;
  // The frame rate of the source (the input file, or the first unit).
  static double source_frame_rate(int source);
  // The Flash types' picture size: each dimension rounded up to a multiple of 8.
  void round_size_to_8() {
    enc_width = (enc_width + 7) / 8 * 8;
    enc_height = (enc_height + 7) / 8 * 8;
  }
  // The screen-video block sizes for enc_width x enc_height.
  void block_sizes();
  // Writes to out_file; a failed write sets g_output_write_error.
  void put(const void* data, std::size_t n);
  // True when the picture to code now is a key picture by the spacing;
  // `ahead`: the pictures given to the encoder before it, not yet written.
  bool key_picture(int ahead = 0) const;
  // Tells the user that a file cannot be made: the text, the file and why.
  static void open_failure_box(const char* text, const char* path);

  // ---- state read by the threads --------------------------------------------
  std::FILE* out_file = nullptr;
  std::FILE* tmp_audio_file = nullptr;
  std::string work_name, tmp_video_name, tmp_audio_name;
  std::string status_text;  // the status line the openers set
  int enc_width = 0, enc_height = 0;
  int sv_block_width = 32, sv_block_height = 32;
  int frames_out = 0, frames_in = 0;
  // MPEG rate conversion: a group of source pictures, the pictures of it
  // dropped or repeated, and how far into the group the job is.
  int fps_group = 0, fps_step = 0, fps_repeat = 0, fps_count = 0;
  double out_frame_rate = 15.0;

private:
  int open_as(OUTMODE mode, const char* path, int source);
  void close_writer();

  output_settings settings_;
  const output_type* type_ = nullptr;
  int path_ = 0;
  std::unique_ptr<output_type_writer> writer_;
};

// The picture's rows, bottom row first (the screen-video and JPEG coders' order).
std::vector<unsigned char> bottom_up_rows(const Crgbimage& picture);

// Closes a stream of the output if it is open; false when closing failed.
bool close_output_stream(std::FILE*& f);

// Removes an output or work file, but only a regular file (never a device).
void remove_output(const std::string& path);

constexpr const char* EDITOR_CAPTION = "QuvelFLV编辑器";
