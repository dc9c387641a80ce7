/*
 * Runs a playback engine on its own thread against hidden windows and a recording sound sink, and
 * measures what comes out. The harness sets up the globals the engines read, select fills in the
 * file to play, and start launches the thread. While a test waits, messages are pumped on its
 * thread, which owns the windows, so the engine's sends to them are answered. The recording is
 * only added to, so each run is cut out by the length noted before it. The free functions make
 * reference sound and pictures with ffmpeg and compare them with the captured ones.
 */
#include "engine_harness.h"

#include "shared/command_codes.h"
#include "shared/player_bindings.h"
#include "shared/resource.h"
#include "playback/pcm_queue.h"
#include "shared/playback_state.h"
#include "video/video_output.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/commctrl.h"
#include "platform/kernel.h"
#include "platform/mmsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine_test {
namespace {

// The window procedure is static and gets no object, so it finds the harness here. Only one
// harness can therefore be alive at a time.
harness* g_current = nullptr;

// Sliders without tick marks, as the player's skinned sliders draw them.
HWND child(HWND parent, const char* cls, int id, int x, int y, int w, int h) {
  // For a child window the menu argument carries the control's id, by which GetDlgItem finds it
  // later.
  return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | TBS_NOTICKS, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

LRESULT CALLBACK video_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

}  // namespace

LRESULT CALLBACK harness::owner_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PLAYERCMD && w == PLAYER_CMD_POSITION && g_current != nullptr) {
    g_current->positions_.push_back(int(l));
    // Pushed together with the position, so that equal indexes in the two lists belong to the same
    // message.
    g_current->positions_heard_.push_back(pcm_queue_heard());
    return 0;
  }
  // A stop asked of the main window (the filter-graph path asks for it)
  // ends the playback as the main window's stop handler does.
  if (msg == WM_PLAYERCMD && w == PLAYER_CMD_STOP) {
    g_play_running = 0;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

harness::harness(double speed) {
  g_current = this;
  waveout_test::use_recording_sink(true, speed);
  // Marks where this harness begins, so that played() leaves out whatever the recording already
  // holds.
  played_before_ = waveout_test::played().size();
  owner_ = ui_test::make_window("zarv_engine_owner", owner_proc, WS_POPUP, RECT{0, 0, 400, 120});
  HWND seek = child(owner_, TRACKBAR_CLASS, IDC_PLAYER_SEEK, 8, 40, 300, 20);
  SendMessageA(seek, TBM_SETRANGEMAX, TRUE, 100);
  for (int id : {IDC_PLAYER_LEFT_VOLUME, IDC_PLAYER_RIGHT_VOLUME}) {
    // Full volume: the device then plays the samples unchanged.
    HWND volume = child(owner_, TRACKBAR_CLASS, id, 300, id == IDC_PLAYER_LEFT_VOLUME ? 8 : 24, 60, 14);
    SendMessageA(volume, TBM_SETRANGEMAX, TRUE, 65535);
    SendMessageA(volume, TBM_SETPOS, TRUE, 65535);
  }
  child(owner_, "STATIC", IDC_PLAYER_STATUS, 8, 70, 380, 16);
  g_player_hwnd = owner_;
  video_ = ui_test::make_window("zarv_engine_video", video_proc, WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                                RECT{0, 0, 200, 150}, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  video_output_attach(video_, &video_shown_);
  // The bindings outlast a harness, so a later one in the same process finds the module set and
  // skips the call.
  if (g_zarvsplitter.module == nullptr) bind_zarvsplitter();
  if (g_zarvaudiofx.module == nullptr && bind_zarvaudiofx() == 0) g_zarvaudiofx.zarvmix_begin();
  if (g_zarvx264decode.module == nullptr) bind_zarvx264decode();
  // These globals are shared by all tests in the process; an earlier one may have left a pause or
  // a seek behind.
  g_cmdline_file = 0;
  g_play_index = 0;
  g_play_running = 0;
  g_play_paused = 0;
  g_seek_request = 0;
  g_seek_dragging = 0;
}

// The engine must have ended before the windows go, since it sends to their controls. The video
// output is detached before its window and the video_shown_ member it was given disappear.
harness::~harness() {
  g_play_running = 0;
  engine_thread_join();
  video_output_attach(nullptr, nullptr);
  DestroyWindow(video_);
  DestroyWindow(owner_);
  g_player_hwnd = nullptr;
  waveout_test::use_recording_sink(false);
  g_current = nullptr;
}

int harness::select(const std::string& path) {
  player_file_rec rec{};
  const int result = probe_media_file(path.c_str(), &rec);
  // The record is entered even when the probe fails, so a test can still play a refused file.
  select(path, rec);
  return result;
}

void harness::select(const std::string& path, const player_file_rec& record) {
  g_file_table[0] = record;
  g_file_count = 1;
  g_play_index = 0;
  std::snprintf(g_play_path, sizeof g_play_path, "%s", path.c_str());
}

void harness::start(engine_thread_proc engine) {
  // Only the positions start afresh with each run; played() goes on adding up until clear_played.
  positions_.clear();
  positions_heard_.clear();
  g_play_pos = 0;
  engine_thread_start(engine, owner_);
}

bool harness::wait_end(int ms) {
  if (engine_thread_join(DWORD(ms))) {
    if (g_play_running != 0) ADD_FAILURE() << "the engine ended and left the playback running";
    g_play_running = 0;
    return true;
  }
  // Clearing the flag is what asks the engine to stop, so it comes before the second join.
  g_play_running = 0;
  engine_thread_join();
  return false;
}

bytes harness::play(engine_thread_proc engine) {
  const std::size_t before = waveout_test::played().size();
  start(engine);
  wait_end();
  const std::string all = waveout_test::played();
  // A run stopped at the time limit returns the sound that had arrived until then.
  return bytes(all.begin() + long(std::min(before, all.size())), all.end());
}

harness::paused_run harness::play_with_pause(engine_thread_proc engine, std::size_t pause_after) {
  paused_run run;
  const std::size_t before = waveout_test::played().size();
  const auto reached = [&] { return waveout_test::played().size() - before; };
  start(engine);
  // If the sound ends before pause_after bytes, this waits out its time limit and reached_pause
  // stays false; the other results then say nothing about a pause.
  run.reached_pause = pump_until([&] { return reached() > pause_after; });
  g_play_paused = 1;
  settle([&] { return long(reached()); });
  run.held = reached();
  pump_until([] { return false; }, 300);
  run.stood_still = reached() == run.held;
  g_play_paused = 0;
  wait_end();
  const std::string all = waveout_test::played();
  run.played = bytes(all.begin() + long(std::min(before, all.size())), all.end());
  return run;
}

// The engine keeps sending to the owner's controls while it plays: serve
// those one at a time, looking at the condition between them.
long harness::pictures_with_seek(engine_thread_proc engine, unsigned request) {
  const long before = video_frames_presented();
  start(engine);
  // On -1 the engine is still running; the destructor stops and joins it.
  if (!pump_until([&] { return video_frames_presented() - before >= 3; })) return -1;
  // Paused, the seek is served before the next picture when playing resumes.
  g_play_paused = 1;
  settle(video_frames_presented);
  const long shown_before = video_frames_presented();
  g_seek_request = request;
  g_play_paused = 0;
  wait_end();
  return video_frames_presented() - shown_before;
}

void harness::settle(const std::function<long()>& count) {
  // Up to 3 s: the device and the engine's last pass may lag on a busy machine.
  for (int tries = 0; tries < 20; ++tries) {
    const long now = count();
    // A condition that is never true makes a timed wait that still serves messages. A plain Sleep
    // would hold up an engine that is waiting for the owner window to answer, and the count would
    // stand still for the wrong reason.
    pump_until([] { return false; }, 150);
    if (count() == now) return;
  }
}

bool harness::pump_until(const std::function<bool()>& done, int ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - start > DWORD(ms)) return false;
    MSG msg;
    // The null window takes messages for all windows of this thread, and the call also delivers
    // what other threads have sent.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      Sleep(1);
    }
  }
  return true;
}

