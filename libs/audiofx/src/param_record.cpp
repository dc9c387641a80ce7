#include "param_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace audiofx {
namespace {

std::int32_t get_i32(const BYTE* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                   std::uint32_t(p[3]) << 24);
}
float get_f32(const BYTE* p) { return std::bit_cast<float>(static_cast<std::uint32_t>(get_i32(p))); }
void put_i32(BYTE* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = BYTE(u);
  p[1] = BYTE(u >> 8);
  p[2] = BYTE(u >> 16);
  p[3] = BYTE(u >> 24);
}
void put_f32(BYTE* p, float v) { put_i32(p, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v))); }

// Fields whose engine variable is 16 bits wide keep the low 16 bits.
std::int16_t get_i16_of_i32(const BYTE* p) { return static_cast<std::int16_t>(get_i32(p) & 0xFFFF); }

// Byte offsets of the record.
enum : int {
  EQ_ON = 0,
  EQ_BANDS = 4,
  EQ_SECOND = 200,
  EQ_PREAMP = 204,
  ECHO_ON = 208,
  ECHO_DELAY = 212,
  ECHO_LEVEL = 216,
  PITCH_ON = 220,
  PITCH_SHIFT = 224,
  PITCH_FRAME = 228,
  PITCH_OVERSAMPLING = 232,
  FLANGER_ON = 236,
  FLANGER_FEEDBACK = 240,
  FLANGER_DEPTH = 244,
  FLANGER_WET = 248,
  FLANGER_DRY = 252,
  FLANGER_SPEED = 256,
  CHORUS_ON = 260,
  CHORUS_DEPTH = 264,
  CHORUS_SPEED = 268,
  CHORUS_WET = 272,
  CHORUS_DRY = 276,
  CHORUS_FEEDBACK = 280,
  PHASER_ON = 284,
  PHASER_LOWEST = 288,
  PHASER_HIGHEST = 292,
  PHASER_SWEEP = 296,
  PHASER_FEEDBACK = 300,
  PHASER_WET = 304,
  AM_ON = 308,
  AM_LEVEL = 312,
  AM_DEPTH = 316,
  AM_PERIOD = 320,
  AM_LEVEL_LINEAR = 324,
  AM_WAVEFORM = 328,
  COMP_ON = 332,
  COMP_THRESHOLD = 336,
  COMP_SLOPE = 340,
  COMP_ATTACK = 344,
  COMP_RELEASE = 348,
  REVERB_ON = 352,
  REVERB_TAPS = 356,
  REVERB_SPREAD = 360,
  REVERB_OFFSET = 364,
  REVERB_DECAY = 368,
  REVERB_FB_DELAY = 372,
  REVERB_FB_GAIN = 376,
  REVERB_LEVEL = 380,
  OD_ON = 384,
  OD_RESISTANCE = 388,
  OD_TONE_CORNER = 392,
  OD_TONE_ON = 396,
  DIST_ON = 400,
  DIST_SLEW = 404,
  DIST_LEVEL = 408,
  DIST_DRIVE = 412,
  DIST_PREEMPHASIS = 416,
  DIST_RESONANCE = 420,
  GATE_ON = 424,
  GATE_OPEN = 428,
  GATE_HOLD = 432,
  GATE_RELEASE = 436,
  GATE_ATTACK = 440,
  GATE_CLOSE = 444,
  WAH_ON = 448,
  WAH_RATE = 452,
  WAH_UNUSED = 456,
  WAH_DEPTH = 460,
  WAH_RESONANCE = 464,
  BASS_ON = 468,
  BASS_FREQUENCY = 472,
  BASS_GAIN = 476,
  VIBRATO_ON = 480,
  VIBRATO_PERIOD = 484,
  VIBRATO_DEPTH = 488,
  INVERT_ON = 492,
  ORDER = 493,
};

