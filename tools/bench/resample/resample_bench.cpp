// Converts the same 16-bit stereo input 44100 -> 48000 and 48000 -> 44100
// with zarvresample, libsoxr (HQ) and libsamplerate (sinc fastest and medium),
// and prints for each the time, the peak memory the conversion adds and the
// SNR of sines through it. Ours and libsoxr are timed in alternating rounds
// and compared by the median of their per-round ratio.
//
// Each timed run is a child process, so that its peak resident size belongs
// to that engine alone. Input is fed in the chunks the editor's audio sink
// uses (184320 bytes).
#include <soxr.h>
#include <samplerate.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "zarvresample/zarvpcmchange.h"

namespace {

constexpr int CHANNELS = 2;
constexpr std::size_t CHUNK_FRAMES = 184320 / 4;

// A converter fed chunk by chunk; converted frames are appended to out.
class engine {
public:
  virtual ~engine() = default;
  virtual void process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out) = 0;
};

class zarv_engine : public engine {
public:
  zarv_engine(double in_rate, double out_rate) {
    const int block = s_.pcm_init(out_rate / in_rate, 0, CHANNELS, 16);
    s_.pcm_setch(CHANNELS);
    s_.pcm_setbit(16);
    buf_.resize(8 * static_cast<std::size_t>(block));
  }
  ~zarv_engine() override { s_.pcm_close(); }
  void process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out) override {
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<std::int16_t*>(in));
    int len = static_cast<int>(frames * CHANNELS * 2);
    for (;;) {
      const int got = s_.pcm_change(bytes, len, buf_.data(), static_cast<int>(buf_.size()), true);
      if (got <= 0) break;
      const auto* made = reinterpret_cast<const std::int16_t*>(buf_.data());
      out.insert(out.end(), made, made + got / 2);
      len = 0;
    }
  }

private:
  Czarvpcmchange s_;
  std::vector<unsigned char> buf_;  // int16_t elements, so that the bytes may be read as samples
};

class soxr_engine : public engine {
public:
  soxr_engine(double in_rate, double out_rate) : ratio_(out_rate / in_rate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
    soxr_error_t err = nullptr;
    s_ = soxr_create(in_rate, out_rate, CHANNELS, &err, &io, &q, &rt);
    if (err) std::abort();
  }
  ~soxr_engine() override { soxr_delete(s_); }
  void process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out) override {
    buf_.resize((static_cast<std::size_t>(frames * ratio_) + 4096) * CHANNELS);
    while (frames > 0) {
      std::size_t used = 0, made = 0;
      soxr_process(s_, in, frames, &used, buf_.data(), buf_.size() / CHANNELS, &made);
      out.insert(out.end(), buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(made * CHANNELS));
      in += used * CHANNELS;
      frames -= used;
      if (used == 0 && made == 0) break;
    }
  }

private:
  double ratio_;
  soxr_t s_;
  std::vector<std::int16_t> buf_;
};

class src_engine : public engine {
public:
  src_engine(double in_rate, double out_rate, int type) : ratio_(out_rate / in_rate) {
    int err = 0;
    s_ = src_new(type, CHANNELS, &err);
    if (!s_) std::abort();
  }
  ~src_engine() override { src_delete(s_); }
  void process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out) override {
    fin_.resize(frames * CHANNELS);
    src_short_to_float_array(in, fin_.data(), static_cast<int>(fin_.size()));
    fout_.resize((static_cast<std::size_t>(frames * ratio_) + 4096) * CHANNELS);
    std::size_t pos = 0;
    while (pos < frames) {
      SRC_DATA d{};
      d.data_in = fin_.data() + pos * CHANNELS;
      d.input_frames = static_cast<long>(frames - pos);
      d.data_out = fout_.data();
      d.output_frames = static_cast<long>(fout_.size() / CHANNELS);
      d.src_ratio = ratio_;
      if (src_process(s_, &d) != 0) std::abort();
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(d.output_frames_gen) * CHANNELS);
      src_float_to_short_array(fout_.data(), out.data() + at, static_cast<int>(d.output_frames_gen * CHANNELS));
      pos += static_cast<std::size_t>(d.input_frames_used);
      if (d.input_frames_used == 0 && d.output_frames_gen == 0) break;
    }
  }

private:
  double ratio_;
  SRC_STATE* s_;
  std::vector<float> fin_, fout_;
  std::vector<std::int16_t> buf_;
};

