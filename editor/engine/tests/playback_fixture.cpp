/*
 * Turns generated media into entries of the global file and unit tables and gathers what a
 * playback makes of them, so that tests can compare result and expectation. A file goes from
 * ffmpeg through the probe into g_infile_table, add_unit cuts a unit from it, and views_of lends
 * the file's entries to a playback. What the playback sends or presents is caught by plain
 * callbacks, which write to global logs under a mutex. The expected sound comes from a separate
 * decoder run and the expected pictures from ffmpeg. The tables, g_playing and the PCM block are
 * shared by the whole process, so SetUp and TearDown bring the counts and g_playing back to zero
 * around each test.
 */
#include "playback_fixture.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/preview_popup.h"
#include "project/codec_binding.h"
#include "project/index_files.h"
#include "project/media_probe.h"
#include "project/window_globals.h"

#include "layer3/mpa_kit.h"
#include "yuv/yuv_convert.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/mmsystem.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace playback_test {

// The index paths are read from the table, so the file's record must still be in place when the
// object dies. An object that never got into the table (file is -1) removes nothing.
source_file::~source_file() {
  std::error_code ec;
  if (file < 0) return;
  const infile_rec& f = g_infile_table[file];
  if (f.video_index_path[0]) std::filesystem::remove(f.video_index_path, ec);
  if (f.audio_index_path[0]) std::filesystem::remove(f.audio_index_path, ec);
}

namespace {

// out.file is set before the index files are read back, so when a read fails the destructor of
// `out` still finds and removes them.
bool probe_into_table(const std::string& path, source_file& out) {
  // The probe's index files go to this run's own folder, never beside the program.
  static const bool own_dat_folder = [] {
    // The static's initialiser runs once a process, before the first analysis, so every probe made
    // here writes to the same folder.
    index_dat_folder_set(zarvtest::temp_path("dat").c_str());
    return true;
  }();
  (void)own_dat_folder;
  infile_rec rec{};
  if (media_analyse_file(path.c_str(), &rec) != 0) return false;
  out.file = infile_table_add(rec);
  out.path = path;
  if (out.file < 0) return false;
  if (rec.video_index_path[0] &&
      vidx_read(rec.video_index_path, media_video_codec(rec.media_kind) == FLVCODEC_H264, out.video) != INDEX_READ_OK)
    return false;
  // An MP3 file's audio index is only named (an empty file) until analysed.
  std::error_code ec;
  // On an error file_size returns the largest value, not 0, so a missing index goes on to
  // aidx_read instead of passing as an empty one.
  if (rec.audio_index_path[0] && std::filesystem::file_size(rec.audio_index_path, ec) > 0 &&
      aidx_read(rec.audio_index_path, out.audio) != INDEX_READ_OK)
    return false;
  return true;
}

}  // namespace

bool make_flv(const std::string& name, const std::string& codecs, int w, int h, int fps, double seconds,
              source_file& out, const char* picture) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  // `codecs` stands after -g 10 because ffmpeg takes the last value of a repeated option: a -g in
  // `codecs` replaces the 10.
  const std::string path = zarvtest::ffmpeg_make(
      name, std::string("-f lavfi -i ") + picture + "=size=" + size + ":rate=" + std::to_string(fps) +
                ":duration=" + std::to_string(seconds) +
                " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) + " -g 10 " + codecs + " -f flv");
  return !path.empty() && probe_into_table(path, out);
}

