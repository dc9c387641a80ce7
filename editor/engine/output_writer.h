// The output side of a render or a conversion: the openers that create the
// output file of the chosen type and start its encoders, the video frame
// writer that encodes each output picture into that container, and the end
// steps that flush the encoders and finish the file. The main dialog owns
// one Coutputwriter; the render threads drive it (see audio_sink.h for the
// sound).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>

class Crgbimage;
struct output_type;
struct picture_path;
struct picture_job;

constexpr int OUTPUT_WORK_KEPT = -2;

class Coutputwriter {
public:
  Coutputwriter() = default;
  ~Coutputwriter();
  Coutputwriter(const Coutputwriter&) = delete;
  Coutputwriter& operator=(const Coutputwriter&) = delete;

  // ---- openers: (path, source) with source -1 for a project render (the
  // first unit's picture size) or the input file's index for a conversion.
  // Each picks the output type's row from g_output_mode (and its picture
  // path from g_swf_mode or g_video_codec) for the rest of the job.
  //
  // The opener of g_output_mode's type; -3 for a value that is no type.
  int open_output(const char* path, int source);
  int open_flv_output(const char* path, int source);
  int open_swf_output(const char* path, int source);
  int open_gif_output(const char* path, int source);
  int open_avi_output(const char* path, int source);
  int open_mp4_output(const char* path, int source);
  int open_3gp_output(const char* path);
  // The MPEG streams out_file (video) and tmp_audio_file are opened by the
  // job start-up; path is not used.
  int open_mpeg_output(const char* path, int source);
  void setup_mpeg_params();
  void write_swf_header(int width, int height);

  // Encodes one picture of enc_width x enc_height and writes it. time: the
  // FLV timestamp, the MP4/3GP sample duration or the GIF frame delay (ms);
  // screen_frame_type: 1 key, 2 inter, anything else: chosen by the key
  // picture spacing; source_rate: frames per second of the source, 0 or
  // less for a picture not taken from a source. Returns 0, or -1 when a
  // write failed or no output is open. The picture path is the one the
  // opener chose.
  int write_video_frame(const Crgbimage& picture, int time, int screen_frame_type, std::FILE* stream,
                        double source_rate);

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

  // ---- state read by the threads --------------------------------------------
  std::FILE* out_file = nullptr;
  std::FILE* tmp_audio_file = nullptr;
  std::string work_name, tmp_video_name, tmp_audio_name;
  std::string status_text;  // the status line the openers set
  int enc_width = 0, enc_height = 0;
  int sv_block_width = 32, sv_block_height = 32;
  std::vector<int> yuv_frame;
  std::vector<unsigned char> mpeg_yuv;
  int mpeg_yuv_size = 0;
  int frames_out = 0, frames_in = 0;
  int fps_group = 0, fps_step = 0, fps_repeat = 0, fps_count = 0;
  std::uint8_t h264_sps_done = 0, h264_pps_done = 0;
  int h264_sps_len = 0, h264_pps_len = 0;
  unsigned char h264_sps[1024] = {}, h264_pps[1024] = {};
  int swf_length = 0, swf_frames = 0, swf_numframes_pos = 0, swf_char_id = 1, swf_depth = 1;
  double out_frame_rate = 15.0;
  int mpeg_vbv = 0, mpeg_pframes = 0, mpeg_bitrate = 0, mpeg_aspect_code = 0;
  void* xvid_handle = nullptr;
  // GIF: a frame waits in the writer until the next one gives its delay.
  bool gif_pending = false;
  int gif_last_delay = 0;

private:
  friend const output_type* output_type_of(int mode);

  void choose_output_type();
  bool source_size(int source, int& width, int& height) const;
  bool open_work_file(const char* path, int source, const char* failure_text);
  int open_3gp_job(const char* path, int source);
  int load_video_encoder_libraries();
  void free_video_encoder_libraries();
  bool start_mp4_file(const char* path, int kind, const char* failure_text);
  void output_size(int source, int& width, int& height) const;
  void block_sizes();
  bool key_picture() const;
  int start_xvid();
  void put(const void* data, std::size_t n);  // to out_file, counted in swf_length
  void prepare_picture(const Crgbimage& picture, int stride, std::vector<unsigned char>& work);

  // ---- picture writers (one per picture path of the output types)
  void write_flv_h263(const picture_job& job);
  void write_flv_screen(const picture_job& job);
  void write_swf_h263(const picture_job& job);
  void write_swf_jpeg(const picture_job& job);
  void write_swf_sound_block();
  void write_gif_frame(const picture_job& job);
  void write_gif_pending(int delay_ms);
  void write_avi_h263(const picture_job& job);
  void write_mp4_h263(const picture_job& job);
  void write_avi_xvid(const picture_job& job);
  void write_mp4_xvid(const picture_job& job);
  void write_avi_h264(const picture_job& job);
  void write_mp4_h264(const picture_job& job);
  void write_mpeg_picture(const picture_job& job);
  int encode_jpeg_frame(const unsigned char* pixels, int stride, unsigned char* out, int capacity);
  // The encoders' output buffers are not cleared when made: the encoders
  // overwrite what they use, and clearing a picture-sized buffer for every
  // frame costs about as much as converting the picture.
  struct coded_picture {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;
    int n = 0;  // coded bytes; 0 or less: the encoder gave nothing
    bool key = false;
  };
  coded_picture encode_sorenson();
  coded_picture encode_h263();
  coded_picture encode_xvid(const picture_job& job);
  coded_picture encode_h264(const picture_job& job, bool avi_stream);
  void put_avi_video(const coded_picture& coded);
  void add_h264_parameter_sets();

  // ---- video encoder releases
  void release_encoders();
  void close_sh263en();
  void close_h263();
  void close_xvid();
  void close_x264();

  // ---- finishers: the container's end steps; 0 or -1
  int finish_flv_output(const std::string& final_name);
  int finish_swf_output(const std::string& final_name);
  int finish_gif_output(const std::string& final_name);
  int finish_avi_output(const std::string& final_name);
  int finish_mp4_output(const std::string& final_name);
  int finish_3gp_output(const std::string& final_name);
  int finish_mpeg_output(const std::string& final_name);
  void finish_swf();
  int finish_mp4_file();

  const output_type* type_ = nullptr;
  const picture_path* pictures_ = nullptr;
  bool video_encoders_open = false;
};

// MPEG frame-rate codes of the pictures.
constexpr int MPEG_RATE_23_976 = 1;
constexpr int MPEG_RATE_25 = 3;
// Fills the MPEG encoder's 312-byte parameter block and starts it: 0, or -1.
int mpeg_encoder_start(int width, int height, int pframes, int vbv, int bitrate, int mpeg1, int aspect,
                       int rate_code = MPEG_RATE_23_976);

constexpr const char* EDITOR_CAPTION = "QuvelFLV编辑器";
