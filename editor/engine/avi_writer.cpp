/*
 * Writes an AVI file front to back and returns to its start only once. Creation fills the 2048
 * header bytes with zeros, each chunk is then appended at the writer's position and noted in the
 * index, and closing appends that index and overwrites the zeros with a header built from the
 * final counts. All state lives in avi_writer_rec. Both describe calls must precede closing, and
 * the audio one must precede the first audio chunk, since the format decides whether MP3 samples
 * are counted.
 */
#include "engine/avi_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <new>

#include "layer3/mpa_tables.h"

namespace {

constexpr std::uint32_t INDEX_FLAG = 0x10;
constexpr int INDEX_GROWTH = 4096;
constexpr int MP3_FORMAT_TAG = 0x55;
constexpr int MP3_FORMAT_BYTES = 30;  // MPEGLAYER3WAVEFORMAT

// Appends little-endian fields to a caller's buffer without checking its size, so the buffer must
// hold everything written.
class header_builder {
public:
  explicit header_builder(unsigned char* out) : out_(out) {}
  void tag(const char* four) { std::memcpy(out_ + at_, four, 4), at_ += 4; }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at_++] = static_cast<unsigned char>(v >> (8 * i));
  }
  void u16(unsigned v) {
    out_[at_++] = static_cast<unsigned char>(v);
    out_[at_++] = static_cast<unsigned char>(v >> 8);
  }
  void zeros(int n) { std::memset(out_ + at_, 0, n), at_ += n; }
  int at() const { return at_; }

private:
  unsigned char* out_;
  int at_ = 0;
};

bool write_all(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    // write may take fewer bytes than asked, so the rest is offered again; zero or an error ends
    // the attempt.
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The chunk header, the data and a pad byte for an odd length, at the
// writer's position; on a short write the file offset goes back.
bool emit_chunk(avi_writer_rec* avi, const char* id, const unsigned char* data, int length) {
  unsigned char head[8];
  std::memcpy(head, id, 4);
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(length) >> (8 * i));
  const unsigned char pad = 0;
  const bool ok = write_all(avi->fd, head, 8) && (length == 0 || write_all(avi->fd, data, length)) &&
                  ((length & 1) == 0 || write_all(avi->fd, &pad, 1));
  if (!ok) {
    ::lseek(avi->fd, avi->position, SEEK_SET);
    return false;
  }
  // The position moves only after a complete chunk, so a failed one is overwritten by the next.
  // With 5 data bytes it moves 8 + 5 + 1 = 14, keeping chunks on even offsets.
  avi->position += 8 + length + (length & 1);
  return true;
}

int put_chunk(avi_writer_rec* avi, const char* id, std::uint32_t flags, const unsigned char* data, int length) {
  if (!avi || avi->fd < 0 || length < 0 || (length > 0 && !data)) return -1;
  // Keeps room for the closing index: 16 bytes for each entry so far and for the new one, plus 16
  // for two 8-byte headers, this chunk's and that of idx1. The limit also keeps offsets within
  // their 32-bit fields.
  if (avi->position + length + 16LL * (static_cast<long long>(avi->index.size()) + 2) > AVI_SIZE_LIMIT) return -1;
  try {
    // Memory is reserved before anything is written, so push_back cannot throw and leave a chunk
    // in the file without an entry.
    if (avi->index.size() == avi->index.capacity()) avi->index.reserve(avi->index.size() + INDEX_GROWTH);
  } catch (const std::bad_alloc&) { return -1; }
  avi_index_entry entry{};
  std::memcpy(entry.id, id, 4);
  entry.flags = flags;
  entry.offset = static_cast<std::uint32_t>(avi->position);
  entry.length = static_cast<std::uint32_t>(length);
  avi->index.push_back(entry);
  if (!emit_chunk(avi, id, data, length)) {
    // The entry was added ahead of the write; taking it back keeps the index to chunks that are
    // really in the file.
    avi->index.pop_back();
    return -1;
  }
  return 0;
}

