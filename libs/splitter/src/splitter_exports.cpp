// The exported entry points of zarvsplitter over the module state: one
// stream at a time, the getters report the last open_stream.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "avi_reader.h"
#include "probe_figures.h"
#include "probe_head.h"
#include "probe_state.h"
#include "splitter/splitter.h"
#include "stream_time.h"

using namespace splitter;

namespace {

// mux_init clears it and open_stream fills it. The getters only read it, except the three _disp
// calls, which first refresh a bit_rate field in it.
probe_state g_probe;
// Owned here, and set only from a successful AVI open until the next release. The index and extra
// data getters read straight from it and so deliver nothing once it is closed.
avi_reader_rec* g_avi = nullptr;
// Survive the reader's close and mux_init: callers may ask again.
video_stream_rec g_video_rec{};
avi_audio_rec g_audio_rec{};
// Copied out of the reader at open, so the counts outlive it although the entries do not.
int g_vindex_num = 0;
int g_aindex_num = 0;

void release_avi() {
  avi_reader_close(g_avi);
  // Clearing the pointer keeps a second release from closing the same reader again and tells the
  // getters that no file is open.
  g_avi = nullptr;
}

// The old reader is released before the new one is opened, so after a failure none is open. The
// counts and saved records of the previous AVI file stay as they were in that case.
int open_avi_stream(const char* path) {
  release_avi();
  g_avi = avi_reader_open(path, 1);
  if (g_avi == nullptr) return -1;
  g_vindex_num = static_cast<int>(g_avi->video_index.size());
  g_aindex_num = static_cast<int>(g_avi->audio_index.size());
  g_probe.main_stream = SPLITTER_AVI;
  if (g_vindex_num > 0) g_probe.video_mode = SPLITTER_VIDEO_AVI;
  return 0;
}

// The length goes through unsigned to keep its low 32 bits: a file of 3000000000 bytes is stored
// as -1294967296, and play_time_seconds turns it back. On failure the previous file's length
// stays.
bool take_file_length(const char* path) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0;
  ::close(fd);
  // Kept as a 32-bit figure, as the callers store it.
  if (ok) g_probe.file_length = static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_size));
  return ok;
}

// An unrecognised head: the file must hold a whole window before its end.
int check_tail(std::FILE* f) {
  const bool ok = fseeko(f, -PROBE_WINDOW, SEEK_END) == 0;
  const off_t at = ok ? ftello(f) : -1;
  off_t end = -1;
  if (ok && fseeko(f, 0, SEEK_END) == 0) end = ftello(f);
  std::fclose(f);
  return ok && at >= 0 && at == end - PROBE_WINDOW ? 0 : SPLITTER_OPEN_SHORT_TAIL;
}

// A stream whose header gives the variable-rate marker is measured by its
// time stamps: the head already read, and the last window of the file.
void measure_by_time_stamps(std::FILE* f, const std::vector<std::uint8_t>& head, int head_len) {
  if (!g_probe.video_rate_marker) return;
  const off_t length = fseeko(f, 0, SEEK_END) == 0 ? ftello(f) : -1;
  if (length <= 0) return;
  // A file no longer than the window is read again whole, so head and tail then cover the same
  // bytes.
  const off_t from = length > PROBE_WINDOW ? length - PROBE_WINDOW : 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(length - from));
  if (fseeko(f, from, SEEK_SET) != 0) return;
  const int n = static_cast<int>(std::fread(tail.data(), 1, tail.size(), f));
  measure_variable_rate(g_probe, head.data(), head_len, tail.data(), n);
}

}  // namespace

// Closes an open AVI reader and ignores its argument; the saved records and counts stay readable.
ZARV_EXPORT int WEP(int) {
  release_avi();
  return 1;
}

// Call this before each open_stream. That function clears only the rates and the marker, so
// without a reset here the modes, PIDs and main stream of the previous file would show through,
// and new time stamps would be added behind the old ones.
ZARV_EXPORT int mux_init() {
  g_probe.reset();
  release_avi();
  return 0;
}