enum class kind { zarv, soxr_hq, src_fastest, src_medium };
const char* const kind_names[] = {"zarvresample", "soxr HQ", "samplerate sinc fastest", "samplerate sinc medium"};

std::unique_ptr<engine> make_engine(kind k, double in_rate, double out_rate) {
  switch (k) {
    case kind::zarv: return std::make_unique<zarv_engine>(in_rate, out_rate);
    case kind::soxr_hq: return std::make_unique<soxr_engine>(in_rate, out_rate);
    case kind::src_fastest: return std::make_unique<src_engine>(in_rate, out_rate, SRC_SINC_FASTEST);
    case kind::src_medium: return std::make_unique<src_engine>(in_rate, out_rate, SRC_SINC_MEDIUM_QUALITY);
  }
  return nullptr;
}

// Programme-like input: a few drifting tones and some noise, below full scale.
std::vector<std::int16_t> make_input(double rate, double seconds) {
  const std::size_t frames = static_cast<std::size_t>(rate * seconds);
  std::vector<std::int16_t> v(frames * CHANNELS);
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 600.0f);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    const double base = 6000 * std::sin(2 * std::numbers::pi * 220 * t) +
                        4000 * std::sin(2 * std::numbers::pi * 1375 * t) +
                        2000 * std::sin(2 * std::numbers::pi * (5000 + 300 * std::sin(t)) * t);
    v[i * 2] = static_cast<std::int16_t>(base + noise(rng));
    v[i * 2 + 1] = static_cast<std::int16_t>(0.8 * base + noise(rng));
  }
  return v;
}

long vm_hwm_kb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// The processor time of this process: on a machine shared with other work
// it leaves out the time the conversion waited for a processor, which wall
// time would count against whichever engine was unlucky.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct timed_result {
  double seconds;
  long peak_kb;
  std::size_t frames_out;
};

// Runs one engine over the whole input in a child process.
timed_result timed_run(kind k, double in_rate, double out_rate, const std::vector<std::int16_t>& input) {
  int fd[2];
  if (pipe(fd) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // restart the peak at the current size
    const long before = vm_hwm_kb();
    const double start = cpu_seconds();
    timed_result r{};
    {
      auto e = make_engine(k, in_rate, out_rate);
      std::vector<std::int16_t> out;
      out.reserve(CHUNK_FRAMES * 3 * CHANNELS);
      const std::size_t frames = input.size() / CHANNELS;
      for (std::size_t pos = 0; pos < frames; pos += CHUNK_FRAMES) {
        const std::size_t n = std::min(CHUNK_FRAMES, frames - pos);
        out.clear();
        e->process(input.data() + pos * CHANNELS, n, out);
        r.frames_out += out.size() / CHANNELS;
      }
      r.peak_kb = vm_hwm_kb() - before;
    }
    r.seconds = cpu_seconds() - start;
    if (write(fd[1], &r, sizeof r) != sizeof r) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  timed_result r{};
  if (read(fd[0], &r, sizeof r) != sizeof r) std::abort();
  close(fd[0]);
  waitpid(pid, nullptr, 0);
  return r;
}

// SNR of a sine through an engine: the output's left channel is fitted with
// a sine of the expected frequency (any phase) and an offset; the rest is noise.
double sine_snr_db(kind k, double in_rate, double out_rate, double freq) {
  const double seconds = 4.0;
  const std::size_t frames = static_cast<std::size_t>(in_rate * seconds);
  std::vector<std::int16_t> in(frames * CHANNELS);
  for (std::size_t i = 0; i < frames; ++i)
    in[2 * i] = in[2 * i + 1] =
        static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * freq * i / in_rate)));
  auto e = make_engine(k, in_rate, out_rate);
  std::vector<std::int16_t> out;
  for (std::size_t pos = 0; pos < frames; pos += CHUNK_FRAMES)
    e->process(in.data() + pos * CHANNELS, std::min(CHUNK_FRAMES, frames - pos), out);
  const std::size_t n = out.size() / CHANNELS;
  const std::size_t first = 10000, last = n - 10000;
  // Least squares on sin, cos and 1 (the three are nearly orthogonal over
  // many periods, so the projections are the fit).
  double ss = 0, sc = 0, s1 = 0, cnt = 0;
  for (std::size_t i = first; i < last; ++i) {
    const double w = 2 * std::numbers::pi * freq * i / out_rate;
    ss += out[2 * i] * std::sin(w);
    sc += out[2 * i] * std::cos(w);
    s1 += out[2 * i];
    cnt += 1;
  }
  const double a = 2 * ss / cnt, b = 2 * sc / cnt, c = s1 / cnt;
  double sig = 0, err = 0;
  for (std::size_t i = first; i < last; ++i) {
    const double w = 2 * std::numbers::pi * freq * i / out_rate;
    const double fit = a * std::sin(w) + b * std::cos(w) + c;
    sig += fit * fit;
    err += (out[2 * i] - fit) * (out[2 * i] - fit);
  }
  return 10 * std::log10(sig / err);
}

