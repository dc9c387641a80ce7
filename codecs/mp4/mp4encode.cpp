// zarvmp4encode: MP4 and 3GP writer over libavformat. The callers declare
// tracks at different moments (the H.264 track only once the encoder has
// given its first parameter sets, the sound track after the first picture
// may have been coded), so samples are spooled to a temporary file as they
// come and the file is written, interleaved by time, when it is closed.
#include "amr_frame.h"
#include "codecs/codec_api.h"
#include "h264_config.h"
#include "platform/wintypes.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

enum video_kind { no_video = 0, h263_video = 1, mpeg4_video = 2, h264_video = 3 };
enum audio_kind { no_audio = 0, amr_audio = 1, aac_audio = 2 };

struct spooled_sample {
  bool video;
  long offset;
  int bytes;
  int duration;  // in its track's time base
  bool key;
};

struct writer_state {
  std::string path;
  int container = 0;  // 1 MP4, 2 3GP; 0 while closed
  video_kind video = no_video;
  int width = 0, height = 0;
  std::vector<std::uint8_t> sps, pps;
  int profile = 0, compatibility = 0, level = 0;
  audio_kind audio = no_audio;
  int sample_rate = 0, channels = 0;
  std::vector<std::uint8_t> audio_config;
  std::FILE* spool = nullptr;
  std::vector<spooled_sample> samples;
  std::vector<std::uint8_t> mpeg4_config;  // the VOL headers before the first picture
  ~writer_state() {                        // a library unloaded before its close call leaves nothing behind
    if (spool) std::fclose(spool);
  }
};
writer_state g_mp4;

void reset() {
  if (g_mp4.spool) std::fclose(g_mp4.spool);
  g_mp4.spool = nullptr;
  g_mp4 = writer_state{};
}

bool spool(bool video, const unsigned char* data, int bytes, int duration, bool key) {
  if (!g_mp4.spool || !data || bytes <= 0) return false;
  if (std::fseek(g_mp4.spool, 0, SEEK_END) != 0) return false;
  const long offset = std::ftell(g_mp4.spool);
  if (std::fwrite(data, 1, static_cast<std::size_t>(bytes), g_mp4.spool) != static_cast<std::size_t>(bytes))
    return false;
  g_mp4.samples.push_back({video, offset, bytes, duration > 0 ? duration : 1, key});
  return true;
}

// An H.263 picture is intra when bit 9 of its PTYPE is 0 (baseline source
// formats; extended ones are taken as key pictures).
bool h263_is_intra(const unsigned char* p, int n) {
  if (n < 5) return true;
  auto bit = [&](int i) { return (p[i / 8] >> (7 - i % 8)) & 1; };
  const int format = (bit(35) << 2) | (bit(36) << 1) | bit(37);
  return format == 7 || bit(38) == 0;
}

// The MPEG-4 stream headers (VOS, VO, VOL) in front of the first VOP.
std::vector<std::uint8_t> mpeg4_headers(const unsigned char* p, int n) {
  for (int i = 0; i + 3 < n; ++i)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xB6) return {p, p + i};
  return {};
}

AVRational video_time_base() { return g_mp4.video == h264_video ? AVRational{1, 90000} : AVRational{1, 1000}; }

bool set_extradata(AVCodecParameters* par, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return true;
  par->extradata = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!par->extradata) return false;
  std::memcpy(par->extradata, bytes.data(), bytes.size());
  par->extradata_size = static_cast<int>(bytes.size());
  return true;
}

AVStream* add_video_stream(AVFormatContext* fmt) {
  AVStream* st = avformat_new_stream(fmt, nullptr);
  if (!st) return nullptr;
  AVCodecParameters* par = st->codecpar;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = g_mp4.video == h263_video    ? AV_CODEC_ID_H263
                  : g_mp4.video == mpeg4_video ? AV_CODEC_ID_MPEG4
                                               : AV_CODEC_ID_H264;
  par->width = g_mp4.width;
  par->height = g_mp4.height;
  st->time_base = video_time_base();
  const bool ok = g_mp4.video == h264_video
                      ? set_extradata(par, codecs::avc_decoder_configuration(g_mp4.sps, g_mp4.pps, g_mp4.profile,
                                                                             g_mp4.compatibility, g_mp4.level))
                  : g_mp4.video == mpeg4_video ? set_extradata(par, g_mp4.mpeg4_config)
                                               : true;
  return ok ? st : nullptr;
}

