// The effect configuration in the engine's own terms, and its conversion to
// and from the 528-byte record that hosts store (field by field, little-
// endian, every offset fixed).
#pragma once

#include "audiofx/zarvmix.h"

#include <array>
#include <cstdint>

namespace audiofx {

// One equaliser preset: the record of the preset file and the equaliser part
// of the configuration record (196 bytes on disk).
struct eq_preset_rec {
  char name[64] = {};
  std::int32_t band_count = 10;  // 10, 15, 25 or 31
  std::int32_t gain[31] = {};    // whole dB, -20 .. 20
  std::uint8_t builtin = 0;
};
constexpr int EQ_PRESET_BYTES = 196;
constexpr int EQ_MAX_BANDS = 31;
void read_eq_preset(const BYTE* in, eq_preset_rec& out);
void write_eq_preset(const eq_preset_rec& in, BYTE* out);  // leaves the 3 padding bytes alone

// Every field of the record except the processing order. Enables are bytes:
// an effect is on only when its byte is exactly 1.
struct mix_params {
  std::uint8_t eq_on = 0;
  eq_preset_rec eq_bands;
  std::uint8_t eq_second_stage = 0;
  std::int32_t eq_preamp_position = 12;  // gain (position - 12) x 1.5 dB

  std::uint8_t echo_on = 0;
  float echo_delay = 0.6f;  // seconds
  float echo_level = 0.5f;

  std::uint8_t pitch_on = 0;
  float pitch_shift = 0.0f;  // octaves
  std::int32_t pitch_frame = 2048;
  std::int32_t pitch_oversampling = 4;

  std::uint8_t flanger_on = 0;
  std::int32_t flanger_feedback = 100, flanger_depth = 50, flanger_wet = 250, flanger_dry = 200, flanger_speed = 5;

  std::uint8_t chorus_on = 0;
  std::int32_t chorus_depth = 50, chorus_speed = 5, chorus_wet = 250, chorus_dry = 200, chorus_feedback = 100;

  std::uint8_t phaser_on = 0;
  float phaser_lowest = 440, phaser_highest = 1600, phaser_sweep = 50, phaser_feedback = 69, phaser_wet = 10;

  std::uint8_t am_on = 0;
  std::int32_t am_level = -10;    // dB, shown only
  std::int16_t am_depth = 20;     // percent
  std::int16_t am_period = 1000;  // milliseconds
  std::int32_t am_waveform = 0;   // 0 sine, else triangle

  std::uint8_t comp_on = 0;
  std::int32_t comp_threshold = -20, comp_slope = 5, comp_attack = 1, comp_release = 10;

  std::uint8_t reverb_on = 0;
  std::int16_t reverb_taps = 20;
  std::int32_t reverb_spread = 20, reverb_offset = 5, reverb_decay = 10, reverb_feedback_delay = 20;
  std::int32_t reverb_feedback_gain = -10, reverb_level = -10;

  std::uint8_t od_on = 0;
  std::int32_t od_resistance = 520, od_tone_corner = 3500, od_tone_on = 0;

  std::uint8_t dist_on = 0;
  std::int32_t dist_slew = 10000, dist_level = 20, dist_drive = 555, dist_preemphasis = 350, dist_resonance = 3000;

  std::uint8_t gate_on = 0;
  std::int32_t gate_open = 500, gate_hold = 0, gate_release = 0, gate_attack = 0, gate_close = 410;

  std::uint8_t wah_on = 0;
  std::int32_t wah_rate = 25, wah_unused = 30, wah_depth = 70, wah_resonance = 30;

  std::uint8_t bass_on = 0;
  std::int32_t bass_frequency = 200, bass_gain = 12;

  std::uint8_t vibrato_on = 0;
  std::int32_t vibrato_period = 20, vibrato_depth = 25;

  std::uint8_t invert_on = 0;
};

// The processing order: effect numbers of the effect list's rows.
struct effect_order {
  std::array<std::uint8_t, ZARVMIX_EFFECT_COUNT> rows{};
  int count = 0;
};
effect_order default_order();  // 1, 2, ..., 16

void read_record(const BYTE* rec, mix_params& params, effect_order& order);
// Writes every field; of the order only `order.count` bytes, and the padding
// and the trailing 19 bytes keep what `rec` held.
void write_record(const mix_params& params, const effect_order& order, BYTE* rec);

// Brings every value of a record that came from outside into the range in
// which the effects compute safely (the window's ranges, or wider where the
// effects are defined beyond them); enables and the order need no check.
void clamp_params(mix_params& params);

bool effect_on(std::uint8_t enable);  // exactly 1

}  // namespace audiofx
