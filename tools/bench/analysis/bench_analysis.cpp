// A one-hour FLV (Sorenson H.263 at 640 x 360 and 25 frames a second, a
// key frame every 10 s, 44.1 kHz stereo MP3), made by ffmpeg on the first
// run and kept in the temporary folder (the same file as the thumbnail
// benchmark's). It is probed into its first-form index files, then
// analysed once as the analysis window does it: wall time and the growth of
// the process's peak memory. The peer, in the same run, is ffmpeg decoding
// the whole file once (`ffmpeg -i x -f null -`): wall time and its peak
// memory.
//
// Run from the programs' folder: bench_analysis [flv path]
#include "app/analysis_jobs.h"
#include "project/codec_binding.h"
#include "project/index_files.h"
#include "project/media_probe.h"

#include "bench_one_hour_flv.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t) { return std::chrono::duration<double>(clock_type::now() - t).count(); }

double peak_mib(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Counts what the analysis shows, as the window would.
struct counting_report : analysis_report {
  int steps = 0;
  void bars(int, int) override { ++steps; }
  void refused(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string path = bench_one_hour_flv(argc > 1 ? argv[1] : BENCH_ONE_HOUR_FLV);
  if (path.empty() || codec_load_zirezo() < 0) {
    std::fprintf(stderr, "cannot make the fixture or bind the libraries\n");
    return 1;
  }
  infile_rec file{};
  if (media_analyse_file(path.c_str(), &file) < 0) return 1;

  analysis_job job;
  job.job_kind = file.media_kind;
  job.source_path = path;
  job.video_index_path = file.video_index_path;
  job.audio_index_path = file.audio_index_path;
  job.video_codec = (file.media_kind - 4000) / 256;
  job.sample_rate = int(file.sample_rate);
  job.channels = file.channels;
  std::atomic<std::uint8_t> stop{0};
  counting_report report;
  const double peak_before = peak_mib(RUSAGE_SELF);
  const auto t = clock_type::now();
  const int result = flv_analysis_run(job, stop, report);
  const double ours = seconds_since(t);
  const double ours_peak = peak_mib(RUSAGE_SELF) - peak_before;

  const auto p = clock_type::now();
  const std::string cmd = "ffmpeg -nostdin -loglevel error -i '" + path + "' -f null -";
  const bool peer_ok = std::system(cmd.c_str()) == 0;
  const double peer = seconds_since(p);

  vidx_file video;
  aidx_file audio;
  vidx_read(file.video_index_path, false, video);
  aidx_read(file.audio_index_path, audio);
  int thumbs = 0;
  for (const vidx_entry_rec& e : video.entries) thumbs += e.thumb_len > 0;
  std::printf("analysis: result %d, %zu frames (%d thumbnails), %zu sound packets: %.2f s, peak +%.1f MiB\n", result,
              video.entries.size(), thumbs, audio.entries.size(), ours, ours_peak);
  std::printf("ffmpeg -i x -f null -: %s %.2f s, peak %.1f MiB\n", peer_ok ? "" : "(failed)", peer,
              peak_mib(RUSAGE_CHILDREN));
  std::filesystem::remove(file.video_index_path);
  std::filesystem::remove(file.audio_index_path);
  return 0;
}
