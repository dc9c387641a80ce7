// The project render of a 10-minute project (640 x 360, 25 fps, MP3 sound,
// the colours inverted over its first half) to FLV with metadata, against
// ffmpeg doing the same cut and transcode with the same filter in one
// encoder thread, at our encoder's quantiser (4) and key picture spacing
// (25), in the same run; each file's size and its pictures' luma PSNR
// against the source with the same filter, and the PSNR ffmpeg reaches
// when it too takes the pictures through 24 bits; then one minute of the
// project rendered to each output type.
//
// Usage: bench_render [seconds] [flv] (default 600; `flv`: the FLV render,
// its peer and their PSNR alone, for a profiler). Set QT_QPA_PLATFORM=offscreen
// and SDL_AUDIODRIVER=dummy to run without a display or sound card.
#include "engine/output_globals.h"
#include "engine/output_writer.h"
#include "engine/project_render.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "zarvtest/output_harness.h"

#include "../../../editor/engine/tests/playback_fixture.h"

#include "platform/winuser.h"
#include "bench_timing.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Runs the render on its own thread while this thread handles its messages.
int render_beside_ui(render_job& job) {
  int result = -2;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = render_project_run(job);
    done = true;
  });
  while (!done) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(1);
  }
  worker.join();
  return result;
}

struct output_case {
  const char* name;
  int mode, codec;
  const char* extension;
};

// Two units of the source: the first half with its colours inverted.
void two_units(const playback_test::source_file& src, int frames) {
  g_unit_count = 0;
  playback_test::add_unit(src, 0, 0, frames / 2);
  playback_test::add_unit(src, 1, frames / 2, frames - 1);
  unit_rec& first = g_unit_table[0];
  first.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
  first.veffects[0].kind = VEFFECT_INVERT;
  first.veffects[0].start_frame = 0;
  first.veffects[0].end_frame = frames / 2;
  first.veffects[0].w = 640;
  first.veffects[0].h = 360;
  first.veffect_count = 1;
}

double render_once(const output_case& c, const std::string& folder, int frames, const playback_test::source_file& src) {
  harness_job h;
  h.mode = c.mode;
  h.video_codec = c.codec;
  h.width = 640;
  h.height = 360;
  if (c.mode == OUTMODE_3GP) h.width = 352, h.height = 288;
  h.out_rate = c.mode == OUTMODE_3GP ? 8000 : 44100;
  h.out_channels = c.mode == OUTMODE_GIF ? 0 : c.mode == OUTMODE_3GP ? 1 : 2;
  h.through_table = true;
  const std::string final_path = folder + "/bench_" + c.name + c.extension;
  const std::string work = c.mode == OUTMODE_FLV ? folder + "/bench_" + c.name + ".dat" : final_path;
  Coutputwriter out;
  std::atomic<std::uint8_t> busy{0}, paused{0};
  render_job job;
  job.busy = &busy;
  job.paused = &paused;
  job.output = &out;
  job.out_name = final_path;
  job.player_folder = folder;
  const auto start = clock_type::now();
  if (harness_open(out, h, work) < 0) return -1;
  two_units(src, frames);
  const int result = render_beside_ui(job);
  const double s = seconds_since(start);
  return result == 0 ? s : -1;
}

// The project's invert effect turns each of a picture's red, green and
// blue bytes v into 255 - v; on studio-range YUV that is Y -> 251 - Y and
// U, V -> 256 - U, V, which lutyuv's negval gives. (ffmpeg's negate filter
// turns the codes themselves, Y -> 255 - Y: a picture 4 levels brighter.)
constexpr const char* INVERT_FILTER = "lutyuv=y=negval:u=negval:v=negval";