template <class T>
void clamp_into(T& v, T lo, T hi) {
  v = std::clamp(v, lo, hi);
}
void clamp_float(float& v, float lo, float hi, float fallback) {
  v = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
bool power_of_two_frame(std::int32_t n) { return n >= 2 && n <= 8192 && (n & (n - 1)) == 0; }

}  // namespace

bool effect_on(std::uint8_t enable) { return enable == 1; }

void read_eq_preset(const BYTE* in, eq_preset_rec& out) {
  std::memcpy(out.name, in, sizeof out.name);
  out.name[sizeof out.name - 1] = '\0';
  out.band_count = get_i32(in + 64);
  for (int b = 0; b < EQ_MAX_BANDS; ++b) out.gain[b] = get_i32(in + 68 + 4 * b);
  out.builtin = in[192];
}

void write_eq_preset(const eq_preset_rec& in, BYTE* out) {
  std::memcpy(out, in.name, sizeof in.name);
  put_i32(out + 64, in.band_count);
  for (int b = 0; b < EQ_MAX_BANDS; ++b) put_i32(out + 68 + 4 * b, in.gain[b]);
  out[192] = in.builtin;
}

effect_order default_order() {
  effect_order order;
  for (int i = 0; i < ZARVMIX_EFFECT_COUNT; ++i) order.rows[i] = static_cast<std::uint8_t>(i + 1);
  order.count = ZARVMIX_EFFECT_COUNT;
  return order;
}

