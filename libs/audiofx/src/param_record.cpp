#include "param_record.h"

#include "bytes/byte_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace audiofx {
namespace {

float get_f32(const BYTE* p) { return std::bit_cast<float>(read_le32(p)); }
void put_f32(BYTE* p, float v) { write_le32(p, std::bit_cast<std::uint32_t>(v)); }

// Fields whose engine variable is 16 bits wide keep the low 16 bits.
std::int16_t get_i16_of_i32(const BYTE* p) { return static_cast<std::int16_t>(read_le32_signed(p) & 0xFFFF); }

// Offsets of the two parts of the record that are not plain fields: the
// amplitude modulation level as a linear factor (written, never read) and
// the processing order.
constexpr int AM_LEVEL_LINEAR = 324;
constexpr int ORDER = 493;

// Reads or writes one field by its C++ type: uint8 an enable byte, int32
// and float32 little-endian words, int16 a 16-bit engine value kept in a
// 32-bit word (its low 16 bits read, written sign-extended), and the
// equaliser preset, name, band count, gains and built-in flag as in the
// preset file.
class field_reader {
public:
  explicit field_reader(const BYTE* in) : in_(in) {}
  void operator()(int at, std::uint8_t& v) const { v = in_[at]; }
  void operator()(int at, std::int32_t& v) const { v = read_le32_signed(in_ + at); }
  void operator()(int at, std::int16_t& v) const { v = get_i16_of_i32(in_ + at); }
  void operator()(int at, float& v) const { v = get_f32(in_ + at); }
  void operator()(int at, eq_preset_rec& v) const;
  template <std::size_t N>
  void operator()(int at, char (&text)[N]) const {
    std::memcpy(text, in_ + at, N);
    text[N - 1] = '\0';
  }
  template <std::size_t N>
  void operator()(int at, std::int32_t (&words)[N]) const {
    for (std::size_t i = 0; i < N; ++i) words[i] = read_le32_signed(in_ + at + 4 * static_cast<int>(i));
  }

private:
  const BYTE* in_;
};

class field_writer {
public:
  explicit field_writer(BYTE* out) : out_(out) {}
  void operator()(int at, std::uint8_t v) const { out_[at] = v; }
  void operator()(int at, std::int32_t v) const { write_le32(out_ + at, v); }
  void operator()(int at, std::int16_t v) const { write_le32(out_ + at, v); }
  void operator()(int at, float v) const { put_f32(out_ + at, v); }
  void operator()(int at, const eq_preset_rec& v) const;
  template <std::size_t N>
  void operator()(int at, const char (&text)[N]) const {
    std::memcpy(out_ + at, text, N);
  }
  template <std::size_t N>
  void operator()(int at, const std::int32_t (&words)[N]) const {
    for (std::size_t i = 0; i < N; ++i) write_le32(out_ + at + 4 * static_cast<int>(i), words[i]);
  }

private:
  BYTE* out_;
};

// The preset's fields at their offsets; the 3 bytes after the built-in
// flag are padding that no field owns.
template <class Preset, class Walk>
void eq_preset_fields(Preset& p, const Walk& f) {
  f(0, p.name);
  f(64, p.band_count);
  f(68, p.gain);
  f(192, p.builtin);
}

void field_reader::operator()(int at, eq_preset_rec& v) const { eq_preset_fields(v, field_reader(in_ + at)); }
void field_writer::operator()(int at, const eq_preset_rec& v) const { eq_preset_fields(v, field_writer(out_ + at)); }

// Every plain field of the record at its offset, in stored order; both
// read_record and write_record walk this one list. The padding after each
// enable byte and the bytes after the order belong to no field.
template <class Params, class Walk>
void record_fields(Params& p, const Walk& f) {
  f(0, p.eq_on);
  f(4, p.eq_bands);
  f(200, p.eq_second_stage);
  f(204, p.eq_preamp_position);
  f(208, p.echo_on);
  f(212, p.echo_delay);
  f(216, p.echo_level);
  f(220, p.pitch_on);
  f(224, p.pitch_shift);
  f(228, p.pitch_frame);
  f(232, p.pitch_oversampling);
  f(236, p.flanger_on);
  f(240, p.flanger_feedback);
  f(244, p.flanger_depth);
  f(248, p.flanger_wet);
  f(252, p.flanger_dry);
  f(256, p.flanger_speed);
  f(260, p.chorus_on);
  f(264, p.chorus_depth);
  f(268, p.chorus_speed);
  f(272, p.chorus_wet);
  f(276, p.chorus_dry);
  f(280, p.chorus_feedback);
  f(284, p.phaser_on);
  f(288, p.phaser_lowest);
  f(292, p.phaser_highest);
  f(296, p.phaser_sweep);
  f(300, p.phaser_feedback);
  f(304, p.phaser_wet);
  f(308, p.am_on);
  f(312, p.am_level);
  f(316, p.am_depth);
  f(320, p.am_period);
  f(328, p.am_waveform);
  f(332, p.comp_on);
  f(336, p.comp_threshold);
  f(340, p.comp_slope);
  f(344, p.comp_attack);
  f(348, p.comp_release);
  f(352, p.reverb_on);
  f(356, p.reverb_taps);
  f(360, p.reverb_spread);
  f(364, p.reverb_offset);
  f(368, p.reverb_decay);
  f(372, p.reverb_feedback_delay);
  f(376, p.reverb_feedback_gain);
  f(380, p.reverb_level);
  f(384, p.od_on);
  f(388, p.od_resistance);
  f(392, p.od_tone_corner);
  f(396, p.od_tone_on);
  f(400, p.dist_on);
  f(404, p.dist_slew);
  f(408, p.dist_level);
  f(412, p.dist_drive);
  f(416, p.dist_preemphasis);
  f(420, p.dist_resonance);
  f(424, p.gate_on);
  f(428, p.gate_open);
  f(432, p.gate_hold);
  f(436, p.gate_release);
  f(440, p.gate_attack);
  f(444, p.gate_close);
  f(448, p.wah_on);
  f(452, p.wah_rate);
  f(456, p.wah_unused);
  f(460, p.wah_depth);
  f(464, p.wah_resonance);
  f(468, p.bass_on);
  f(472, p.bass_frequency);
  f(476, p.bass_gain);
  f(480, p.vibrato_on);
  f(484, p.vibrato_period);
  f(488, p.vibrato_depth);
  f(492, p.invert_on);
}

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

void read_eq_preset(const BYTE* in, eq_preset_rec& out) { eq_preset_fields(out, field_reader(in)); }

void write_eq_preset(const eq_preset_rec& in, BYTE* out) { eq_preset_fields(in, field_writer(out)); }

effect_order default_order() {
  effect_order order;
  for (int i = 0; i < ZARVMIX_EFFECT_COUNT; ++i) order.rows[i] = static_cast<std::uint8_t>(i + 1);
  order.count = ZARVMIX_EFFECT_COUNT;
  return order;
}

void read_record(const BYTE* r, mix_params& p, effect_order& order) {
  record_fields(p, field_reader(r));
  order.count = 0;
  for (int i = 0; i < ZARVMIX_EFFECT_COUNT; ++i) {
    const BYTE number = r[ORDER + i];
    if (number >= 1 && number <= ZARVMIX_EFFECT_COUNT) order.rows[order.count++] = number;
  }
}

void write_record(const mix_params& p, const effect_order& order, BYTE* r) {
  record_fields(p, field_writer(r));
  write_le32(r + AM_LEVEL_LINEAR, static_cast<std::int32_t>(std::pow(10.0, p.am_level / 20.0)));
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