// Walks the MP3 from frame header to frame header and builds the audio index from what it finds.
// `rate` must be the file's real sample rate, since frame sizes and times are computed from it and
// not from the headers.
bool make_mp3(const std::string& name, int rate, int channels, double seconds, source_file& out) {
  const std::string path =
      zarvtest::ffmpeg_make(name, "-f lavfi -i sine=frequency=330:sample_rate=" + std::to_string(rate) +
                                      ":duration=" + std::to_string(seconds) + " -ac " + std::to_string(channels) +
                                      " -c:a libmp3lame -b:a 64k -f mp3");
  if (path.empty() || !probe_into_table(path, out)) return false;
  // The frames' index, as the analysis would write it: one entry a frame.
  const auto bytes = zarvtest::read_file(path);
  std::size_t at = static_cast<std::size_t>(std::max(0, out.record().data_offset));
  // A Layer III frame holds 1152 samples in MPEG-1 (32000 Hz and up) and 576 at the lower rates.
  const int samples = rate >= 32000 ? 1152 : 576;
  int frame = 0;
  out.audio.entries.clear();
  while (at + 4 <= bytes.size()) {
    static const int kbps1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kbps2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const unsigned char* p = &bytes[at];
    // A frame starts with 11 set bits. Bit rate index 0 (free format) gives no size to step by and
    // 15 is not allowed; stopping at both also keeps the table lookup below in range and the step
    // above zero.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0 || (p[2] >> 4) == 0 || (p[2] >> 4) == 15) break;
    const bool mpeg1 = (p[1] & 0x08) != 0;
    const int kbps = (mpeg1 ? kbps1 : kbps2)[p[2] >> 4];
    // The division drops the fraction and the padding bit adds a byte: 64 kbit/s at 44100 Hz gives
    // 144 x 64000 / 44100 = 208, or 209 with padding. One byte off and the next header would be
    // missed, which ends the index there.
    const int size = (mpeg1 ? 144 : 72) * kbps * 1000 / rate + ((p[2] >> 1) & 1);
    aidx_entry_rec e{};
    e.offset = static_cast<std::int32_t>(at);
    e.length = size;
    // Computed from the frame number, so rounding does not add up: frame 38 at 44100 Hz starts at
    // 992 ms. The product needs 64 bits, as an int would overflow after some 48 seconds of sound.
    e.time_ms = static_cast<std::int32_t>(static_cast<long long>(frame) * samples * 1000 / rate);
    e.sample_rate = rate;
    e.channels = static_cast<std::uint8_t>(channels);
    out.audio.entries.push_back(e);
    at += static_cast<std::size_t>(size);
    ++frame;
  }
  return !out.audio.entries.empty();
}

// Needs start < end, both within the file's video entries, because the entries at start and end -
// 1 are read. With AUDIOSRC_MP3 `mp3` must not be null. Any other kind than the two handled here
// leaves the sound fields zero.
int add_unit(const source_file& src, int slot, int start, int end, int sound_kind, const source_file* mp3) {
  unit_rec& u = g_unit_table[g_unit_count];
  u = unit_rec{};
  const infile_rec& f = src.record();
  u.width = f.width;
  u.height = f.height;
  u.frame_rate = f.frame_rate;
  std::snprintf(u.source_path, sizeof u.source_path, "%s", f.path);
  u.slot = slot;
  u.file_index = src.file;
  u.video_start = start;
  u.video_end = end;
  u.video_start_ms = src.video.entries[start].time_ms;
  u.video_end_ms = src.video.entries[end - 1].time_ms;
  u.sound_kind = static_cast<std::uint8_t>(sound_kind);
  const aidx_file* sound = sound_kind == AUDIOSRC_SOURCE ? &src.audio
                           : sound_kind == AUDIOSRC_MP3  ? &mp3->audio
                                                         : nullptr;
  if (sound_kind == AUDIOSRC_MP3) std::snprintf(u.mp3_path, sizeof u.mp3_path, "%s", mp3->record().path);
  if (sound && !sound->entries.empty()) {
    // Own sound starts with the picture; an MP3 file at its start.
    int a = 0;
    // Stops at the first packet not before the picture, or at the last packet if all are earlier.
    // With a picture at 400 ms and packets at 391 and 417 ms, the sound starts at 417.
    if (sound_kind == AUDIOSRC_SOURCE)
      while (a + 1 < static_cast<int>(sound->entries.size()) && sound->entries[a].time_ms < u.video_start_ms) ++a;
    u.audio_start = a;
    u.audio_end = static_cast<int>(sound->entries.size());
    u.audio_start_ms = sound->entries[a].time_ms;
  }
  return g_unit_count++;
}