void read_record(const BYTE* r, mix_params& p, effect_order& order) {
  p.eq_on = r[EQ_ON];
  read_eq_preset(r + EQ_BANDS, p.eq_bands);
  p.eq_second_stage = r[EQ_SECOND];
  p.eq_preamp_position = get_i32(r + EQ_PREAMP);
  p.echo_on = r[ECHO_ON];
  p.echo_delay = get_f32(r + ECHO_DELAY);
  p.echo_level = get_f32(r + ECHO_LEVEL);
  p.pitch_on = r[PITCH_ON];
  p.pitch_shift = get_f32(r + PITCH_SHIFT);
  p.pitch_frame = get_i32(r + PITCH_FRAME);
  p.pitch_oversampling = get_i32(r + PITCH_OVERSAMPLING);
  p.flanger_on = r[FLANGER_ON];
  p.flanger_feedback = get_i32(r + FLANGER_FEEDBACK);
  p.flanger_depth = get_i32(r + FLANGER_DEPTH);
  p.flanger_wet = get_i32(r + FLANGER_WET);
  p.flanger_dry = get_i32(r + FLANGER_DRY);
  p.flanger_speed = get_i32(r + FLANGER_SPEED);
  p.chorus_on = r[CHORUS_ON];
  p.chorus_depth = get_i32(r + CHORUS_DEPTH);
  p.chorus_speed = get_i32(r + CHORUS_SPEED);
  p.chorus_wet = get_i32(r + CHORUS_WET);
  p.chorus_dry = get_i32(r + CHORUS_DRY);
  p.chorus_feedback = get_i32(r + CHORUS_FEEDBACK);
  p.phaser_on = r[PHASER_ON];
  p.phaser_lowest = get_f32(r + PHASER_LOWEST);
  p.phaser_highest = get_f32(r + PHASER_HIGHEST);
  p.phaser_sweep = get_f32(r + PHASER_SWEEP);
  p.phaser_feedback = get_f32(r + PHASER_FEEDBACK);
  p.phaser_wet = get_f32(r + PHASER_WET);
  p.am_on = r[AM_ON];
  p.am_level = get_i32(r + AM_LEVEL);
  p.am_depth = get_i16_of_i32(r + AM_DEPTH);
  p.am_period = get_i16_of_i32(r + AM_PERIOD);
  p.am_waveform = get_i32(r + AM_WAVEFORM);
  p.comp_on = r[COMP_ON];
  p.comp_threshold = get_i32(r + COMP_THRESHOLD);
  p.comp_slope = get_i32(r + COMP_SLOPE);
  p.comp_attack = get_i32(r + COMP_ATTACK);
  p.comp_release = get_i32(r + COMP_RELEASE);
  p.reverb_on = r[REVERB_ON];
  p.reverb_taps = get_i16_of_i32(r + REVERB_TAPS);
  p.reverb_spread = get_i32(r + REVERB_SPREAD);
  p.reverb_offset = get_i32(r + REVERB_OFFSET);
  p.reverb_decay = get_i32(r + REVERB_DECAY);
  p.reverb_feedback_delay = get_i32(r + REVERB_FB_DELAY);
  p.reverb_feedback_gain = get_i32(r + REVERB_FB_GAIN);
  p.reverb_level = get_i32(r + REVERB_LEVEL);
  p.od_on = r[OD_ON];
  p.od_resistance = get_i32(r + OD_RESISTANCE);
  p.od_tone_corner = get_i32(r + OD_TONE_CORNER);
  p.od_tone_on = get_i32(r + OD_TONE_ON);
  p.dist_on = r[DIST_ON];
  p.dist_slew = get_i32(r + DIST_SLEW);
  p.dist_level = get_i32(r + DIST_LEVEL);
  p.dist_drive = get_i32(r + DIST_DRIVE);
  p.dist_preemphasis = get_i32(r + DIST_PREEMPHASIS);
  p.dist_resonance = get_i32(r + DIST_RESONANCE);
  p.gate_on = r[GATE_ON];
  p.gate_open = get_i32(r + GATE_OPEN);
  p.gate_hold = get_i32(r + GATE_HOLD);
  p.gate_release = get_i32(r + GATE_RELEASE);
  p.gate_attack = get_i32(r + GATE_ATTACK);
  p.gate_close = get_i32(r + GATE_CLOSE);
  p.wah_on = r[WAH_ON];
  p.wah_rate = get_i32(r + WAH_RATE);
  p.wah_unused = get_i32(r + WAH_UNUSED);
  p.wah_depth = get_i32(r + WAH_DEPTH);
  p.wah_resonance = get_i32(r + WAH_RESONANCE);
  p.bass_on = r[BASS_ON];
  p.bass_frequency = get_i32(r + BASS_FREQUENCY);
  p.bass_gain = get_i32(r + BASS_GAIN);
  p.vibrato_on = r[VIBRATO_ON];
  p.vibrato_period = get_i32(r + VIBRATO_PERIOD);
  p.vibrato_depth = get_i32(r + VIBRATO_DEPTH);
  p.invert_on = r[INVERT_ON];

  order.count = 0;
  for (int i = 0; i < ZARVMIX_EFFECT_COUNT; ++i) {
    const BYTE number = r[ORDER + i];
    if (number >= 1 && number <= ZARVMIX_EFFECT_COUNT) order.rows[order.count++] = number;
  }
}

