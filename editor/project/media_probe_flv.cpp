// The FLV/F4V branch of the probe: one pass over the tag chain that reads
// only tag headers (and the first bytes of each video tag), indexes every
// video and audio tag, finds the picture size through the video decoders,
// and writes the two index files.
#include "bytes/byte_order.h"
#include "platform/kernel.h"
#include "project/codec_binding.h"
#include "project/index_files.h"
#include "project/media_probe.h"
#include "project/media_probe_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int PROBE_ENTRY_CAPACITY = 180000;
constexpr long long SIZE_PICTURE_BYTES = 1555200;  // 720 x 720 x 3
constexpr long long MAX_PICTURE_BYTES = 4096LL * 4096 * 3;
constexpr int AVC_CONFIG_TAG_LIMIT = 255;  // longer sequence headers are not taken
constexpr int AAC_CONFIG_LIMIT = 1024;

// Reads the file at arbitrary positions through a window, so that a tag
// scan over small tags costs one system call per window, not per tag.
class window_reader {
public:
  explicit window_reader(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    if (fd_ >= 0 && fstat(fd_, &st) == 0) size_ = st.st_size;
  }
  ~window_reader() {
    if (fd_ >= 0) ::close(fd_);
  }
  window_reader(const window_reader&) = delete;
  window_reader& operator=(const window_reader&) = delete;
  bool is_open() const { return fd_ >= 0; }
  long long size() const { return size_; }

  // Reads n bytes at pos; false when the file holds fewer.
  bool read(long long pos, void* dst, std::size_t n) {
    if (pos < 0 || pos + static_cast<long long>(n) > size_) return false;
    if (n > WINDOW) return read_direct(pos, dst, n);
    if (pos < start_ || pos + static_cast<long long>(n) > start_ + len_) {
      const ssize_t got = ::pread(fd_, window_.data(), WINDOW, pos);
      if (got < 0) return false;
      start_ = pos;
      len_ = got;
      if (static_cast<long long>(n) > len_) return false;
    }
    std::memcpy(dst, window_.data() + (pos - start_), n);
    return true;
  }

private:
  static constexpr std::size_t WINDOW = 1 << 16;
  // Reads that do not fit the window bypass it.
  [[gnu::noinline]] bool read_direct(long long pos, void* dst, std::size_t n) {
    return ::pread(fd_, dst, n, pos) == static_cast<ssize_t>(n);
  }
  int fd_;
  long long size_ = 0;
  std::vector<unsigned char> window_ = std::vector<unsigned char>(WINDOW);
  long long start_ = 0, len_ = 0;
};

struct flv_scan {
  std::vector<vidx_entry_rec> video;
  std::vector<aidx_entry_rec> audio;
  int video_codec = -1;   // of the last video tag
  int sound_format = -1;  // of the first audio tag
  std::uint32_t last_time = 0;
  std::int32_t second_time = 0;
  std::int32_t time_step = 0;
  int width = 0, height = 0;
  int sample_rate = 0, channels = 0, audio_bits = 0;
  std::vector<unsigned char> avc_config;
  std::vector<unsigned char> aac_config;
  bool h264_running = false;
};

// The decoders write whole pictures: the buffer holds 720 x 720 pictures, or
// the larger size that the picture header announces. A header announcing
// more than MAX_PICTURE_BYTES gives 0: such a picture is not decoded.
std::size_t picture_buffer_bytes(long long header_width, long long header_height) {
  const long long bytes = std::max(SIZE_PICTURE_BYTES, header_width * header_height * 3);
  return bytes > MAX_PICTURE_BYTES ? 0 : static_cast<std::size_t>(bytes);
}