// Samples per channel of the whole MPEG audio Layer III frames in data.
long long mp3_samples(const unsigned char* data, int length) {
  // Sample rates of MPEG-1; the reserved fourth code gives 0, which ends the walk below.
  static constexpr int rates[4] = {44100, 48000, 32000, 0};
  long long samples = 0;
  for (int at = 0; at + 4 <= length;) {
    const unsigned char* h = data + at;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1) break;  // Layer III only
    const int version = (h[1] >> 3) & 3;                                         // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int kbps = mpa_tables::KBIT_RATES[version == 3 ? 0 : 1][2][h[2] >> 4];
    int rate = rates[(h[2] >> 2) & 3];
    // A zero sample rate would divide by zero below, and a zero bit rate gives no frame length to
    // step by. The samples counted so far are still returned.
    if (kbps == 0 || rate == 0 || version == 1) break;
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    if (version != 3) rate /= version == 2 ? 2 : 4;
    const int frame_samples = version == 3 ? 1152 : 576;
    // Frame length in bytes, rounded down, plus the padding bit. At 128 kbit/s and 44100 Hz: 144 *
    // 128 * 1000 / 44100 = 417, or 418 with padding.
    const int bytes = frame_samples / 8 * kbps * 1000 / rate + ((h[2] >> 1) & 1);
    samples += frame_samples;
    at += bytes;
  }
  return samples;
}

// Sound that was described but never delivered leaves a header with the video stream alone.
bool has_audio_stream(const avi_writer_rec* avi) { return avi->audio_channels != 0 && avi->audio_total != 0; }

// MP3 sound is described as a byte stream (scale 1, rate = bytes per
// second, sample size 1, length = its bytes), the form readers take for
// Layer III, with the rate measured from the frames' own duration so that
// variable bit rates keep their length too.
std::uint32_t mp3_byte_rate(const avi_writer_rec* avi) {
  // Without measured samples the nominal rate from AVI_describe_audio stands in. Otherwise 160000
  // bytes holding 441000 samples at 44100 Hz give 16000 bytes per second.
  if (avi->audio_samples <= 0 || avi->audio_rate <= 0) return static_cast<std::uint32_t>(avi->audio_byte_rate);
  return static_cast<std::uint32_t>(std::llround(static_cast<double>(avi->audio_encoded) * avi->audio_rate /
                                                 static_cast<double>(avi->audio_samples)));
}

void audio_stream_list(header_builder& h, const avi_writer_rec* avi) {
  const bool mp3 = avi->audio_format == MP3_FORMAT_TAG;
  const int format_bytes = mp3 ? MP3_FORMAT_BYTES : 16;
  int sample_size = ((avi->audio_bits + 7) / 8) * avi->audio_channels;
  // Keeps the division of audio_total below defined when bits or channels are zero.
  if (sample_size == 0) sample_size = 1;
  const std::uint32_t byte_rate = mp3 ? mp3_byte_rate(avi) : static_cast<std::uint32_t>(avi->audio_byte_rate);
  h.tag("LIST");
  // The list type, the 64-byte strh with its 8-byte header, then the strf header and the format.
  // For MP3 this is 114, so the list takes 122 bytes with its own header and fits the 160-byte
  // buffer of build_header.
  h.u32(4 + 72 + 8 + format_bytes);
  h.tag("strl");
  h.tag("strh");
  h.u32(64);
  h.tag("auds");
  h.u32(static_cast<std::uint32_t>(avi->audio_format));
  h.zeros(12);  // flags, priority and language, initial frames
  if (mp3) {
    h.u32(1);
    h.u32(byte_rate);
    h.u32(0);
    h.u32(static_cast<std::uint32_t>(avi->audio_encoded));
  } else {
    h.u32(static_cast<std::uint32_t>(sample_size));
    h.u32(byte_rate);
    h.u32(0);
    h.u32(static_cast<std::uint32_t>(avi->audio_total / sample_size));
  }
  h.u32(0);
  h.u32(0xFFFFFFFFu);
  h.u32(mp3 ? 1 : static_cast<std::uint32_t>(sample_size));
  h.zeros(16);
  h.tag("strf");
  h.u32(static_cast<std::uint32_t>(format_bytes));
  h.u16(static_cast<unsigned>(avi->audio_format));
  h.u16(static_cast<unsigned>(avi->audio_channels));
  h.u32(static_cast<std::uint32_t>(avi->audio_rate));
  if (mp3) {
    h.u32(byte_rate);
    h.u16(1);   // block alignment
    h.u16(0);   // bits per sample
    h.u16(12);  // extra bytes
    h.u16(1);   // MPEGLAYER3_ID_MPEG
    h.u32(2);   // padding off
    const int frame_samples = avi->audio_rate >= 32000 ? 1152 : 576;
    const int kbps = avi->audio_byte_rate * 8 / 1000;
    // Nominal frame size without padding, 1152 * 128 * 125 / 44100 = 417; an unknown rate gives 0.
    h.u16(avi->audio_rate > 0 ? static_cast<unsigned>(frame_samples * kbps * 125 / avi->audio_rate) : 0);
    h.u16(1);     // frames per block
    h.u16(1393);  // the encoder delay in samples
  } else {
    h.u32(static_cast<std::uint32_t>(avi->audio_rate * sample_size));
    h.u16(static_cast<unsigned>(sample_size));
    h.u16(static_cast<unsigned>(avi->audio_bits));
  }
}