// Returns 1 for MPEG kinds, 0 for AVI and for an unrecognised file that holds a whole window, the
// main stream value for WAVE and MIDI, and otherwise an error code.
ZARV_EXPORT int open_stream(const char* path) {
  // Cleared before the path is even looked at, so the rate getters report 0 after a failed open.
  g_probe.video_bit_rate = g_probe.audio_kbit = g_probe.ac3_kbit = 0;
  g_probe.video_rate_marker = false;
  if (path == nullptr || !take_file_length(path)) return SPLITTER_OPEN_NO_LENGTH;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return SPLITTER_OPEN_FAILED;
  std::vector<std::uint8_t> head(PROBE_WINDOW);
  const int n = static_cast<int>(std::fread(head.data(), 1, head.size(), f));
  if (n <= 0) {
    std::fclose(f);
    return SPLITTER_OPEN_EMPTY;
  }
  switch (probe_head(g_probe, head.data(), n)) {
    case HEAD_MPEG:
      measure_by_time_stamps(f, head, n);
      std::fclose(f);
      return 1;
    // The reader opens the path by itself, so this handle is closed first.
    case HEAD_AVI: std::fclose(f); return open_avi_stream(path);
    case HEAD_WAVE:
      std::fclose(f);
      g_probe.main_stream = SPLITTER_WAVE;
      return SPLITTER_WAVE;
    case HEAD_MIDI:
      std::fclose(f);
      g_probe.main_stream = SPLITTER_MIDI;
      return SPLITTER_MIDI;
    // No fclose here, because check_tail closes f.
    default: return check_tail(f);
  }
}

ZARV_EXPORT int mux_get_allbit() { return total_bit_rate(g_probe); }
ZARV_EXPORT int mux_get_audio_bit() { return g_probe.audio_kbit * 1000; }
ZARV_EXPORT int mux_get_video_bit() { return g_probe.video_bit_rate; }
ZARV_EXPORT int mux_get_ac3_bit() { return g_probe.ac3_kbit * 1000; }
ZARV_EXPORT int mux_play_num() { return play_ms_per_chunk(g_probe); }
ZARV_EXPORT int mux_play_time() { return play_time_seconds(g_probe); }
ZARV_EXPORT int mux_get_filelen() { return g_probe.file_length; }

// The description holds its own copy of the rate. mux_init and measure_by_time_stamps change only
// the one in the state, so the copy is brought up to date before it goes out.
ZARV_EXPORT int mux_get_video_disp(mpeg_video_desc_rec* out) {
  g_probe.video.bit_rate = g_probe.video_bit_rate;
  std::memcpy(out, &g_probe.video, sizeof *out);
  return 0;
}

// The rate in this record is in kbit/s, whereas mux_get_audio_bit reports bit/s.
ZARV_EXPORT int mux_get_audio_disp(mpeg_audio_desc_rec* out) {
  g_probe.audio.bit_rate = g_probe.audio_kbit;
  std::memcpy(out, &g_probe.audio, sizeof *out);
  return 0;
}

ZARV_EXPORT int mux_get_ac3_disp(ac3_desc_rec* out) {
  g_probe.ac3.bit_rate = g_probe.ac3_kbit;
  std::memcpy(out, &g_probe.ac3, sizeof *out);
  return 0;
}

ZARV_EXPORT int mux_get_main_stream() { return g_probe.main_stream; }
ZARV_EXPORT int mux_get_video_mode() { return g_probe.video_mode; }
ZARV_EXPORT int mux_get_audio_mode() { return g_probe.audio_mode; }
ZARV_EXPORT double mux_get_min_pts() { return pts_min(g_probe); }
ZARV_EXPORT double mux_get_max_pts() { return pts_max(g_probe); }
ZARV_EXPORT int mux_get_video_pid() { return g_probe.video_pid; }
ZARV_EXPORT int mux_get_audio_pid() { return g_probe.audio_pid; }
ZARV_EXPORT int mux_get_begin() { return g_probe.begin; }
ZARV_EXPORT int mux_get_5num() { return bytes_per_ms(g_probe, 5); }
ZARV_EXPORT int mux_get_10num() { return bytes_per_ms(g_probe, 10); }
ZARV_EXPORT int mux_get_20num() { return bytes_per_ms(g_probe, 20); }
ZARV_EXPORT int mux_get_30num() { return bytes_per_ms(g_probe, 30); }
ZARV_EXPORT int mux_get_autonum() { return auto_chunk_bytes(g_probe); }