// Sorenson H.263: the size code behind the 17-bit start code, the version
// and the temporal reference gives a standard size or an 8- or 16-bit
// custom one.
std::size_t h263_buffer_bytes(const std::vector<unsigned char>& d) {
  if (d.size() < 9) return picture_buffer_bytes(0, 0);
  const auto field = [&](int at, int n) {
    long long v = 0;
    for (int i = at; i < at + n; ++i) v = v << 1 | ((d[std::size_t(i / 8)] >> (7 - i % 8)) & 1);
    return v;
  };
  static const int sizes[7][2] = {{0, 0}, {0, 0}, {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
  const int code = static_cast<int>(field(30, 3));
  if (code == 0) return picture_buffer_bytes(field(33, 8), field(41, 8));
  if (code == 1) return picture_buffer_bytes(field(33, 16), field(49, 16));
  return picture_buffer_bytes(code < 7 ? sizes[code][0] : 0, code < 7 ? sizes[code][1] : 0);
}

// VP6 (behind the FLV crop byte): a key picture carries its macroblock rows
// and columns, after a 2-byte offset when the coefficients are separated or
// there is no filter header.
std::size_t vp6_buffer_bytes(const std::vector<unsigned char>& d) {
  if (d.size() < 3 || (d[1] & 0x80)) return picture_buffer_bytes(0, 0);
  const std::size_t at = 1 + ((d[1] & 1) || !(d[2] & 6) ? 2 : 0);
  if (d.size() < at + 4) return picture_buffer_bytes(0, 0);
  return picture_buffer_bytes(16LL * d[at + 3], 16LL * d[at + 2]);
}

// Decodes the first Sorenson H.263 picture for its size.
void h263_picture_size(const std::vector<unsigned char>& data, flv_scan& s) {
  const std::size_t bytes = h263_buffer_bytes(data);
  if (bytes == 0 || codec_load_sh263dec() < 0) return;
  std::vector<unsigned char> picture(bytes);
  sh263dec_binding.sh263de_init();
  if (sh263dec_binding.sh263de_frame(data.data(), static_cast<int>(data.size()), picture.data(),
                                     static_cast<int>(picture.size())) >= 0) {
    s.width = sh263dec_binding.sh263de_getwidth();
    s.height = sh263dec_binding.sh263de_getheight();
  }
  sh263dec_binding.sh263de_exit();
  codec_free_sh263dec();
}

void vp6_picture_size(const std::vector<unsigned char>& data, flv_scan& s) {
  const std::size_t bytes = vp6_buffer_bytes(data);
  if (bytes == 0 || codec_load_zarvvpdecode() < 0) return;
  std::vector<unsigned char> picture(bytes);
  zarvvpdecode_binding.vpdecode_init();
  if (zarvvpdecode_binding.vpdecode_getvideo(data.data(), static_cast<int>(data.size()), picture.data(),
                                             static_cast<int>(picture.size())) > 0)
    zarvvpdecode_binding.vpdecode_getpicsize(&s.width, &s.height);
  zarvvpdecode_binding.vpdecode_close();
  codec_free_zarvvpdecode();
}

bool h264_decoder_bound() { return zarvx264decode_binding.module || codec_load_zarvx264decode() == 0; }

// Hands a start-code stream to the H.264 decoder with a picture buffer that
// holds the largest picture its parameter sets (or the configuration's)
// announce; nothing is decoded when an SPS cannot be read.
int h264_decode(const flv_scan& s, const unsigned char* data, int len) {
  const long long own = h264_stream_picture_bytes(data, len);
  const long long config = h264_stream_picture_bytes(s.avc_config.data(), static_cast<int>(s.avc_config.size()));
  if (own < 0 || config < 0) return -1;
  const long long bytes = std::max({SIZE_PICTURE_BYTES, own, config});
  if (bytes > MAX_PICTURE_BYTES) return -1;
  std::vector<unsigned char> picture(static_cast<std::size_t>(bytes));
  return zarvx264decode_binding.zarv264decode_decode(data, len, picture.data());
}

// The AVC decoder configuration record (at body byte 5 of the sequence
// header tag) becomes 00 00 00 01 SPS 00 00 00 01 PPS, first SPS and PPS only.
bool build_avc_config(const std::vector<unsigned char>& body, std::vector<unsigned char>& out) {
  std::size_t p = 5 + 5;  // version, profile, compatibility, level, length size
  if (p + 3 > body.size()) return false;
  const std::size_t sps_len = read_be16(&body[p + 1]);
  p += 3;
  if (p + sps_len + 3 > body.size()) return false;
  const std::size_t sps = p;
  p += sps_len;
  const std::size_t pps_len = read_be16(&body[p + 1]);
  p += 3;
  if (p + pps_len > body.size()) return false;
  static const unsigned char start[4] = {0, 0, 0, 1};
  out.assign(start, start + 4);
  out.insert(out.end(), body.begin() + static_cast<long>(sps), body.begin() + static_cast<long>(sps + sps_len));
  out.insert(out.end(), start, start + 4);
  out.insert(out.end(), body.begin() + static_cast<long>(p), body.begin() + static_cast<long>(p + pps_len));
  return true;
}

void h264_sequence_header(const std::vector<unsigned char>& body, flv_scan& s) {
  if (body.size() < 2 || body[1] != 0 || body.size() - 1 >= AVC_CONFIG_TAG_LIMIT) return;
  if (!h264_decoder_bound()) return;
  zarvx264decode_binding.zarv264decode_init(720, 720);
  s.h264_running = true;
  if (build_avc_config(body, s.avc_config)) h264_decode(s, s.avc_config.data(), static_cast<int>(s.avc_config.size()));
}

// The first picture tag: its 4-byte NAL lengths become start codes.
void h264_first_picture(std::vector<unsigned char> data, flv_scan& s) {
  if (data.size() < 8 || read_be32(&data[4]) <= 1) return;
  if (!s.h264_running) {
    if (!h264_decoder_bound()) return;
    zarvx264decode_binding.zarv264decode_init(720, 720);
    s.h264_running = true;
  }
  for (std::size_t p = 4; p + 4 <= data.size();) {
    const std::uint64_t nal = read_be32(&data[p]);
    data[p] = data[p + 1] = data[p + 2] = 0;
    data[p + 3] = 1;
    p += nal + 4;
  }
  int w = 0, h = 0;
  if (h264_decode(s, data.data() + 4, static_cast<int>(data.size() - 4)) >= 1 &&
      zarvx264decode_binding.zarv264decode_getwh(&w, &h) >= 0) {
    s.width = w;
    s.height = h;
    return;
  }
  // A stream with B-pictures gives its first picture only some pictures
  // later: the parameter sets (the picture's own, else the configuration's)
  // hold the size.
  if (h264_stream_picture_size(data.data() + 4, static_cast<int>(data.size() - 4), w, h) ||
      h264_stream_picture_size(s.avc_config.data(), static_cast<int>(s.avc_config.size()), w, h)) {
    s.width = w;
    s.height = h;
  }
}

void h264_stop(flv_scan& s) {
  if (!s.h264_running) return;
  zarvx264decode_binding.zarv264decode_close();
  s.h264_running = false;
}

// Reads the tag's data behind its first byte.
bool read_payload(window_reader& in, long long body, std::uint32_t size, std::vector<unsigned char>& out) {
  out.resize(size - 1);
  return in.read(body + 1, out.data(), out.size());
}

// A video tag of size bytes whose body starts at body; false ends the scan.
bool scan_video_tag(window_reader& in, long long body, std::uint32_t size, std::uint32_t time, flv_scan& s) {
  unsigned char head[8] = {};
  if (!in.read(body, head, std::min<std::uint32_t>(size, 8))) return false;
  const int frame_type = head[0] >> 4;
  const int codec = head[0] & 15;
  s.video_codec = codec;
  const std::size_t n = s.video.size();
  std::vector<unsigned char> data;
  if (n == 0 && size > 16 && (codec == FLVCODEC_H263 || codec == FLVCODEC_VP6 || codec == FLVCODEC_H264)) {
    if (!read_payload(in, body, size, data)) return false;
    if (codec == FLVCODEC_H263) h263_picture_size(data, s);
    if (codec == FLVCODEC_VP6) vp6_picture_size(data, s);
    if (codec == FLVCODEC_H264) {
      data.insert(data.begin(), head[0]);
      h264_sequence_header(data, s);
    }
  } else if (n == 1 && codec == FLVCODEC_H264) {
    if (!read_payload(in, body, size, data)) return false;
    h264_first_picture(std::move(data), s);
  } else if (n == 2 && codec == FLVCODEC_H264) {
    h264_stop(s);
  }
  if (n == 1) s.second_time = static_cast<std::int32_t>(time);
  if (n == 2) {
    // Time stamps come from the file: take their difference in 64 bits.
    const std::int64_t step = std::int64_t(static_cast<std::int32_t>(time)) - s.second_time;
    s.time_step = step > 0 && step <= INT32_MAX ? static_cast<std::int32_t>(step) : 0;
  }
  if ((codec == FLVCODEC_H263 || codec == FLVCODEC_VP6 || codec == FLVCODEC_H264) && n < PROBE_ENTRY_CAPACITY) {
    vidx_entry_rec e{};
    e.frame_type = static_cast<std::uint8_t>(frame_type);
    e.offset = static_cast<std::int32_t>(body + 1);
    e.length = static_cast<std::int32_t>(size - 1);
    e.time_ms = static_cast<std::int32_t>(time);
    s.video.push_back(e);
  }
  return !(s.video.size() > 10 && static_cast<long long>(s.width) * s.height < 0);
}

bool scan_audio_tag(window_reader& in, long long body, std::uint32_t size, std::uint32_t time, flv_scan& s) {
  unsigned char head;
  if (!in.read(body, &head, 1)) return false;
  if (s.sound_format < 0) {
    s.sound_format = head >> 4;
    static const int rates[4] = {5500, 11025, 22050, 44100};
    s.sample_rate = rates[(head >> 2) & 3];
    s.channels = (head & 1) ? 2 : 1;
    s.audio_bits = (head & 2) ? 16 : 8;
    if (s.sound_format == 10 && size >= 2) {
      std::vector<unsigned char> data;
      if (!read_payload(in, body, size, data)) return false;
      if (data[0] == 0 && size - 2 <= AAC_CONFIG_LIMIT) s.aac_config.assign(data.begin() + 1, data.end());
    }
  }
  if (s.audio.size() < PROBE_ENTRY_CAPACITY) {
    aidx_entry_rec e{};
    e.sound_format = static_cast<std::uint8_t>(s.sound_format + 1);
    e.offset = static_cast<std::int32_t>(body + 1);
    e.length = static_cast<std::int32_t>(size - 1);
    e.time_ms = static_cast<std::int32_t>(time);
    e.sample_rate = s.sample_rate;
    e.channels = static_cast<std::uint8_t>(s.channels);
    e.sample_bits = static_cast<std::uint8_t>(s.audio_bits);
    s.audio.push_back(e);
  }
  return true;
}

// Walks the tag chain. Returns false when the signature is wrong.
bool scan_tags(window_reader& in, flv_scan& s) {
  unsigned char head[15];
  if (!in.read(0, head, 4) || std::memcmp(head, "FLV\x01", 4) != 0) return false;
  if (!in.read(4, head + 4, 5)) return true;  // no data offset: nothing to scan
  long long pos = (std::uint32_t(head[5]) << 24) | read_be24(head + 6);
  // The entry arrays are allocated once: for as many tags as the file can
  // hold (a tag takes at least 16 bytes with its size field), at most the
  // capacity.
  const auto most_tags = static_cast<std::size_t>(std::min<long long>(PROBE_ENTRY_CAPACITY, in.size() / 16));
  s.video.reserve(most_tags);
  s.audio.reserve(most_tags);
  // Offsets are stored as int32: the scan stays below 2 GiB.
  while (pos <= INT32_MAX && in.read(pos, head, 15)) {
    const int type = head[4];
    const std::uint32_t size = read_be24(head + 5);
    const std::uint32_t time = read_be24(head + 8) | std::uint32_t(head[11]) << 24;
    const long long body = pos + 15;
    const long long next = body + size;
    if (next > in.size() || next > INT32_MAX) break;  // a tag cut off by the end of the file
    s.last_time = time;
    // A tag without data has nothing to index.
    if (type == 9 && size > 0 && !scan_video_tag(in, body, size, time, s)) break;
    if (type == 8 && size > 0 && !scan_audio_tag(in, body, size, time, s)) break;
    pos = next;
  }
  h264_stop(s);
  return true;
}

void write_index_files(flv_scan& s, infile_rec* file) {
  SYSTEMTIME clock;
  GetLocalTime(&clock);
  index_file_pair files = index_create_files(clock, true, true);
  if (files.video) {
    vidx_header_rec h;
    h.width = s.width;
    h.height = s.height;
    h.frame_rate = s.time_step > 0 ? static_cast<double>(1000 / s.time_step) : 0.0;
    const bool ok = vidx_write(files.video, h, s.video.data(), static_cast<int>(s.video.size()), s.avc_config.data(),
                               static_cast<int>(s.avc_config.size()));
    if (std::fclose(files.video) != 0 || !ok) files.video_path.clear();
  }
  if (files.audio) {
    aidx_header_rec h;
    h.sound_format = s.sound_format;
    h.sample_rate = s.sample_rate;
    h.channels = s.channels;
    h.sample_bits = s.audio_bits;
    const bool ok = aidx_write(files.audio, h, s.audio.data(), static_cast<int>(s.audio.size()), s.aac_config.data(),
                               static_cast<int>(s.aac_config.size()));
    if (std::fclose(files.audio) != 0 || !ok) files.audio_path.clear();
  }
  std::snprintf(file->video_index_path, sizeof file->video_index_path, "%s", files.video_path.c_str());
  std::snprintf(file->audio_index_path, sizeof file->audio_index_path, "%s", files.audio_path.c_str());
}

// The probe's refusal of what it scanned (its message shown), or 0 when the
// file is taken. Checked before the index files are written: a refused file
// leaves none behind.
int flv_refusal(const flv_scan& s, const char* path) {
  const bool has_audio = s.sound_format >= 0;
  if (s.video_codec != FLVCODEC_H263 && s.video_codec != FLVCODEC_VP6 && s.video_codec != FLVCODEC_H264) {
    probe_message("暂时不支持文件%s:的FLV视频编码", path, CAPTION_CONVERTER);
    return -3;
  }
  if (has_audio && s.sound_format != 0 && s.sound_format != 1 && s.sound_format != 2 && s.sound_format != 10) {
    probe_message("暂时不支持文件%s:的FLV音频编码", path, CAPTION_CONVERTER);
    return -3;
  }
  if (has_audio && s.audio_bits == 8) {
    probe_message("暂时不支持文件%s:是8位 的FLV音频编码", path, CAPTION_CONVERTER);
    return -3;
  }
  if (s.video.empty() || static_cast<long long>(s.width) * s.height <= 0) {
    probe_message("文件%s:没有发现音视频编码信息", path, CAPTION_CONVERTER);
    return -1;
  }
  return 0;
}

}  // namespace

int probe_flv(const char* path, infile_rec* file) {
  flv_scan s;
  {
    window_reader in(path);
    if (in.is_open() && !scan_tags(in, s)) {
      probe_message("文件%s:不是FLASH 的FLV编码文件", path, CAPTION_PLAYER);
      return -3;
    }
  }
  if (s.time_step > 0) file->frame_rate = 1000 / s.time_step;
  file->width = s.width;
  file->height = s.height;
  file->sample_rate = s.sample_rate;
  file->channels = s.channels;
  file->audio_bits = s.audio_bits;
  file->listed = 0;
  const int refused = flv_refusal(s, path);
  if (refused < 0) return refused;
  write_index_files(s, file);
  std::snprintf(file->format_name, sizeof file->format_name, "FLV");
  file->file_size = file_length(path);
  file->duration_s = static_cast<std::int32_t>(s.last_time / 1000);
  file->frame_count = static_cast<std::int32_t>(s.audio.size()) + 1;
  const bool has_audio = s.sound_format >= 0;
  file->media_kind = MEDIAKIND_FLV + s.video_codec * 256 + (has_audio ? s.sound_format + 1 : 0);
  return 0;
}
