// Throughput of each effect alone and of all sixteen in one chain over
// 44100 Hz stereo, as multiples of real time; for eight of them the same
// input goes through SoX's comparable effect in the same run, the two in
// turns (ours first, then SoX first, ...), with the medians and the median
// of the per-turn ratios of the times (ours / SoX).
//
// Usage: audiofx_bench [seconds of sound, 600] [turns, 1]
#include "audiofx/zarvmix.h"
#include "platform/kernel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int CHANNELS = 2;
constexpr int BLOCK_FRAMES = 1024;  // hosts hand the chain a few thousand bytes

// enable_offset is the position, within the bytes of zarvmix_param_rec, of the switch that
// run_engine sets to 1 for this effect. A null sox makes main time the engine alone and print a
// dash for the comparison.
struct effect_case {
  int number;
  const char* name;
  int enable_offset;
  const char* sox;  // SoX's comparable effect, or null
};

// The rows must stay in order of number with no gaps, because run_engine finds a row as
// EFFECTS[number - 1]. Effect 16, for example, is read from index 15 and switches on byte 480.
const effect_case EFFECTS[] = {
    {1, "equaliser (10 bands)", 0,
     "equalizer 31 1o 3 equalizer 62 1o -2 equalizer 125 1o 4 equalizer 250 1o 1 equalizer 500 1o -3 "
     "equalizer 1000 1o 2 equalizer 2000 1o 5 equalizer 4000 1o -4 equalizer 8000 1o 3 equalizer 16000 1o 2"},
    {2, "compressor", 332, "compand 0.001,0.01 -60,-60,-23,-23,0,-11.5 0 -90 0"},
    {3, "pitch shifter", 220, nullptr},
    {4, "distortion", 400, nullptr},
    {5, "overdrive", 384, "overdrive 20 20"},
    {6, "amplitude modulation", 308, nullptr},
    {7, "echo", 208, "echo 0.8 0.9 600 0.5"},
    {8, "flanger", 236, "flanger 0 2 0 71 0.5 sine 25 lin"},
    {9, "phaser", 284, "phaser 0.9 0.9 3 0.69 0.5 -s"},
    {10, "noise gate", 424, nullptr},
    {11, "chorus", 260, "chorus 0.7 0.9 55 0.4 0.25 2 -s"},
    {12, "reverb", 352, "reverb 50 50 100"},
    {13, "wah-wah", 448, nullptr},
    {14, "super bass", 468, nullptr},
    {15, "invert", 492, nullptr},
    {16, "vibrato", 480, nullptr},
};

// The fixed noise seed makes the samples the same on each run of a given length. The tones reach
// at most 13000 and the hiss at most 1024, so the left channel stays within 14024 and the casts to
// short cannot overflow.
std::vector<short> make_input(double seconds) {
  const std::size_t frames = static_cast<std::size_t>(seconds * RATE);
  std::vector<short> pcm(frames * CHANNELS);
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / RATE;
    const double tone =
        9000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 1760 * t * (1 + 0.1 * std::sin(t)));
    // The unsigned product wraps at 32 bits by definition. Only the top 12 bits are used, since
    // the low bits of such a generator repeat quickly: 0 to 4095, less 2048 and halved, gives
    // -1024 to 1023.5.
    noise = noise * 1664525u + 1013904223u;
    const double hiss = (static_cast<int>(noise >> 20) - 2048) * 0.5;
    pcm[i * 2] = static_cast<short>(tone + hiss);
    pcm[i * 2 + 1] = static_cast<short>(0.8 * tone - hiss);
  }
  return pcm;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the configuration over a copy of the input; returns elapsed seconds.
double run_engine(const std::vector<int>& numbers, const std::vector<short>& input) {
  zarvmix_init(RATE, CHANNELS, 0);
  zarvmix_param_rec rec{};
  zarvmix_get(&rec);
  // The 16 bytes from 493 list the effects to run, in the order of numbers. They are cleared first
  // so that a short list keeps no entry from the record just fetched. For {7}, byte 208 becomes 1
  // and byte 493 becomes 7.
  std::memset(rec.bytes + 493, 0, 16);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    rec.bytes[EFFECTS[numbers[i] - 1].enable_offset] = 1;
    rec.bytes[493 + i] = static_cast<BYTE>(numbers[i]);
  }
  zarvmix_set(rec);
  // The chain changes the samples in place, so it gets a copy and the shared input stays the same
  // for the next effect. The copy is made before the clock starts.
  std::vector<short> pcm = input;
  const std::size_t step = std::size_t(BLOCK_FRAMES) * CHANNELS;
  const auto start = std::chrono::steady_clock::now();
  // Here step and n count samples over both channels, while zarvmix_change is given bytes. A full
  // block is 2048 samples, passed as 4096, and the last block may be shorter.
  for (std::size_t done = 0; done < pcm.size(); done += step) {
    const std::size_t n = std::min(step, pcm.size() - done);
    zarvmix_change(pcm.data() + done, static_cast<int>(n * 2));
  }
  return seconds_since(start);
}

