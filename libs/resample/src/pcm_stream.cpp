// The conversion stream: set-up, the FIFO, block-wise conversion and release.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "block_output.h"
#include "pcm_floats.h"
#include "phase_table.h"
#include "zarvresample/zarvpcmchange.h"

namespace {

constexpr int WORK_FRAMES = 8192;  // window plus one block, per channel
constexpr int FIFO_SAMPLES = 138000;
constexpr double KAISER_ALPHA_80DB = 7.85726;

// Window positions count interleaved samples from the stream's start; past
// this input sample they are moved back together (see pcm_change).
constexpr int POSITION_REBASE = 1 << 24;

// Input frames one block of `frames` output frames reads from the window.
int frames_needed(const Czarvpcmchange& s, int frames) {
  return static_cast<int>((frames - 1) * s.step / s.phases) + s.poly.max_length + 2;
}

// Every window position a block reads lies inside the window: the newest
// sample of each sub-filter is at most one past the current one, and its
// oldest tap must not reach before the window's first sample.
bool taps_fit_window(const Fpoly_T& p) {
  for (int j = 0; j <= p.subfilter_count; ++j) {
    if (p.skips[j] + p.lengths[j] > p.max_length) return false;
  }
  return true;
}

// The polyphase tables of a design: one block of rows behind the row
// pointers, and one block holding skips and then lengths.
void release_poly(Fpoly_T& p) {
  if (p.coefs) {
    std::free(p.coefs[0]);
    std::free(p.coefs);
  }
  std::free(p.skips);
  p = Fpoly_T{};
}

// One block of n frames per channel from the window into the interleaved
// output: through the blended rows when they serve the stream's time, else
// channel by channel through the sub-filters.
void interpolate_block(Czarvpcmchange& s, int n, int need) {
  const int c = s.in_channels;
  if (s.phase_table && pcm::phase_table_serves(*s.phase_table, s.time, s.step, c)) {
    pcm::phase_table_interp(*s.phase_table, s.window, s.poly.max_length - 1, s.time, n, s.output,
                            pcm::machine_simd_level());
    return;
  }
  for (int ch = 0; ch < c; ++ch) {
    if (c > 1) {
      for (int i = 0; i < need; ++i) s.ch_window[i] = s.window[ch + i * c];
    }
    s.RSinterp(s.ch_window, need, s.ch_output, n, s.step, &s.time, &s.poly);
    if (c > 1) {
      for (int i = 0; i < n; ++i) s.output[ch + i * c] = s.ch_output[i];
    }
  }
}

}  // namespace

Czarvpcmchange::Czarvpcmchange()
    : filter_spec{},
      band_high{},
      band_low{},
      poly{},
      filter_delay(0.0),
      start_time(0.0),
      window_start(0),
      window_end(0),
      work(nullptr),
      window(nullptr),
      output(nullptr),
      ch_window(nullptr),
      ch_output(nullptr),
      time{},
      step(0.0),
      last_tap(0),
      window_length(0),
      block_frames(0),
      phases(0),
      fifo(nullptr),
      fifo_fill(0),
      fifo_capacity(0),
      in_channels(0),
      in_bits(0),
      out_channels(0),
      out_bits(0),
      band_high_hz(0),
      band_low_hz(0),
      band_rate(0),
      lowpass{},
      highpass{},
      phase_table(nullptr),
      fifo_storage(nullptr) {}

// A stream that was never closed still owns its buffers and tables.
Czarvpcmchange::~Czarvpcmchange() {
  pcm_close();
  release_poly(poly);
}

