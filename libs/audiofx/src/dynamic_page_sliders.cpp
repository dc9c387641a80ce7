// The sliders of the second parameter page: compressor, reverb, overdrive,
// distortion and noise gate.
#include "param_sliders.h"
#include "resource.h"

namespace audiofx {
namespace {

using P = mix_params;
using S = stream_shape;
// Marks the rows whose change needs nothing narrower than the whole effect: apply_settings or
// retune_effect in the engine then derives all its working values from the settings again,
// whichever single field was moved.
constexpr auto EFFECT = param_follow::effect;
// Used by the reverb's gain and feedback rows alone. Those two fields are what
// retune_reverb_levels hands to set_levels, which leaves the taps and the comb as they are. Under
// EFFECT the reverb would be made again and draw new taps on every move, so a reverb row that
// changes anything but these two levels must not carry this mark.
constexpr auto LEVELS = param_follow::reverb_levels;

// The effect number in a row ties its slider to an effect. It is the same number that selects the
// case in apply_settings, so a wrong one would change a field and then refresh another effect.
constexpr int COMPRESSOR = ZARVMIX_COMPRESSOR, REVERB = ZARVMIX_REVERB, OVERDRIVE = ZARVMIX_OVERDRIVE,
              DISTORTION = ZARVMIX_DISTORTION, GATE = ZARVMIX_NOISE_GATE;
// Reading divides in whole numbers and writing multiplies, so a stored value between two steps is
// shown rounded down. The default slew of 10000 reads as 33 (33.3 cut), and writing 33 back stores
// 9900.
constexpr int SLEW_STEP = 300;  // the distortion's slew limit moves in steps of 300
// Applies to both gate levels, again with whole-number division: the defaults 500 and 410 read as
// 50 and 41, while 415 also reads as 41 and is written back as 410.
constexpr int GATE_LEVEL_STEP = 10;

// The reader and writer of a row must undo each other, or a slider would show another value than
// the one it stored. Settings held as negative numbers are negated both ways: a comp_threshold of
// -20 reads as 20, and 20 writes -20. Only the gate's attack, hold and release use the stream
// shape, because they are kept as samples over all channels, so the same milliseconds need twice
// the count in stereo.
const param_slider SLIDERS[] = {
    {IDC_DYNAMICS_COMPRESSOR_THRESHOLD, 1, 60, 2, 10, 40, COMPRESSOR, EFFECT,
     [](const P& p, S) { return int(-p.comp_threshold); }, [](P& p, int v, S) { p.comp_threshold = -v; }},
    {IDC_DYNAMICS_COMPRESSOR_RATIO, 0, 10, 1, 4, 6, COMPRESSOR, EFFECT, [](const P& p, S) { return int(p.comp_slope); },
     [](P& p, int v, S) { p.comp_slope = v; }},
    {IDC_DYNAMICS_COMPRESSOR_ATTACK, 1, 1000, 1, 4, 6, COMPRESSOR, EFFECT,
     [](const P& p, S) { return int(p.comp_attack); }, [](P& p, int v, S) { p.comp_attack = v; }},
    {IDC_DYNAMICS_COMPRESSOR_RELEASE, 1, 1000, 1, 4, 6, COMPRESSOR, EFFECT,
     [](const P& p, S) { return int(p.comp_release); }, [](P& p, int v, S) { p.comp_release = v; }},

    {IDC_DYNAMICS_REVERB_GAIN, 0, 80, 5, 40, 60, REVERB, LEVELS, [](const P& p, S) { return int(-p.reverb_level); },
     [](P& p, int v, S) { p.reverb_level = -v; }},
    {IDC_DYNAMICS_REVERB_FEEDBACK, 0, 100, 10, 30, 100, REVERB, LEVELS,
     [](const P& p, S) { return int(-p.reverb_feedback_gain); }, [](P& p, int v, S) { p.reverb_feedback_gain = -v; }},
    {IDC_DYNAMICS_REVERB_DEPTH, 1, 100, 5, 40, 80, REVERB, EFFECT, [](const P& p, S) { return int(p.reverb_taps); },
     [](P& p, int v, S) { p.reverb_taps = static_cast<std::int16_t>(v); }},
    // "预延", "反馈时长" and "衰减时长" edit the reflection decay length, the
    // feedback delay and the reflection offset, each shown on its own slider.
    {IDC_DYNAMICS_REVERB_PREDELAY, 1, 1000, 10, 300, 1000, REVERB, EFFECT,
     [](const P& p, S) { return int(p.reverb_decay); }, [](P& p, int v, S) { p.reverb_decay = v; }},
    {IDC_DYNAMICS_REVERB_FEEDBACK_TIME, 1, 1000, 10, 300, 1000, REVERB, EFFECT,
     [](const P& p, S) { return int(p.reverb_feedback_delay); }, [](P& p, int v, S) { p.reverb_feedback_delay = v; }},
    {IDC_DYNAMICS_REVERB_DECAY, 0, 100, 10, 30, 80, REVERB, EFFECT, [](const P& p, S) { return int(p.reverb_offset); },
     [](P& p, int v, S) { p.reverb_offset = v; }},

    {IDC_DYNAMICS_OVERDRIVE_SENSITIVITY, 100, 10000, 20, 400, 6000, OVERDRIVE, EFFECT,
     [](const P& p, S) { return int(p.od_resistance); }, [](P& p, int v, S) { p.od_resistance = v; }},
    {IDC_DYNAMICS_OVERDRIVE_LOW_PASS, 300, 6000, 100, 3000, 4000, OVERDRIVE, EFFECT,
     [](const P& p, S) { return int(p.od_tone_corner); }, [](P& p, int v, S) { p.od_tone_corner = v; }},

    {IDC_DYNAMICS_DISTORTION_SENSITIVITY, 1, 100, 10, 70, 100, DISTORTION, EFFECT,
     [](const P& p, S) { return int(p.dist_slew / SLEW_STEP); }, [](P& p, int v, S) { p.dist_slew = v * SLEW_STEP; }},
    {IDC_DYNAMICS_DISTORTION_STRENGTH, 1, 256, 5, 400, 600, DISTORTION, EFFECT,
     [](const P& p, S) { return int(p.dist_level); }, [](P& p, int v, S) { p.dist_level = v; }},
    {IDC_DYNAMICS_DISTORTION_DRIVE, 10, 1000, 5, 400, 600, DISTORTION, EFFECT,
     [](const P& p, S) { return int(p.dist_drive); }, [](P& p, int v, S) { p.dist_drive = v; }},
    {IDC_DYNAMICS_DISTORTION_LOW_PASS, 1, 4000, 100, 1000, 2000, DISTORTION, EFFECT,
     [](const P& p, S) { return int(p.dist_preemphasis); }, [](P& p, int v, S) { p.dist_preemphasis = v; }},
    {IDC_DYNAMICS_DISTORTION_NOISE, 1000, 8000, 100, 4000, 7000, DISTORTION, EFFECT,
     [](const P& p, S) { return int(p.dist_resonance); }, [](P& p, int v, S) { p.dist_resonance = v; }},

    {IDC_DYNAMICS_GATE_THRESHOLD, 0, 101, 10, 40, 80, GATE, EFFECT,
     [](const P& p, S) { return int(p.gate_open / GATE_LEVEL_STEP); },
     [](P& p, int v, S) { p.gate_open = v * GATE_LEVEL_STEP; }},
    {IDC_DYNAMICS_GATE_HYSTERESIS, 0, 101, 10, 40, 80, GATE, EFFECT,
     [](const P& p, S) { return int(p.gate_close / GATE_LEVEL_STEP); },
     [](P& p, int v, S) { p.gate_close = v * GATE_LEVEL_STEP; }},
    {IDC_DYNAMICS_GATE_ATTACK, 0, 4000, 100, 1000, 2000, GATE, EFFECT,
     [](const P& p, S s) { return per_stream_milliseconds(p.gate_attack, s); },
     [](P& p, int v, S s) { p.gate_attack = per_stream_samples(v, s); }},
    {IDC_DYNAMICS_GATE_HOLD, 0, 200, 10, 60, 16, GATE, EFFECT,
     [](const P& p, S s) { return per_stream_milliseconds(p.gate_hold, s); },
     [](P& p, int v, S s) { p.gate_hold = per_stream_samples(v, s); }},
    {IDC_DYNAMICS_GATE_RELEASE, 0, 15001, 100, 6000, 10000, GATE, EFFECT,
     [](const P& p, S s) { return per_stream_milliseconds(p.gate_release, s); },
     [](P& p, int v, S s) { p.gate_release = per_stream_samples(v, s); }},
};

}  // namespace

// The span takes its length from the array, so a new row is included without another change. It
// points at static storage and stays valid after the call.
std::span<const param_slider> dynamic_page_sliders() { return SLIDERS; }

}  // namespace audiofx
