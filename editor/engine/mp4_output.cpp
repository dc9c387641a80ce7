// The MP4 and 3GP outputs: the MP4 library's file of the kind (1 MP4,
// 2 3GP) with one video sample per coded picture; the sound samples go in
// through the audio sink's AAC and AMR paths. 3GP is always H.263 at the
// output size as it stands; MP4 takes the video codec setting and the
// source size for 0 x 0.
#include "engine/mp4_output.h"

#include "engine/audio_sink.h"
#include "engine/output_writer.h"
#include "engine/video_coders.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"

namespace {

struct mp4_kind {
  int file_kind;  // mp4en_init's kind
  const char* failure_text;
  bool video_libraries;  // MPEG-4 and H.264 may be chosen: their libraries are bound
  bool source_size;      // 0 x 0 is the source's size
};
constexpr mp4_kind MP4_KIND = {1, "创建MP4文件错误", true, true};
constexpr mp4_kind THREE_GP_KIND = {2, "创建3GP文件错误", false, false};

class mp4_output final : public output_type_writer {
public:
  mp4_output(const mp4_kind& kind, int codec) : kind_(kind), coder_(codec) {}
  int open(Coutputwriter& job, const char* path, int source) override;
  void write_picture(Coutputwriter& job, const picture_job& picture) override;
  void close_encoders() override { coder_.close(); }
  int finish(Coutputwriter& job, const std::string& final_name) override;

private:
  void add_h264_parameter_sets(const Coutputwriter& job);

  const mp4_kind& kind_;
  codec_coder coder_;
  // H.264: the track is added once the encoder has given its parameter sets.
  bool sps_done_ = false, pps_done_ = false;
  int sps_len_ = 0, pps_len_ = 0;
  unsigned char sps_[1024] = {}, pps_[1024] = {};
};

int mp4_output::open(Coutputwriter& job, const char* path, int source) {
  if (codec_load_zarvmp4encode() < 0) return -1;
  if (kind_.video_libraries) {
    if (const int r = load_video_encoder_libraries(job.status_text); r < 0) return r;
  }
  if (zarvmp4encode_binding.mp4en_init(path, kind_.file_kind) < 0) {
    Coutputwriter::open_failure_box(kind_.failure_text, path);
    return -1;
  }
  job.work_name = path;
  job.frames_out = 0;
  if (kind_.source_size) {
    job.output_size(source, job.enc_width, job.enc_height);
  } else {
    job.enc_width = job.settings().out_width;
    job.enc_height = job.settings().out_height;
  }
  if (job.enc_width > 0 && job.enc_height > 0 && coder_.codec() != VCODEC_H264)
    zarvmp4encode_binding.mp4en_addvideo(coder_.codec() == VCODEC_H263 ? 1 : 2, job.enc_width, job.enc_height, 12800);
  return coder_.open(job.enc_width, job.enc_height, job.out_frame_rate);
}

void mp4_output::write_picture(Coutputwriter& job, const picture_job& picture) {
  const coded_picture c = coder_.encode(picture.picture, job.key_picture(), false);
  if (c.n <= 0) return;
  auto& m = zarvmp4encode_binding;
  switch (coder_.codec()) {
    // H.263 counts its pictures for the key picture spacing; the MPEG-4
    // and H.264 encoders place key pictures themselves.
    case VCODEC_H263:
      m.mp4en_video(1, c.bytes.get(), c.n, picture.time, 0);
      ++job.frames_out;
      break;
    case VCODEC_MPEG4: m.mp4en_video(c.key ? 2 : 3, c.bytes.get(), c.n, picture.time, 0); break;
    default:
      add_h264_parameter_sets(job);
      m.mp4en_video(c.key ? 2 : 3, c.bytes.get(), c.n, picture.time * 90, 0);
      break;
  }
}

void mp4_output::add_h264_parameter_sets(const Coutputwriter& job) {
  auto& x = zarvx264encode_binding;
  auto& m = zarvmp4encode_binding;
  if (!pps_done_) {
    pps_len_ = x.zarv264encode_getpps(pps_);
    if (pps_len_ > 0) pps_done_ = true;
  }
  if (sps_done_) return;
  sps_len_ = x.zarv264encode_getsps(sps_);
  if (sps_len_ <= 0) return;
  sps_done_ = true;
  int a = 0, b = 0, c = 0;
  x.zarv264encode_getx264(&a, &b, &c);
  m.mp4_add264(job.enc_width, job.enc_height, c, b, a);
  if (pps_done_) m.mp4_add264pps(pps_, pps_len_);
  m.mp4_add264sps(sps_, sps_len_);
}

int mp4_output::finish(Coutputwriter&, const std::string&) {
  close_encoders();
  const int result = zarvmp4encode_binding.mp4en_close && zarvmp4encode_binding.mp4en_close() != 0 ? -1 : 0;
  codec_free_zarvmp4encode();
  if (kind_.video_libraries) free_video_encoder_libraries();
  return result;
}

}  // namespace

// The picture paths are the VCODEC values.
std::unique_ptr<output_type_writer> make_mp4_output(int picture_path) {
  return std::make_unique<mp4_output>(MP4_KIND, picture_path);
}

std::unique_ptr<output_type_writer> make_3gp_output(int) {
  return std::make_unique<mp4_output>(THREE_GP_KIND, VCODEC_H263);
}
