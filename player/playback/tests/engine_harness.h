// A stand-in for the player's main window, so that the engines run to
// their end in a test: a hidden owner window with the seek slider, the two
// volume sliders and the status line the engines talk to, a video window
// for the engines that show pictures through the player's own output, and
// the sound device replaced by the recording sink. The libraries the main
// window binds at start (zarvsplitter, zarvaudiofx) are bound here.
#pragma once

#include "playback/engines.h"
#include "shared/player_file.h"

#include "platform/winuser.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine_test {

using bytes = std::vector<std::uint8_t>;

class harness {
public:
  // The sink plays `speed` times faster than real time.
  explicit harness(double speed = 8.0);
  ~harness();
  harness(const harness&) = delete;
  harness& operator=(const harness&) = delete;

  // Makes the file the one to play: its record in the list at index 0 (the
  // probe's, or `record` as given) and its path in g_play_path. The probe's
  // result.
  int select(const std::string& path);
  void select(const std::string& path, const player_file_rec& record);

  // Starts the engine as the dispatcher does (the playback running from
  // before the thread starts) and returns at once.
  void start(engine_thread_proc engine);
  // Pumps until the engine thread has ended (false after `ms`, the
  // playback then being stopped and joined). A thread that ended and left
  // the playback running fails the test: the main window would refuse
  // every later play request.
  bool wait_end(int ms = 60000);
  // start, then wait_end; the sound that reached the device.
  bytes play(engine_thread_proc engine);
  // Pumps until `done` or the time is up.
  bool pump_until(const std::function<bool()>& done, int ms = 20000);
  // Pumps until `count` has stood still for 150 ms (what a pause lets
  // through drains first).
  void settle(const std::function<long()>& count);

  // Plays with a seek to `request` once three pictures are shown (asked
  // for while paused); the pictures shown from the seek to the end.
  long pictures_with_seek(engine_thread_proc engine, unsigned request);

  // Plays with one pause once `pause_after` bytes reached the device: what
  // the device was given before the pause drains (up to 3 s), then the
  // sound must stand still for 300 ms; then resumed to the end. played: what reached
  // the device since the start.
  struct paused_run {
    bytes played;
    std::size_t held = 0;  // what had reached the device during the pause
    bool stood_still = false;
    bool reached_pause = false;
  };
  paused_run play_with_pause(engine_thread_proc engine, std::size_t pause_after);

  // What reached the sound device since the harness (or the last clear).
  bytes played() const;
  void clear_played();
  // The status line's text; every position code 688 received.
  std::string status() const;
  const std::vector<int>& positions() const { return positions_; }
  // The sound the device had played (bytes) when each position came.
  const std::vector<std::int64_t>& positions_heard() const { return positions_heard_; }
  // The seek slider's position and range maximum.
  int slider_pos() const;
  int slider_max() const;

  HWND owner() const { return owner_; }
  HWND video_window() const { return video_; }

private:
  static LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  HWND owner_ = nullptr;
  HWND video_ = nullptr;
  std::atomic<BYTE> video_shown_{0};
  std::vector<int> positions_;
  std::vector<std::int64_t> positions_heard_;
  std::size_t played_before_ = 0;
};

// A reference decode by ffmpeg: 16-bit interleaved PCM of the first audio
// stream, at its own rate and channel count unless given.
// `format`: "s16le", or "u8" for 8-bit sound.
// `input_args` go before the input (decoder options).
bytes ffmpeg_pcm(const std::string& path, const std::string& extra_args = "", const std::string& format = "s16le",
                 const std::string& input_args = "");
// The file made by ffmpeg in the test's temporary folder from `args`
// (inputs and options, before the output name); "" on failure.
std::string make_media(const std::string& name, const std::string& args);

// The data of the first video tag of an FLV file, after its 1-byte header.
bytes flv_first_video_payload(const std::string& path);

// A picture as R, G, B bytes, rows top first.
struct captured {
  int width = 0, height = 0;
  bytes rgb;
};
// The client area of a window as the screen shows it.
captured capture_client(HWND window);
// Frame `index` (display order, from 0) of the file's first video stream,
// scaled to width x height by ffmpeg.
captured ffmpeg_frame(const std::string& path, int index, int width, int height);
// Peak signal-to-noise ratio in dB of two pictures of one size, leaving
// out the top `skip_rows` rows (where the engines write their caption),
// of the means of `block` x `block` pixels (1: every pixel).
double psnr(const captured& a, const captured& b, int skip_rows = 0, int block = 1);

// Sample differences of two 16-bit streams over their common length.
struct pcm_difference {
  double max_abs = 0;
  double rms = 0;
  std::size_t compared = 0;
};
pcm_difference compare_pcm(const bytes& ours, const bytes& reference);
// The shift (in bytes, whole sample frames, either way up to max_shift)
// that best lines the start of `ours` up with `reference`, and the
// differences there.
struct alignment {
  long shift = 0;  // ours[i] compares with reference[i + shift]
  pcm_difference difference;
};
alignment align_pcm(const bytes& ours, const bytes& reference, int channels, long max_shift);

}  // namespace engine_test