void write_record(const mix_params& p, const effect_order& order, BYTE* r) {
  r[EQ_ON] = p.eq_on;
  write_eq_preset(p.eq_bands, r + EQ_BANDS);
  r[EQ_SECOND] = p.eq_second_stage;
  put_i32(r + EQ_PREAMP, p.eq_preamp_position);
  r[ECHO_ON] = p.echo_on;
  put_f32(r + ECHO_DELAY, p.echo_delay);
  put_f32(r + ECHO_LEVEL, p.echo_level);
  r[PITCH_ON] = p.pitch_on;
  put_f32(r + PITCH_SHIFT, p.pitch_shift);
  put_i32(r + PITCH_FRAME, p.pitch_frame);
  put_i32(r + PITCH_OVERSAMPLING, p.pitch_oversampling);
  r[FLANGER_ON] = p.flanger_on;
  put_i32(r + FLANGER_FEEDBACK, p.flanger_feedback);
  put_i32(r + FLANGER_DEPTH, p.flanger_depth);
  put_i32(r + FLANGER_WET, p.flanger_wet);
  put_i32(r + FLANGER_DRY, p.flanger_dry);
  put_i32(r + FLANGER_SPEED, p.flanger_speed);
  r[CHORUS_ON] = p.chorus_on;
  put_i32(r + CHORUS_DEPTH, p.chorus_depth);
  put_i32(r + CHORUS_SPEED, p.chorus_speed);
  put_i32(r + CHORUS_WET, p.chorus_wet);
  put_i32(r + CHORUS_DRY, p.chorus_dry);
  put_i32(r + CHORUS_FEEDBACK, p.chorus_feedback);
  r[PHASER_ON] = p.phaser_on;
  put_f32(r + PHASER_LOWEST, p.phaser_lowest);
  put_f32(r + PHASER_HIGHEST, p.phaser_highest);
  put_f32(r + PHASER_SWEEP, p.phaser_sweep);
  put_f32(r + PHASER_FEEDBACK, p.phaser_feedback);
  put_f32(r + PHASER_WET, p.phaser_wet);
  r[AM_ON] = p.am_on;
  put_i32(r + AM_LEVEL, p.am_level);
  put_i32(r + AM_DEPTH, p.am_depth);
  put_i32(r + AM_PERIOD, p.am_period);
  put_i32(r + AM_LEVEL_LINEAR, static_cast<std::int32_t>(std::pow(10.0, p.am_level / 20.0)));
  put_i32(r + AM_WAVEFORM, p.am_waveform);
  r[COMP_ON] = p.comp_on;
  put_i32(r + COMP_THRESHOLD, p.comp_threshold);
  put_i32(r + COMP_SLOPE, p.comp_slope);
  put_i32(r + COMP_ATTACK, p.comp_attack);
  put_i32(r + COMP_RELEASE, p.comp_release);
  r[REVERB_ON] = p.reverb_on;
  put_i32(r + REVERB_TAPS, p.reverb_taps);
  put_i32(r + REVERB_SPREAD, p.reverb_spread);
  put_i32(r + REVERB_OFFSET, p.reverb_offset);
  put_i32(r + REVERB_DECAY, p.reverb_decay);
  put_i32(r + REVERB_FB_DELAY, p.reverb_feedback_delay);
  put_i32(r + REVERB_FB_GAIN, p.reverb_feedback_gain);
  put_i32(r + REVERB_LEVEL, p.reverb_level);
  r[OD_ON] = p.od_on;
  put_i32(r + OD_RESISTANCE, p.od_resistance);
  put_i32(r + OD_TONE_CORNER, p.od_tone_corner);
  put_i32(r + OD_TONE_ON, p.od_tone_on);
  r[DIST_ON] = p.dist_on;
  put_i32(r + DIST_SLEW, p.dist_slew);
  put_i32(r + DIST_LEVEL, p.dist_level);
  put_i32(r + DIST_DRIVE, p.dist_drive);
  put_i32(r + DIST_PREEMPHASIS, p.dist_preemphasis);
  put_i32(r + DIST_RESONANCE, p.dist_resonance);
  r[GATE_ON] = p.gate_on;
  put_i32(r + GATE_OPEN, p.gate_open);
  put_i32(r + GATE_HOLD, p.gate_hold);
  put_i32(r + GATE_RELEASE, p.gate_release);
  put_i32(r + GATE_ATTACK, p.gate_attack);
  put_i32(r + GATE_CLOSE, p.gate_close);
  r[WAH_ON] = p.wah_on;
  put_i32(r + WAH_RATE, p.wah_rate);
  put_i32(r + WAH_UNUSED, p.wah_unused);
  put_i32(r + WAH_DEPTH, p.wah_depth);
  put_i32(r + WAH_RESONANCE, p.wah_resonance);
  r[BASS_ON] = p.bass_on;
  put_i32(r + BASS_FREQUENCY, p.bass_frequency);
  put_i32(r + BASS_GAIN, p.bass_gain);
  r[VIBRATO_ON] = p.vibrato_on;
  put_i32(r + VIBRATO_PERIOD, p.vibrato_period);
  put_i32(r + VIBRATO_DEPTH, p.vibrato_depth);
  r[INVERT_ON] = p.invert_on;

  const int rows = std::clamp(order.count, 0, ZARVMIX_EFFECT_COUNT);
  for (int i = 0; i < rows; ++i) r[ORDER + i] = order.rows[i];
}

