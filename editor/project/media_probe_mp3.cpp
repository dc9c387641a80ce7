// The MP3 branch of the probe: frame sync, the second frame header's
// figures and the VBR header, read from the first 8000 bytes behind an
// optional ID3v2 tag.
#include "bytes/byte_order.h"
#include "platform/kernel.h"
#include "project/index_files.h"
#include "project/media_probe.h"
#include "project/media_probe_internal.h"

#include "layer3/mpa_tables.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int MP3_PROBE_BYTES = 8000;
constexpr int MP3_MIN_BYTES = 500;

// Same bytes 0 and 1, and the same high nibble of byte 2 or the same byte 3.
bool same_header(const unsigned char* a, const unsigned char* b) {
  return a[0] == b[0] && a[1] == b[1] && ((a[2] >> 4) == (b[2] >> 4) || a[3] == b[3]);
}

struct frame_figures {
  int bit_rate = 0, sample_rate = 0, channels = 0, samples_per_frame = 0;
};

// The reserved version (01) and layer (00) values and the reserved rate
// index give 0 for what they would select.
frame_figures read_frame_header(const unsigned char* h) {
  frame_figures f;
  const int version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const int layer = (h[1] >> 1) & 3;    // 3 Layer I, 2 Layer II, 1 Layer III
  const int rate_index = (h[2] >> 2) & 3;
  if (rate_index < 3 && version != 1)
    f.sample_rate = mpa_tables::SAMPLE_RATES[version == 3 ? 0 : version == 2 ? 1 : 2][rate_index];
  if (version != 1 && layer != 0) {
    f.bit_rate = mpa_tables::KBIT_RATES[version == 3 ? 0 : 1][3 - layer][h[2] >> 4];
    f.samples_per_frame = layer == 3 ? 384 : layer == 2 ? 1152 : version == 3 ? 1152 : 576;
  }
  f.channels = (h[3] >> 6) == 3 ? 1 : 2;
  return f;
}

// Bytes of a frame of kbps at the header's version, layer and rate (0 for
// the reserved values); padding adds its slot.
int frame_bytes(const unsigned char* h, int kbps, int padding) {
  const int version = (h[1] >> 3) & 3;
  const int layer = (h[1] >> 1) & 3;
  const int rate = read_frame_header(h).sample_rate;
  if (rate <= 0 || layer == 0 || kbps <= 0) return 0;
  if (layer == 3) return (12 * kbps * 1000 / rate + padding) * 4;
  return (layer == 1 && version != 3 ? 72 : 144) * kbps * 1000 / rate + padding;
}

// The length of the frame at h when it is one of the stream's (the version,
// layer and sample rate of `like`), else 0.
int stream_frame_bytes(const unsigned char* h, const unsigned char* like) {
  if (h[0] != 0xFF || (h[1] & 0xFE) != (like[1] & 0xFE) || ((h[2] >> 2) & 3) != ((like[2] >> 2) & 3)) return 0;
  const int version = (h[1] >> 3) & 3;
  const int layer = (h[1] >> 1) & 3;
  if (version == 1 || layer == 0) return 0;
  return frame_bytes(h, mpa_tables::KBIT_RATES[version == 3 ? 0 : 1][3 - layer][h[2] >> 4], (h[2] >> 1) & 1);
}

// Whether a VBR header's count of frames fits the bytes from the first
// frame on: no fewer bytes than as many frames at the lowest bit rate, no
// more than at the highest, with room for the header's own frame and an
// ID3v1 tag.
bool frame_count_fits(std::uint32_t count, long long bytes, const unsigned char* header) {
  const int version = (header[1] >> 3) & 3;
  const int layer = (header[1] >> 1) & 3;
  if (count == 0 || version == 1 || layer == 0) return false;
  const int* kbps = mpa_tables::KBIT_RATES[version == 3 ? 0 : 1][3 - layer];
  const long long least = frame_bytes(header, kbps[1], 0);
  const long long most = frame_bytes(header, kbps[14], 1);
  return least > 0 && count * least <= bytes && bytes <= count * most + 2 * most + 128;
}

// Counts the frames by walking their headers from the first one, until a
// header that is not the stream's or the end of the file.
int scan_frame_count(std::FILE* f, long first, long long file_len) {
  unsigned char like[4], h[4];
  if (std::fseek(f, first, SEEK_SET) != 0 || std::fread(like, 1, 4, f) != 4) return 0;
  int count = 0;
  for (long long at = first; at + 4 <= file_len && count < INT32_MAX; ++count) {
    if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 || std::fread(h, 1, 4, f) != 4) break;
    const int len = stream_frame_bytes(h, like);
    if (len <= 0) break;
    at += len;
  }
  return count;
}

// Reads up to n bytes at offset; returns the bytes read.
int read_at(std::FILE* f, long offset, unsigned char* buf, int n) {
  if (std::fseek(f, offset, SEEK_SET) != 0) return 0;
  return static_cast<int>(std::fread(buf, 1, static_cast<std::size_t>(n), f));
}

}  // namespace

