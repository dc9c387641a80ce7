// The WAV engine: the data chunk goes to the PCM output queue as it is
// (PCM) or block by block through zarvnibble (ADPCM). The seek slider
// counts file bytes; a seek lands on a block boundary of the data chunk.
#include "wav_playback.h"

#include "bytes/byte_order.h"
#include "engine_frame.h"
#include "engines.h"
#include "pcm_queue.h"
#include "shared/player_bindings.h"
#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int WAV_READ_BYTES = 8192;
constexpr WORD WAVE_TAG_PCM = 1;
// The ADPCM codings of WAVE files that zarvnibble decodes.
constexpr WORD ADPCM_TAGS[] = {2, 17, 32, 97, 98, 512};

bool is_adpcm(WORD tag) { return std::find(std::begin(ADPCM_TAGS), std::end(ADPCM_TAGS), tag) != std::end(ADPCM_TAGS); }

struct file_closer {
  std::FILE* f;
  ~file_closer() {
    if (f != nullptr) std::fclose(f);
  }
};

// Walks the RIFF chunks: "fmt " (16 bytes or more) and then "data". 0 or
// the negative result of wav_read_header (without its message).
int parse_wav(std::FILE* f, std::int64_t file_length, wav_layout& layout) {
  unsigned char head[12];
  if (std::fread(head, 1, 12, f) != 12 || std::memcmp(head, "RIFF", 4) != 0) return -2;
  if (std::memcmp(head + 8, "WAVE", 4) != 0) return -3;
  bool have_format = false;
  std::int64_t at = 12;
  for (;;) {
    unsigned char chunk[8];
    if (std::fseek(f, long(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, f) != 8) return have_format ? -4 : -3;
    const std::uint32_t size = read_le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[20] = {};
      if (size < 16 || std::fread(fmt, 1, std::min<std::uint32_t>(size, 20), f) < 16) return -3;
      WAVEFORMATEX& w = layout.format;
      w.wFormatTag = read_le16(fmt);
      w.nChannels = read_le16(fmt + 2);
      w.nSamplesPerSec = read_le32(fmt + 4);
      w.nAvgBytesPerSec = read_le32(fmt + 8);
      w.nBlockAlign = read_le16(fmt + 12);
      w.wBitsPerSample = read_le16(fmt + 14);
      w.cbSize = size >= 18 ? read_le16(fmt + 16) : 0;
      layout.samples_per_block = size >= 20 && w.cbSize >= 2 ? read_le16(fmt + 18) : 0;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return -3;
      layout.data_offset = at + 8;
      layout.data_bytes = std::clamp<std::int64_t>(size, 0, std::max<std::int64_t>(file_length - at - 8, 0));
      return 0;
    }
    at += 8 + std::int64_t(size) + (size & 1);  // chunks are padded to even sizes
  }
}

// Which codings play, and what the device then receives.
int check_coding(wav_layout& layout) {
  const WAVEFORMATEX& w = layout.format;
  if (w.nChannels < 1 || w.nChannels > 2 || w.nSamplesPerSec == 0 || w.nBlockAlign == 0) return -5;
  layout.adpcm = is_adpcm(w.wFormatTag);
  if (w.wFormatTag == WAVE_TAG_PCM && (w.wBitsPerSample == 8 || w.wBitsPerSample == 16)) {
    layout.output = w;
  } else if (layout.adpcm) {
    const WORD ch = w.nChannels;
    layout.output = WAVEFORMATEX{WAVE_TAG_PCM, ch, w.nSamplesPerSec, w.nSamplesPerSec * ch * 2u, WORD(ch * 2), 16, 0};
  } else {
    return -5;
  }
  return 0;
}

int read_layout(const char* path, wav_layout& layout) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  file_closer closer{f};
  const int parsed = parse_wav(f, platform_file_length(path), layout);
  return parsed < 0 ? parsed : check_coding(layout);
}

// The data chunk's bytes from `from` on, whole blocks of block_align.
class wav_reader {
public:
  wav_reader(std::FILE* f, const wav_layout& layout) : f_(f), layout_(layout) {
    const int align = layout.format.nBlockAlign;
    chunk_ = layout.adpcm ? std::max(align, WAV_READ_BYTES / align * align) : WAV_READ_BYTES / align * align;
    if (chunk_ <= 0) chunk_ = align;
    buffer_.resize(std::size_t(chunk_));
  }
  std::int64_t end() const { return layout_.data_offset + layout_.data_bytes; }
  // A file offset rounded down to a block of the data chunk.
  std::int64_t aligned(std::int64_t offset) const {
    const int align = layout_.format.nBlockAlign;
    offset = std::clamp<std::int64_t>(offset, layout_.data_offset, end());
    return layout_.data_offset + (offset - layout_.data_offset) / align * align;
  }
  bool seek(std::int64_t offset) { return std::fseek(f_, long(offset), SEEK_SET) == 0; }
  // Bytes read at the position (0 at the end of the data).
  int read(std::int64_t position) {
    const std::int64_t want = std::min<std::int64_t>(chunk_, end() - position);
    if (want <= 0) return 0;
    return int(std::fread(buffer_.data(), 1, std::size_t(want), f_));
  }
  unsigned char* data() { return buffer_.data(); }

private:
  std::FILE* f_;
  const wav_layout& layout_;
  int chunk_ = 0;
  std::vector<unsigned char> buffer_;
};

