// The player's engines against ffplay and ffmpeg: how long from the start
// of a playback to its first sound at the device and its first picture
// (MP3, FLV, MPEG-2 program stream; the aim is under 100 ms), and the CPU
// time a second of playback takes (720 x 576 MPEG-2 program stream, 640 x
// 360 FLV and MPEG-4 AVI), with ffplay showing the pictures (on SDL's dummy
// video driver, as ours draw into an offscreen window), `ffplay -nodisp`
// (sound alone) and `ffmpeg -re` playing the same files in the same run,
// pinned to the same cores as this process, the peers' turns after ours.
// The sound goes to the recording sink at real-time pace.
//
// Run from the build's bin folder (the engines load their libraries from
// the program's folder): bench_player [seconds of the CPU runs, default 8]
// [mpg|flv|avi|DIVX avi as b: that file's CPU run alone, without peers
// (for a profiler)].
#include "shared/command_codes.h"
#include "shared/player_bindings.h"
#include "shared/resource.h"
#include "engine_stand_in.h"
#include "playback/engines.h"
#include "shared/player_file.h"
#include "shared/playback_state.h"
#include "video/video_output.h"

#include "platform/commctrl.h"
#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/winuser.h"

#include <sys/resource.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using clock_type = std::chrono::steady_clock;

std::string g_dir;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool make(const std::string& name, const std::string& args) {
  const std::string cmd = "ffmpeg -nostdin -loglevel error -y " + args + " \"" + g_dir + "/" + name + "\"";
  return std::system(cmd.c_str()) == 0;
}

// One message at a time: an engine sends to the stand-in all along.
bool pump() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}

// Waits, serving the windows, until `done` or `ms` have passed.
bool pump_until(const std::function<bool()>& done, int ms) {
  const auto start = clock_type::now();
  while (!done()) {
    if (ms_since(start) > ms) return false;
    if (!pump()) Sleep(1);
  }
  return true;
}

// The stand-in for the main window (engine_stand_in) has painted, as the
// main window has (its fonts loaded) long before a file plays.
void warm_up() {
  HWND video = video_output_window();
  ShowWindow(g_player_hwnd, SW_SHOW);
  SetWindowTextA(GetDlgItem(g_player_hwnd, IDC_PLAYER_STATUS), "预热");
  SetWindowTextA(video, "预热");
  ShowWindow(video, SW_SHOW);
  pump_until([] { return false; }, 500);
  ShowWindow(video, SW_HIDE);
}

struct latency {
  double sound_ms = -1, picture_ms = -1;
};

// Starts the engine on the file and measures its first sound and picture.
latency start_latency(const std::string& file, engine_thread_proc engine, bool pictures_by_library) {
  latency l;
  player_file_rec rec{};
  if (probe_media_file(file.c_str(), &rec) != 0) return l;
  g_file_table[0] = rec;
  g_play_index = 0;
  std::snprintf(g_play_path, sizeof g_play_path, "%s", file.c_str());
  waveout_test::use_recording_sink(true, 1.0);
  const long frames_before = video_frames_presented();
  const auto start = clock_type::now();
  engine_thread_start(engine, g_player_hwnd);
  pump_until(
      [&] {
        if (l.sound_ms < 0 && !waveout_test::played().empty()) l.sound_ms = ms_since(start);
        const bool picture = pictures_by_library ? g_zarvpsvideo.module != nullptr && g_zarvpsvideo.mpeg_getpicnum() > 0
                                                 : video_frames_presented() > frames_before;
        if (l.picture_ms < 0 && picture) l.picture_ms = ms_since(start);
        return l.sound_ms >= 0 && l.picture_ms >= 0;
      },
      3000);
  g_play_running = 0;
  engine_thread_join();
  waveout_test::use_recording_sink(false);
  return l;
}

// CPU seconds a second of playback takes: this process, and a peer.
double engine_cpu(const std::string& file, engine_thread_proc engine, int seconds) {
  player_file_rec rec{};
  if (probe_media_file(file.c_str(), &rec) != 0) return -1;
  g_file_table[0] = rec;
  std::snprintf(g_play_path, sizeof g_play_path, "%s", file.c_str());
  waveout_test::use_recording_sink(true, 1.0);
  const double cpu = cpu_seconds(RUSAGE_SELF);
  const auto start = clock_type::now();
  engine_thread_start(engine, g_player_hwnd);
  pump_until([] { return false; }, seconds * 1000);
  g_play_running = 0;
  engine_thread_join();
  const double used = cpu_seconds(RUSAGE_SELF) - cpu, wall = ms_since(start) / 1000;
  waveout_test::use_recording_sink(false);
  return used / wall;
}

