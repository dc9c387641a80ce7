// Decodes one MPEG audio file with zarvlayer3 (mp3_play, 16 frames per
// call) and with libmpg123 on one thread, the two in turns (which goes
// first alternates), and prints the median times and the median of the
// per-turn ratios (times are the thread's processor time). Without an
// argument it makes a 10-minute 128 kbit/s stereo MP3 with sox and lame
// first.
//   layer3_bench [file.mp3] [turns]
#include "layer3/mp3_exports.h"
#include "mp3_frames.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>
#include <vector>

namespace {

// The processor time of this thread: on a machine shared with other work
// it varies far less than the wall clock, and both decoders run on this
// one thread.
double thread_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

double ours(const std::vector<mp3_frame_rec>& recs, size_t& pcm_bytes) {
  const int batch = 16;
  std::vector<unsigned char> pcm(batch * 4608 + 1);
  const double t0 = thread_seconds();
  mp3_init(0);
  mp3_open(0, &recs[0]);
  pcm_bytes = 0;
  for (size_t i = 0; i < recs.size(); i += batch) {
    int n = mp3_play(0, &recs[i], int(std::min<size_t>(batch, recs.size() - i)), pcm.data(), int(pcm.size()));
    if (n > 0) pcm_bytes += size_t(n);
  }
  mp3_close(0);
  return thread_seconds() - t0;
}

double reference(const std::vector<unsigned char>& file, size_t& pcm_bytes) {
  std::vector<unsigned char> pcm(1 << 16);
  const double t0 = thread_seconds();
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_open_feed(mh);
  pcm_bytes = 0;
  size_t done = 0;
  int ret = mpg123_decode(mh, file.data(), file.size(), pcm.data(), pcm.size(), &done);
  for (;;) {
    pcm_bytes += done;
    if (ret == MPG123_ERR || ret == MPG123_NEED_MORE) break;
    ret = mpg123_decode(mh, nullptr, 0, pcm.data(), pcm.size(), &done);
  }
  mpg123_delete(mh);
  return thread_seconds() - t0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "";
  const int turns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  if (path.empty()) {
    path = "/tmp/layer3_bench.mp3";
    const std::string make =
        "sox -R -n -r 44100 -c 2 /tmp/layer3_bench.wav synth 600 sine 200-8000 pinknoise gain -n -6 "
        "&& lame --quiet -b 128 /tmp/layer3_bench.wav " +
        path + " && rm -f /tmp/layer3_bench.wav";
    std::printf("making a 10-minute 128 kbit/s stereo MP3 ...\n");
    if (!zarvtest::run(make)) {
      std::fprintf(stderr, "could not make %s (sox and lame needed)\n", path.c_str());
      return 1;
    }
  }
  const auto file = zarvtest::read_file(path);
  const auto recs = mp3_frames(file);
  if (recs.empty()) {
    std::fprintf(stderr, "no MPEG audio frames in %s\n", path.c_str());
    return 1;
  }
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  std::vector<double> ours_times, ref_times, ratios;
  size_t ours_bytes = 0, ref_bytes = 0;
  for (int t = 0; t < turns; ++t) {
    double a, b;
    if (t % 2 == 0) {
      a = ours(recs, ours_bytes);
      b = reference(file, ref_bytes);
    } else {
      b = reference(file, ref_bytes);
      a = ours(recs, ours_bytes);
    }
    ours_times.push_back(a);
    ref_times.push_back(b);
    ratios.push_back(a / b);
  }
  const double seconds = double(ref_bytes) / (44100.0 * 4);
  const double t_ours = median(ours_times), t_ref = median(ref_times);
  std::printf("%s: %zu frames, %.1f s of sound, %d turns\n", path.c_str(), recs.size(), seconds, turns);
  std::printf("zarvlayer3: median %.3f s (%.0fx real time), %zu PCM bytes\n", t_ours, seconds / t_ours, ours_bytes);
  std::printf("libmpg123:  median %.3f s (%.0fx real time), %zu PCM bytes\n", t_ref, seconds / t_ref, ref_bytes);
  std::printf("zarvlayer3 / libmpg123: median ratio %.2f (per turn:", median(ratios));
  for (double r : ratios) std::printf(" %.2f", r);
  std::printf(")\n");
  return 0;
}