bytes harness::played() const {
  const std::string all = waveout_test::played();
  return bytes(all.begin() + long(std::min(played_before_, all.size())), all.end());
}

// Nothing is erased from the recording; only the mark moves up to its present end.
void harness::clear_played() { played_before_ = waveout_test::played().size(); }

std::string harness::status() const {
  char text[600] = {};
  GetWindowTextA(GetDlgItem(owner_, IDC_PLAYER_STATUS), text, sizeof text);
  return text;
}

int harness::slider_pos() const { return int(SendMessageA(GetDlgItem(owner_, IDC_PLAYER_SEEK), TBM_GETPOS, 0, 0)); }
int harness::slider_max() const {
  return int(SendMessageA(GetDlgItem(owner_, IDC_PLAYER_SEEK), TBM_GETRANGEMAX, 0, 0));
}

bytes ffmpeg_pcm(const std::string& path, const std::string& extra_args, const std::string& format,
                 const std::string& input_args) {
  const std::string out = zarvtest::temp_path("reference.raw");
  // The format names both the raw container and the codec: s16le gives pcm_s16le, u8 gives pcm_u8.
  // On failure the result is empty, so callers should check its size before comparing.
  if (!zarvtest::run_ffmpeg(input_args + " -i \"" + path + "\" -vn " + extra_args + " -f " + format + " -c:a pcm_" +
                            format + " \"" + out + "\""))
    return {};
  return zarvtest::read_file(out);
}