// The views hold pointers into the vectors of `src` and `mp3`: both must outlive the views, and
// their entries must not grow or be replaced meanwhile. Without sound the audio view stays as
// constructed.
slot_views views_of(int unit, const source_file& src, const source_file* mp3) {
  const unit_rec& u = g_unit_table[unit];
  slot_views v;
  v.video.video = src.video.entries.data();
  v.video.video_count = static_cast<int>(src.video.entries.size());
  v.video.avc_config = src.video.avc_config.data();
  v.video.avc_config_len = static_cast<int>(src.video.avc_config.size());
  v.video.sel_start = u.video_start;
  v.video.sel_end = u.video_end;
  const aidx_file* a = u.sound_kind == AUDIOSRC_SOURCE ? &src.audio
                       : u.sound_kind == AUDIOSRC_MP3  ? &mp3->audio
                                                       : nullptr;
  if (a) {
    v.audio.audio = a->entries.data();
    v.audio.audio_count = static_cast<int>(a->entries.size());
    v.audio.aac_config = a->aac_config.data();
    v.audio.aac_config_len = static_cast<int>(a->aac_config.size());
    v.audio.sel_start = u.audio_start;
  }
  return v;
}

// ---- the position window -------------------------------------------------------------------

namespace {

struct window_log {
  std::vector<int> positions;
  std::map<int, int> playback;
  std::vector<std::pair<UINT, LPARAM>> commands;
};
std::mutex g_logs_mutex;
// Keyed by window, as position_proc is a plain function with no object to write to. An entry
// appears with the window's first WM_EDITCMD, so the readers take a missing one as nothing
// received.
std::map<HWND, window_log> g_logs;

LRESULT CALLBACK position_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_EDITCMD) {
    std::lock_guard lock(g_logs_mutex);
    if (w == CMD_EDIT_POSITION) g_logs[hwnd].positions.push_back(static_cast<int>(l));
    if (w == CMD_EDIT_PLAYBACK) ++g_logs[hwnd].playback[static_cast<int>(l)];
    // Every code is kept here in order of arrival, including the two that are also sorted out
    // above.
    g_logs[hwnd].commands.emplace_back(static_cast<UINT>(w), l);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

}  // namespace

position_window::position_window() {
  hwnd_ = ui_test::make_window("zpositionlog", position_proc, WS_POPUP, RECT{0, 0, 10, 10});
}

position_window::~position_window() {
  {
    std::lock_guard lock(g_logs_mutex);
    // The log goes while the handle is still this window's own; Windows may give the same value to
    // a later window, which would then start with old entries.
    g_logs.erase(hwnd_);
  }
  DestroyWindow(hwnd_);
}

std::vector<int> position_window::positions() const {
  std::lock_guard lock(g_logs_mutex);
  auto it = g_logs.find(hwnd_);
  return it == g_logs.end() ? std::vector<int>{} : it->second.positions;
}

std::vector<std::pair<UINT, LPARAM>> position_window::commands() const {
  std::lock_guard lock(g_logs_mutex);
  auto it = g_logs.find(hwnd_);
  return it == g_logs.end() ? std::vector<std::pair<UINT, LPARAM>>{} : it->second.commands;
}

int position_window::playback_events(int which) const {
  std::lock_guard lock(g_logs_mutex);
  auto it = g_logs.find(hwnd_);
  // The lookup adds a zero count for a value not seen yet, so even this reader changes the map and
  // needs the lock.
  return it == g_logs.end() ? 0 : it->second.playback[which];
}

// ---- sound ----------------------------------------------------------------------------------

std::string expected_pcm(const unit_rec& unit, const source_file& sound, const playback_view& audio, int first,
                         int end) {
  std::string pcm;
  for (const std::string& p : packet_pcm(unit, sound, audio, first, end)) pcm += p;
  return pcm;
}

