// zarvmp4decode: MP4 and 3GP reader over libavformat. libavformat parses
// the file and its sample tables; the samples themselves are read straight
// from the file by their positions, one at a time by index.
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

struct sample_entry {
  std::int64_t pos;
  int bytes;
  double time_ms;
  double duration_ms;
  bool key;
};

struct track {
  int stream = -1;
  int kind = 0;
  std::vector<sample_entry> samples;
  int largest = 0;
};

struct reader_state {
  AVFormatContext* fmt = nullptr;
  std::FILE* file = nullptr;
  track video, audio;
  ~reader_state() {  // a library unloaded before its close call leaves nothing behind
    if (fmt) avformat_close_input(&fmt);
    if (file) std::fclose(file);
  }
};
reader_state g_mp4;

std::string fourcc_of(const AVCodecParameters* par) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((par->codec_tag >> (8 * i)) & 0xFF);
    s += c ? c : ' ';
  }
  return s;
}

int video_kind(const AVCodecParameters* par) {
  switch (par->codec_id) {
    case AV_CODEC_ID_H263: return 1;
    case AV_CODEC_ID_MPEG4: return 2;
    case AV_CODEC_ID_H264: return 3;
    default: return 0;
  }
}

int audio_kind(const AVCodecParameters* par) {
  switch (par->codec_id) {
    case AV_CODEC_ID_AMR_NB: return 1;
    case AV_CODEC_ID_AMR_WB: return 2;
    case AV_CODEC_ID_AAC: return 3;
    default: return 0;
  }
}

track index_track(int stream, int kind) {
  track t;
  t.stream = stream;
  t.kind = kind;
  AVStream* st = g_mp4.fmt->streams[stream];
  const double unit = av_q2d(st->time_base) * 1000.0;
  const int count = avformat_index_get_entries_count(st);
  for (int i = 0; i < count; ++i) {
    const AVIndexEntry* e = avformat_index_get_entry(st, i);
    if (!e || e->size <= 0 || e->pos < 0) continue;
    t.samples.push_back({e->pos, e->size, double(e->timestamp) * unit, 0.0, (e->flags & AVINDEX_KEYFRAME) != 0});
    if (e->size > t.largest) t.largest = e->size;
  }
  const double end_ms = st->duration > 0 ? double(st->start_time != AV_NOPTS_VALUE ? st->start_time : 0) * unit +
                                               double(st->duration) * unit
                                         : 0.0;
  for (std::size_t i = 0; i < t.samples.size(); ++i) {
    const double next = i + 1 < t.samples.size() ? t.samples[i + 1].time_ms : end_ms;
    t.samples[i].duration_ms = next > t.samples[i].time_ms ? next - t.samples[i].time_ms : 0.0;
  }
  return t;
}

void close_reader() {
  if (g_mp4.fmt) avformat_close_input(&g_mp4.fmt);
  if (g_mp4.file) std::fclose(g_mp4.file);
  g_mp4.file = nullptr;
  g_mp4 = reader_state{};
}

int read_sample(const track& t, unsigned char* out, int index, int* timestamp_ms, int* duration_ms) {
  if (!g_mp4.file || !out || index < 0 || index >= static_cast<int>(t.samples.size())) return -1;
  const sample_entry& s = t.samples[static_cast<std::size_t>(index)];
  if (fseeko(g_mp4.file, s.pos, SEEK_SET) != 0) return -1;
  if (std::fread(out, 1, static_cast<std::size_t>(s.bytes), g_mp4.file) != static_cast<std::size_t>(s.bytes)) return -1;
  if (timestamp_ms) *timestamp_ms = static_cast<int>(s.time_ms);
  if (duration_ms) *duration_ms = static_cast<int>(s.duration_ms + 0.5);
  return s.bytes;
}

double duration_ms(const track& t) {
  if (t.samples.empty()) return 0.0;
  return t.samples.back().time_ms + t.samples.back().duration_ms - t.samples.front().time_ms;
}

}  // namespace

ZARV_EXPORT int mp4de_init(const char* path) {
  close_reader();
  if (!path) return -1;
  av_log_set_level(AV_LOG_FATAL);  // a broken file is a result, not a log line
  if (avformat_open_input(&g_mp4.fmt, path, nullptr, nullptr) < 0) return -1;
  const char* name = g_mp4.fmt->iformat->name;
  if (!std::strstr(name, "mp4") && !std::strstr(name, "mov") && !std::strstr(name, "3gp")) {
    close_reader();
    return -1;
  }
  if (avformat_find_stream_info(g_mp4.fmt, nullptr) < 0) {
    close_reader();
    return -1;
  }
  g_mp4.file = std::fopen(path, "rb");
  if (!g_mp4.file) {
    close_reader();
    return -1;
  }
  for (unsigned i = 0; i < g_mp4.fmt->nb_streams; ++i) {
    const AVCodecParameters* par = g_mp4.fmt->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && g_mp4.video.stream < 0 && video_kind(par))
      g_mp4.video = index_track(static_cast<int>(i), video_kind(par));
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && g_mp4.audio.stream < 0 && audio_kind(par))
      g_mp4.audio = index_track(static_cast<int>(i), audio_kind(par));
  }
  return 0;
}

ZARV_EXPORT int mp4de_close() {
  close_reader();
  return 0;
}

ZARV_EXPORT int mp4_gettracknum() { return g_mp4.fmt ? static_cast<int>(g_mp4.fmt->nb_streams) : -1; }