void clamp_params(mix_params& p) {
  const std::int32_t bands = p.eq_bands.band_count;
  if (bands != 10 && bands != 15 && bands != 25 && bands != 31) p.eq_bands.band_count = 10;
  for (auto& g : p.eq_bands.gain) clamp_into(g, -20, 20);
  clamp_into(p.eq_preamp_position, 0, 24);

  // The echo lines are sized for the window's longest delay.
  clamp_float(p.echo_delay, 0.0f, 1.6f, 0.6f);
  clamp_float(p.echo_level, 0.0f, 1.0f, 0.5f);

  clamp_float(p.pitch_shift, -2.0f, 2.0f, 0.0f);
  if (!power_of_two_frame(p.pitch_frame)) p.pitch_frame = 2048;
  // More hops than 32 a frame would transform the frame nearly every sample
  // and stall the host's audio thread; the window offers 1 to 8.
  clamp_into(p.pitch_oversampling, 1, std::min(32, p.pitch_frame));

  // Feedback below a whole turn keeps the delay lines finite; the depth
  // bounds the delay to what the lines hold; a negative speed would run the
  // sweep below the start of its table.
  clamp_into(p.flanger_feedback, -255, 255);
  clamp_into(p.chorus_feedback, -255, 255);
  clamp_into(p.flanger_depth, 0, 50);
  clamp_into(p.chorus_depth, 0, 50);
  clamp_into(p.flanger_speed, 0, 1 << 24);
  clamp_into(p.chorus_speed, 0, 1 << 24);

  clamp_float(p.phaser_lowest, 0.0f, 24000.0f, 440.0f);
  clamp_float(p.phaser_highest, 0.0f, 24000.0f, 1600.0f);
  clamp_float(p.phaser_sweep, 0.0f, 10000.0f, 50.0f);
  clamp_float(p.phaser_feedback, -100.0f, 100.0f, 69.0f);
  clamp_float(p.phaser_wet, 0.0f, 100.0f, 10.0f);

  if (p.am_period < 1) p.am_period = 1;  // the oscillator's step divides by it

  clamp_into(p.comp_threshold, -120, 20);
  clamp_into(p.comp_slope, 0, 100);
  clamp_into(p.comp_attack, 1, 100000);  // the coefficients divide by them
  clamp_into(p.comp_release, 1, 100000);

  clamp_into<std::int16_t>(p.reverb_taps, 0, 100);
  clamp_into(p.reverb_feedback_gain, -100, 0);  // a comb gain above 1 grows without end
  clamp_into(p.reverb_level, -100, 20);

  clamp_into(p.od_resistance, 1, 1000000);
  clamp_into(p.od_tone_corner, 1, 20000);

  clamp_into(p.dist_slew, 0, 65536);
  clamp_into(p.dist_level, 0, 4096);
  clamp_into(p.dist_drive, 0, 10000);
  clamp_into(p.dist_preemphasis, 1, 4000);
  clamp_into(p.dist_resonance, 1, 8000);

  clamp_into(p.wah_rate, 0, 1000);
  clamp_into(p.wah_depth, 0, 100);
  clamp_into(p.wah_resonance, 0, 100);

  clamp_into(p.bass_frequency, 1, 1000);
  clamp_into(p.bass_gain, -36, 36);

  clamp_into(p.vibrato_period, 1, 10000);
  clamp_into(p.vibrato_depth, 0, 100);
}

}  // namespace audiofx