AVStream* add_audio_stream(AVFormatContext* fmt) {
  AVStream* st = avformat_new_stream(fmt, nullptr);
  if (!st) return nullptr;
  AVCodecParameters* par = st->codecpar;
  par->codec_type = AVMEDIA_TYPE_AUDIO;
  par->codec_id = g_mp4.audio == amr_audio ? AV_CODEC_ID_AMR_NB : AV_CODEC_ID_AAC;
  par->sample_rate = g_mp4.sample_rate;
  av_channel_layout_default(&par->ch_layout, g_mp4.channels);
  par->frame_size = g_mp4.audio == amr_audio ? 160 : 1024;
  st->time_base = AVRational{1, g_mp4.sample_rate};
  return set_extradata(par, g_mp4.audio_config) ? st : nullptr;
}

// Writes the spooled samples into the container; false on any failure.
bool write_container() {
  bool has_video = false, has_audio = false;
  for (const auto& s : g_mp4.samples) (s.video ? has_video : has_audio) = true;
  has_video = has_video && g_mp4.video != no_video && g_mp4.width > 0 && g_mp4.height > 0;
  has_audio = has_audio && g_mp4.audio != no_audio && g_mp4.sample_rate > 0 && g_mp4.channels > 0;
  if (g_mp4.video == h264_video && (g_mp4.sps.empty() || g_mp4.pps.empty())) has_video = false;

  // The MP4 form has no sample entry for H.263: an MP4 output with H.263
  // pictures is written in its 3GP form, which the same readers take.
  const bool third_generation = g_mp4.container == 2 || (has_video && g_mp4.video == h263_video);
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, third_generation ? "3gp" : "mp4", g_mp4.path.c_str()) < 0)
    return false;
  AVStream* vst = has_video ? add_video_stream(fmt) : nullptr;
  AVStream* ast = has_audio ? add_audio_stream(fmt) : nullptr;
  bool ok = (!has_video || vst) && (!has_audio || ast) && (vst || ast);
  if (ok) ok = avio_open(&fmt->pb, g_mp4.path.c_str(), AVIO_FLAG_WRITE) >= 0;
  if (ok) ok = avformat_write_header(fmt, nullptr) >= 0;
  if (ok) {
    // Each track's samples in order; the two tracks merged by time.
    std::vector<const spooled_sample*> video, audio;
    for (const auto& s : g_mp4.samples) {
      if (s.video && vst) video.push_back(&s);
      if (!s.video && ast) audio.push_back(&s);
    }
    std::int64_t vt = 0, at = 0;
    std::size_t vi = 0, ai = 0;
    AVPacket* pkt = av_packet_alloc();
    std::vector<std::uint8_t> buf;
    const AVRational vtb = video_time_base(), atb{1, g_mp4.sample_rate > 0 ? g_mp4.sample_rate : 1};
    while (ok && pkt && (vi < video.size() || ai < audio.size())) {
      const bool take_video = ai >= audio.size() || (vi < video.size() && av_compare_ts(vt, vtb, at, atb) <= 0);
      const spooled_sample& s = take_video ? *video[vi++] : *audio[ai++];
      buf.resize(static_cast<std::size_t>(s.bytes));
      ok = std::fseek(g_mp4.spool, s.offset, SEEK_SET) == 0 &&
           std::fread(buf.data(), 1, buf.size(), g_mp4.spool) == buf.size() && av_new_packet(pkt, s.bytes) == 0;
      if (!ok) break;
      std::memcpy(pkt->data, buf.data(), buf.size());
      AVStream* st = take_video ? vst : ast;
      std::int64_t& t = take_video ? vt : at;
      pkt->stream_index = st->index;
      pkt->pts = pkt->dts = av_rescale_q(t, take_video ? vtb : atb, st->time_base);
      pkt->duration = av_rescale_q(s.duration, take_video ? vtb : atb, st->time_base);
      if (s.key) pkt->flags |= AV_PKT_FLAG_KEY;
      t += s.duration;
      ok = av_write_frame(fmt, pkt) >= 0;
      av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    if (ok) ok = av_write_trailer(fmt) >= 0;
  }
  if (fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}

}  // namespace

ZARV_EXPORT int mp4en_init(const char* path, int kind) {
  reset();
  if (!path || (kind != 1 && kind != 2)) return -1;
  // The file is made now, so that a folder that cannot take it fails here.
  std::FILE* probe = std::fopen(path, "wb");
  if (!probe) return -1;
  std::fclose(probe);
  g_mp4.spool = std::tmpfile();
  if (!g_mp4.spool) return -1;
  g_mp4.path = path;
  g_mp4.container = kind;
  return 0;
}