// Decodes whole ADPCM blocks and plays them; the output buffer is sized
// from the block (every block decodes to at most four bytes per input byte
// plus the header samples).
void play_adpcm(const unsigned char* data, int bytes, const wav_layout& layout) {
  const int align = layout.format.nBlockAlign;
  for (int at = 0; at < bytes; at += align) {
    const int block = std::min(align, bytes - at);
    if (!pcm_buffer_reserve(4 * block + 64)) return;
    const int n = g_zarvnibble.zarv_adpcm_decode(data + at, block, reinterpret_cast<short*>(g_pcm_buf), g_pcm_buf_size,
                                                 16, layout.format.nChannels);
    if (n > 0) pcm_queue_write(g_pcm_buf, std::min(n, g_pcm_buf_size));
  }
}

}  // namespace

int wav_seconds(const wav_layout& layout) {
  const WAVEFORMATEX& w = layout.format;
  if (layout.adpcm && layout.samples_per_block > 0 && w.nBlockAlign > 0 && w.nSamplesPerSec > 0) {
    const std::int64_t blocks = (layout.data_bytes + w.nBlockAlign - 1) / w.nBlockAlign;
    return int(blocks * layout.samples_per_block / w.nSamplesPerSec);
  }
  return w.nAvgBytesPerSec > 0 ? int(layout.data_bytes / w.nAvgBytesPerSec) : 0;
}

int wav_read_header(const char* path, int* channels, WAVEFORMATEX* fmt, wav_layout* layout) {
  wav_layout local;
  wav_layout& l = layout != nullptr ? *layout : local;
  const int result = read_layout(path, l);
  if (result == -1) {
    MessageBoxA(nullptr, "文件打开失败，可能文件不存在", "", MB_OK);
    return -1;
  }
  if (result == -5) {
    MessageBoxA(nullptr, "不支持该WAVE文件的声音编码", "", MB_OK);
    return -5;
  }
  if (result < 0) {
    MessageBoxA(nullptr, "WAVE文件分析失败，可能不是WAVE文件", "", MB_OK);
    return result;
  }
  if (fmt != nullptr) *fmt = l.format;
  if (channels != nullptr) *channels = l.format.nChannels;
  return int(l.format.nSamplesPerSec);
}

int wav_stream_file(const char* path) {
  const std::int64_t length = platform_file_length(path);
  if (length <= 0) return -99;
  g_play_length = unsigned(std::min<std::int64_t>(length, INT32_MAX));
  seek_slider_range(int(g_play_length));
  wav_layout layout;
  if (read_layout(path, layout) < 0) return -3;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -3;
  file_closer closer{f};
  wav_reader reader(f, layout);
  if (layout.adpcm && g_zarvnibble.module == nullptr) return -3;
  if (layout.adpcm) g_zarvnibble.zarv_adpcm_init(layout.format.wFormatTag);
  std::int64_t position = layout.data_offset;
  reader.seek(position);
  g_seek_dragging = 0;
  g_seek_request = 0;
  while (g_play_running == 1) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    if (const unsigned request = g_seek_request.exchange(0); request != 0) {
      position = reader.aligned(request);
      reader.seek(position);
      g_seek_dragging = 0;
    }
    const int got = reader.read(position);
    if (got <= 0) break;
    position += got;
    g_play_pos = int(position);
    if (layout.adpcm)
      play_adpcm(reader.data(), got, layout);
    else
      pcm_queue_write(reader.data(), got);
    if (g_seek_dragging != 1) seek_slider_pos(int(position));
  }
  if (layout.adpcm) g_zarvnibble.zarv_adpcm_close();
  return 0;
}

UINT wav_play_thread(LPVOID) {
  const playback_run_end run_end;
  seek_slider_pos(0);
  // ADPCM blocks are decoded by zarvnibble, bound for this playback.
  wav_layout layout;
  const bool adpcm = read_layout(g_play_path, layout) == 0 && layout.adpcm;
  const bool bound = !adpcm || bind_zarvnibble() == 0;
  if (bound && pcm_queue_open_file(g_play_path, 0) == 0) {
    pcm_queue_set_volume();
    wav_stream_file(g_play_path);
    pcm_queue_close();
  }
  if (adpcm && bound) unbind_zarvnibble();
  pcm_buffer_free();
  g_play_running = 0;
  player_status_ended();
  return 0;
}
