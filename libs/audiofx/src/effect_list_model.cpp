/*
 * Holds the fixed table of effects and turns effect numbers, check box ids and on/off states into
 * what the effect list displays. Effect numbers run from 1 and are the key throughout, while rows
 * are positions in an effect_order, counted from 0. The functions keep no state: settings, order
 * and selection belong to the caller and are changed through references.
 */
#include "effect_list_model.h"

#include "resource.h"

#include <utility>

namespace audiofx {
namespace {

// Entry i must describe effect i + 1, because effect_of indexes the table by number instead of
// searching it.
const effect_entry EFFECTS[ZARVMIX_EFFECT_COUNT] = {
    {ZARVMIX_EQUALISER, "图形均衡器", IDC_FX_CHECK_EQUALISER, "图形均衡器", "图形均衡器"},
    {ZARVMIX_COMPRESSOR, "压缩效果器", IDC_FX_CHECK_COMPRESSOR, "压缩效果器", "压缩效果器"},
    {ZARVMIX_PITCH_SHIFTER, "音调变化器", IDC_FX_CHECK_PITCH, "音调变化器", "音调变化器有效"},
    {ZARVMIX_DISTORTION, "失真效果器", IDC_FX_CHECK_DISTORTION, "失真效果器", "失真效果器有效"},
    {ZARVMIX_OVERDRIVE, "过载效果器", IDC_FX_CHECK_OVERDRIVE, "过载效果器", "过载效果器有效"},
    {ZARVMIX_AMPLITUDE_MODULATION, "调幅效果器", IDC_FX_CHECK_MODULATION, "调幅效果器", "调幅效果器有效"},
    {ZARVMIX_ECHO, "回响效果器", IDC_FX_CHECK_ECHO, "回响效果器", "回响效果器"},
    {ZARVMIX_FLANGER, "飘忽效果器", IDC_FX_CHECK_FLANGER, "飘忽效果器", "飘忽效果器"},
    {ZARVMIX_PHASER, "移相效果器", IDC_FX_CHECK_PHASER, "移相效果器", "移相效果器有效"},
    {ZARVMIX_NOISE_GATE, "降噪效果器", IDC_FX_CHECK_NOISE_GATE, "降噪效果器", "降噪效果器有效"},
    {ZARVMIX_CHORUS, "合唱效果器", IDC_FX_CHECK_CHORUS, "合唱效果器", "合唱效果器有效"},
    {ZARVMIX_REVERB, "混响效果器", IDC_FX_CHECK_REVERB, "混响效果器", "混响效果器有效"},
    {ZARVMIX_WAH_WAH, "WaWa效果器", IDC_FX_CHECK_WAH, "WaWa效果器", "WaWa效果器有效"},
    {ZARVMIX_SUPER_BASS, "超重低音效果器", IDC_FX_CHECK_SUPER_BASS, "超重低音器", "超重低音效果器有效"},
    {ZARVMIX_INVERT, "取反效果器", IDC_FX_CHECK_INVERT, "取反效果器", "取反效果器有效"},
    {ZARVMIX_VIBRATO, "颤音效果器", IDC_FX_CHECK_VIBRATO, "颤音效果器", "颤音效果器有效"},
};

// Text and back colours of the three columns of a row.
constexpr cell_colours OFF_COLOURS[LIST_COLUMNS] = {{0xFFFFFF, 0xFF1010}, {0x00FFFF, 0xA55F02}, {0x0000FF, 0xCD7302}};
// One pair serves every column of a row that is on. COLORREF keeps red in its low byte, so
// 0x1010FF is a strong red behind white text.
constexpr cell_colours ON_COLOURS = {0xFFFFFF, 0x1010FF};

}  // namespace

const list_column EFFECT_LIST_COLUMNS[LIST_COLUMNS] = {{"序号", 60}, {"音效名称", 120}, {"有效性", 60}};

const effect_entry* effect_of(int number) {
  return number >= 1 && number <= ZARVMIX_EFFECT_COUNT ? &EFFECTS[number - 1] : nullptr;
}

int effect_of_check(UINT check_id) {
  for (const effect_entry& e : EFFECTS)
    if (e.check_id == check_id) return e.number;
  // Effect numbers start at 1, which leaves 0 free to mean that the id belongs to no effect.
  return 0;
}

// Returns a reference so that callers can switch the effect in place. A number without a case of
// its own ends at vibrato_on, so the caller must pass a valid effect number.
std::uint8_t& enable_of(mix_params& p, int effect) {
  switch (effect) {
    case ZARVMIX_EQUALISER: return p.eq_on;
    case ZARVMIX_COMPRESSOR: return p.comp_on;
    case ZARVMIX_PITCH_SHIFTER: return p.pitch_on;
    case ZARVMIX_DISTORTION: return p.dist_on;
    case ZARVMIX_OVERDRIVE: return p.od_on;
    case ZARVMIX_AMPLITUDE_MODULATION: return p.am_on;
    case ZARVMIX_ECHO: return p.echo_on;
    case ZARVMIX_FLANGER: return p.flanger_on;
    case ZARVMIX_PHASER: return p.phaser_on;
    case ZARVMIX_NOISE_GATE: return p.gate_on;
    case ZARVMIX_CHORUS: return p.chorus_on;
    case ZARVMIX_REVERB: return p.reverb_on;
    case ZARVMIX_WAH_WAH: return p.wah_on;
    case ZARVMIX_SUPER_BASS: return p.bass_on;
    case ZARVMIX_INVERT: return p.invert_on;
    default: return p.vibrato_on;
  }
}

// The cast only lets the switch above be shared: the byte is copied out and nothing is written
// through the reference.
std::uint8_t enable_of(const mix_params& p, int effect) { return enable_of(const_cast<mix_params&>(p), effect); }

std::string row_number_text(int effect) { return std::to_string(effect); }

const char* row_validity_text(bool on) { return on ? "有效" : "无效"; }

int row_image(bool on) { return on ? 0 : 1; }

cell_colours row_colours(bool on, int column) {
  if (on) return ON_COLOURS;
  // A column outside the list takes the colours of column 0 rather than reading past the array.
  return column >= 0 && column < LIST_COLUMNS ? OFF_COLOURS[column] : OFF_COLOURS[0];
}

int row_of_effect(const effect_order& order, int effect) {
  for (int row = 0; row < order.count; ++row)
    if (order.rows[std::size_t(row)] == effect) return row;
  return -1;
}

bool move_row(effect_order& order, int& selected, row_move direction) {
  if (order.count < 3 || selected < 0 || selected >= order.count) return false;
  // With rows 5, 2, 9 and row 1 selected, moving up gives 2, 5, 9 and selects row 0.
  const int target = direction == row_move::up ? selected - 1 : selected + 1;
  if (target < 0 || target >= order.count) return false;
  std::swap(order.rows[std::size_t(selected)], order.rows[std::size_t(target)]);
  selected = target;
  return true;
}

}  // namespace audiofx
