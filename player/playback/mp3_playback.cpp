// The MP3 engine and the MPEG audio frame splitter. The file is read in
// small pieces (256 bytes below 32 kHz, else 768), so that each decode is
// a few frames and the PCM output queue paces the reading closely.
#include "mp3_playback.h"

#include "engine_frame.h"
#include "engines.h"
#include "pcm_queue.h"
#include "shared/player_bindings.h"
#include "shared/playback_state.h"

#include "layer3/mpa_decoder.h"
#include "mp3_frame_sync.h"
#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

unsigned char g_mp3_carry[MP3_CARRY_BYTES];
int g_mp3_carry_len = 0;
int g_mp3_frame_len = 0;
unsigned char g_mp3_header[4] = {};
int g_mp3_decoder_open = 0;
mp3_frame_rec g_mp3_frames[MP3_FRAME_RECORDS];
int g_mp3_frame_count = 0;
mpa_kit* g_mpa_kit = nullptr;

namespace {

constexpr int PROBE_READ = 8000;
constexpr int MAX_FRAME = 1600;
constexpr int PCM_BLOCK = 30000;
// Frames per call of the decoder copy: their PCM (at most 4608 bytes a
// frame) must fit into one 30000-byte block.
constexpr int FRAMES_PER_DECODE = PCM_BLOCK / MPA_MAX_PCM_BYTES;
constexpr int KIT_BUFFER = 8000;
constexpr int MAX_PUSH_FAILURES = 30;

// The frames of versions 1 and 2 wait here for the kit.
unsigned char g_kit_buffer[KIT_BUFFER];
int g_kit_len = 0;

bool is_sync(const unsigned char* p) { return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && p[1] != 0xFF; }

// Pushes the bytes to the kit and pulls PCM into `pcm` (capacity `cap`);
// a full block is played before the next pull. `play` false leaves the
// PCM in the block and returns its length.
int kit_decode(const unsigned char* data, int len, unsigned char*& pcm, int& cap, bool play) {
  int consumed = 0, failures = 0, filled = 0;
  while (consumed < len && failures <= MAX_PUSH_FAILURES && g_play_running == 1) {
    int c = 0;
    mpa_kit_push(g_mpa_kit, data + consumed, len - consumed, &c);
    if (c < 1) ++failures;
    consumed += std::max(c, 0);
    for (;;) {
      int p = 0;
      mpa_kit_pull(g_mpa_kit, pcm + filled, cap - filled, &p);
      filled += std::max(p, 0);
      if (p > 0 && cap - filled >= MPA_MAX_PCM_BYTES) continue;
      if (cap - filled >= MPA_MAX_PCM_BYTES) break;
      // The block is full: play it, or (for the caller's buffer) grow it.
      if (play) {
        play_pcm(pcm, filled);
        filled = 0;
      } else if (pcm_buffer_reserve(cap * 2)) {
        pcm = g_pcm_buf;
        cap = g_pcm_buf_size;
      } else {
        return filled;
      }
      if (p <= 0) break;
    }
  }
  if (play) play_pcm(pcm, filled);
  return filled;
}

// The collected frames through the decoder copy or the kit, to the queue.
void decode_collected(int version) {
  if (version == 0) {
    std::vector<unsigned char> pcm(PCM_BLOCK);
    for (int first = 0; first < g_mp3_frame_count && g_play_running == 1; first += FRAMES_PER_DECODE) {
      const int count = std::min(FRAMES_PER_DECODE, g_mp3_frame_count - first);
      const int n = mp3_play(0, g_mp3_frames + first, count, pcm.data(), PCM_BLOCK);
      play_pcm(pcm.data(), n);
    }
  } else if (g_kit_len > 10) {
    std::vector<unsigned char> block(PCM_BLOCK);
    unsigned char* pcm = block.data();
    int cap = PCM_BLOCK;
    kit_decode(g_kit_buffer, g_kit_len, pcm, cap, true);
  }
  g_mp3_frame_count = 0;
  g_kit_len = 0;
}

// One whole frame found by the splitter.
void take_frame(const unsigned char* frame, int len, int version) {
  if (len <= 0 || len >= MAX_FRAME) return;  // too long for a frame record
  if (g_mp3_frame_len == 1) g_mp3_frame_len = len;
  const bool stream_start = !g_mp3_decoder_open;
  if (!g_mp3_decoder_open) {
    if (version == 0) {
      mp3_frame_rec first{};
      std::memcpy(first.frame, frame, std::size_t(len));
      first.length = len;
      mp3_open(0, &first);
    }
    g_mp3_decoder_open = 1;
  }
  // A leading frame with a VBR or encoder tag holds no sound.
  if (stream_start && mpa_is_tag_frame(frame, len)) return;
  if (version == 0) {
    if (g_mp3_frame_count == MP3_FRAME_RECORDS) decode_collected(version);
    mp3_frame_rec& rec = g_mp3_frames[g_mp3_frame_count++];
    std::memcpy(rec.frame, frame, std::size_t(len));
    rec.length = len;
  } else {
    if (g_kit_len + len > KIT_BUFFER) decode_collected(version);
    std::memcpy(g_kit_buffer + g_kit_len, frame, std::size_t(len));
    g_kit_len += len;
  }
}

void drop_everything() {
  g_mp3_frame_len = 0;
  g_mp3_frame_count = 0;
  g_mp3_carry_len = 0;
  g_kit_len = 0;
}

// A header for the unsynchronised scan: the stored one after a seek, any
// frame sync before the first frame.
bool first_header_at(const unsigned char* p) {
  return g_mp3_decoder_open ? mp3_header_matches(g_mp3_header, p) : is_sync(p);
}

// The frame sync search wants two frames of equal size after the one it
// reports; in a VBR stream the frames before it (the tag frame first) are
// still frames of the stream. The earliest start from which whole frames of
// the same stream lead exactly to the found frame.
int first_chained_frame(const unsigned char* buf, int search, int found) {
  for (int p = search; p < found; ++p) {
    int at = p;
    while (at < found) {
      mpa_frame_facts h;
      if (buf[at] != buf[found] || buf[at + 1] != buf[found + 1] || !mpa_header_parse(buf + at, &h)) break;
      const int size = mpa_header_frame_bytes(h);
      if (size <= 4) break;
      at += size;
    }
    if (at == found) return p;
  }
  return found;
}

// A leading Xing, Info or VBRI frame holds no sound, and its encoder may
// write it in another channel mode than the stream's frames (ffmpeg gives
// it plain stereo before joint-stereo frames): the stream's header, which
// every later frame must match, is the one of the frame after it.
int after_tag_frame(const unsigned char* buf, int hit, int total) {
  mpa_frame_facts h;
  if (!mpa_header_parse(buf + hit, &h)) return hit;
  const int size = mpa_header_frame_bytes(h);
  if (size <= 4 || hit + size + 4 > total || !mpa_is_tag_frame(buf + hit, size)) return hit;
  return is_sync(buf + hit + size) ? hit + size : hit;
}

int read_synchsafe(const unsigned char* p) {
  return (p[0] & 0x7F) << 21 | (p[1] & 0x7F) << 14 | (p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

}  // namespace

bool mp3_header_matches(const unsigned char* stored, const unsigned char* candidate) {
  return candidate[0] == stored[0] && candidate[1] == stored[1] && (candidate[3] & 0xCF) == (stored[3] & 0xCF);
}

void mp3_splitter_reset(bool close_decoder) {
  drop_everything();
  if (close_decoder) g_mp3_decoder_open = 0;
}

int mp3_feed(const unsigned char* data, int len, int, int vbr_tag, int version) {
  if (len < 0 || (len > 0 && data == nullptr)) return 0;
  const int total = g_mp3_carry_len + len;
  if ((total > 0 && total < 1200 && g_mp3_frame_len == 0) || (total > 0 && total < 400 && g_mp3_frame_len > 0)) {
    std::memcpy(g_mp3_carry + g_mp3_carry_len, data, std::size_t(len));
    g_mp3_carry_len = total;
    return 0;
  }
  if (total > MP3_CARRY_BYTES || total < 1) {
    drop_everything();
    return 0;
  }
  std::vector<unsigned char> work(std::size_t(total) + 4, 0);
  std::memcpy(work.data(), g_mp3_carry, std::size_t(g_mp3_carry_len));
  if (len > 0) std::memcpy(work.data() + g_mp3_carry_len, data, std::size_t(len));
  const unsigned char* buf = work.data();
  int start = 0, pos = 0;
  if (g_mp3_frame_len == 0) {
    int hit = -1;
    for (int i = 0; i + 3 < total; ++i)
      if (first_header_at(buf + i)) {
        hit = i;
        break;
      }
    if (hit < 0) {
      drop_everything();
      return 0;
    }
    if (!g_mp3_decoder_open) hit = after_tag_frame(buf, hit, total);
    if (!g_mp3_decoder_open) std::memcpy(g_mp3_header, buf + hit, 4);
    start = hit;
    g_mp3_carry_len = 0;
    g_mp3_frame_len = 1;
    pos = hit + 10;
  } else {
    pos = (vbr_tag != MP3_VBR_NONE || g_mp3_frame_len == 1) ? 1 : g_mp3_frame_len - 3;
  }
  while (pos < total - 3 && g_play_running == 1) {
    if (pos < start + 1 || !mp3_header_matches(g_mp3_header, buf + pos)) {
      ++pos;
      continue;
    }
    take_frame(buf + start, pos - start, version);
    start = pos;
    if (vbr_tag != MP3_VBR_NONE)
      pos += 11;
    else if (g_mp3_frame_len > 100 && g_mp3_frame_len < MAX_FRAME)
      pos += g_mp3_frame_len - 19;
    else
      pos += 1;
  }
  g_mp3_carry_len = total - start;
  std::memmove(g_mp3_carry, buf + start, std::size_t(g_mp3_carry_len));
  if ((g_mp3_frame_count > 0 && g_play_running == 1) || g_kit_len > 10) decode_collected(version);
  return 0;
}

void mp3_feed_flush(int, int version) {
  // The carry starts at a frame; every further header in it starts the
  // next one, and the last frame ends with the stream.
  if (g_mp3_frame_len > 0 && g_mp3_carry_len >= 4 && mp3_header_matches(g_mp3_header, g_mp3_carry)) {
    int start = 0;
    for (int pos = 1; pos + 3 < g_mp3_carry_len; ++pos)
      if (mp3_header_matches(g_mp3_header, g_mp3_carry + pos)) {
        take_frame(g_mp3_carry + start, pos - start, version);
        start = pos;
      }
    take_frame(g_mp3_carry + start, g_mp3_carry_len - start, version);
  }
  g_mp3_carry_len = 0;
  decode_collected(version);
}

int kit_decode_to_pcm(const unsigned char* data, int len) {
  g_pcm_len = 0;
  if (g_mpa_kit == nullptr || data == nullptr || len <= 0) return 0;
  if (!pcm_buffer_reserve(std::max(g_pcm_buf_size, 2 * MPA_MAX_PCM_BYTES))) return 0;
  unsigned char* pcm = g_pcm_buf;
  int cap = g_pcm_buf_size;
  g_pcm_len = kit_decode(data, len, pcm, cap, false);
  return 0;
}

int mp3_probe_file(const char* path, int* first_frame_offset, int* vbr_tag) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::vector<unsigned char> buf(PROBE_READ);
  int n = int(std::fread(buf.data(), 1, buf.size(), f));
  int search = 0;
  if (n >= 10 && std::memcmp(buf.data(), "ID3", 3) == 0) {
    search = read_synchsafe(buf.data() + 6) + 10;
    // The frames after a long tag: as much of them as a file without one gives.
    if (search + PROBE_READ > n) {
      buf.assign(std::size_t(search) + PROBE_READ, 0);
      std::rewind(f);
      n = int(std::fread(buf.data(), 1, buf.size(), f));
    }
  }
  std::fclose(f);
  if (vbr_tag != nullptr) *vbr_tag = MP3_VBR_NONE;
  for (int i = search; i < search + 500 && i + 4 <= n && vbr_tag != nullptr; ++i) {
    const unsigned char* p = buf.data() + i;
    if (std::memcmp(p, "VBRI", 4) == 0) {
      *vbr_tag = MP3_VBR_VBRI;
      break;
    }
    if (std::memcmp(p, "Xing", 4) == 0 || std::memcmp(p, "xing", 4) == 0) {
      *vbr_tag = MP3_VBR_XING;
      break;
    }
  }
  const int found = search < n ? splitter::mp3_frame_sync(buf.data() + search, n - search) : -1;
  if (found < 0) {
    AfxMessageBox("不是MP3类型文件");
    return -2;
  }
  const int first = search + found;
  const unsigned char* h = buf.data() + first;
  bool confirmed = false;
  for (int j = first + 2; j < n - 10 && !confirmed; ++j) {
    const unsigned char* c = buf.data() + j;
    confirmed = c[0] == h[0] && c[1] == h[1] && ((c[2] >> 4) == (h[2] >> 4) || c[3] == h[3]) && 2 * j - first < n;
  }
  const int version_bits = (h[1] >> 3) & 3;
  if (!confirmed || version_bits == 1) {
    AfxMessageBox(confirmed ? "不是MP3类型文件" : "分析MP3文件错误");
    return confirmed ? -2 : -3;
  }
  if (first_frame_offset != nullptr) *first_frame_offset = first_chained_frame(buf.data(), search, first);
  return version_bits == 3 ? 0 : (version_bits == 2 ? 1 : 2);
}

UINT mp3_play_thread(LPVOID) {
  const playback_run_end run_end;
  int first_frame = 0, vbr = MP3_VBR_NONE;
  const int version = mp3_probe_file(g_play_path, &first_frame, &vbr);
  if (version < 0) return 0;
  g_zarvsplitter.mux_init();
  g_zarvsplitter.open_stream(g_play_path);
  g_main_stream = g_zarvsplitter.mux_get_main_stream();
  g_play_seconds = g_zarvsplitter.mux_play_time();
  g_play_length = unsigned(std::max(g_zarvsplitter.mux_get_filelen(), 0));
  g_audio_desc = mpeg_audio_desc_rec{};
  g_zarvsplitter.mux_get_audio_disp(&g_audio_desc);
  const int rate = int(g_audio_desc.sample_rate), channels = std::clamp(g_audio_desc.channels, 1, 2);
  const WAVEFORMATEX fmt{
      WAVE_FORMAT_PCM, WORD(channels), DWORD(rate), DWORD(channels * rate * 2), WORD(channels * 2), 16, 0};
  const int piece = rate < 32000 ? 256 : 768;
  if (rate <= 0 || pcm_queue_open(fmt) < 0) {
    player_status_ended();
    return 0;
  }
  if (version > 0)
    mpa_kit_create(&g_mpa_kit, 0, 0, 0, 1);
  else
    mp3_init(0);
  mp3_splitter_reset(true);
  seek_slider_range(int(g_play_length));
  pcm_queue_set_volume();
  player_status("开始播放MP3");
  g_seek_dragging = 0;
  g_play_paused = 0;
  std::FILE* f = std::fopen(g_play_path, "rb");
  if (f != nullptr) std::fseek(f, first_frame, SEEK_SET);
  g_seek_request = 0;
  pcm_buffer_alloc(PCM_BLOCK);
  long position = first_frame;
  effects_begin(rate, channels);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(piece));
  while (f != nullptr && g_play_running == 1) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    const unsigned request = g_seek_request.load();
    if (request > 0 && request < g_play_length) {
      std::fseek(f, long(request), SEEK_SET);
      position = long(request);
      g_seek_request = 0;
      g_seek_dragging = 0;
      mp3_splitter_reset(false);  // resynchronised on the stored header
      continue;
    }
    const int got = int(std::fread(buffer.data(), 1, buffer.size(), f));
    position += got;
    g_play_pos = int(position);
    if (g_seek_dragging == 0) seek_slider_pos(int(position));
    mp3_feed(buffer.data(), got, 0, vbr, version);
    if (got < piece) {
      mp3_feed_flush(vbr, version);
      Sleep(100);
      break;
    }
  }
  effects_end();
  pcm_queue_close();
  g_play_running = 0;
  if (version > 0) {
    mpa_kit_destroy(g_mpa_kit);
    g_mpa_kit = nullptr;
  } else {
    mp3_close(0);
  }
  mp3_splitter_reset(true);
  pcm_buffer_free();
  if (f != nullptr) std::fclose(f);
  player_status_ended();
  return 0;
}