// bit_rate: the callers' fixed figure; the container records what the
// samples hold.
ZARV_EXPORT int mp4en_addvideo(int kind, int width, int height, int bit_rate) {
  if (!g_mp4.container || (kind != 1 && kind != 2) || width <= 0 || height <= 0) return -1;
  g_mp4.video = kind == 1 ? h263_video : mpeg4_video;
  g_mp4.width = width;
  g_mp4.height = height;
  return 0;
}

ZARV_EXPORT int mp4en_addaudio(int kind, int sample_rate, int channels, int samples) {
  if (!g_mp4.container || (kind != 1 && kind != 2) || sample_rate <= 0 || channels < 1 || channels > 2) return -1;
  g_mp4.audio = kind == 1 ? amr_audio : aac_audio;
  g_mp4.sample_rate = sample_rate;
  g_mp4.channels = channels;
  return 0;
}

ZARV_EXPORT int mp4en_setaudioinfo(const unsigned char* config, int length) {
  if (!g_mp4.container || !config || length <= 0 || length > 64) return -1;
  g_mp4.audio_config.assign(config, config + length);
  return 0;
}

ZARV_EXPORT int mp4_add264(int width, int height, int level, int compatibility, int profile) {
  if (!g_mp4.container || width <= 0 || height <= 0) return -1;
  g_mp4.video = h264_video;
  g_mp4.width = width;
  g_mp4.height = height;
  g_mp4.level = level;
  g_mp4.compatibility = compatibility;
  g_mp4.profile = profile;
  return 0;
}

ZARV_EXPORT int mp4_add264pps(const unsigned char* pps, int length) {
  if (!g_mp4.container || !pps || length <= 0 || length > 0xFFFF) return -1;
  g_mp4.pps.assign(pps, pps + length);
  return 0;
}

ZARV_EXPORT int mp4_add264sps(const unsigned char* sps, int length) {
  if (!g_mp4.container || !sps || length < 4 || length > 0xFFFF) return -1;
  g_mp4.sps.assign(sps, sps + length);
  return 0;
}

ZARV_EXPORT int mp4en_video(int kind, const unsigned char* data, int bytes, int duration, int flags) {
  if (!g_mp4.container || g_mp4.video == no_video || !data || bytes <= 0) return -1;
  bool key = kind == 2;
  if (g_mp4.video == h263_video) key = h263_is_intra(data, bytes);
  if (g_mp4.video == mpeg4_video && g_mp4.mpeg4_config.empty()) g_mp4.mpeg4_config = mpeg4_headers(data, bytes);
  return spool(true, data, bytes, duration, key) ? 0 : -1;
}

ZARV_EXPORT int mp4en_audio(int track, const unsigned char* data, int bytes, int duration) {
  if (!g_mp4.container || g_mp4.audio == no_audio || !data || bytes <= 0) return -1;
  if (g_mp4.audio == aac_audio) return spool(false, data, bytes, duration, true) ? 0 : -1;
  // An AMR block holds several 20 ms frames; the container keeps one frame
  // a sample, so the block is split and its duration shared out.
  std::vector<std::pair<int, int>> frames;  // offset, bytes
  for (int at = 0; at < bytes;) {
    const int n = codecs::amr_frame_bytes(data[at]);
    if (n == 0 || at + n > bytes) return -1;
    frames.emplace_back(at, n);
    at += n;
  }
  const int each = duration / static_cast<int>(frames.size());
  for (const auto& [at, n] : frames)
    if (!spool(false, data + at, n, each, true)) return -1;
  return 0;
}

ZARV_EXPORT int mp4en_close() {
  if (!g_mp4.container) return -1;
  const bool ok = write_container();
  reset();
  return ok ? 0 : -1;
}

static_assert(std::is_same_v<decltype(&mp4en_init), mp4en_init_fn>);
static_assert(std::is_same_v<decltype(&mp4en_addvideo), mp4en_addvideo_fn>);
static_assert(std::is_same_v<decltype(&mp4en_addaudio), mp4en_addaudio_fn>);
static_assert(std::is_same_v<decltype(&mp4en_setaudioinfo), mp4en_setaudioinfo_fn>);
static_assert(std::is_same_v<decltype(&mp4_add264), mp4_add264_fn>);
static_assert(std::is_same_v<decltype(&mp4_add264pps), mp4_add264pps_fn>);
static_assert(std::is_same_v<decltype(&mp4_add264sps), mp4_add264sps_fn>);
static_assert(std::is_same_v<decltype(&mp4en_video), mp4en_video_fn>);
static_assert(std::is_same_v<decltype(&mp4en_audio), mp4en_audio_fn>);
static_assert(std::is_same_v<decltype(&mp4en_close), mp4en_close_fn>);
