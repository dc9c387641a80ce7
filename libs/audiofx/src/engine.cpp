/*
 * Keeps the single engine object and carries settings from the parameter record into the effects.
 * engine_init loads stream defaults and prepares the effects for a format, engine_set replaces the
 * settings from a record, and both apply_settings and the retune functions derive an effect's
 * working values from e.params. e.params is therefore the source and the effect objects hold what
 * is computed from it, so a changed field has no effect on the sound's working values until one of
 * these functions runs. None of them takes the lock itself.
 */
#include "engine.h"

#include "platform/kernel.h"

#include <cmath>
#include <cstring>

namespace audiofx {
namespace {

constexpr double PI_VALUE = 3.14159265358979323846;

// The values are matched by position, so they must follow the member order of gate_settings: hold,
// release, then attack. All five are 32-bit integers, and a swap would compile unnoticed.
gate_settings gate_of(const mix_params& p) {
  return {p.gate_open, p.gate_close, p.gate_hold, p.gate_release, p.gate_attack};
}
distortion_settings distortion_of(const mix_params& p) {
  return {p.dist_slew, p.dist_level, p.dist_drive, p.dist_preemphasis, p.dist_resonance};
}
overdrive_settings overdrive_of(const mix_params& p) { return {p.od_resistance, p.od_tone_corner, p.od_tone_on}; }
reverb_settings reverb_of(const mix_params& p) {
  return {p.reverb_taps,           p.reverb_spread,        p.reverb_offset, p.reverb_decay,
          p.reverb_feedback_delay, p.reverb_feedback_gain, p.reverb_level};
}
phaser_settings phaser_of(const mix_params& p) {
  return {p.phaser_lowest, p.phaser_highest, p.phaser_sweep, p.phaser_feedback, p.phaser_wet};
}
sweep_settings flanger_of(const mix_params& p) {
  return {p.flanger_depth, p.flanger_speed, p.flanger_wet, p.flanger_dry, p.flanger_feedback};
}
sweep_settings chorus_of(const mix_params& p) {
  return {p.chorus_depth, p.chorus_speed, p.chorus_wet, p.chorus_dry, p.chorus_feedback};
}

// Defaults that a new stream loads. The wah, super bass and vibrato values
// belong to the window's third page and the phaser's feedback and wet level
// are kept, so they carry over.
mix_params stream_defaults(const mix_params& old, int rate, int channels) {
  // Starts from the defaults of mix_params, so whatever is not copied from old below returns to
  // its default.
  mix_params p;
  p.phaser_feedback = old.phaser_feedback;
  p.phaser_wet = old.phaser_wet;
  p.wah_rate = old.wah_rate;
  p.wah_unused = old.wah_unused;
  p.wah_depth = old.wah_depth;
  p.wah_resonance = old.wah_resonance;
  p.bass_frequency = old.bass_frequency;
  p.bass_gain = old.bass_gain;
  p.vibrato_period = old.vibrato_period;
  p.vibrato_depth = old.vibrato_depth;
  const std::int64_t per_second = std::int64_t(rate) * channels;
  // The gate counts samples over all channels, hence the rate times channels. 44100 Hz stereo
  // gives 88200 per second: a hold of 176 samples (2 ms) and a release of 44100 (half a second).
  p.gate_hold = static_cast<std::int32_t>(per_second / 500);
  p.gate_release = static_cast<std::int32_t>(per_second / 2);
  p.gate_attack = 0;
  return p;
}

void load_equaliser_gains(engine_state& e) {
  const mix_params& p = e.params;
  e.eq.set_band_count(p.eq_bands.band_count, e.rate);
  for (int c = 0; c < 2; ++c) {
    // Gains are loaded for every possible band, not just the band_count in use.
    for (int b = 0; b < EQ_MAX_BANDS; ++b) e.eq.set_band_gain(b, c, p.eq_bands.gain[b]);
    // Position 12 is the neutral middle: 12 gives 0, 14 gives 3.0 and 10 gives -3.0.
    e.eq.set_preamp(c, (p.eq_preamp_position - 12) * 1.5);
  }
}

// The library's own folder: the equaliser presets file lives beside it.
std::string preset_path() {
  char module_path[4096] = {};
  // The address of a function in this library identifies the module; a null module would name the
  // host program instead.
  const DWORD n = GetModuleFileNameA(platform_module_of(reinterpret_cast<const void*>(&preset_path)), module_path,
                                     sizeof module_path);
  // A result of 0 means failure and one equal to the buffer size a cut path. Both leave the string
  // empty, so no slash is found and the folder becomes the current one.
  std::string folder(module_path, n < sizeof module_path ? n : 0);
  const auto slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  return folder + "/zarveqset.eq";
}

}  // namespace

bool stream_supported(int rate, int channels) {
  return rate >= 1 && rate <= MAX_RATE && (channels == 1 || channels == 2);
}

engine_state& engine() {
  // Built on the first call, which C++ makes safe even when several threads arrive together.
  static engine_state state;
  return state;
}

void engine_begin(engine_state& e) {
  e.eq_preset_path = preset_path();
  // Before any stream the equaliser is set for 44100 Hz and so is the rate;
  // a later call keeps a running stream's rate and the equaliser's table
  // for it, so that no effect computes at a rate the stream does not have.
  if (e.rate == -1) e.rate = 44100;
  e.eq.set_band_count(10, equaliser_rate(e.rate) ? e.rate : 44100);
  e.window_open = true;
  e.disp_status = 0;
}

void engine_init(engine_state& e, int rate, int channels, int show) {
  // Recorded even for an unsupported format, since engine_set and apply_settings judge by these
  // values whether they may go on.
  e.init_rate = e.rate = rate;
  e.init_channels = e.channels = channels;
  e.params = stream_defaults(e.params, rate, channels);
  e.order = default_order();
  if (show == 1 && e.window_open) e.disp_status = 1;
  if (!stream_supported(rate, channels)) {
    // Nothing is processed at this format: keep no lines for it.
    e.echo.release();
    e.flanger.release();
    e.chorus.release();
    e.vib.release();
    return;
  }
  const mix_params& p = e.params;
  e.gate.set(gate_of(p));
  e.dist.configure(distortion_of(p), rate, channels);
  e.drive.reset(overdrive_of(p), rate, channels);
  for (auto& r : e.reverb) r.make(reverb_of(p), rate);
  e.comp.configure(p.comp_threshold, p.comp_slope, p.comp_attack, p.comp_release, rate);
  // configure leaves the gain running, so without this a new stream would begin with the last
  // one's gain reduction.
  e.comp.reset_gain();
  e.am.set(p.am_depth, p.am_period, p.am_waveform != 0);
  for (auto& ph : e.phaser) ph.set_sweep(phaser_of(p), rate);
  for (auto& ps : e.pitch) ps.load_defaults(rate);
  e.flanger.create_lines(rate);
  e.flanger.reset_phase();
  e.flanger.set(flanger_of(p));
  e.chorus.create_lines(rate);
  e.chorus.reset_phase();
  e.chorus.set(chorus_of(p));
  // The first argument is the phase step per sample: 4 pi / rate is two sweeps a second, the step
  // apply_settings reaches with a wah_rate of 20. Both channels start in phase here.
  for (auto& w : e.wah) w.reset(static_cast<float>(4 * PI_VALUE / rate), 0.7f, 3.0f, 0);
  for (auto& b : e.bass) b.design(200, 12, rate);
  e.vib.reset(rate);
  e.echo.allocate(rate, channels);
  e.echo.set_delay(p.echo_delay, rate, channels);
  if (equaliser_rate(rate)) e.eq.set_band_count(10, rate);
}

bool engine_set(engine_state& e, const zarvmix_param_rec& rec) {
  // init_rate begins at 1 and init_channels at 0, so a record that arrives before the first init
  // is refused too, with settings and order untouched.
  if (e.init_rate < 10000 || !equaliser_rate(e.init_rate) || (e.init_channels != 1 && e.init_channels != 2))
    return false;
  read_record(rec.bytes, e.params, e.order);
  // Must come before the loop below, which hands the values to the effects as they stand.
  clamp_params(e.params);
  // The same order as the record's fields: the reverb draws its taps before
  // the equaliser renews its dither.
  static constexpr int SET_ORDER[] = {ZARVMIX_NOISE_GATE, ZARVMIX_DISTORTION,    ZARVMIX_OVERDRIVE,
                                      ZARVMIX_REVERB,     ZARVMIX_COMPRESSOR,    ZARVMIX_AMPLITUDE_MODULATION,
                                      ZARVMIX_PHASER,     ZARVMIX_PITCH_SHIFTER, ZARVMIX_FLANGER,
                                      ZARVMIX_CHORUS,     ZARVMIX_ECHO,          ZARVMIX_WAH_WAH,
                                      ZARVMIX_SUPER_BASS, ZARVMIX_VIBRATO,       ZARVMIX_EQUALISER};
  for (int effect : SET_ORDER) apply_settings(e, effect);
  return true;
}

void apply_settings(engine_state& e, int effect) {
  const mix_params& p = e.params;
  const int rate = e.rate, channels = e.channels;
  // The rate divides in the wah step and is -1 before any stream, so nothing is derived until a
  // usable format is known.
  if (!stream_supported(rate, channels)) return;
  switch (effect) {
    case ZARVMIX_EQUALISER: load_equaliser_gains(e); break;
    case ZARVMIX_COMPRESSOR:
      e.comp.configure(p.comp_threshold, p.comp_slope, p.comp_attack, p.comp_release, rate);
      break;
    case ZARVMIX_PITCH_SHIFTER:
      for (auto& ps : e.pitch) ps.setup(p.pitch_shift, p.pitch_frame, p.pitch_oversampling, rate);
      break;
    case ZARVMIX_DISTORTION: e.dist.configure(distortion_of(p), rate, channels); break;
    // Unlike the reset in engine_init, this keeps the filter states, so the running sound carries
    // on through a new setting.
    case ZARVMIX_OVERDRIVE: e.drive.configure(overdrive_of(p), rate, channels); break;
    case ZARVMIX_AMPLITUDE_MODULATION: e.am.set(p.am_depth, p.am_period, p.am_waveform != 0); break;
    case ZARVMIX_ECHO: e.echo.set_delay(p.echo_delay, rate, channels); break;
    case ZARVMIX_FLANGER:
      e.flanger.create_lines(rate);
      e.flanger.set(flanger_of(p));
      break;
    case ZARVMIX_PHASER:
      for (auto& ph : e.phaser) ph.set(phaser_of(p), rate);
      break;
    case ZARVMIX_NOISE_GATE: e.gate.set(gate_of(p)); break;
    case ZARVMIX_CHORUS:
      e.chorus.create_lines(rate);
      e.chorus.set(chorus_of(p));
      break;
    case ZARVMIX_REVERB:
      for (auto& r : e.reverb) r.make(reverb_of(p), rate);
      break;
    case ZARVMIX_WAH_WAH: {
      // The two channels sweep half a turn apart.
      const float step = static_cast<float>(2 * PI_VALUE * (p.wah_rate * 0.1) / rate);
      // wah_rate is in tenths of a hertz and the other two are scaled to fractions: a wah_rate of
      // 15 sweeps 1.5 times a second, a wah_depth of 70 becomes 0.7.
      for (int c = 0; c < 2; ++c)
        e.wah[c].reset(step, p.wah_depth * 0.01f, p.wah_resonance * 0.1f, c == 0 ? 0.0f : static_cast<float>(PI_VALUE));
      break;
    }
    case ZARVMIX_SUPER_BASS:
      for (auto& b : e.bass) b.design(static_cast<float>(p.bass_frequency), static_cast<float>(p.bass_gain), rate);
      break;
    case ZARVMIX_VIBRATO: e.vib.set(p.vibrato_period, p.vibrato_depth, rate, channels); break;
    default: break;
  }
}

void retune_effect(engine_state& e, int effect) {
  // Checked here as well, because the flanger and chorus cases do not pass through apply_settings.
  if (!stream_supported(e.rate, e.channels)) return;
  switch (effect) {
    case ZARVMIX_FLANGER: e.flanger.set(flanger_of(e.params)); break;
    case ZARVMIX_CHORUS: e.chorus.set(chorus_of(e.params)); break;
    default: apply_settings(e, effect); break;
  }
}

void retune_reverb_levels(engine_state& e) {
  for (auto& r : e.reverb) r.set_levels(e.params.reverb_feedback_gain, e.params.reverb_level);
}

void engine_get(engine_state& e, zarvmix_param_rec& out) {
  // Works on a copy, so that blanking the preset name below changes the record handed out and not
  // the live settings.
  mix_params p = e.params;
  // The equaliser part is the page's state, not a named preset.
  std::memset(p.eq_bands.name, 0, sizeof p.eq_bands.name);
  p.eq_bands.builtin = 0;
  write_record(p, e.order, out.bytes);
}

void engine_close(engine_state& e) {
  e.window_open = false;
  e.echo.release();
  e.flanger.release();
  e.chorus.release();
  e.vib.release();
  mix_params& p = e.params;
  // eq_on and echo_on are not among the bytes cleared. An echo left on does nothing, since its
  // process returns at once when its lines are released, until engine_init allocates them again.
  p.gate_on = p.dist_on = p.od_on = p.reverb_on = p.comp_on = p.am_on = p.phaser_on = p.pitch_on = 0;
  p.flanger_on = p.chorus_on = p.wah_on = p.bass_on = p.invert_on = p.vibrato_on = 0;
  e.disp_status = 0;
}

// Drops the sound the effects still hold, for instance the echo's lines, while e.params and the
// order stay. At a rate the equaliser does not support nothing is touched.
void engine_datarefresh(engine_state& e) {
  if (!equaliser_rate(e.rate)) return;
  for (auto& ps : e.pitch) ps.restart();
  for (auto& r : e.reverb) r.clear();
  e.flanger.create_lines(e.rate);
  e.chorus.create_lines(e.rate);
  e.echo.clear();
  e.eq.clear_and_renew();
}

}  // namespace audiofx