// One decoder takes all packets in turn, because an MP3 frame may use data from earlier ones; PCM
// for a run that starts at another packet can therefore differ at its beginning. It uses the
// global PCM block and g_playing, so no playback may run at the same time.
std::vector<std::string> packet_pcm(const unit_rec& unit, const source_file& sound, const playback_view& audio,
                                    int first, int end) {
  std::FILE* f = std::fopen(sound.path.c_str(), "rb");
  if (!f) return {};
  mpa_handle* mpa = nullptr;
  mpa_open(&mpa, 0, 0, 0, 1);
  sound_decoder d;
  d.kind = unit.sound_kind;
  d.format = media_sound_format(g_infile_table[unit.file_index].media_kind);
  d.channels = sound.record().channels;
  d.mpa = mpa;
  pcm_block_allocate(PCM_BLOCK_BYTES);
  const std::uint8_t playing = g_playing;
  g_playing = 1;
  std::vector<std::string> pcm;
  std::vector<unsigned char> packet;
  for (int i = first; i < end; ++i) {
    const aidx_entry_rec& e = audio.audio[i];
    // A packet that can't be read ends the run, and the result is then shorter than end - first.
    if (!read_packet(f, e.offset, e.length, packet, PACKET_LIMIT)) break;
    d.decode(packet.data(), e.length, e);
    // Copied at once, since the block is shared by all packets.
    pcm.emplace_back(reinterpret_cast<const char*>(g_pcm_block), g_pcm_block_len);
  }
  g_playing = playing;
  pcm_block_free();
  mpa_close(mpa);
  std::fclose(f);
  return pcm;
}

// Picture and sound times are each taken from their own start in the unit. With starts at 400 and
// 417 ms and a last picture at 1400, t is 1000: the packet at 1410 (993) is still fed, the one at
// 1436 (1019) is not. `last` must be at least 1.
int sound_end(const unit_rec& unit, const playback_view& video, const playback_view& audio, int last) {
  const int t = video.video[last - 1].time_ms - unit.video_start_ms;
  int i = unit.audio_start;
  while (i < audio.audio_count && audio.audio[i].time_ms - unit.audio_start_ms < t) ++i;
  return i;
}

// Messages are pumped instead of simply joining, because a SendMessage from the worker to a window
// of this thread returns only when this thread handles it; a bare join would lock both.
bool run_beside_ui(const std::function<void()>& work, int ms) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    work();
    done = true;
  });
  const bool ended = ui_test::pump_until([&] { return done.load(); }, ms);
  // Past the time limit the playback is told to stop and gets 20 more seconds of pumping to do so.
  // The result stays false even if it then ends. The join must come before the return, as the
  // worker uses locals of this function.
  if (!ended) g_playing = 0;
  ui_test::pump_until([&] { return done.load(); }, 20000);
  t.join();
  return ended;
}

// ---- H.264 with B-pictures ------------------------------------------------------------------------

const h264_profile H264_PROFILES[7] = {{"baseline", 0}, {"main", 0}, {"main", 2}, {"main", 3},
                                       {"high", 0},     {"high", 2}, {"high", 3}};

std::string h264_profile_name(const h264_profile& p) {
  return std::string(p.profile) + " with " + std::to_string(p.b_frames) + " B-pictures";
}

std::string h264_codecs(const h264_profile& p) {
  return std::string("-c:v libx264 -pix_fmt yuv420p -g 25 -profile:v ") + p.profile + " -bf " +
         std::to_string(p.b_frames) + " -c:a libmp3lame -ar 44100 -ac 2";
}

// In FLV the first byte of an H.264 packet is 1 for picture data and another value for the
// configuration or the end of the sequence. Numbers go up in entry order and other entries take
// none: configuration, picture, picture, end gives -1, 0, 1, -1.
std::vector<int> picture_places(const source_file& src) {
  const zarvtest::bytes bytes = zarvtest::read_file(src.path);
  std::vector<int> places;
  int pictures = 0;
  for (const vidx_entry_rec& e : src.video.entries) {
    const bool picture = e.offset >= 0 && static_cast<std::size_t>(e.offset) < bytes.size() && e.length > 4 &&
                         bytes[static_cast<std::size_t>(e.offset)] == 1;
    places.push_back(picture ? pictures++ : -1);
  }
  return places;
}

