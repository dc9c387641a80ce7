#include "param_sliders.h"

#include <algorithm>
#include <cstdint>

namespace audiofx {

const param_slider* find_param_slider(std::span<const param_slider> sliders, UINT id) {
  for (const param_slider& s : sliders)
    if (s.id == id) return &s;
  return nullptr;
}

int tenths_position(float value) {
  // In single precision, as the value is stored: 0.7f x 10 is 7 there.
  return static_cast<int>(value * 10.0f);
}

int pitch_position(float shift_octaves) {
  // The shift is a single-precision value and the position is taken from it
  // as it stands, so some shifts come back one position lower.
  return static_cast<int>((static_cast<double>(shift_octaves) + 1) * 10);
}

int frame_size_for(int oversampling) { return oversampling == 1 ? 1024 : oversampling > 4 ? 4096 : 2048; }

namespace {
std::int64_t speed_numerator(stream_shape s) { return std::int64_t(s.rate) * 360; }
std::int64_t per_millisecond(stream_shape s) { return std::max<std::int64_t>(1, std::int64_t(s.rate) * s.channels); }
}  // namespace

// The sweep advances speed/1000 table steps a sample; the slider shows the
// speed's reciprocal. A speed of 0 (which high positions give at low rates)
// would stop the sweep and make the shown position divide by 0: the
// slowest sweep that moves, 1, stands for it.
int sweep_speed_position(std::int32_t speed, stream_shape s) {
  const std::int64_t divisor = std::int64_t(std::max(s.channels, 1)) * std::max<std::int32_t>(speed, 1) * 1000;
  return static_cast<int>(std::min<std::int64_t>(speed_numerator(s) / divisor, INT32_MAX));
}

std::int32_t sweep_speed_of(int position, stream_shape s) {
  const std::int64_t divisor = std::int64_t(std::max(s.channels, 1)) * std::max(position, 1) * 1000;
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, speed_numerator(s) / divisor));
}

int per_stream_milliseconds(std::int32_t samples, stream_shape s) {
  return static_cast<int>(std::int64_t(samples) * 1000 / per_millisecond(s));
}

std::int32_t per_stream_samples(int milliseconds, stream_shape s) {
  return static_cast<std::int32_t>(std::int64_t(s.rate) * s.channels * milliseconds / 1000);
}

bool take_echo_delay(mix_params& p, int position) {
  if (!effect_on(p.echo_on)) return false;
  p.echo_delay = static_cast<float>(position * 0.1);
  return true;
}

void set_modulation_waveform(mix_params& p, int entry) { p.am_waveform = entry == 0 ? 0 : 1; }

namespace {
// Where each effect's settings lie in the record: from after its enable
// byte and padding to the next effect's enable byte.
struct settings_range {
  int effect, first, end;
};
constexpr settings_range SETTINGS[] = {
    {ZARVMIX_ECHO, 212, 220},       {ZARVMIX_PITCH_SHIFTER, 224, 236}, {ZARVMIX_FLANGER, 240, 260},
    {ZARVMIX_CHORUS, 264, 284},     {ZARVMIX_PHASER, 288, 308},        {ZARVMIX_AMPLITUDE_MODULATION, 312, 332},
    {ZARVMIX_COMPRESSOR, 336, 352}, {ZARVMIX_REVERB, 356, 384},        {ZARVMIX_OVERDRIVE, 388, 400},
    {ZARVMIX_DISTORTION, 404, 424}, {ZARVMIX_NOISE_GATE, 428, 448},    {ZARVMIX_WAH_WAH, 452, 468},
    {ZARVMIX_SUPER_BASS, 472, 480}, {ZARVMIX_VIBRATO, 484, 492},
};
}  // namespace

void restore_defaults(mix_params& p, int effect, stream_shape s) {
  const settings_range* range = nullptr;
  for (const settings_range& r : SETTINGS)
    if (r.effect == effect) range = &r;
  if (range == nullptr) return;
  // The settings of a new stream, whose noise gate counts the stream's samples.
  mix_params fresh;
  fresh.gate_hold = per_stream_samples(2, s);
  fresh.gate_release = per_stream_samples(500, s);
  // The effect's part of the record taken from the fresh settings.
  const effect_order order = default_order();
  zarvmix_param_rec now{}, defaults{};
  write_record(p, order, now.bytes);
  write_record(fresh, order, defaults.bytes);
  std::copy(defaults.bytes + range->first, defaults.bytes + range->end, now.bytes + range->first);
  effect_order unused;
  read_record(now.bytes, p, unused);
}

}  // namespace audiofx
