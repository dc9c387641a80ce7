// The MPEG outputs (VCD, SVCD, DVD, MPEG-1, MPEG-2): the MPEG encoder's
// video stream into out_file, with the source's rate converted to the
// output's by dropping or repeating pictures; the sound goes into the
// second stream through the audio sink; the end multiplexes both into the
// final file.
#include "engine/mpeg_output.h"

#include "bytes/byte_order.h"
#include "engine/audio_sink.h"
#include "engine/output_globals.h"
#include "engine/output_writer.h"
#include "picture/rgbimage.h"
#include "picture_convert.h"
#include "platform/gbk.h"
#include "project/codec_binding.h"
#include "yuv/yuv_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// MPEG frame-rate codes of the pictures.
constexpr int MPEG_RATE_23_976 = 1;
constexpr int MPEG_RATE_25 = 3;

// Fills the MPEG encoder's 312-byte parameter block and starts it: 0, or -1.
int mpeg_encoder_start(int width, int height, int pframes, int vbv, int bitrate, int mpeg1, int aspect, int rate_code) {
  unsigned char params[312] = {};
  const std::uint32_t fields[14] = {12,
                                    static_cast<std::uint32_t>(pframes),
                                    static_cast<std::uint32_t>(mpeg1),
                                    static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height),
                                    static_cast<std::uint32_t>(aspect + 1),
                                    static_cast<std::uint32_t>(rate_code),
                                    static_cast<std::uint32_t>(bitrate),
                                    static_cast<std::uint32_t>(vbv),
                                    4,
                                    8,
                                    1,
                                    1};
  for (int i = 0; i < 13; ++i) write_le32(params + 4 * i, fields[i]);
  const std::string name = gbk::from_utf8("TarnoQuvel多媒体").value_or("TarnoQuvel");
  std::memcpy(params + 52, name.data(), std::min<std::size_t>(name.size(), 255));
  write_le32(params + 308, 1);
  return mpeg12_encode_binding.mpeg_eninit(params) < 0 ? -1 : 0;
}

class mpeg_output final : public output_type_writer {
public:
  int open(Coutputwriter& job, const char* path, int source) override;
  void write_picture(Coutputwriter& job, const picture_job& picture) override;
  int finish(Coutputwriter& job, const std::string& final_name) override;

private:
  void setup_params(Coutputwriter& job);
  void code_once(Coutputwriter& job, std::FILE* stream);

  int vbv_ = 0, pframes_ = 0, bitrate_ = 0, aspect_code_ = 0;
  std::vector<unsigned char> yuv_;  // the I420 picture: stride x enc_height bytes
  std::vector<int> samples_;        // its samples as the conversion gives them
};

// The encoder size and rates of the job's MPEG type: fixed for VCD, SVCD
// and DVD, from the MPEG settings for MPEG-1 and MPEG-2.
void mpeg_output::setup_params(Coutputwriter& job) {
  const mpeg_profile& profile = *job.type()->mpeg;
  const output_settings& s = job.settings();
  if (profile.width > 0) {
    job.enc_width = profile.width;
    job.enc_height = profile.height;
    vbv_ = profile.vbv;
    bitrate_ = profile.bitrate;
    aspect_code_ = profile.aspect;
  } else {
    job.enc_width = s.mpeg_width / 16 * 16;
    job.enc_height = s.mpeg_aspect == 0   ? job.enc_width
                     : s.mpeg_aspect == 1 ? job.enc_width / 16 * 12
                                          : job.enc_width / 16 * 9;
    vbv_ = s.mpeg_vbv;
    bitrate_ = s.mpeg_bitrate;
    aspect_code_ = s.mpeg_aspect;
  }
  pframes_ = s.mpeg_pframes;
  // A disc's sound is its own: stereo Layer II at the disc's rate; the
  // sound sink converts to it.
  if (profile.sound_kbps > 0 && s.has_sound()) {
    g_out_rate = profile.sound_rate;
    g_out_channels = 2;
  }
}