// The time covers the whole sox process, including its start and the reading of the raw file,
// whereas run_engine times the processing loop alone. The effect text is left unquoted so that the
// shell splits it into arguments. A non-zero exit status gives -1.
double run_sox(const std::string& raw, const char* effect) {
  const std::string command = "sox -V1 -D -t raw -r 44100 -e signed -b 16 -c 2 '" + raw +
                              "' -t raw -r 44100 -e signed -b 16 -c 2 /dev/null " + effect;
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double elapsed = seconds_since(start);
  return status == 0 ? elapsed : -1;
}

// Takes the values by copy, so the sort leaves the caller's order alone. An even count averages
// the middle two, and an empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds of ours and of SoX's comparable effect, in turns; SoX's
// seconds are negative when it failed.
struct turns_result {
  double ours, theirs, ratio;
};

// The ratio is the median of the turns' own ratios, not the ratio of the two medians. With ours 1,
// 2, 9 and theirs 2, 8, 10 the ratios are 0.5, 0.25 and 0.9, so it reports 0.5, where 2 / 8 would
// give 0.25.
turns_result in_turns(const effect_case& e, const std::vector<short>& input, const std::string& raw, int turns) {
  std::vector<double> ours, theirs, ratios;
  for (int turn = 0; turn < turns; ++turn) {
    double a, b;
    if (turn % 2 == 0) {
      a = run_engine({e.number}, input);
      b = run_sox(raw, e.sox);
    } else {
      b = run_sox(raw, e.sox);
      a = run_engine({e.number}, input);
    }
    // One failed SoX run ends the comparison: earlier turns are dropped and the engine's time from
    // this turn alone is kept, so main can still print a speed beside "failed".
    if (b <= 0) return {a, -1, 0};
    ours.push_back(a), theirs.push_back(b), ratios.push_back(a / b);
  }
  return {median(ours), median(theirs), median(ratios)};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 600;
  const int turns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  std::printf("zarvaudiofx throughput, %.0f s of 44100 Hz stereo in blocks of %d frames, %d turns with SoX\n", seconds,
              BLOCK_FRAMES, turns);
  const std::vector<short> input = make_input(seconds);

  const std::string raw = platform_make_temp_file(nullptr, "audiofx_bench");
  if (raw.empty()) return 1;
  if (FILE* f = std::fopen(raw.c_str(), "wb")) {
    std::fwrite(input.data(), sizeof(short), input.size(), f);
    std::fclose(f);
  }
  const bool have_sox = std::system("sox --version > /dev/null 2>&1") == 0;
  const double sox_copy = have_sox ? run_sox(raw, "") : -1;

  zarvmix_begin();
  std::printf("%-22s %12s %12s %14s\n", "effect", "engine x RT", "SoX x RT", "ours / SoX");
  for (const auto& e : EFFECTS) {
    if (e.sox && have_sox) {
      const turns_result r = in_turns(e, input, raw, turns);
      // Speeds are seconds of sound over seconds of work, so 600 s handled in 2 s prints as 300.
      // The last column divides times instead, so a value below 1 means the engine was faster.
      if (r.theirs > 0)
        std::printf("%-22s %12.1f %12.1f %14.2f\n", e.name, seconds / r.ours, seconds / r.theirs, r.ratio);
      else
        std::printf("%-22s %12.1f %12s\n", e.name, seconds / r.ours, "failed");
    } else {
      std::printf("%-22s %12.1f %12s\n", e.name, seconds / run_engine({e.number}, input), "-");
    }
  }
  // The sixteen numbers fill the whole order list, bytes 493 to 508. A seventeenth row would need
  // the list's size in run_engine looked at first.
  std::vector<int> all;
  for (const auto& e : EFFECTS) all.push_back(e.number);
  std::printf("%-22s %12.1f %12s\n", "all sixteen in a chain", seconds / run_engine(all, input), "-");
  if (sox_copy > 0) std::printf("(SoX reading and writing the raw file alone: %.1f x RT)\n", seconds / sox_copy);
  zarvmix_close();
  DeleteFileA(raw.c_str());
  return 0;
}
