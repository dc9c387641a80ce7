// Probes a one-hour FLV (Sorenson H.263 at 32 x 32 and 25 frames a second,
// MP3 sound at 44.1 kHz: about 90000 video and 138000 audio tags), made by
// ffmpeg on the first run and kept in the temporary folder. Reports the
// probe's CPU time and its growth of the peak resident memory against the
// file and index sizes, then the CPU time of ffprobe listing the same
// file's packets.
//
// Run from the programs' folder: bench_media_probe [flv path]
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/msgbox.h"
#include "project/codec_binding.h"
#include "project/media_probe.h"

namespace {

double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
    std::getline(status, key);
  }
  return 0;
}

std::string make_fixture(const std::string& path) {
  if (std::filesystem::exists(path)) return path;
  std::printf("making %s (about a minute)...\n", path.c_str());
  const std::string cmd =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x32:rate=25 -f lavfi -i sine=sample_rate=44100 "
      "-t 3600 -c:v flv -c:a libmp3lame -ar 44100 -ac 1 -b:a 32k -f flv '" +
      path + ".part' && mv '" + path + ".part' '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? path : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = make_fixture(argc > 1 ? argv[1] : "/tmp/zarv-bench-media-probe-1h.flv");
  if (path.empty()) {
    std::fprintf(stderr, "cannot make the fixture (ffmpeg missing?)\n");
    return 1;
  }
  // The decoder library (and the libraries under it) is loaded first, so
  // that the memory figure is the scan's and the index's.
  codec_load_sh263dec();
  const long peak_before = peak_kib();
  const double cpu_before = cpu_seconds(RUSAGE_SELF);
  infile_rec file{};
  const int result = media_analyse_file(path.c_str(), &file);
  const double cpu = cpu_seconds(RUSAGE_SELF) - cpu_before;
  const long peak_growth = peak_kib() - peak_before;
  const auto index_bytes =
      std::filesystem::file_size(file.video_index_path) + std::filesystem::file_size(file.audio_index_path);
  std::printf("probe: result %d, %d s, %.0f fps, %d audio entries\n", result, file.duration_s, file.frame_rate,
              file.frame_count - 1);
  std::printf("probe: %.3f s CPU; peak memory +%ld KiB for a %.1f MiB file and %.1f MiB of index files\n", cpu,
              peak_growth, double(file.file_size) / 1048576.0, double(index_bytes) / 1048576.0);
  std::filesystem::remove(file.video_index_path);
  std::filesystem::remove(file.audio_index_path);

  const double child_before = cpu_seconds(RUSAGE_CHILDREN);
  const std::string peer =
      "ffprobe -v error -show_entries packet=pos,size,dts,flags -of csv '" + path + "' > /dev/null";
  if (std::system(peer.c_str()) != 0) return 1;
  std::printf("ffprobe packet list: %.3f s CPU\n", cpu_seconds(RUSAGE_CHILDREN) - child_before);
  codec_free_sh263dec();
  return result == 0 ? 0 : 1;
}