std::string make_media(const std::string& name, const std::string& args) { return zarvtest::ffmpeg_make(name, args); }

pcm_difference compare_pcm(const bytes& ours, const bytes& reference) {
  pcm_difference d;
  // Only whole samples of the common length count. With nothing in common both differences are 0,
  // as for equal streams, so compared tells the two apart.
  const std::size_t n = std::min(ours.size(), reference.size()) / 2;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The cast restores the sign: bytes 0xFF, 0xFF make 65535, then -1. The subtraction is done in
    // int, where even 32767 - -32768 fits.
    const int a = std::int16_t(ours[2 * i] | (ours[2 * i + 1] << 8));
    const int b = std::int16_t(reference[2 * i] | (reference[2 * i + 1] << 8));
    const double diff = std::abs(a - b);
    d.max_abs = std::max(d.max_abs, diff);
    sum += diff * diff;
  }
  d.compared = n;
  d.rms = n > 0 ? std::sqrt(sum / double(n)) : 0;
  return d;
}

}  // namespace engine_test

namespace engine_test {

bytes flv_first_video_payload(const std::string& path) {
  const bytes f = zarvtest::read_file(path);
  if (f.size() < 9) return {};
  // The header gives the offset of the tags, high byte first. From there on, at points to the
  // four-byte size of the previous tag, which stands before each tag.
  std::size_t at = std::size_t(f[5]) << 24 | std::size_t(f[6]) << 16 | std::size_t(f[7]) << 8 | f[8];
  while (at + 15 < f.size()) {
    const std::size_t size = std::size_t(f[at + 5]) << 16 | std::size_t(f[at + 6]) << 8 | f[at + 7];
    // Past those four bytes come an 11-byte tag header and the data. With at 9 and size 100, the
    // type is at 13, the data at 24 to 123, the result is bytes 25 to 123, and the next round
    // starts at 124. A tag cut off by the file's end is not returned.
    if (f[at + 4] == 9 && size > 1 && at + 15 + size <= f.size())
      return bytes(f.begin() + long(at + 16), f.begin() + long(at + 15 + size));
    at += 15 + size;
  }
  return {};
}

captured capture_client(HWND window) {
  const ui_test::picture whole = ui_test::capture(window);
  RECT outer{}, inner{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &inner);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  captured c;
  c.width = inner.right;
  c.height = inner.bottom;
  c.rgb.resize(std::size_t(c.width) * std::size_t(c.height) * 3);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // The capture includes the window's frame, so the client origin is taken relative to the
      // window's corner. With the window at (100, 100) and the client area at (108, 131), pixel
      // (0, 0) is read at (8, 31).
      const COLORREF p = whole.at(origin.x - outer.left + x, origin.y - outer.top + y);
      std::uint8_t* o = &c.rgb[(std::size_t(y) * c.width + x) * 3];
      o[0] = GetRValue(p);
      o[1] = GetGValue(p);
      o[2] = GetBValue(p);
    }
  return c;
}