int mp3_find_sync(const unsigned char* buf, int len) {
  for (int i = 0; i < len - 200; ++i) {
    if (buf[i] != 0xFF || (buf[i + 1] & 0xE0) != 0xE0 || buf[i + 1] == 0xFF) continue;
    for (int k = 1; k <= 1100 && i + k < len && len - (i + k) >= 200; ++k) {
      if (i + 2 * k + 3 >= len) break;
      if (same_header(buf + i + k, buf + i) && same_header(buf + i + 2 * k, buf + i)) return i;
    }
  }
  return -1;
}

int mp3_file_info(const char* path, int* bit_rate, int* frame_len, int* sample_rate, int* channels, int* file_len,
                  int* vbr_kind, int* samples_per_frame, int* vbr_frames) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  *file_len = file_length(path);
  std::vector<unsigned char> data(MP3_PROBE_BYTES);
  int got = read_at(f, 0, data.data(), MP3_PROBE_BYTES);
  if (got < MP3_MIN_BYTES) {
    std::fclose(f);
    return -1;
  }
  // A tag longer than what was read is skipped by seeking behind it: the
  // buffer then holds the 8000 bytes after the tag, and `shift` converts its
  // positions back to file offsets.
  int base = 0;
  long shift = 0;
  if (std::memcmp(data.data(), "ID3", 3) == 0) {
    const long tag = 10 + ((data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 | (data[9] & 0x7F));
    if (tag > got) {
      got = read_at(f, tag, data.data(), MP3_PROBE_BYTES);
      shift = tag;
    } else {
      base = static_cast<int>(tag);
    }
  }
  *vbr_kind = 0;
  std::uint32_t vbr_count = 0;
  for (int p = base; p < base + 500 && p + 18 <= got; ++p) {
    const unsigned char* m = data.data() + p;
    if (std::memcmp(m, "VBRI", 4) == 0) {
      *vbr_kind = 1;
      vbr_count = read_be32(m + 14);
      break;
    }
    if (std::memcmp(m, "Xing", 4) == 0 || std::memcmp(m, "xing", 4) == 0) {
      *vbr_kind = 2;
      vbr_count = read_be32(m + 8);
      break;
    }
  }
  const int sync = got > base ? mp3_find_sync(data.data() + base, got - base) : -1;
  if (sync < 0) {
    std::fclose(f);
    return -2;
  }
  const int first = base + sync;
  int second = -1;
  for (int p = first + 2; p < got - 10; ++p) {
    if (same_header(data.data() + p, data.data() + first) && 2 * p - first < got) {
      second = p;
      break;
    }
  }
  if (second < 0) {
    std::fclose(f);
    return -3;
  }
  // The header's count is the encoder's word; what the file holds decides.
  if (*vbr_kind) {
    const long long bytes = *file_len - (first + shift);
    *vbr_frames = frame_count_fits(vbr_count, bytes, data.data() + first)
                      ? static_cast<int>(vbr_count)
                      : scan_frame_count(f, static_cast<long>(first + shift), *file_len);
  }
  std::fclose(f);
  const frame_figures fig = read_frame_header(data.data() + second);
  *bit_rate = fig.bit_rate;
  *sample_rate = fig.sample_rate;
  *channels = fig.channels;
  *frame_len = second - first;
  *samples_per_frame = fig.samples_per_frame;
  return static_cast<int>(first + shift);
}

int probe_mp3(const char* path, infile_rec* file) {
  int bit_rate = 0, frame_len = 0, rate = 0, channels = 0, file_len = 0, vbr = 0, spf = 0, vbr_frames = 0;
  const int first = mp3_file_info(path, &bit_rate, &frame_len, &rate, &channels, &file_len, &vbr, &spf, &vbr_frames);
  if (first < 0) {
    probe_message("文件%s:不是MP3 的编码文件", path, CAPTION_EDITOR);
    return -3;
  }
  file->media_kind = MEDIAKIND_MP3;
  std::snprintf(file->format_name, sizeof file->format_name, "MP3");
  file->data_offset = first;
  file->audio_format = vbr;
  file->sample_rate = rate;
  file->channels = channels;
  file->audio_bits = bit_rate;
  file->file_size = file_len;
  file->frame_count = vbr ? vbr_frames : file_len / frame_len;
  if (!vbr && bit_rate > 0) file->duration_s = static_cast<std::int32_t>(file_len * 8LL / (bit_rate * 1000LL));
  if (vbr && rate > 0) file->duration_s = static_cast<std::int32_t>(static_cast<long long>(spf) * vbr_frames / rate);
  // The audio index is written by the analysis; its name is taken now, and
  // reserved by an empty file so that no other probe of this second takes it.
  SYSTEMTIME clock;
  GetLocalTime(&clock);
  index_file_pair names = index_create_files(clock, false, true);
  if (names.audio) std::fclose(names.audio);
  std::snprintf(file->audio_index_path, sizeof file->audio_index_path, "%s", names.audio_path.c_str());
  return 0;
}