// Median of a few values (taken by copy: it sorts them).
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Ours and libsoxr HQ, timed alternately round after round (who goes first
// alternates too), so that a change in the machine's load meets both alike.
struct paired_times {
  std::vector<double> ours, peer, ratio;
  timed_result ours_last, peer_last;
};

paired_times time_pairs(double in_rate, double out_rate, const std::vector<std::int16_t>& input, int rounds) {
  paired_times p;
  for (int r = 0; r < rounds; ++r) {
    const bool ours_first = r % 2 == 0;
    const timed_result a = timed_run(ours_first ? kind::zarv : kind::soxr_hq, in_rate, out_rate, input);
    const timed_result b = timed_run(ours_first ? kind::soxr_hq : kind::zarv, in_rate, out_rate, input);
    p.ours_last = ours_first ? a : b;
    p.peer_last = ours_first ? b : a;
    p.ours.push_back(p.ours_last.seconds);
    p.peer.push_back(p.peer_last.seconds);
    p.ratio.push_back(p.ours_last.seconds / p.peer_last.seconds);
    std::printf("  round %2d   ours %7.3f s   soxr HQ %7.3f s   ours / soxr %5.2f\n", r + 1, p.ours.back(),
                p.peer.back(), p.ratio.back());
    std::fflush(stdout);
  }
  return p;
}

void print_engine(kind k, double in_rate, double out_rate, double seconds, double ours, long peak_kb) {
  std::printf("  %-26s %9.3f %9.2f %11ld %10.1f %10.1f\n", kind_names[static_cast<int>(k)], seconds, seconds / ours,
              peak_kb, sine_snr_db(k, in_rate, out_rate, 1000), sine_snr_db(k, in_rate, out_rate, 10000));
  std::fflush(stdout);
}

}  // namespace

// resample_bench [minutes [rounds]]: minutes of input per run (10), rounds
// of the ours / libsoxr pair (7).
int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const double pairs[][2] = {{44100, 48000}, {48000, 44100}};
  std::printf("%.1f minutes of 16-bit stereo, fed in %zu-frame chunks, single-threaded; processor seconds\n\n", minutes,
              CHUNK_FRAMES);
  std::vector<double> summary;
  for (const auto& p : pairs) {
    const std::vector<std::int16_t> input = make_input(p[0], minutes * 60);
    std::printf("%.0f -> %.0f Hz: zarvresample and libsoxr HQ, %d rounds\n", p[0], p[1], rounds);
    const paired_times t = time_pairs(p[0], p[1], input, rounds);
    const double ours = median(t.ours);
    summary.push_back(median(t.ratio));
    std::printf("  median     ours %7.3f s   soxr HQ %7.3f s   ours / soxr %5.2f\n\n", ours, median(t.peer),
                summary.back());
    std::printf("  %-26s %9s %9s %11s %10s %10s\n", "engine", "seconds", "x ours", "peak KiB", "SNR 1k", "SNR 10k");
    print_engine(kind::zarv, p[0], p[1], ours, ours, t.ours_last.peak_kb);
    print_engine(kind::soxr_hq, p[0], p[1], median(t.peer), ours, t.peer_last.peak_kb);
    for (const kind k : {kind::src_fastest, kind::src_medium}) {
      const timed_result r = timed_run(k, p[0], p[1], input);
      print_engine(k, p[0], p[1], r.seconds, ours, r.peak_kb);
    }
    std::printf("\n");
  }
  std::printf("ours / soxr HQ, median of the paired rounds: 44100 -> 48000 %.2f, 48000 -> 44100 %.2f\n", summary[0],
              summary[1]);
  return 0;
}
