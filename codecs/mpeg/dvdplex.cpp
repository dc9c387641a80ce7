// zarvdvdplex: multiplexes the render's two temporary streams (MPEG-1/2
// video and MPEG audio) into an MPEG program stream over libavformat:
// MPEG-1 system stream, MPEG-2 program stream, or the VCD, SVCD and DVD
// forms where the video fits them.
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <type_traits>

namespace {

struct mux_settings {
  int video_delay_ms = 0;
  int audio_delay_ms = 0;
};
mux_settings g_settings;

// One elementary stream read packet by packet, with the timestamps it
// gets in the program stream (90 kHz), counted from its own start.
struct elementary_input {
  AVFormatContext* fmt = nullptr;
  AVPacket* pkt = nullptr;
  bool has_packet = false;
  std::int64_t next_time = 0;  // 90 kHz
  std::int64_t frame_ticks = 0;

  ~elementary_input() {
    av_packet_free(&pkt);
    if (fmt) avformat_close_input(&fmt);
  }
  bool open(const char* path, const char* format) {
    if (!path || avformat_open_input(&fmt, path, av_find_input_format(format), nullptr) < 0) return false;
    if (avformat_find_stream_info(fmt, nullptr) < 0 || fmt->nb_streams < 1) return false;
    pkt = av_packet_alloc();
    return pkt != nullptr;
  }
  AVCodecParameters* par() const { return fmt->streams[0]->codecpar; }
  bool advance() {
    av_packet_unref(pkt);
    while ((has_packet = av_read_frame(fmt, pkt) >= 0) && pkt->stream_index != 0) av_packet_unref(pkt);
    return has_packet;
  }
};

// The picture duration of the video stream in 90 kHz ticks.
std::int64_t picture_ticks(const AVStream* st) {
  AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{24000, 1001};
  return av_rescale_q(1, av_inv_q(rate), AVRational{1, 90000});
}

const char* output_format(int method, const AVCodecParameters* video) {
  const bool mpeg1 = video->codec_id == AV_CODEC_ID_MPEG1VIDEO;
  if (method == 0) return "mpeg";
  if (method == 1) return "vob";
  const int w = video->width, h = video->height;
  if (mpeg1 && w == 352 && (h == 288 || h == 240)) return "vcd";
  if (!mpeg1 && w == 480 && (h == 576 || h == 480)) return "svcd";
  if (!mpeg1 && w == 720 && (h == 576 || h == 480)) return "dvd";
  return mpeg1 ? "mpeg" : "vob";
}

int multiplex(const char* audio_path, const char* video_path, const char* out_path, int method) {
  elementary_input video, audio;
  if (!video.open(video_path, "mpegvideo") || !audio.open(audio_path, "mp3")) return -1;
  const AVCodecID vid = video.par()->codec_id;
  if ((vid != AV_CODEC_ID_MPEG1VIDEO && vid != AV_CODEC_ID_MPEG2VIDEO) || video.par()->width <= 0) return -1;
  video.frame_ticks = picture_ticks(video.fmt->streams[0]);

  AVFormatContext* out = nullptr;
  if (!out_path || avformat_alloc_output_context2(&out, nullptr, output_format(method, video.par()), out_path) < 0)
    return -2;
  AVStream* vst = avformat_new_stream(out, nullptr);
  AVStream* ast = avformat_new_stream(out, nullptr);
  bool ok = vst && ast && avcodec_parameters_copy(vst->codecpar, video.par()) >= 0 &&
            avcodec_parameters_copy(ast->codecpar, audio.par()) >= 0;
  if (ok) {
    vst->codecpar->codec_tag = ast->codecpar->codec_tag = 0;
    vst->time_base = ast->time_base = AVRational{1, 90000};
    ok = avio_open(&out->pb, out_path, AVIO_FLAG_WRITE) >= 0;
  }
  int result = ok ? 0 : -2;
  if (ok && avformat_write_header(out, nullptr) < 0) result = -3;
  const std::int64_t video_start = std::int64_t(g_settings.video_delay_ms) * 90;
  const std::int64_t audio_start = std::int64_t(g_settings.audio_delay_ms) * 90;
  if (result == 0) {
    video.advance();
    audio.advance();
    while (result == 0 && (video.has_packet || audio.has_packet)) {
      const bool take_video =
          !audio.has_packet || (video.has_packet && video.next_time + video_start <= audio.next_time + audio_start);
      elementary_input& in = take_video ? video : audio;
      AVPacket* pkt = in.pkt;
      std::int64_t ticks = take_video ? in.frame_ticks : 0;
      if (!take_video) {
        const AVStream* st = in.fmt->streams[0];
        ticks = pkt->duration > 0 ? av_rescale_q(pkt->duration, st->time_base, AVRational{1, 90000}) : 2351;
      }
      pkt->stream_index = take_video ? vst->index : ast->index;
      pkt->pts = pkt->dts = in.next_time + (take_video ? video_start : audio_start);
      pkt->duration = ticks;
      pkt->pos = -1;
      in.next_time += ticks;
      if (av_interleaved_write_frame(out, pkt) < 0) result = -3;
      in.advance();
    }
    if (result == 0 && av_write_trailer(out) < 0) result = -3;
  }
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return result;
}

}  // namespace

ZARV_EXPORT int zarvmplex_begin() {
  g_settings = mux_settings{};
  av_log_set_level(AV_LOG_FATAL);  // failures are results, not log lines
  return 0;
}

ZARV_EXPORT int zarvmplex_close() { return 0; }

// The VBR, VCD padding and end-fill choices are the muxer's own here: it
// sizes packs by the streams, pads VCD sectors and ends every stream with
// the program end code. The delays shift each stream's first time stamp.
ZARV_EXPORT int zarvmplex_setpara(int vbr, int vcd_audio_pad, int end_fill, int video_delay_ms, int audio_delay_ms) {
  g_settings.video_delay_ms = video_delay_ms >= 0 && video_delay_ms < 10000 ? video_delay_ms : 0;
  g_settings.audio_delay_ms = audio_delay_ms >= 0 && audio_delay_ms < 10000 ? audio_delay_ms : 0;
  return 0;
}

ZARV_EXPORT int zarvmplex_change(const char* audio_path, const char* video_path, const char* out_path, int method) {
  return multiplex(audio_path, video_path, out_path, method);
}

static_assert(std::is_same_v<decltype(&zarvmplex_begin), zarvmplex_begin_fn>);
static_assert(std::is_same_v<decltype(&zarvmplex_close), zarvmplex_close_fn>);
static_assert(std::is_same_v<decltype(&zarvmplex_setpara), zarvmplex_setpara_fn>);
static_assert(std::is_same_v<decltype(&zarvmplex_change), zarvmplex_change_fn>);
