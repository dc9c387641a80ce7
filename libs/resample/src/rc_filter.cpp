// Cascades of one-pole RC sections: high-pass, low-pass and band-pass over
// interleaved PCM, for up to 2 channels and 10 stages.
#include <algorithm>
#include <cmath>

#include "channel_filter.h"
#include "zarvresample/zarvpcmchange.h"

namespace {

// Filters PCM in place through cascaded one-pole stages, one channel at a time, each stage reading
// the output of the one before. set_filter designs two sections and clears them; the data calls
// then carry their state from block to block, so it belongs before a stream's first block, not
// between blocks.
constexpr int MAX_RC_STAGES = 10;
constexpr int MAX_RC_CHANNELS = 2;
constexpr double TWO_PI = 6.2831854;
enum rc_kind { rc_highpass = 0, rc_lowpass = 1 };

double rc_capacitance(double f, double r) { return 1.0 / (f * r * TWO_PI); }

// Wipes coefficients as well as running state, so it has to come before rc_section_design. With
// zero stages rc_run leaves the samples as they are.
void rc_section_reset(rc_section_rec& s, int stages) {
  s = rc_section_rec{};
  s.stage_count = std::clamp(stages, 0, MAX_RC_STAGES);
  s.gain = 1.0;
}

void rc_section_design(rc_section_rec& s, double f, int rate, int scale) {
  // The scale only scales C and cancels out of the filter; 0 would make C
  // infinite, so it is taken as 1.
  const double sc = scale == 0 ? 1.0 : scale;
  s.resistance = 1000.0;
  s.capacitance = rc_capacitance(sc * f, s.resistance);
  s.time_step = 0.001;
  // Scaled by time_step this is 2 pi f / rate: 100 Hz at a rate of 8000 gives a leak of about
  // 78.5, so y loses about 7.9 % per sample.
  s.leak = 1.0 / (rate * sc * s.capacitance);
  // No rate leaves no time constant: the stage then passes its input.
  if (!std::isfinite(s.leak)) s.leak = 0.0;
}

void rc_stage_run(rc_section_rec& s, float* x, int n, int channel, rc_kind kind, int stage) {
  // Channel 1, low-pass, stage 3 is slot 1 + 2 + 12 = 15. The factors rely on two channels and two
  // kinds.
  const int idx = channel + 2 * kind + 4 * stage;
  double y = s.output_state[idx];
  double prev = s.previous_input[idx];
  for (int i = 0; i < n; ++i) {
    const double in = x[i];
    const double d = in - prev;
    prev = in;
    y = y + s.time_step * (d - s.leak * y);
    // resistance * time_step is 1, so an input step reaches the high-pass output whole and then
    // decays; the low-pass is the input minus that.
    const double out = kind == rc_highpass ? s.resistance * y : in - s.resistance * y;
    x[i] = static_cast<float>(out * s.gain);
  }
  s.output_state[idx] = y;
  s.previous_input[idx] = prev;
}

void rc_run(rc_section_rec& s, float* x, int n, int channel, rc_kind kind) {
  for (int stage = 0; stage < static_cast<int>(s.stage_count); ++stage) rc_stage_run(s, x, n, channel, kind, stage);
}

void rc_highpass_run(rc_section_rec& s, float* x, int n, int channel) { rc_run(s, x, n, channel, rc_highpass); }
void rc_lowpass_run(rc_section_rec& s, float* x, int n, int channel) { rc_run(s, x, n, channel, rc_lowpass); }

}  // namespace

int Czarvpcmchange::set_filter(int stages, int low_hz, int high_hz, int rate, int scale) {
  band_high_hz = high_hz;
  band_low_hz = low_hz;
  band_rate = rate;
  rc_section_reset(band_high, stages);
  rc_section_design(band_high, low_hz, rate, scale);
  rc_section_reset(band_low, stages);
  rc_section_design(band_low, high_hz, rate, scale);
  return 0;
}

int Czarvpcmchange::bandfilter_data(unsigned char* pcm, int len, int channels, int bits) {
  // Integer division: at a rate of 8000 the limit is 2666, and a high_hz of 2666 or more leaves
  // only the high-pass.
  const bool low_section_used = band_high_hz < band_rate / 3;
  pcm::filter_channels(pcm, len, channels, bits, MAX_RC_CHANNELS, [&](float* x, int n, int ch) {
    rc_highpass_run(band_high, x, n, ch);
    if (low_section_used) rc_lowpass_run(band_low, x, n, ch);
    for (int i = 0; i < n; ++i) x[i] = std::clamp(x[i], -32768.0f, 32767.0f);
  });
  return 0;
}

int Czarvpcmchange::highpass_data(unsigned char* pcm, int len, int channels, int bits) {
  pcm::filter_channels(pcm, len, channels, bits, MAX_RC_CHANNELS,
                       [&](float* x, int n, int ch) { rc_highpass_run(band_high, x, n, ch); });
  return 0;
}

// Runs on band_high, so the corner is low_hz; the low-pass slots keep its state apart from that of
// highpass_data.
int Czarvpcmchange::lowpass_data(unsigned char* pcm, int len, int channels, int bits) {
  pcm::filter_channels(pcm, len, channels, bits, MAX_RC_CHANNELS,
                       [&](float* x, int n, int ch) { rc_lowpass_run(band_high, x, n, ch); });
  return 0;
}