double peer_cpu(const std::string& command, int seconds) {
  const double before = cpu_seconds(RUSAGE_CHILDREN);
  const auto start = clock_type::now();
  const std::string cmd =
      "SDL_AUDIODRIVER=dummy timeout " + std::to_string(seconds) + " " + command + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) < 0) return -1;
  return (cpu_seconds(RUSAGE_CHILDREN) - before) / (ms_since(start) / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 8;
  g_dir = (std::filesystem::temp_directory_path() / ("zarv_player_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_dir);
  const std::string sound = "-f lavfi -i \"aevalsrc=0.4*sin(2*PI*440*t)|0.4*sin(2*PI*550*t):s=44100:d=12\" ";
  if (!make("a.mp3", sound + "-c:a libmp3lame -b:a 128k") ||
      !make("a.flv", "-f lavfi -i testsrc=size=640x360:rate=25:duration=12 " + sound +
                         "-c:v flv -b:v 1200k -c:a libmp3lame -b:a 128k -f flv") ||
      !make("a.mpg", "-f lavfi -i testsrc=size=720x576:rate=25:duration=12 " + sound +
                         "-c:v mpeg2video -b:v 6000k -c:a mp2 -b:a 224k -f vob") ||
      !make("a.avi", "-f lavfi -i testsrc=size=640x360:rate=25:duration=12 " + sound +
                         "-c:v mpeg4 -vtag XVID -b:v 1200k -c:a libmp3lame -b:a 128k -f avi") ||
      !make("b.avi", "-f lavfi -i testsrc=size=640x360:rate=25:duration=12 " + sound +
                         "-c:v mpeg4 -vtag DIVX -b:v 1200k -c:a libmp3lame -b:a 128k -f avi")) {
    std::puts("ffmpeg could not make the files");
    return 1;
  }
  if (!engine_stand_in::start(1.0)) return 1;
  warm_up();
  std::string alone = argc > 2 ? std::string("a.") + argv[2] : "";
  if (alone == "a.b") alone = "b.avi";

  if (alone.empty()) std::puts("start of playback to its first sound and first picture (aim: under 100 ms)");
  const struct {
    const char* what;
    const char* file;
    engine_thread_proc engine;
    bool library_pictures;
  } starts[] = {{"MP3", "a.mp3", mp3_play_thread, false},
                {"FLV 640x360", "a.flv", flv_play_thread, false},
                {"MPEG-2 PS 720x576", "a.mpg", mpeg_play_thread, true}};
  for (const auto& s : starts) {
    if (!alone.empty()) break;
    const latency l = start_latency(g_dir + "/" + s.file, s.engine, s.library_pictures);
    if (std::string(s.file) == "a.mp3")
      std::printf("  %-20s first sound %7.1f ms\n", s.what, l.sound_ms);
    else
      std::printf("  %-20s first sound %7.1f ms   first picture %7.1f ms\n", s.what, l.sound_ms, l.picture_ms);
  }

  std::printf("CPU seconds per second of playback (%d s runs)\n", seconds);
  const struct {
    const char* what;
    const char* file;
    engine_thread_proc engine;
  } loads[] = {{"MPEG-2 PS 720x576", "a.mpg", mpeg_play_thread},
               {"FLV 640x360", "a.flv", flv_play_thread},
               {"MPEG-4 AVI 640x360", "a.avi", avi_play_thread},  // XVID: xvidcore decodes
               {"MPEG-4 AVI DIVX", "b.avi", avi_play_thread}};    // DIVX: zarvm4v's own decoder
  for (const auto& c : loads) {
    const std::string file = g_dir + "/" + c.file;
    if (!alone.empty() && alone != c.file) continue;
    const double ours = engine_cpu(file, c.engine, seconds);
    if (!alone.empty()) {
      std::printf("  %-20s zarvviewer %.3f\n", c.what, ours);
      continue;
    }
    const double shown =
        peer_cpu("env SDL_VIDEODRIVER=dummy ffplay -autoexit -loglevel quiet \"" + file + "\"", seconds);
    const double ffplay = peer_cpu("ffplay -nodisp -autoexit -loglevel quiet \"" + file + "\"", seconds);
    const double ffmpeg = peer_cpu("ffmpeg -nostdin -re -i \"" + file + "\" -f null -", seconds);
    std::printf("  %-20s zarvviewer %.3f   ffplay %.3f (ours / ffplay %.2f)   ffplay -nodisp %.3f   ffmpeg -re %.3f\n",
                c.what, ours, shown, ours / shown, ffplay, ffmpeg);
  }
  std::filesystem::remove_all(g_dir);
  return 0;
}
