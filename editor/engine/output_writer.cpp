// The job's output: opens it through its type's row, hands the pictures
// and the container's sound to the type's writer, and ends it.
#include "engine/output_writer.h"

#include "engine/audio_sink.h"
#include "engine/output_globals.h"
#include "picture/rgbimage.h"
#include "platform/msgbox.h"
#include "project/project_tables.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

// An empty name or a missing file is passed over, so the end steps may call this for names that
// were never set, or twice for one path.
void remove_output(const std::string& path) {
  struct stat st {};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
}

// Copies whole strides, row padding included, so the result is stride * height bytes.
std::vector<unsigned char> bottom_up_rows(const Crgbimage& picture) {
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  std::vector<unsigned char> rows(stride * picture.height);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(rows.data() + y * stride, picture.row(picture.height - 1 - y), stride);
  return rows;
}

// A stream that is not open counts as closed well. The pointer is cleared even when fclose fails,
// because the stream may not be used or closed again after that.
bool close_output_stream(std::FILE*& f) {
  if (!f) return true;
  const bool ok = std::fclose(f) == 0;
  f = nullptr;
  return ok;
}

// The default for types whose container takes no sound: a block that arrives here has nowhere to
// go, so it counts as a failed write.
void output_type_writer::write_sound(Coutputwriter&, std::FILE*, const unsigned char*, int, int) {
  g_output_write_error = 1;
}

Coutputwriter::~Coutputwriter() { close_writer(); }

void Coutputwriter::close_writer() {
  audio_sink_detach(this);
  if (writer_) writer_->close_encoders();
  writer_.reset();
}

// The row, the settings and the picture path as they stand when the output
// is opened; the type's writer goes by them until the job ends.
int Coutputwriter::open_as(OUTMODE mode, const char* path, int source) {
  const output_type* type = output_type_of(mode);
  // Tested before close_writer, so a mode without a row leaves the object as it was.
  if (!type) return -3;
  close_writer();
  settings_ = output_settings_now();
  // The caller's mode replaces the one in the snapshot, so settings() agrees with the row.
  settings_.mode = mode;
  type_ = type;
  path_ = output_picture_path(*type, settings_.swf_mode, settings_.video_codec);
  writer_ = type->create(path_);
  audio_sink_attach(this);
  return writer_->open(*this, path, source);
}

int Coutputwriter::open_output(const char* path, int source) { return open_as(g_output_mode, path, source); }

void Coutputwriter::open_failure_box(const char* text, const char* path) {
  const std::string message = std::string(text) + " " + (path ? path : "") + ": " + std::strerror(errno);
  MessageBoxA(nullptr, message.c_str(), EDITOR_CAPTION, MB_OK);
}

double Coutputwriter::source_frame_rate(int source) {
  return source >= 0 && source < INFILE_CAPACITY ? g_infile_table[source].frame_rate : g_unit_table[0].frame_rate;
}

// The size chosen in the settings, or for 0 x 0 ("原始尺寸大小") the source's
// own. The setting is left as chosen: the next job sizes itself from its
// own source.
void Coutputwriter::output_size(int source, int& width, int& height) const {
  width = settings_.out_width;
  height = settings_.out_height;
  // Only 0 x 0 means the source's size; with a single 0 the pair is used as it stands.
  if (width != 0 || height != 0) return;
  if (source >= 0 && source < INFILE_CAPACITY) {
    width = g_infile_table[source].width;
    height = g_infile_table[source].height;
  } else {
    width = g_unit_table[0].width;
    height = g_unit_table[0].height;
  }
}

// Doubles each block side from 32 until fewer than 16 whole blocks fit. A width of 640 gives 640 /
// 32 = 20, then 640 / 64 = 10, so the block is 64 wide.
void Coutputwriter::block_sizes() {
  sv_block_width = 32;
  while (sv_block_width > 0 && enc_width / sv_block_width >= 16) sv_block_width *= 2;
  sv_block_height = 32;
  while (sv_block_height > 0 && enc_height / sv_block_height >= 16) sv_block_height *= 2;
}

bool Coutputwriter::open_work_file(const char* path, int source, const char* failure_text) {
  out_file = std::fopen(path, "w+b");
  if (!out_file) {
    open_failure_box(failure_text, path);
    return false;
  }
  work_name = path;
  frames_out = 0;
  output_size(source, enc_width, enc_height);
  return true;
}