void build_header(unsigned char* out, const avi_writer_rec* avi, long long movi_end, long long file_end,
                  bool index_written) {
  std::memset(out, 0, AVI_HEADER_BYTES);
  // Microseconds per picture, rounded: 15 per second gives 66667. Rates near or below zero give 0
  // instead of an overflowing quotient.
  const std::uint32_t usec = avi->fps < 0.001 ? 0 : static_cast<std::uint32_t>(1000000.0 / avi->fps + 0.5);
  const bool audio = has_audio_stream(avi);
  unsigned char audio_list[160];
  header_builder a(audio_list);
  if (audio) audio_stream_list(a, avi);
  // The RIFF start, main header and video list take 220 bytes; the audio list, built beforehand
  // for its length, follows them. With MP3 sound the header list ends at 342.
  const int h_end = 220 + a.at();

  header_builder h(out);
  h.tag("RIFF");
  h.u32(static_cast<std::uint32_t>(file_end - 8));
  h.tag("AVI ");
  h.tag("LIST");
  h.u32(static_cast<std::uint32_t>(h_end - 20));
  h.tag("hdrl");
  h.tag("avih");
  h.u32(56);
  h.u32(usec);
  h.u32(10000000);
  h.u32(0);
  // Bit 0x10 announces an index, so it is set only when idx1 reached the file.
  h.u32(index_written ? 0x10010 : 0x10000);
  h.u32(static_cast<std::uint32_t>(avi->video_chunks));
  h.u32(0);
  h.u32(audio ? 2 : 1);
  h.u32(0);
  h.u32(static_cast<std::uint32_t>(avi->width));
  h.u32(static_cast<std::uint32_t>(avi->height));
  h.zeros(16);
  h.tag("LIST");
  h.u32(124);
  h.tag("strl");
  h.tag("strh");
  h.u32(64);
  h.tag("vids");
  h.tag(avi->compressor);
  h.zeros(12);
  h.u32(usec);
  h.u32(1000000);
  h.u32(0);
  h.u32(static_cast<std::uint32_t>(avi->video_chunks));
  h.u32(0);
  h.u32(0xFFFFFFFFu);
  h.u32(0);
  h.zeros(16);
  h.tag("strf");
  h.u32(40);
  h.u32(40);
  h.u32(static_cast<std::uint32_t>(avi->width));
  h.u32(static_cast<std::uint32_t>(avi->height));
  h.u16(1);
  h.u16(24);
  h.tag(avi->compressor);
  h.u32(static_cast<std::uint32_t>(avi->width * avi->height));
  h.zeros(16);
  std::memcpy(out + h.at(), audio_list, a.at());
  header_builder tail(out + h_end);
  tail.tag("JUNK");
  // JUNK fills the gap so that the movi list starts at 2036 and its first chunk at 2048. With
  // h_end 342 the size is 1686: 342 + 8 + 1686 = 2036.
  tail.u32(static_cast<std::uint32_t>(2028 - h_end));
  header_builder movi(out + 2036);
  movi.tag("LIST");
  // The size counts from the movi tag at 2044, so a file without chunks has 4 here.
  movi.u32(static_cast<std::uint32_t>(movi_end - 2044));
  movi.tag("movi");
}

}  // namespace

