// Decodes a 10-minute 5.1 AC-3 stream (448 kbit/s, 48 kHz) to 16-bit
// stereo with zarva52 and with liba52 (its own stereo downmix, dynamic
// range off), in alternating pairs on one thread, and prints each pair's
// times and ratio and the median ratio. Without an argument ffmpeg makes
// the stream first.
//   bench_a52 [stream.ac3] [pairs]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <a52dec/a52.h>
}

#include "zarva52.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

namespace {

using bytes = std::vector<unsigned char>;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Cuts the stream at its sync words, taking each frame's size from its header. At 448 kbit/s and
// 48 kHz a frame lasts 1536 / 48000 s = 32 ms and takes 1792 bytes. There is no search for a later
// sync word: the first place that does not start a frame ends the list.
std::vector<bytes> split_frames(const bytes& s) {
  std::vector<bytes> frames;
  std::size_t pos = 0;
  while (pos + 6 <= s.size() && s[pos] == 0x0B && s[pos + 1] == 0x77) {
    int flags = 0, rate = 0, bitrate = 0;
    const int size = a52_syncinfo(const_cast<unsigned char*>(&s[pos]), &flags, &rate, &bitrate);
    // A frame cut off by the end of the file is dropped.
    if (size <= 0 || pos + static_cast<std::size_t>(size) > s.size()) break;
    frames.emplace_back(s.begin() + static_cast<long>(pos), s.begin() + static_cast<long>(pos) + size);
    pos += static_cast<std::size_t>(size);
  }
  return frames;
}

// Times the decoding alone; the buffer and the decoder are set up before the clock starts. Each
// frame overwrites the last one's PCM, and `out_bytes` is added to, so the caller starts it at
// zero.
double run_zarva52(const std::vector<bytes>& frames, long& out_bytes) {
  std::vector<unsigned char> pcm(50000);
  ac3buf_init(0, 1);
  const auto t0 = clock_type::now();
  for (const bytes& f : frames) {
    int len = 0;
    ac3buf_readdata(f.data(), static_cast<int>(f.size()), pcm.data(), 50000, &len);
    out_bytes += len;
  }
  const double t = seconds_since(t0);
  ac3buf_close();
  return t;
}

// The frames are taken by value because a52_frame wants a writable buffer; the copy is made before
// the clock starts and costs no measured time.
double run_liba52(std::vector<bytes> frames, long& out_bytes) {
  a52_state_t* state = a52_init(0);
  a52_dynrng(state, nullptr, nullptr);
  std::vector<short> pcm(512);
  const auto t0 = clock_type::now();
  for (bytes& f : frames) {
    // a52_frame writes to both `flags` and `level`, so they are set anew for each frame. The level
    // scales the samples to about the 16-bit range.
    int flags = A52_STEREO;
    sample_t level = 32000;
    // A frame that fails adds no bytes, which shows in the byte counts printed for the pair.
    if (a52_frame(state, f.data(), &flags, &level, 0) != 0) continue;
    // Six blocks of 256 samples make the 1536 samples of a frame, or 6 * 1024 = 6144 bytes of
    // stereo.
    for (int blk = 0; blk < 6; ++blk) {
      if (a52_block(state) != 0) break;
      const sample_t* s = a52_samples(state);
      for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 2; ++c) {
          // Each block holds 256 left samples and then 256 right ones, while the output
          // interleaves them: i = 3, c = 1 reads s[259] and writes pcm[7]. Clamping comes before
          // the cast, which is undefined for values that do not fit a short.
          const float v = s[256 * c + i];
          pcm[2 * i + c] = static_cast<short>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
      out_bytes += 1024;
    }
  }
  const double t = seconds_since(t0);
  a52_free(state);
  return t;
}

std::string make_stream() {
  // One expression for each of the six channels, over 600 seconds, or about 18750 frames. main
  // takes an empty path as a failure.
  return zarvtest::ffmpeg_make(
      "surround.ac3",
      "-f lavfi -i \"aevalsrc=exprs="
      "0.5*sin(2*PI*440*t)|0.4*sin(2*PI*(200+20*t)*t)|0.3*sin(2*PI*1000*t)|0.2*(random(0)-0.5)|"
      "0.3*sin(2*PI*3500*t)|0.5*sin(2*PI*60*t):s=48000:d=600:c=5.1\" -c:a ac3 -b:a 448k -f ac3");
}

// Sorts its own copy, so the caller's order stays. An even count averages the middle two: 1, 2, 3,
// 4 gives 2.5. The list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : make_stream();
  // Text that is no number reads as 0 and is raised to 1, so the medians have at least one value.
  const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (path.empty()) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  const bytes stream = zarvtest::read_file(path);
  const std::vector<bytes> frames = split_frames(stream);
  if (frames.empty()) {
    std::fprintf(stderr, "%s holds no AC-3 frames\n", path.c_str());
    return 1;
  }
  int flags = 0, rate = 0, bitrate = 0;
  a52_syncinfo(const_cast<unsigned char*>(frames[0].data()), &flags, &rate, &bitrate);
  // The first frame's sample rate is taken for the whole stream: 18750 frames * 1536 / 48000 = 600
  // s.
  const double audio_seconds = frames.size() * 1536.0 / rate;
  std::printf("AC-3 at %d kbit/s, %.0f s of audio, %zu frames, %d pairs\n", bitrate / 1000, audio_seconds,
              frames.size(), pairs);

  std::vector<double> ours_times, ref_times, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    long ours_bytes = 0, ref_bytes = 0;
    // The order alternates, so that neither decoder always runs first.
    double ours = 0, ref = 0;
    if (pair % 2 == 0) {
      ours = run_zarva52(frames, ours_bytes);
      ref = run_liba52(frames, ref_bytes);
    } else {
      ref = run_liba52(frames, ref_bytes);
      ours = run_zarva52(frames, ours_bytes);
    }
    ours_times.push_back(ours);
    ref_times.push_back(ref);
    // Below 1 means that zarva52 was faster: 1.5 s against 2.0 s gives 0.75.
    ratios.push_back(ours / ref);
    std::printf("pair %d: zarva52 %.3f s, liba52 %.3f s, ratio %.2f (%ld / %ld bytes of PCM)\n", pair + 1, ours, ref,
                ours / ref, ours_bytes, ref_bytes);
  }
  std::printf("median: zarva52 %.3f s (%.0fx real time), liba52 %.3f s (%.0fx real time)\n", median(ours_times),
              audio_seconds / median(ours_times), median(ref_times), audio_seconds / median(ref_times));
  // The median of the ratios, not the ratio of the medians: the two runs of a pair are neighbours
  // in time, so a slow spell of the machine tends to touch both.
  std::printf("zarva52 / liba52 time, median of the pairs: %.2f\n", median(ratios));
  return 0;
}