captured ffmpeg_frame(const std::string& path, int index, int width, int height) {
  const std::string out = zarvtest::temp_path("frame.rgb");
  captured c;
  // The comma inside eq() is escaped because a bare one would end the select filter.
  if (!zarvtest::run_ffmpeg("-i \"" + path + "\" -vf \"select=eq(n\\," + std::to_string(index) +
                            "),scale=" + std::to_string(width) + ":" + std::to_string(height) +
                            ":flags=neighbor\" -vframes 1 -f rawvideo -pix_fmt rgb24 \"" + out + "\""))
    return c;
  c.rgb = zarvtest::read_file(out);
  // The size is set only when exactly one whole frame came out. Otherwise, as for an index past
  // the end, it stays 0 x 0 and psnr gives 0.
  if (c.rgb.size() == std::size_t(width) * std::size_t(height) * 3) {
    c.width = width;
    c.height = height;
  }
  return c;
}

double psnr(const captured& a, const captured& b, int skip_rows, int block) {
  // Pictures that cannot be compared score 0, so that a test for a minimum fails.
  if (a.width != b.width || a.height != b.height || a.width == 0 || a.height <= skip_rows || block < 1) return 0;
  double sum = 0;
  long count = 0;
  // Only whole blocks count: at width 100 and block 8, the last four columns are left out.
  for (int y = skip_rows; y + block <= a.height; y += block)
    for (int x = 0; x + block <= a.width; x += block)
      for (int c = 0; c < 3; ++c) {
        double ma = 0, mb = 0;
        for (int dy = 0; dy < block; ++dy)
          for (int dx = 0; dx < block; ++dx) {
            const std::size_t at = (std::size_t(y + dy) * a.width + x + dx) * 3 + c;
            ma += a.rgb[at];
            mb += b.rgb[at];
          }
        // Taking means first lets opposite errors within a block cancel, so scaling or dithering
        // noise weighs less than a wrong colour.
        const double d = (ma - mb) / (block * block);
        sum += d * d;
        ++count;
      }
  const double mse = count > 0 ? sum / double(count) : 0;
  // A difference of 5 everywhere gives an mse of 25 and about 34.2 dB; equal pictures get 99 in
  // place of infinity.
  return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

alignment align_pcm(const bytes& ours, const bytes& reference, int channels, long max_shift) {
  alignment best;
  bool first = true;
  const long frame = long(channels) * 2;
  // Whole frames keep left compared with left. The division rounds the start to a multiple of the
  // frame, so shift 0 is among those tried: max_shift 10 with 4-byte frames gives -8, -4, 0, 4, 8.
  for (long shift = -max_shift / frame * frame; shift <= max_shift; shift += frame) {
    const bytes& a = ours;
    // A positive shift skips the start of the reference, a negative one the start of ours: at
    // shift 8, ours[0] meets reference[8].
    const long from_a = shift < 0 ? -shift : 0, from_b = shift > 0 ? shift : 0;
    if (from_a >= long(a.size()) || from_b >= long(reference.size())) continue;
    // A quick look at the first second decides; the whole stream is compared at the best shift.
    const long span = std::min<long>({long(a.size()) - from_a, long(reference.size()) - from_b, 4096 * frame});
    // At most 4096 frames are compared for each shift, which bounds the cost of a wide search.
    const pcm_difference d = compare_pcm(bytes(a.begin() + from_a, a.begin() + from_a + span),
                                         bytes(reference.begin() + from_b, reference.begin() + from_b + span));
    // The default rms of 0 could never be beaten, hence the first flag. On a tie the earlier, more
    // negative shift stays.
    if (first || d.rms < best.difference.rms) {
      best.shift = shift;
      best.difference = d;
      first = false;
    }
  }
  const long from_a = best.shift < 0 ? -best.shift : 0, from_b = best.shift > 0 ? best.shift : 0;
  // If either stream is empty, no shift was tried and the result keeps compared at 0.
  if (from_a < long(ours.size()) && from_b < long(reference.size()))
    best.difference =
        compare_pcm(bytes(ours.begin() + from_a, ours.end()), bytes(reference.begin() + from_b, reference.end()));
  return best;
}

}  // namespace engine_test