ZARV_EXPORT int mp4_gettrackinfo(int index, char* type, char* codec) {
  if (!g_mp4.fmt || index < 0 || index >= static_cast<int>(g_mp4.fmt->nb_streams) || !type || !codec) return -1;
  const AVCodecParameters* par = g_mp4.fmt->streams[index]->codecpar;
  const char* kind = par->codec_type == AVMEDIA_TYPE_VIDEO   ? "vide"
                     : par->codec_type == AVMEDIA_TYPE_AUDIO ? "soun"
                                                             : "????";
  std::memcpy(type, kind, 5);
  const std::string tag = fourcc_of(par);
  std::memcpy(codec, tag.c_str(), 5);
  return 0;
}

ZARV_EXPORT int mp4_getvideonum(int* samples, int* largest) {
  if (samples) *samples = static_cast<int>(g_mp4.video.samples.size());
  if (largest) *largest = g_mp4.video.largest;
  return g_mp4.video.kind;
}

ZARV_EXPORT int mp4_getaudionum(int* samples, int* largest) {
  if (samples) *samples = static_cast<int>(g_mp4.audio.samples.size());
  if (largest) *largest = g_mp4.audio.largest;
  return g_mp4.audio.kind;
}

ZARV_EXPORT int mp4_getvideo(int* width, int* height, double* frame_rate, int* bit_rate, double* duration,
                             unsigned char* config) {
  if (g_mp4.video.stream < 0) return -1;
  const AVStream* st = g_mp4.fmt->streams[g_mp4.video.stream];
  const AVCodecParameters* par = st->codecpar;
  if (width) *width = par->width;
  if (height) *height = par->height;
  const double ms = duration_ms(g_mp4.video);
  if (frame_rate) *frame_rate = ms > 0 ? g_mp4.video.samples.size() * 1000.0 / ms : av_q2d(st->avg_frame_rate);
  if (bit_rate) *bit_rate = static_cast<int>(par->bit_rate);
  if (duration) *duration = ms;
  std::vector<std::uint8_t> bytes;
  if (par->codec_id == AV_CODEC_ID_H264)
    bytes = codecs::avc_parameter_sets_annexb(par->extradata, par->extradata_size);
  else if (par->codec_id == AV_CODEC_ID_MPEG4 && par->extradata_size > 0)
    bytes.assign(par->extradata, par->extradata + par->extradata_size);
  if (bytes.size() > 1024) bytes.clear();  // the callers hold 1024 bytes
  if (config && !bytes.empty()) std::memcpy(config, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

ZARV_EXPORT int mp4_getaudio(int* channels, int* sample_rate, int* bit_rate, double* duration) {
  if (g_mp4.audio.stream < 0) return -1;
  const AVCodecParameters* par = g_mp4.fmt->streams[g_mp4.audio.stream]->codecpar;
  if (channels) *channels = par->ch_layout.nb_channels;
  if (sample_rate) *sample_rate = par->sample_rate;
  if (bit_rate) *bit_rate = static_cast<int>(par->bit_rate);
  if (duration) *duration = duration_ms(g_mp4.audio);
  return 0;
}

ZARV_EXPORT int mp4_getmp4aconfig(unsigned char* config, int capacity) {
  if (g_mp4.audio.kind != 3 || !config) return -1;
  const AVCodecParameters* par = g_mp4.fmt->streams[g_mp4.audio.stream]->codecpar;
  if (par->extradata_size <= 0 || par->extradata_size > capacity) return 0;
  std::memcpy(config, par->extradata, static_cast<std::size_t>(par->extradata_size));
  return par->extradata_size;
}

ZARV_EXPORT int mp4_readvideo(unsigned char* out, int index, int* timestamp_ms, int* duration_ms, int* key) {
  const int n = read_sample(g_mp4.video, out, index, timestamp_ms, duration_ms);
  if (n > 0 && key) *key = g_mp4.video.samples[static_cast<std::size_t>(index)].key ? 1 : 0;
  return n;
}

ZARV_EXPORT int mp4_readaudio(unsigned char* out, int index, int* timestamp_ms, int* duration_ms) {
  return read_sample(g_mp4.audio, out, index, timestamp_ms, duration_ms);
}

static_assert(std::is_same_v<decltype(&mp4de_init), mp4de_init_fn>);
static_assert(std::is_same_v<decltype(&mp4de_close), mp4de_close_fn>);
static_assert(std::is_same_v<decltype(&mp4_gettracknum), mp4_gettracknum_fn>);
static_assert(std::is_same_v<decltype(&mp4_gettrackinfo), mp4_gettrackinfo_fn>);
static_assert(std::is_same_v<decltype(&mp4_getvideonum), mp4_getvideonum_fn>);
static_assert(std::is_same_v<decltype(&mp4_getaudionum), mp4_getaudionum_fn>);
static_assert(std::is_same_v<decltype(&mp4_getvideo), mp4_getvideo_fn>);
static_assert(std::is_same_v<decltype(&mp4_getaudio), mp4_getaudio_fn>);
static_assert(std::is_same_v<decltype(&mp4_getmp4aconfig), mp4_getmp4aconfig_fn>);
static_assert(std::is_same_v<decltype(&mp4_readvideo), mp4_readvideo_fn>);
static_assert(std::is_same_v<decltype(&mp4_readaudio), mp4_readaudio_fn>);