// The luma PSNR of a file's first `frames` pictures against the source's,
// with the source inverted over its first `half` seconds as the project
// does, picture by picture in order (the end card is not compared).
double luma_psnr(const std::string& file, const std::string& source, double half, int frames) {
  char command[1200];
  std::snprintf(command, sizeof command,
                "ffmpeg -hide_banner -nostdin -i '%s' -i '%s' -lavfi \"[0:v]trim=end_frame=%d,setpts=N/(25*TB)[ours];"
                "[1:v]trim=end_frame=%d,setpts=N/(25*TB),%s:enable='lt(t,%.3f)'[ref];[ours][ref]psnr\" "
                "-f null - 2>&1",
                file.c_str(), source.c_str(), frames, frames, INVERT_FILTER, half);
  const std::string out = zarvtest::capture(command);
  const std::size_t at = out.rfind("PSNR y:");
  return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + 7);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  if (!zarvtest::have_tool("ffmpeg")) {
    std::fprintf(stderr, "ffmpeg missing\n");
    return 1;
  }
  project_tables_init();
  harness_bind_libraries();
  codec_load_zarvx264decode();
  waveout_test::use_recording_sink(true, 1.0);
  zarvtest::temp_dir dir;
  playback_test::source_file src;
  std::printf("making a %d s 640 x 360 FLV with ffmpeg...\n", seconds);
  if (!playback_test::make_flv("bench_source.flv", "-c:v flv -q:v 5 -c:a libmp3lame -ar 44100 -ac 2 -b:a 128k", 640,
                               360, 25, seconds, src)) {
    std::fprintf(stderr, "the source could not be made\n");
    return 1;
  }
  const int frames = static_cast<int>(src.video.entries.size());
  const output_case flv{"flv", OUTMODE_FLV, 0, ".flv"};
  const double cpu_before = cpu_seconds(RUSAGE_SELF);
  const double ours = render_once(flv, dir.path(), frames, src);
  const double ours_cpu = cpu_seconds(RUSAGE_SELF) - cpu_before;
  // ffmpeg: the same cut (the last frame left out), the same filter over
  // the first half, H.263 (flv1) and MP3, one encoder thread; the metadata
  // it writes itself.
  const double half = seconds / 2.0;
  char args[600];
  std::snprintf(args, sizeof args,
                "-threads 1 -i '%s' -frames:v %d -vf \"%s:enable='lt(t,%.3f)'\" -c:v flv -q:v 4 -g 25 -c:a libmp3lame "
                "-b:a 128k "
                "-threads 1 -f flv '%s/peer.flv'",
                src.path.c_str(), frames - 1, INVERT_FILTER, half, dir.path().c_str());
  const double children_before = cpu_seconds(RUSAGE_CHILDREN);
  const auto start = clock_type::now();
  const bool peer_ok = zarvtest::run_ffmpeg(args);
  const double peer = seconds_since(start);
  const double peer_cpu = cpu_seconds(RUSAGE_CHILDREN) - children_before;
  std::printf("render %d s project to FLV with metadata: ours %.2f s, ffmpeg %.2f s%s, ours / ffmpeg %.2f\n", seconds,
              ours, peer, peer_ok ? "" : " (failed)", peer > 0 ? ours / peer : 0.0);
  // Ours encodes the pictures on a thread of its own beside the render's.
  std::printf("  processor time: ours %.2f s, ffmpeg %.2f s, ours / ffmpeg %.2f\n", ours_cpu, peer_cpu,
              peer_cpu > 0 ? ours_cpu / peer_cpu : 0.0);
  const std::string our_file = dir.path() + "/bench_flv.flv", peer_file = dir.path() + "/peer.flv";
  std::error_code size_error;
  std::printf("  ours %.2f MB, luma PSNR %.1f dB; ffmpeg %.2f MB, luma PSNR %.1f dB (same quantiser)\n",
              std::filesystem::file_size(our_file, size_error) / 1e6, luma_psnr(our_file, src.path, half, frames - 1),
              std::filesystem::file_size(peer_file, size_error) / 1e6,
              luma_psnr(peer_file, src.path, half, frames - 1));
  // What the 24-bit pictures cost by themselves: ffmpeg taking the source
  // through them as we do (studio range, rounded, chroma repeated over each
  // 2 x 2 block and averaged back) and inverting red, green and blue. Its
  // PSNR is the most ours can reach; below ffmpeg's it is the colours
  // outside 0 .. 255 that the pictures clip.
  char through[900];
  std::snprintf(through, sizeof through,
                "-threads 1 -i '%s' -frames:v %d -vf \"scale=flags=neighbor+accurate_rnd+full_chroma_int,format=bgr24,"
                "lutrgb=r=negval:g=negval:b=negval:enable='lt(t,%.3f)',scale=flags=area+accurate_rnd,format=yuv420p\" "
                "-c:v flv -q:v 4 -g 25 -an -threads 1 -f flv '%s/through_rgb.flv'",
                src.path.c_str(), frames - 1, half, dir.path().c_str());
  const std::string through_file = dir.path() + "/through_rgb.flv";
  if (zarvtest::run_ffmpeg(through))
    std::printf("  ffmpeg through 24-bit pictures as ours: luma PSNR %.1f dB\n",
                luma_psnr(through_file, src.path, half, frames - 1));

  if (argc > 2 && std::strcmp(argv[2], "flv") == 0) return 0;
  // One minute of the project to each output type.
  const int minute = std::min(frames, 25 * 60);
  const output_case types[] = {
      {"flv", OUTMODE_FLV, 0, ".flv"},
      {"swf", OUTMODE_SWF, 0, ".swf"},
      {"gif", OUTMODE_GIF, 0, ".gif"},
      {"avi_h263", OUTMODE_AVI, VCODEC_H263, ".avi"},
      {"avi_mpeg4", OUTMODE_AVI, VCODEC_MPEG4, ".avi"},
      {"avi_h264", OUTMODE_AVI, VCODEC_H264, ".avi"},
      {"mp4_h264", OUTMODE_MP4, VCODEC_H264, ".mp4"},
      {"3gp", OUTMODE_3GP, VCODEC_H263, ".3gp"},
      {"mpeg1", OUTMODE_MPEG1, 0, ".mpg"},
      {"mpeg2", OUTMODE_MPEG2, 0, ".mpg"},
      {"dvd", OUTMODE_DVD, 0, ".mpg"},
  };
  std::printf("one minute of the project to each output type:\n");
  for (const output_case& c : types) std::printf("  %-10s %.2f s\n", c.name, render_once(c, dir.path(), minute, src));
  return 0;
}