void Coutputwriter::put(const void* data, std::size_t n) {
  if (!out_file || std::fwrite(data, 1, n, out_file) != n) g_output_write_error = 1;
}

// A spacing of 1 or less makes every picture a key picture and keeps 0 out of the modulo. With
// spacing 30, 28 pictures written and 2 ahead, 30 % 30 is 0: a key picture.
bool Coutputwriter::key_picture(int ahead) const {
  return settings_.keyframe_rate <= 1 || (frames_out + ahead) % settings_.keyframe_rate == 0;
}

int Coutputwriter::write_video_frame(const Crgbimage& picture, int time, int screen_frame_type, std::FILE* stream,
                                     double source_rate) {
  // Without an opened output there is nothing to write the picture into.
  if (!writer_) return -1;
  if (picture.width != enc_width || picture.height != enc_height || enc_width <= 0 || enc_height <= 0) return -1;
  ++frames_in;
  const std::uint8_t errors_before = g_output_write_error;
  // Cleared so that this picture's result shows its own failure only; the earlier flag is merged
  // back below, so finish_output still sees it.
  g_output_write_error = 0;
  writer_->write_picture(*this, {picture, time, screen_frame_type, stream, source_rate});
  const bool failed = g_output_write_error != 0;
  g_output_write_error = errors_before | g_output_write_error;
  return failed ? -1 : 0;
}

int Coutputwriter::picture_time(int t, int duration) const {
  if (!type_) return 0;
  switch (type_->time) {
    case TIME_STAMP: return t;
    case TIME_DURATION: return std::max(duration, 1);
    // At 15 frames per second this is 90000 / 15 = 6000.
    case TIME_AVI_TICKS: return static_cast<int>(90000 / out_frame_rate);
    case TIME_GIF_DELAY: return t - (writer_ ? writer_->shown_ms() : 0);
    case TIME_NONE: break;
  }
  return 0;
}

// out_frame_rate must be set before this call. From 25 to 15 frames per second the group is 25
// pictures, the difference 10 and the repeat max(1, 0) = 1; a difference under 0.2 gives repeat 0.
void Coutputwriter::convert_rate_from(double source_rate) {
  fps_group = static_cast<int>(source_rate + 0.1);
  if (type_ && type_->mpeg) {
    const double d = std::abs(source_rate - out_frame_rate);
    fps_step = static_cast<int>(d + 0.2);
    fps_repeat = d < 0.2 ? 0 : std::max(1, static_cast<int>(fps_step / source_rate + 0.1));
    frames_in = fps_count = 0;
  }
  if (fps_group < 2) fps_group = 20;
}

void Coutputwriter::write_sound(std::FILE* stream, const unsigned char* data, int n, int counted) {
  if (writer_)
    writer_->write_sound(*this, stream, data, n, counted);
  else
    g_output_write_error = 1;
}

std::FILE* Coutputwriter::sound_stream() const {
  return type_ && type_->sound_file ? this->*(type_->sound_file) : nullptr;
}

int Coutputwriter::finish_output(const char* final_path) {
  // The sound encoder is closed before the writer's finish, so its last sound is out before the
  // container is completed.
  if (g_audio_to_encoder) audio_encoder_close(sound_stream());
  const std::string final_name = final_path ? final_path : work_name;
  int result = writer_ ? writer_->finish(*this, final_name) : 0;
  audio_encoder_release();
  if (!close_output_stream(out_file)) g_output_write_error = 1;
  // A failed write overrides every other result, OUTPUT_WORK_KEPT too, so the files are then
  // removed.
  if (g_output_write_error) result = -1;
  g_output_write_error = 0;
  if (result != 0 && result != OUTPUT_WORK_KEPT) {
    // The FLV work file is gone already; any other work file is the output.
    remove_output(final_name);
    remove_output(work_name);
  }
  close_writer();
  type_ = nullptr;
  return result;
}

void Coutputwriter::abandon_output() {
  // The raised flag makes finish_output return -1 and take its removal branch, whatever the
  // writer's own end steps report.
  g_output_write_error = 1;
  finish_output(nullptr);
  for (std::FILE** f : {&out_file, &tmp_audio_file}) close_output_stream(*f);
  remove_output(tmp_video_name);
  remove_output(tmp_audio_name);
}
