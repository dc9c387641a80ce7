// The configuration record against its published layout: every offset
// fills the parameter it names when read, and every parameter lands at its
// offset when written. The layout is listed here apart from the library's
// own field list, so that two fields trading places show.
#include "param_record.h"
#include "record_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace audiofx::test {
namespace {

// Checks read_record and write_record against offset tables kept by hand. Each table entry pairs a
// byte offset with the mix_params member expected there, and both tests walk the same four tables,
// one for each stored type. Table values are computed from their offsets, so a field read from or
// written to a neighbour's place gives the wrong number and the failure prints the offset. The
// equaliser preset and the effect order do not fit such pairs and are checked separately in both
// directions.
template <class T>
using field = std::pair<int, T mix_params::*>;

// One-byte fields, all at multiples of four. The tests store offset / 4 + 1 in them, which keeps
// the values distinct, nonzero and within a byte: 0 gives 1, 200 gives 51 and the last, 492, gives
// 124.
const field<std::uint8_t> ENABLES[] = {
    {0, &mix_params::eq_on},        {200, &mix_params::eq_second_stage}, {208, &mix_params::echo_on},
    {220, &mix_params::pitch_on},   {236, &mix_params::flanger_on},      {260, &mix_params::chorus_on},
    {284, &mix_params::phaser_on},  {308, &mix_params::am_on},           {332, &mix_params::comp_on},
    {352, &mix_params::reverb_on},  {384, &mix_params::od_on},           {400, &mix_params::dist_on},
    {424, &mix_params::gate_on},    {448, &mix_params::wah_on},          {468, &mix_params::bass_on},
    {480, &mix_params::vibrato_on}, {492, &mix_params::invert_on}};

// The member pointer's type is part of each entry, so a field whose type changes in mix_params
// stops compiling here instead of being converted silently. Offset 324 has no entry: it holds a
// factor worked out from am_level, which the write test checks by itself.
const field<std::int32_t> WORDS[] = {{204, &mix_params::eq_preamp_position},
                                     {228, &mix_params::pitch_frame},
                                     {232, &mix_params::pitch_oversampling},
                                     {240, &mix_params::flanger_feedback},
                                     {244, &mix_params::flanger_depth},
                                     {248, &mix_params::flanger_wet},
                                     {252, &mix_params::flanger_dry},
                                     {256, &mix_params::flanger_speed},
                                     {264, &mix_params::chorus_depth},
                                     {268, &mix_params::chorus_speed},
                                     {272, &mix_params::chorus_wet},
                                     {276, &mix_params::chorus_dry},
                                     {280, &mix_params::chorus_feedback},
                                     {312, &mix_params::am_level},
                                     {328, &mix_params::am_waveform},
                                     {336, &mix_params::comp_threshold},
                                     {340, &mix_params::comp_slope},
                                     {344, &mix_params::comp_attack},
                                     {348, &mix_params::comp_release},
                                     {360, &mix_params::reverb_spread},
                                     {364, &mix_params::reverb_offset},
                                     {368, &mix_params::reverb_decay},
                                     {372, &mix_params::reverb_feedback_delay},
                                     {376, &mix_params::reverb_feedback_gain},
                                     {380, &mix_params::reverb_level},
                                     {388, &mix_params::od_resistance},
                                     {392, &mix_params::od_tone_corner},
                                     {396, &mix_params::od_tone_on},
                                     {404, &mix_params::dist_slew},
                                     {408, &mix_params::dist_level},
                                     {412, &mix_params::dist_drive},
                                     {416, &mix_params::dist_preemphasis},
                                     {420, &mix_params::dist_resonance},
                                     {428, &mix_params::gate_open},
                                     {432, &mix_params::gate_hold},
                                     {436, &mix_params::gate_release},
                                     {440, &mix_params::gate_attack},
                                     {444, &mix_params::gate_close},
                                     {452, &mix_params::wah_rate},
                                     {456, &mix_params::wah_unused},
                                     {460, &mix_params::wah_depth},
                                     {464, &mix_params::wah_resonance},
                                     {472, &mix_params::bass_frequency},
                                     {476, &mix_params::bass_gain},
                                     {484, &mix_params::vibrato_period},
                                     {488, &mix_params::vibrato_depth}};

// 16-bit engine values kept in 32-bit words.
const field<std::int16_t> HALF_WORDS[] = {
    {316, &mix_params::am_depth}, {320, &mix_params::am_period}, {356, &mix_params::reverb_taps}};

// An offset plus a half or a quarter is exact in single precision, so the tests compare these with
// EXPECT_EQ and need no tolerance.
const field<float> FLOATS[] = {{212, &mix_params::echo_delay},      {216, &mix_params::echo_level},
                               {224, &mix_params::pitch_shift},     {288, &mix_params::phaser_lowest},
                               {292, &mix_params::phaser_highest},  {296, &mix_params::phaser_sweep},
                               {300, &mix_params::phaser_feedback}, {304, &mix_params::phaser_wet}};

// The 31 gains take record bytes 72 to 195, the flag is byte 196, and 197 to 199 are padding
// before the enable at 200.
constexpr int EQ_BANDS = 4;  // the preset: name, band count at +64, gains at +68, built-in flag at +192
// Sixteen single bytes, 493 to 508, directly after the enable at 492.
constexpr int ORDER = 493;

// Fills a raw record by offset, reads it once and compares by member. The values are expected back
// unchanged: enable bytes are not reduced to 0 or 1, and gains of 1000 and more are not clamped.
TEST(ParamRecord, EachOffsetIsReadIntoTheParameterItNames) {
  zarvmix_param_rec rec;
  // The record starts uninitialised; clearing it gives a fixed value to the bytes no table names,
  // such as the padding and the word at 324.
  std::memset(rec.bytes, 0, sizeof rec.bytes);
  for (auto [offset, member] : ENABLES) put_u8(rec, offset, static_cast<std::uint8_t>(offset / 4 + 1));
  // Offset 204 gets 100204. These values are too large for 16 bits, so a field narrowed on the way
  // fails as well.
  for (auto [offset, member] : WORDS) put_i32(rec, offset, 100000 + offset);
  // Only the low 16 bits of these words are the value.
  for (auto [offset, member] : HALF_WORDS) put_i32(rec, offset, 0x12340000 | offset);
  for (auto [offset, member] : FLOATS) put_f32(rec, offset, offset + 0.5f);
  std::memcpy(rec.bytes + EQ_BANDS, "preset", 7);
  put_i32(rec, EQ_BANDS + 64, 25);
  // All 31 gains are filled although the band count is 25: the whole array has to come across,
  // whatever the count says.
  for (int b = 0; b < 31; ++b) put_i32(rec, EQ_BANDS + 68 + 4 * b, 1000 + b);
  put_u8(rec, EQ_BANDS + 192, 1);
  for (int i = 0; i < 16; ++i) put_u8(rec, ORDER + i, static_cast<std::uint8_t>(16 - i));

  mix_params p;
  effect_order order;
  read_record(rec.bytes, p, order);
  for (auto [offset, member] : ENABLES) EXPECT_EQ(p.*member, offset / 4 + 1) << offset;
  for (auto [offset, member] : WORDS) EXPECT_EQ(p.*member, 100000 + offset) << offset;
  // For offset 316 the stored word is 0x1234013C, whose low half 0x013C is 316 again; taking the
  // upper half would give 0x1234.
  for (auto [offset, member] : HALF_WORDS) EXPECT_EQ(p.*member, offset) << offset;
  for (auto [offset, member] : FLOATS) EXPECT_EQ(p.*member, offset + 0.5f) << offset;
  EXPECT_STREQ(p.eq_bands.name, "preset");
  EXPECT_EQ(p.eq_bands.band_count, 25);
  for (int b = 0; b < 31; ++b) EXPECT_EQ(p.eq_bands.gain[b], 1000 + b) << b;
  EXPECT_EQ(p.eq_bands.builtin, 1);
  ASSERT_EQ(order.count, 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(order.rows[i], 16 - i);
}

TEST(ParamRecord, EachParameterIsWrittenAtItsOffset) {
  mix_params p;
  for (auto [offset, member] : ENABLES) p.*member = static_cast<std::uint8_t>(offset / 4 + 1);
  for (auto [offset, member] : WORDS) p.*member = -100000 - offset;
  for (auto [offset, member] : HALF_WORDS) p.*member = static_cast<std::int16_t>(-offset);
  for (auto [offset, member] : FLOATS) p.*member = offset + 0.25f;
  // Replaces the -100312 that the WORDS loop stored here, so it has to come after that loop. The
  // word at 324 is derived from this level.
  p.am_level = -40;
  std::strcpy(p.eq_bands.name, "mine");
  p.eq_bands.band_count = 31;
  for (int b = 0; b < 31; ++b) p.eq_bands.gain[b] = b - 15;
  p.eq_bands.builtin = 1;
  effect_order order;
  // Row 5 stands twice because duplicates are to be written as they are. With a count of 3, bytes
  // 496 to 508 must stay untouched.
  order.rows = {5, 5, 2};
  order.count = 3;

  zarvmix_param_rec rec;
  // Marks the bytes the writer leaves alone. 0xAB is 171, above the largest enable value of 124,
  // so an enable that was skipped cannot pass by accident.
  std::memset(rec.bytes, 0xAB, sizeof rec.bytes);
  write_record(p, order, rec.bytes);
  for (auto [offset, member] : ENABLES) EXPECT_EQ(rec.bytes[offset], offset / 4 + 1) << offset;
  for (auto [offset, member] : WORDS) {
    if (offset == 312) continue;  // the level, below
    EXPECT_EQ(get_i32(rec, offset), -100000 - offset) << offset;
  }
  // -316 must fill its word as 0xFFFFFEC4; a writer that stored only two bytes, or extended with
  // zeros, fails here.
  for (auto [offset, member] : HALF_WORDS) EXPECT_EQ(get_i32(rec, offset), -offset) << "sign-extended at " << offset;
  for (auto [offset, member] : FLOATS) EXPECT_EQ(get_f32(rec, offset), offset + 0.25f) << offset;
  EXPECT_EQ(get_i32(rec, 312), -40);
  // -40 / 20.0 is -2, and 10 to that power is 0.01, which the cast cuts to 0. An unwritten word
  // would still hold the 0xAB fill, so the zero shows that it was stored.
  EXPECT_EQ(get_i32(rec, 324), static_cast<std::int32_t>(std::pow(10.0, -40 / 20.0))) << "the level's factor";
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.bytes + EQ_BANDS), "mine");
  EXPECT_EQ(get_i32(rec, EQ_BANDS + 64), 31);
  for (int b = 0; b < 31; ++b) EXPECT_EQ(get_i32(rec, EQ_BANDS + 68 + 4 * b), b - 15) << b;
  EXPECT_EQ(rec.bytes[EQ_BANDS + 192], 1);
  EXPECT_EQ(rec.bytes[ORDER], 5);
  EXPECT_EQ(rec.bytes[ORDER + 1], 5);
  EXPECT_EQ(rec.bytes[ORDER + 2], 2);
  // Padding, order bytes beyond the rows and the tail keep the caller's bytes.
  for (int offset : {1,   2,   3,   197, 198, 199, 201, 203, 209, 221, 237, 261, 285,
                     309, 333, 353, 385, 401, 425, 449, 469, 481, 496, 508, 509, 527})
    EXPECT_EQ(rec.bytes[offset], 0xAB) << offset;
}

}  // namespace
}  // namespace audiofx::test
