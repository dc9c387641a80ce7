// zarvmp4decode: MP4 and 3GP reader over libavformat. libavformat parses
// the file and its sample tables; the samples themselves are read straight
// from the file by their positions, one at a time by index.
#include "codecs/codec_api.h"
#include "h264_config.h"
#include "platform/wintypes.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <climits>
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

std::int64_t file_bytes(std::FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(f);
  return end > 0 ? end : 0;
}

// A sample table may list samples anywhere, as many as it likes: only those
// that lie inside the file are kept, and no more than the file has bytes
// (every sample takes at least one), so the table and the sample buffers
// the callers size by the largest sample stay within the file's size.
bool sample_in_file(const AVIndexEntry* e, std::int64_t file_size) {
  return e && e->size > 0 && e->pos >= 0 && e->pos <= file_size - e->size;
}

track index_track(int stream, int kind, std::int64_t file_size) {
  track t;
  t.stream = stream;
  t.kind = kind;
  AVStream* st = g_mp4.fmt->streams[stream];
  const double unit = av_q2d(st->time_base) * 1000.0;
  const int count = avformat_index_get_entries_count(st);
  const std::int64_t most = std::min<std::int64_t>(file_size, INT_MAX);
  for (int i = 0; i < count && static_cast<std::int64_t>(t.samples.size()) < most; ++i) {
    const AVIndexEntry* e = avformat_index_get_entry(st, i);
    if (!sample_in_file(e, file_size)) continue;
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

// ---- what the file's tables claim -------------------------------------------
//
// libavformat sizes its tables from the entry counts their boxes claim before
// it reads the entries, and builds its index from the sample counts of the
// sample tables (stsz, stz2) and track fragment runs (trun), without asking
// whether the file holds that much: a few bytes can claim gigabytes. A file
// is refused before libavformat reads it when a table claims more entries
// than its box holds, or its tables more samples than the file has bytes
// (every sample takes at least one).

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool read_at(std::FILE* f, std::int64_t at, std::uint8_t* out, std::size_t n) {
  return fseeko(f, at, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

bool type_is(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Boxes whose payload is a list of boxes, as libavformat walks them ("meta"
// has a version and flags first).
bool is_container(const std::uint8_t* type) {
  static const char* const CONTAINERS[] = {"moov", "trak", "mdia", "minf", "stbl", "moof", "traf",
                                           "mvex", "edts", "dinf", "tref", "udta", "meta"};
  return std::any_of(std::begin(CONTAINERS), std::end(CONTAINERS), [&](const char* c) { return type_is(type, c); });
}

// A table box: its entry count, where its entries start in the payload and
// how many bits each takes there (0: entries with no bytes of their own).
struct table_claim {
  std::uint64_t entries = 0;
  std::int64_t entries_at = 0;
  std::uint64_t entry_bits = 0;
  bool samples = false;  // the entries are samples of the file
};

// The bytes a track fragment run's flags add before and to each entry.
table_claim run_claim(const std::uint8_t* p) {
  const std::uint32_t flags = be32(p) & 0xFFFFFF;
  table_claim c{be32(p + 4), 8, 0, true};
  if (flags & 0x1) c.entries_at += 4;  // data offset
  if (flags & 0x4) c.entries_at += 4;  // first sample's flags
  for (std::uint32_t field : {0x100u, 0x200u, 0x400u, 0x800u})
    if (flags & field) c.entry_bits += 32;
  return c;
}

// The claim of a box from the first 16 bytes of its payload; false for a
// box that is no table.
bool table_of(const std::uint8_t* type, const std::uint8_t* p, table_claim& c) {
  struct fixed_table {
    const char* type;
    int entry_bytes;
  };
  static const fixed_table FIXED[] = {{"stco", 4}, {"co64", 8}, {"stsc", 12}, {"stts", 8},
                                      {"ctts", 8}, {"stss", 4}, {"stps", 4}};
  for (const fixed_table& t : FIXED)
    if (type_is(type, t.type)) {
      c = table_claim{be32(p + 4), 8, 8u * t.entry_bytes, false};
      return true;
    }
  if (type_is(type, "elst")) {
    c = table_claim{be32(p + 4), 8, p[0] == 1 ? 160u : 96u, false};
  } else if (type_is(type, "sbgp")) {
    c = p[0] == 1 ? table_claim{be32(p + 12), 16, 64, false} : table_claim{be32(p + 8), 12, 64, false};
  } else if (type_is(type, "stsz")) {
    c = table_claim{be32(p + 8), 12, be32(p + 4) == 0 ? 32u : 0u, true};
  } else if (type_is(type, "stz2")) {
    c = table_claim{be32(p + 8), 12, p[7], true};
  } else if (type_is(type, "trun")) {
    c = run_claim(p);
  } else {
    return false;
  }
  return true;
}

struct claims {
  std::uint64_t samples = 0;
  bool tables_fit = true;
};

// The first 16 bytes of the payload are read also where the box is shorter
// (libavformat reads its counts from there all the same); past the end of
// the file they are zero.
void add_box_claim(std::FILE* f, const std::uint8_t* type, std::int64_t payload, std::int64_t end, claims& out) {
  std::uint8_t p[16] = {};
  table_claim c;
  if (fseeko(f, payload, SEEK_SET) != 0) return;
  if (std::fread(p, 1, sizeof p, f) == 0 || !table_of(type, p, c)) return;
  const std::uint64_t room = static_cast<std::uint64_t>(std::max<std::int64_t>(0, end - payload - c.entries_at));
  if (c.entries * c.entry_bits > 8 * room) out.tables_fit = false;
  if (c.samples) out.samples += c.entries;
}

void scan_boxes(std::FILE* f, std::int64_t at, std::int64_t end, int depth, claims& out) {
  while (depth < 16 && at + 8 <= end) {
    std::uint8_t head[16];
    if (!read_at(f, at, head, 8)) break;
    std::int64_t size = be32(head), payload = at + 8;
    if (size == 1) {
      if (!read_at(f, at + 8, head + 8, 8)) break;
      size = static_cast<std::int64_t>(std::min<std::uint64_t>(std::uint64_t(be32(head + 8)) << 32 | be32(head + 12),
                                                               static_cast<std::uint64_t>(end - at)));
      payload = at + 16;
    } else if (size == 0) {
      size = end - at;
    }
    if (size < payload - at) break;
    const std::int64_t box_end = std::min(at + size, end);
    if (is_container(head + 4))
      scan_boxes(f, payload + (type_is(head + 4, "meta") ? 4 : 0), box_end, depth + 1, out);
    else
      add_box_claim(f, head + 4, payload, box_end, out);
    at += size;
  }
}

bool claims_fit(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  const std::int64_t size = file_bytes(f);
  claims c;
  scan_boxes(f, 0, size, 0, c);
  std::fclose(f);
  return c.tables_fit && c.samples <= static_cast<std::uint64_t>(size);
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
  if (!claims_fit(path)) return -1;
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
  const std::int64_t size = file_bytes(g_mp4.file);
  for (unsigned i = 0; i < g_mp4.fmt->nb_streams; ++i) {
    const AVCodecParameters* par = g_mp4.fmt->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && g_mp4.video.stream < 0 && video_kind(par))
      g_mp4.video = index_track(static_cast<int>(i), video_kind(par), size);
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && g_mp4.audio.stream < 0 && audio_kind(par))
      g_mp4.audio = index_track(static_cast<int>(i), audio_kind(par), size);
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