avi_writer_rec* AVI_create_output(const char* path) {
  if (!path) return nullptr;
  auto* avi = new (std::nothrow) avi_writer_rec;
  if (!avi) return nullptr;
  // An existing file is not truncated here; what remains of a longer one is cut off in
  // AVI_close_output_file.
  avi->fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (avi->fd < 0) {
    delete avi;
    return nullptr;
  }
  const unsigned char zeros[AVI_HEADER_BYTES] = {};
  if (!write_all(avi->fd, zeros, sizeof zeros)) {
    ::close(avi->fd);
    delete avi;
    return nullptr;
  }
  std::memcpy(avi->compressor, "\0\0\0\0", 4);
  return avi;
}

void AVI_describe_video(avi_writer_rec* avi, int width, int height, double fps, const char* compressor) {
  if (!avi) return;
  avi->width = width;
  avi->height = height;
  avi->fps = fps;
  std::memset(avi->compressor, 0, sizeof avi->compressor);
  if (compressor) std::strncpy(avi->compressor, compressor, 4);
}

void AVI_describe_audio(avi_writer_rec* avi, int channels, int rate, int bits, int format, int kbps) {
  if (!avi) return;
  avi->audio_channels = channels;
  avi->audio_rate = rate;
  avi->audio_bits = bits;
  avi->audio_format = format;
  avi->audio_byte_rate = kbps * 1000 / 8;
}

int AVI_put_video_chunk(avi_writer_rec* avi, const unsigned char* data, int length, bool key) {
  // "00dc": compressed pictures.
  if (put_chunk(avi, "00dc", key ? INDEX_FLAG : 0, data, length) != 0) return -1;
  // Counted only after the chunk is in the file, since the header states this number as its frame
  // count.
  ++avi->video_chunks;
  return 0;
}

int AVI_put_audio_chunk(avi_writer_rec* avi, const unsigned char* data, int length, int counted) {
  if (put_chunk(avi, "01wb", 0, data, length) != 0) return -1;
  avi->audio_total += counted;
  avi->audio_encoded += length;
  if (avi->audio_format == MP3_FORMAT_TAG) avi->audio_samples += mp3_samples(data, length);
  return 0;
}

int AVI_close_output_file(avi_writer_rec* avi) {
  if (!avi || avi->fd < 0) return -1;
  // Taken before idx1 is appended, which moves the position: the movi list must end where the
  // index begins.
  const long long movi_end = avi->position;
  std::vector<unsigned char> entries(avi->index.size() * 16);
  for (std::size_t i = 0; i < avi->index.size(); ++i) {
    unsigned char* e = entries.data() + 16 * i;
    std::memcpy(e, avi->index[i].id, 4);
    const std::uint32_t fields[3] = {avi->index[i].flags, avi->index[i].offset, avi->index[i].length};
    for (int f = 0; f < 3; ++f)
      for (int b = 0; b < 4; ++b) e[4 + 4 * f + b] = static_cast<unsigned char>(fields[f] >> (8 * b));
  }
  // Goes through emit_chunk directly, so the index does not list itself. If it fails, the position
  // stays at movi_end and the header's sizes leave it out.
  const bool index_written = ::lseek(avi->fd, movi_end, SEEK_SET) == movi_end &&
                             emit_chunk(avi, "idx1", entries.data(), static_cast<int>(entries.size()));
  unsigned char header[AVI_HEADER_BYTES];
  build_header(header, avi, movi_end, avi->position, index_written);
  // Cutting at the position removes the remains of a failed chunk or of an older, longer file.
  const bool header_written = ::lseek(avi->fd, 0, SEEK_SET) == 0 && write_all(avi->fd, header, sizeof header) &&
                              ::ftruncate(avi->fd, avi->position) == 0;
  return index_written && header_written ? 0 : -1;
}

int AVI_release(avi_writer_rec* avi) {
  if (!avi) return -1;
  // The index and header need the open descriptor, so they come before close. The writer is
  // deleted whatever the result, and the caller's pointer is dead afterwards.
  int result = AVI_close_output_file(avi);
  if (avi->fd >= 0 && ::close(avi->fd) != 0) result = -1;
  delete avi;
  return result;
}