int Czarvpcmchange::pcm_init(double ratio, int delay, int channels, int bits) {
  // A new stream on this object: whatever the earlier one held goes first.
  pcm_close();
  release_poly(poly);

  filter_spec = Fspec_T{};
  filter_spec.span = DBL_MAX;
  filter_spec.offset = DBL_MAX;
  filter_spec.alpha = KAISER_ALPHA_80DB;
  fifo_fill = 0;
  window_start = 0;
  window_end = 0;
  // A ratio of 0 or below designs no filter; no channel converts nothing.
  if (!(ratio > 0.0) || !std::isfinite(ratio) || channels < 1) return 0;

  RSintFilt(ratio, delay, &filter_spec, &poly, &filter_delay, nullptr);
  UTfree(filter_spec.reserved_a);
  UTfree(filter_spec.reserved_b);
  filter_spec.reserved_a = filter_spec.reserved_b = nullptr;
  if (!poly.coefs || !taps_fit_window(poly)) return 0;

  start_time = delay + filter_delay;
  last_tap = poly.max_length - 1;
  const int n = static_cast<int>(((WORK_FRAMES - 2 - poly.max_length) * ratio + 1) / (ratio + 1));
  if (n < 1 || std::fabs(start_time) > (1 << 30)) return 0;
  block_frames = n;
  window_length = WORK_FRAMES - n;
  in_channels = out_channels = channels;
  in_bits = out_bits = bits;

  LONG ph = 0;
  RSratio(ratio, poly.subfilter_count, &ph, &step, 2147483647, static_cast<LONG>(2147483647 / (n + ratio)), nullptr);
  phases = ph;
  // The design keeps one block's window inside the work buffer, and a
  // stream whose window can never be filled from the FIFO is refused.
  const int need = frames_needed(*this, n);
  if (need > window_length || static_cast<long long>(need) * channels > FIFO_SAMPLES) return 0;

  RSexpTime(start_time, phases, &time);
  phase_table = pcm::make_phase_table(poly, time, step, channels);
  // The blended rows are read in whole vectors, past the newest frame a
  // block needs: the work buffer ends with room for that.
  const std::size_t overread = phase_table ? pcm::phase_table_overread(*phase_table) : 0;
  const std::size_t floats = static_cast<std::size_t>(WORK_FRAMES) * (channels > 1 ? channels + 1 : 1) + overread;
  work = static_cast<float*>(std::calloc(floats, sizeof(float)));
  fifo = fifo_storage = static_cast<float*>(std::calloc(FIFO_SAMPLES, sizeof(float)));
  if (!work || !fifo) {
    pcm_close();
    return 0;
  }
  const std::size_t c = static_cast<std::size_t>(channels);
  window = work;
  if (channels == 1) {
    output = work + window_length;
    ch_window = window;
    ch_output = output;
  } else {
    ch_window = work + window_length * c;
    ch_output = ch_window + window_length;
    output = ch_output + n;
  }
  fifo_capacity = FIFO_SAMPLES;
  RSrefresh(0, window, 0);
  return bits > 8 ? 4 * n : 2 * n;
}

void Czarvpcmchange::pcm_setch(int channels) { out_channels = channels; }

void Czarvpcmchange::pcm_setbit(int bits) { out_bits = bits; }

int Czarvpcmchange::pcm_change(unsigned char* in, int in_bytes, unsigned char* out, int out_capacity,
                               bool full_blocks) {
  // Never initialised, closed, or refused by pcm_init.
  if (!work || !fifo) return 0;
  const int c = in_channels;

  int k = in_bits > 8 ? in_bytes / 2 : in_bytes;
  if (!in || k < 0) k = 0;
  if (k > fifo_capacity - fifo_fill) k = fifo_capacity - fifo_fill;  // the rest is dropped
  if ((fifo - fifo_storage) + fifo_fill + k > fifo_capacity) {
    std::memmove(fifo_storage, fifo, static_cast<std::size_t>(fifo_fill) * sizeof(float));
    fifo = fifo_storage;
  }
  float* tail = fifo + fifo_fill;
  if (in_bits > 8) {
    pcm::floats_from_16(in, k, tail);
  } else {
    for (int i = 0; i < k; ++i) tail[i] = in[i];
  }
  fifo_fill += k;

  int n = block_frames;
  int need = frames_needed(*this, n);
  if (fifo_fill < c * need) return 0;
  if (!out || out_capacity < 0) out_capacity = 0;

  int written = 0;
  for (;;) {
    if (!full_blocks) {
      n /= 2;
      need = frames_needed(*this, n);
    }
    // A block that would not fit is left in the FIFO for the next call
    // rather than computed and lost.
    const int bytes = pcm::block_bytes(*this, n);
    if (bytes > out_capacity - written) return written;
    if (RSrefresh(c * (time.sample - last_tap), window, c * need) == -1) return written;

    interpolate_block(*this, n, need);
    RSincTime(&time, n * step);
    // Positions are only compared with one another. In a stream of some
    // hours they would pass the 32-bit range, so they move back together.
    if (time.sample > POSITION_REBASE) {
      const int back = time.sample;
      time.sample = 0;
      window_start -= c * back;
      window_end -= c * back;
    }
    written += pcm::convert_block(*this, output, n, out + written);
  }
}

int Czarvpcmchange::pcm_close() {
  pcm::free_phase_table(phase_table);
  phase_table = nullptr;
  std::free(fifo_storage);
  std::free(work);
  fifo = fifo_storage = nullptr;
  work = window = output = ch_window = ch_output = nullptr;
  fifo_fill = 0;
  fifo_capacity = 0;
  return 0;
}