int mpeg_output::open(Coutputwriter& job, const char*, int source) {
  if (codec_load_mpeg12_encode() < 0) return -2;
  setup_params(job);
  // A size the encoder cannot work from is refused rather than started.
  if (job.enc_width <= 0 || job.enc_height <= 0) return -2;
  // VCD, SVCD and DVD pictures of 288 and 576 lines are PAL: 25 a second
  // (a player refuses them at another rate); other sizes run at 23.976,
  // unless the source runs at 25 (at 23.976 one picture in 25 would go).
  const bool pal = job.enc_height == 288 || job.enc_height == 576 ||
                   std::abs(Coutputwriter::source_frame_rate(source) - 25.0) < 0.01;
  job.out_frame_rate = pal ? 25.0 : 23.98;
  if (mpeg_encoder_start(job.enc_width, job.enc_height, pframes_, vbv_, bitrate_, job.type()->mpeg->mpeg1 ? 1 : 0,
                         aspect_code_, pal ? MPEG_RATE_25 : MPEG_RATE_23_976) < 0)
    return -2;
  yuv_.assign(static_cast<std::size_t>(Crgbimage::stride_for(job.enc_width)) * job.enc_height, 0);
  samples_.assign(static_cast<std::size_t>(job.enc_width) * job.enc_height * 3 / 2, 0);
  yuv_int_tables_init();
  return 0;
}

void mpeg_output::code_once(Coutputwriter& job, std::FILE* stream) {
  const std::size_t capacity = yuv_.size() * 2;
  const auto coded = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  int a = 0, b = 0;
  const int n = mpeg12_encode_binding.mpeg_encode2(yuv_.data(), static_cast<int>(yuv_.size()), coded.get(),
                                                   static_cast<int>(capacity), &a, &b);
  if (n > 0 && (!stream || std::fwrite(coded.get(), 1, n, stream) != static_cast<std::size_t>(n)))
    g_output_write_error = 1;
  ++job.frames_out;
}

// Without a source rate the picture is coded once; else, in every group of
// fps_group source pictures, fps_step pictures are dropped (a faster
// source) or coded fps_repeat more times (a slower one).
void mpeg_output::write_picture(Coutputwriter& job, const picture_job& picture) {
  // Studio range, as the other encoders take their pictures and as MPEG
  // decoders show them (black at Y 16, white at 235).
  rgb24_to_yuv420_int(job.enc_width, job.enc_height, picture.picture.data.data(), samples_.data(), 0,
                      picture.picture.stride);
  codecs::pack_int_samples(samples_.data(), yuv_.data(), samples_.size());
  if (picture.source_rate <= 0) {
    code_once(job, picture.stream);
    return;
  }
  if (job.fps_group > 0 && job.frames_in % job.fps_group == 0) job.fps_count = 0;
  if (picture.source_rate > job.out_frame_rate) {
    if (job.fps_count < job.fps_step)
      ++job.fps_count;
    else
      code_once(job, picture.stream);
    return;
  }
  code_once(job, picture.stream);
  if (job.fps_count < job.fps_step) {
    for (int i = 0; i < job.fps_repeat; ++i) code_once(job, picture.stream);
    ++job.fps_count;
  }
}

int mpeg_output::finish(Coutputwriter& job, const std::string& final_name) {
  if (mpeg12_encode_binding.mpeg_enclose) {
    std::vector<unsigned char> tail(static_cast<std::size_t>(vbv_ > 0 ? vbv_ : 64) * 2048 + 4 + yuv_.size() * 2);
    const int n = mpeg12_encode_binding.mpeg_enclose(tail.data());
    if (n > 0 && (!job.out_file || std::fwrite(tail.data(), 1, n, job.out_file) != static_cast<std::size_t>(n)))
      g_output_write_error = 1;
  }
  if (!close_output_stream(job.out_file) || !close_output_stream(job.tmp_audio_file)) g_output_write_error = 1;
  int result = 0;
  if (!g_output_write_error && codec_load_zarvdvdplex() >= 0) {
    const output_settings& s = job.settings();
    auto& x = zarvdvdplex_binding;
    x.zarvmplex_begin();
    const bool vcd = job.type()->mpeg->vcd_delays;
    x.zarvmplex_setpara(s.mpeg_vbr, s.mpeg_vcd_audio_pad, s.mpeg_ps_end_fill, vcd ? 344 : s.mpeg_video_delay,
                        vcd ? 344 : s.mpeg_audio_delay);
    result = x.zarvmplex_change(job.tmp_audio_name.c_str(), job.tmp_video_name.c_str(), final_name.c_str(),
                                s.mpeg_mux_method);
    x.zarvmplex_close();
    codec_free_zarvdvdplex();
  } else {
    result = -1;
  }
  remove_output(job.tmp_video_name);
  remove_output(job.tmp_audio_name);
  codec_free_mpeg12_encode();
  return result < 0 ? -1 : 0;
}

}  // namespace

std::unique_ptr<output_type_writer> make_mpeg_output(int) { return std::make_unique<mpeg_output>(); }
