// The AVI output: the AVI file writer's file, one video chunk per coded
// picture (H.263, MPEG-4 or H.264) and the MP3 sound's audio chunks.
#include "engine/avi_output.h"

#include "engine/audio_sink.h"
#include "engine/avi_writer.h"
#include "engine/output_writer.h"
#include "engine/video_coders.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"

namespace {

class avi_output final : public output_type_writer {
public:
  explicit avi_output(int codec) : coder_(codec) {}
  int open(Coutputwriter& job, const char* path, int source) override;
  void write_picture(Coutputwriter& job, const picture_job& picture) override;
  void write_sound(Coutputwriter&, std::FILE*, const unsigned char* data, int n, int counted) override {
    // The interface returns nothing here, so a missing file or a refused chunk is latched in
    // g_output_write_error.
    if (!avi_ || AVI_put_audio_chunk(avi_, data, n, counted) != 0) g_output_write_error = 1;
  }
  void close_encoders() override { coder_.close(); }
  int finish(Coutputwriter& job, const std::string& final_name) override;
  bool holds_file() const override { return avi_ != nullptr; }

private:
  codec_coder coder_;
  avi_writer_rec* avi_ = nullptr;
};

int avi_output::open(Coutputwriter& job, const char* path, int source) {
  // The encoder libraries come first: when they fail to load, no file has been created yet.
  if (const int r = load_video_encoder_libraries(job.status_text); r < 0) return r;
  avi_ = AVI_create_output(path);
  if (!avi_) {
    Coutputwriter::open_failure_box("打开生成AVI视频文件出错", path);
    return -1;
  }
  job.work_name = path;
  const output_settings& s = job.settings();
  const double rate = Coutputwriter::source_frame_rate(source);
  // A source without a usable frame rate is written at 15 frames per second; the file header and
  // the encoder must get the same value.
  job.out_frame_rate = rate > 0.0 ? rate : 15.0;
  job.output_size(source, job.enc_width, job.enc_height);
  job.frames_out = 0;
  job.block_sizes();
  // With an empty picture size the streams stay undescribed, and the coder's own answer to that
  // size becomes the result.
  if (job.enc_width <= 0 || job.enc_height <= 0) return coder_.open(job.enc_width, job.enc_height, job.out_frame_rate);
  static constexpr const char* compressors[3] = {"h263", "xvid", "h264"};
  // A codec setting outside 0 to 2 falls back to the h263 tag, which also keeps the array index in
  // range.
  AVI_describe_video(avi_, job.enc_width, job.enc_height, job.out_frame_rate,
                     compressors[s.video_codec >= 0 && s.video_codec <= 2 ? s.video_codec : 0]);
  // 0x55 is the MP3 format tag. It must be set before the first audio chunk, because the writer
  // measures Layer III frames only under this format.
  if (s.has_sound()) AVI_describe_audio(avi_, s.out_channels, s.out_rate, 16, 0x55, s.mp3_cbr_rate);
  return coder_.open(job.enc_width, job.enc_height, job.out_frame_rate);
}

// H.263 counts its pictures for the key picture spacing; the MPEG-4 and
// H.264 encoders place key pictures themselves.
void avi_output::write_picture(Coutputwriter& job, const picture_job& picture) {
  const coded_picture c = coder_.encode(picture.picture, job.key_picture(), true);
  // No bytes means no picture came out of this call: nothing is written and frames_out stays put.
  if (c.n <= 0) return;
  if (!avi_ || AVI_put_video_chunk(avi_, c.bytes.get(), c.n, c.key) != 0) g_output_write_error = 1;
  if (coder_.codec() == VCODEC_H263) ++job.frames_out;
}

int avi_output::finish(Coutputwriter&, const std::string&) {
  close_encoders();
  // AVI_release frees the writer even when it reports failure, so avi_ is cleared right after it
  // and holds_file turns false.
  const int result = avi_ && AVI_release(avi_) != 0 ? -1 : 0;
  avi_ = nullptr;
  free_video_encoder_libraries();
  return result;
}

}  // namespace

// The picture paths are the VCODEC values.
std::unique_ptr<output_type_writer> make_avi_output(int picture_path) {
  return std::make_unique<avi_output>(picture_path);
}