std::vector<std::vector<unsigned char>> reference_pictures(const std::string& path, int w, int h, const char* format,
                                                           int bytes_a_pixel) {
  const std::string raw = zarvtest::temp_path("reference_pictures.bgr");
  std::vector<std::vector<unsigned char>> out;
  // With passthrough ffmpeg neither repeats nor drops frames to even out the rate, so the list
  // index is the number of the decoded picture.
  if (!zarvtest::run_ffmpeg("-i '" + path + "' -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt " + format + " '" +
                            raw + "'"))
    return out;
  const zarvtest::bytes all = zarvtest::read_file(raw);
  const std::size_t size = static_cast<std::size_t>(w) * h * bytes_a_pixel;
  // A zero size would never advance, hence the check; an incomplete picture at the end is left
  // out.
  for (std::size_t at = 0; size > 0 && at + size <= all.size(); at += size)
    out.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + size));
  std::filesystem::remove(raw);
  return out;
}

namespace {

// YUY2 stores two pixels as Y U Y V, so the luma is every second byte: 10 128 20 128 gives 10 20.
std::vector<unsigned char> luma_of_yuy2(const unsigned char* yuy2, std::size_t bytes) {
  std::vector<unsigned char> luma(bytes / 2);
  for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = yuy2[2 * i];
  return luma;
}

}  // namespace

std::vector<std::vector<unsigned char>> reference_luma(const std::string& path, int w, int h) {
  std::vector<std::vector<unsigned char>> pictures = reference_pictures(path, w, h, "yuyv422", 2);
  for (auto& p : pictures) p = luma_of_yuy2(p.data(), p.size());
  return pictures;
}

// Goes through rgb24_to_yuy2 so that the conversion's own rounding is part of the expected luma
// too.
std::vector<unsigned char> as_presented(const std::vector<unsigned char>& bgr, int w, int h) {
  std::vector<unsigned char> yuy2(static_cast<std::size_t>(w) * h * 2);
  rgb24_to_yuy2(w, h, bgr.data(), yuy2.data(), 1);
  return luma_of_yuy2(yuy2.data(), yuy2.size());
}

// Pictures of different size, or empty ones, give 0 and so fail any floor. Equal ones would divide
// by zero and get 99 instead. If every byte is off by 1 the result is 10 log10(65025), about 48.1.
double picture_psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  if (sum == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * a.size() / sum);
}

namespace {

std::mutex g_presented_mutex;
std::vector<std::vector<unsigned char>> g_presented_pictures;

// Runs on the thread that presents. It keeps a copy of the luma, made before the lock is taken,
// and no pointer to the frame.
void keep_presented(const unsigned char* yuy2, int w, int h) {
  std::vector<unsigned char> luma = luma_of_yuy2(yuy2, static_cast<std::size_t>(w) * h * 2);
  std::lock_guard lock(g_presented_mutex);
  g_presented_pictures.push_back(std::move(luma));
}

}  // namespace

// There is one list and one observer for the process, so only one such object may live at a time:
// a second would clear the first one's pictures, and its end would stop the recording for both.
presented_pictures::presented_pictures() {
  std::lock_guard lock(g_presented_mutex);
  g_presented_pictures.clear();
  pvw_set_frame_observer(keep_presented);
}

presented_pictures::~presented_pictures() { pvw_set_frame_observer(nullptr); }

std::vector<std::vector<unsigned char>> presented_pictures::pictures() const {
  std::lock_guard lock(g_presented_mutex);
  return g_presented_pictures;
}

// ---- environment ------------------------------------------------------------------------------

void playback_environment::SetUp() {
  project_tables_init();
  g_infile_count = 0;
  g_playing = 0;
  // googletest calls TearDown even when one of these assertions ends SetUp early, so TearDown has
  // to cope with libraries or a window that were not set up.
  ASSERT_EQ(codec_load_zirezo(), 0);
  ASSERT_EQ(codec_load_zarvx264decode(), 0);
  waveout_test::use_recording_sink(true, 4.0);
  ASSERT_NE(preview_popup_create(), nullptr);
}

void playback_environment::TearDown() {
  g_playing = 0;
  preview_popup_destroy();
  waveout_test::use_recording_sink(false);
  // The effects are released while g_unit_count still tells how many units there are; zeroing it
  // first would skip them all.
  for (int u = 0; u < g_unit_count; ++u) unit_release_effects(g_unit_table[u]);
  g_unit_count = 0;
  g_infile_count = 0;
  codec_free_zirezo();
}

}  // namespace playback_test
