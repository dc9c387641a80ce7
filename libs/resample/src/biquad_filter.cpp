// Second-order low-pass and high-pass filters with a resonance control: two
// banks of three slots, slot i serving channel i.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "channel_filter.h"
#include "zarvresample/zarvpcmchange.h"

namespace {

// Designs second-order filter coefficients and runs them over samples in place. A set call fills
// every requested slot of one bank; the PCM entry points then split interleaved data by channel
// and hand each channel to the slot of its number. A slot keeps its recent inputs and outputs next
// to its coefficients, so a signal may arrive in successive pieces. The set call has to come
// first, because zeroed coefficients turn the signal into silence.
constexpr int BIQUAD_SLOTS = 3;
enum class biquad_kind { low, high };

void design_biquads(biquad_slot_rec* bank, biquad_kind kind, int cutoff_hz, float resonance, int rate, int slots) {
  if (slots <= 0 || rate <= 0) return;
  slots = std::min(slots, BIQUAD_SLOTS);
  // Half the rate is the highest usable cutoff: at 44100 Hz, a request for 30000 becomes 22050.
  if (cutoff_hz > rate / 2) cutoff_hz = static_cast<int>(rate * 0.5);
  if (cutoff_hz < 0) cutoff_hz = 0;
  const double w = std::numbers::pi * cutoff_hz / rate;
  const float c = static_cast<float>(kind == biquad_kind::low ? 1.0 / std::tan(w) : std::tan(w));
  // sqrt(2) - 0.1: resonance 0 gives the flat response, 1 a sharp peak.
  const float d = static_cast<float>(c * ((1.0 - resonance) * 1.3142135623730950 + 0.1));
  // The history starts at zero too, so designing again in mid-stream restarts the filter.
  biquad_slot_rec s{};
  // A low-pass at 0 Hz (c infinite) passes nothing: all coefficients stay 0.
  if (std::isfinite(c)) {
    const float c2 = c * c;
    // Low-pass at a quarter of the rate with resonance 0: c = 1 and d = 1.414, so a0 = 0.293, b1 =
    // 0 and b2 = 0.172, and a constant input passes with gain 4 * 0.293 / 1.172 = 1.
    s.a0 = 1.0f / (1.0f + d + c2);
    s.a2 = s.a0;
    s.b2 = s.a0 * (1.0f - d + c2);
    if (kind == biquad_kind::low) {
      s.a1 = 2.0f * s.a0;
      s.b1 = 2.0f * s.a0 * (1.0f - c2);
    } else {
      s.a1 = -2.0f * s.a0;
      s.b1 = 2.0f * s.a0 * (c2 - 1.0f);
    }
  }
  for (int i = 0; i < slots; ++i) bank[i] = s;
}

void run_biquad(biquad_slot_rec& s, float* x, int n) {
  for (int i = 0; i < n; ++i) {
    s.x2 = s.x1;
    s.x1 = s.x0;
    s.x0 = x[i];
    const float t = s.a0 * s.x0 + s.a1 * s.x1 + s.a2 * s.x2 - s.b1 * s.y1 - s.b2 * s.y2;
    s.y2 = s.y1;
    // The feedback keeps the unclamped value; only the sample handed back is held in the 16-bit
    // range.
    s.y1 = t;
    x[i] = std::clamp(t, -32768.0f, 32767.0f);
  }
}

}  // namespace

int Czarvpcmchange::set_low_filter(int cutoff_hz, float resonance, int rate, int slots) {
  design_biquads(lowpass, biquad_kind::low, cutoff_hz, resonance, rate, slots);
  return 0;
}

int Czarvpcmchange::set_high_filter(int cutoff_hz, float resonance, int rate, int slots) {
  design_biquads(highpass, biquad_kind::high, cutoff_hz, resonance, rate, slots);
  return 0;
}

int Czarvpcmchange::low_data(float* samples, int n, int slot) {
  // An unknown slot or a null buffer leaves the samples unfiltered, and the result is still 0.
  if (slot >= 0 && slot < BIQUAD_SLOTS && samples) run_biquad(lowpass[slot], samples, n);
  return 0;
}

int Czarvpcmchange::high_data(float* samples, int n, int slot) {
  if (slot >= 0 && slot < BIQUAD_SLOTS && samples) run_biquad(highpass[slot], samples, n);
  return 0;
}

int Czarvpcmchange::low_filter_data(unsigned char* pcm, int len, int channels, int bits) {
  pcm::filter_channels(pcm, len, channels, bits, BIQUAD_SLOTS, [&](float* x, int n, int ch) { low_data(x, n, ch); });
  return 0;
}

int Czarvpcmchange::high_filter_data(unsigned char* pcm, int len, int channels, int bits) {
  pcm::filter_channels(pcm, len, channels, bits, BIQUAD_SLOTS, [&](float* x, int n, int ch) { high_data(x, n, ch); });
  return 0;
}
