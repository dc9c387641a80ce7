// Time from the play command to the first picture presented in the preview
// window and to the first sound byte played by the sound card, for the file
// preview and the project preview of a 640 x 360, 25 fps FLV with MP3
// sound (aim: under 100 ms each), the median of several starts; against
// ffmpeg decoding the first picture and the first sound of the same file
// (process start included), measured in the same run.
//
// Usage: bench_preview [starts]. Set QT_QPA_PLATFORM=offscreen and
// SDL_AUDIODRIVER=dummy for the figures without a display or sound card.
#include "engine/file_preview.h"
#include "engine/output_globals.h"
#include "engine/preview_popup.h"
#include "engine/project_preview.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"

#include "../../../editor/engine/tests/playback_fixture.h"

#include "platform/mmsystem.h"
#include "platform/winuser.h"
#include "zarvtest/tools.h"

#include "bench_timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = bench_clock;

void pump_messages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

struct latency {
  std::vector<double> picture_ms, sound_ms;
};

// One start of `run` on its own thread, as the main dialog starts its job:
// the UI thread handles the thread's messages and watches the preview
// window and the sound card until both have something, then stops it.
void measure_start(const std::function<void()>& run, latency& out) {
  waveout_test::use_recording_sink(true, 1.0);
  std::atomic<bool> done{false};
  const auto start = clock_type::now();
  std::thread job([&] {
    run();
    done = true;
  });
  double picture = -1, sound = -1;
  while (!done && (picture < 0 || sound < 0) && ms_since(start) < 10000) {
    pump_messages();
    if (picture < 0 && g_preview_hwnd.load() != nullptr && pvw_frames_presented() > 0) picture = ms_since(start);
    if (sound < 0 && !waveout_test::played().empty()) sound = ms_since(start);
    Sleep(1);
  }
  g_playing = 0;
  while (!done) {
    pump_messages();
    Sleep(1);
  }
  job.join();
  pump_messages();
  waveout_test::use_recording_sink(false);
  if (picture >= 0) out.picture_ms.push_back(picture);
  if (sound >= 0) out.sound_ms.push_back(sound);
}

// ffmpeg's wall time to the first decoded picture or sound of the file.
double ffmpeg_first(const std::string& path, const char* stream) {
  const auto start = clock_type::now();
  const std::string command = "ffmpeg -v quiet -nostdin -i '" + path + "' " + stream + " -f null - >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  return ms_since(start);
}

void report(const char* what, const latency& l) {
  std::printf("%-28s first picture %7.1f ms   first sound byte %7.1f ms   (median of %zu)\n", what,
              median(l.picture_ms), median(l.sound_ms), l.picture_ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform_ui_start(argc, argv);
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  if (!zarvtest::have_tool("ffmpeg")) {
    std::fprintf(stderr, "ffmpeg is needed to make the file\n");
    return 1;
  }
  project_tables_init();
  if (codec_load_zirezo() != 0 || preview_popup_create() == nullptr) {
    std::fprintf(stderr, "the libraries or the preview window are missing\n");
    return 1;
  }
  playback_test::source_file clip;
  if (!playback_test::make_flv("bench_preview.flv", "-c:v flv -q:v 4 -c:a libmp3lame -ar 44100 -ac 2", 640, 360, 25,
                               10.0, clip)) {
    std::fprintf(stderr, "the file could not be made\n");
    return 1;
  }
  playback_test::add_unit(clip, 0, 0, 200);
  g_out_width = 640;
  g_out_height = 360;
  g_out_rate = 44100;
  g_out_channels = 2;

  std::atomic<std::uint8_t> busy{0}, paused{0};
  preview_job job;
  job.busy = &busy;
  job.paused = &paused;
  job.play_file = clip.file;
  latency file, project;
  for (int i = 0; i < starts; ++i) {
    measure_start([&] { preview_infile_run(job); }, file);
    measure_start([&] { preview_output_run(job); }, project);
  }
  std::vector<double> ff_picture, ff_sound;
  for (int i = 0; i < starts; ++i) {
    ff_picture.push_back(ffmpeg_first(clip.path, "-map 0:v -frames:v 1"));
    ff_sound.push_back(ffmpeg_first(clip.path, "-map 0:a -frames:a 1"));
  }
  std::printf("640x360 25 fps FLV (H.263, MP3 44100 Hz stereo), from the play command:\n");
  report("file preview", file);
  report("project preview", project);
  std::printf("%-28s first picture %7.1f ms   first sound frame %6.1f ms   (median of %d)\n",
              "ffmpeg (process included)", median(ff_picture), median(ff_sound), starts);
  preview_popup_destroy();
  codec_free_zirezo();
  return 0;
}