// While a reader is open the saved record is refreshed from it; afterwards the last refreshed copy
// is returned. A caller who wants the record after the close must therefore have asked for it once
// while the file was open.
ZARV_EXPORT void get_mpeg4_video(video_stream_rec* out) {
  if (g_avi != nullptr) {
    video_stream_rec& v = g_video_rec;
    v.width = g_avi->width;
    v.height = g_avi->height;
    v.fps = g_avi->frame_rate;
    std::memcpy(v.compressor, g_avi->compressor, sizeof v.compressor);
    v.stream_number = g_avi->video_stream;
    v.chunk_count = g_avi->video_chunks;
    std::memcpy(v.chunk_tag, g_avi->video_tag, sizeof v.chunk_tag);
    v.movi_position = g_avi->movi_position;
    std::memcpy(v.bitmap_info, g_avi->video_format, sizeof v.bitmap_info);
  }
  std::memcpy(out, &g_video_rec, sizeof *out);
}

ZARV_EXPORT void get_mpeg4_audio(avi_audio_rec* out) {
  if (g_avi != nullptr) {
    avi_audio_rec& a = g_audio_rec;
    a.bits = g_avi->audio_bits;
    a.channels = g_avi->audio_channels;
    // The tag is stored as a terminated string: its zero replaces the low
    // byte of the format field after it.
    a.format_tag_high = g_avi->audio_format_tag & ~0xFF;
    a.sample_rate = g_avi->audio_rate;
    a.bytes = g_avi->audio_bytes;
    a.chunk_count = g_avi->audio_chunks;
    a.stream_number = g_avi->audio_stream;
    std::memcpy(a.chunk_tag, g_avi->audio_tag, sizeof a.chunk_tag);
    std::memcpy(a.wave_format, g_avi->audio_format, sizeof a.wave_format);
  }
  std::memcpy(out, &g_audio_rec, sizeof *out);
}

// Writes 20 zero bytes whatever is open, so out must have room for them.
ZARV_EXPORT void get_mpeg4_index(void* out) { std::memset(out, 0, 20); }
ZARV_EXPORT int get_mpeg4_vindex_num() { return g_vindex_num; }
ZARV_EXPORT int get_mpeg4_aindex_num() { return g_aindex_num; }

// The caller sizes out with get_mpeg4_aindex_num. Without an open reader nothing is written, even
// though that count may still be above zero.
ZARV_EXPORT void get_mpeg4_aindex(avi_index_entry* out) {
  if (g_avi != nullptr && !g_avi->audio_index.empty())
    std::memcpy(out, g_avi->audio_index.data(), g_avi->audio_index.size() * sizeof(avi_index_entry));
}

ZARV_EXPORT void get_mpeg4_vindex(avi_index_entry* out) {
  if (g_avi != nullptr && !g_avi->video_index.empty())
    std::memcpy(out, g_avi->video_index.data(), g_avi->video_index.size() * sizeof(avi_index_entry));
}

// The length is known only from the return value, so out must be large enough beforehand. When 0
// is returned out is not touched and may be null.
ZARV_EXPORT int get_mpeg4_adddata(void* out) {
  if (g_avi == nullptr || g_avi->extra_data.empty()) return 0;
  std::memcpy(out, g_avi->extra_data.data(), g_avi->extra_data.size());
  return static_cast<int>(g_avi->extra_data.size());
}
