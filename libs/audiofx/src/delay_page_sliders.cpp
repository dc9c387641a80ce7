// The sliders of the first parameter page: echo, pitch shifter, flanger,
// chorus, phaser and amplitude modulation.
#include "param_sliders.h"
#include "resource.h"

namespace audiofx {
namespace {

using P = mix_params;
using S = stream_shape;
// Used by the two echo rows and the modulation level; every other row of the table has the effect
// follow its change.
constexpr auto NOTHING = param_follow::nothing;
constexpr auto EFFECT = param_follow::effect;

// Levels in 1/256 shown in percent of the slider.
int of_256ths(std::int32_t v) { return static_cast<int>(v * 0.390625); }
// The fraction is cut off: position 50 is stored as 128, position 30 as 76 from 76.8.
std::int32_t to_256ths(int position) { return static_cast<std::int32_t>(position * 2.56); }

// Position 10 means no shift and each step is 0.1, so the slider's range of 3 to 19 gives -0.7 to
// 0.9.
void set_pitch_shift(P& p, int position) {
  p.pitch_shift = static_cast<float>((position - 10) * 0.1);
  // The frame size depends on the oversampling alone, and is set here too so that it matches
  // whichever of the two pitch sliders moves.
  p.pitch_frame = frame_size_for(p.pitch_oversampling);
}
// The position is the oversampling itself, 1 to 8. The frame size is derived from it and must
// change in the same step, or the pitch shifter's settings would no longer belong together.
void set_pitch_oversampling(P& p, int position) {
  p.pitch_oversampling = position;
  p.pitch_frame = frame_size_for(position);
}

// Short names for the effect column of the table, which ties each slider to the effect it belongs
// to.
constexpr int ECHO = ZARVMIX_ECHO, PITCH = ZARVMIX_PITCH_SHIFTER, FLANGER = ZARVMIX_FLANGER, CHORUS = ZARVMIX_CHORUS,
              PHASER = ZARVMIX_PHASER, MODULATION = ZARVMIX_AMPLITUDE_MODULATION;

// In each row the first function turns the stored parameter into a slider position and the second
// stores a position; they must stay inverse to each other, apart from rounding. The echo delay has
// no second function, so code that walks the table must check for null. Only the flanger and
// chorus rates need the stream's shape. Flanger and chorus depths are stored halved in whole
// numbers, so 40 and 41 both give 20. The phaser's low end stops at 800 and its high end starts at
// 801, which keeps the two from crossing. Modulation level positions 0 to 80 are stored as -100 to
// -20.
const param_slider SLIDERS[] = {
    {IDC_DELAY_ECHO_GAIN, 0, 10, 2, 3, 6, ECHO, NOTHING, [](const P& p, S) { return tenths_position(p.echo_level); },
     [](P& p, int v, S) { p.echo_level = static_cast<float>(v * 0.1); }},
    {IDC_DELAY_ECHO_DELAY, 0, 16, 2, 3, 10, ECHO, NOTHING, [](const P& p, S) { return tenths_position(p.echo_delay); },
     nullptr},
    {IDC_DELAY_PITCH_FREQUENCY, 3, 19, 1, 5, 12, PITCH, EFFECT,
     [](const P& p, S) { return pitch_position(p.pitch_shift); }, [](P& p, int v, S) { set_pitch_shift(p, v); }},
    {IDC_DELAY_PITCH_DEPTH, 1, 8, 1, 2, 6, PITCH, EFFECT, [](const P& p, S) { return int(p.pitch_oversampling); },
     [](P& p, int v, S) { set_pitch_oversampling(p, v); }},

    {IDC_DELAY_FLANGER_FEEDBACK, 0, 80, 5, 40, 60, FLANGER, EFFECT,
     [](const P& p, S) { return of_256ths(p.flanger_feedback); },
     [](P& p, int v, S) { p.flanger_feedback = to_256ths(v); }},
    {IDC_DELAY_FLANGER_DEPTH, 1, 100, 5, 40, 80, FLANGER, EFFECT,
     [](const P& p, S) { return int(p.flanger_depth * 2); }, [](P& p, int v, S) { p.flanger_depth = v / 2; }},
    {IDC_DELAY_FLANGER_RATE, 1, 3500, 1, 300, 2000, FLANGER, EFFECT,
     [](const P& p, S s) { return sweep_speed_position(p.flanger_speed, s); },
     [](P& p, int v, S s) { p.flanger_speed = sweep_speed_of(v, s); }},
    {IDC_DELAY_FLANGER_WET, 0, 100, 1, 30, 80, FLANGER, EFFECT, [](const P& p, S) { return of_256ths(p.flanger_wet); },
     [](P& p, int v, S) { p.flanger_wet = to_256ths(v); }},
    {IDC_DELAY_FLANGER_DRY, 0, 100, 1, 30, 80, FLANGER, EFFECT, [](const P& p, S) { return of_256ths(p.flanger_dry); },
     [](P& p, int v, S) { p.flanger_dry = to_256ths(v); }},

    {IDC_DELAY_CHORUS_FEEDBACK, 0, 80, 5, 40, 60, CHORUS, EFFECT,
     [](const P& p, S) { return of_256ths(p.chorus_feedback); },
     [](P& p, int v, S) { p.chorus_feedback = to_256ths(v); }},
    {IDC_DELAY_CHORUS_DEPTH, 1, 100, 5, 40, 80, CHORUS, EFFECT, [](const P& p, S) { return int(p.chorus_depth * 2); },
     [](P& p, int v, S) { p.chorus_depth = v / 2; }},
    {IDC_DELAY_CHORUS_RATE, 1, 3500, 1, 300, 1000, CHORUS, EFFECT,
     [](const P& p, S s) { return sweep_speed_position(p.chorus_speed, s); },
     [](P& p, int v, S s) { p.chorus_speed = sweep_speed_of(v, s); }},
    {IDC_DELAY_CHORUS_WET, 0, 100, 1, 30, 80, CHORUS, EFFECT, [](const P& p, S) { return of_256ths(p.chorus_wet); },
     [](P& p, int v, S) { p.chorus_wet = to_256ths(v); }},
    {IDC_DELAY_CHORUS_DRY, 0, 100, 1, 30, 80, CHORUS, EFFECT, [](const P& p, S) { return of_256ths(p.chorus_dry); },
     [](P& p, int v, S) { p.chorus_dry = to_256ths(v); }},

    // The phaser's fields hold whole numbers: hertz, hundredths of a hertz,
    // tenths and percent, which are the positions themselves.
    {IDC_DELAY_PHASER_LOW, 10, 800, 5, 200, 600, PHASER, EFFECT, [](const P& p, S) { return int(p.phaser_lowest); },
     [](P& p, int v, S) { p.phaser_lowest = float(v); }},
    {IDC_DELAY_PHASER_HIGH, 801, 4000, 5, 1000, 2000, PHASER, EFFECT,
     [](const P& p, S) { return int(p.phaser_highest); }, [](P& p, int v, S) { p.phaser_highest = float(v); }},
    {IDC_DELAY_PHASER_RATE, 1, 100, 5, 40, 60, PHASER, EFFECT, [](const P& p, S) { return int(p.phaser_sweep); },
     [](P& p, int v, S) { p.phaser_sweep = float(v); }},
    {IDC_DELAY_PHASER_GAIN, 1, 10, 1, 4, 10, PHASER, EFFECT, [](const P& p, S) { return int(p.phaser_wet); },
     [](P& p, int v, S) { p.phaser_wet = float(v); }},
    {IDC_DELAY_PHASER_FEEDBACK, 1, 100, 1, 40, 80, PHASER, EFFECT, [](const P& p, S) { return int(p.phaser_feedback); },
     [](P& p, int v, S) { p.phaser_feedback = float(v); }},

    // The level is shown and stored; it does not change the sound.
    {IDC_DELAY_MODULATION_GAIN, 0, 80, 5, 40, 60, MODULATION, NOTHING,
     [](const P& p, S) { return int(p.am_level + 100); }, [](P& p, int v, S) { p.am_level = v - 100; }},
    {IDC_DELAY_MODULATION_DEPTH, 1, 100, 5, 40, 60, MODULATION, EFFECT, [](const P& p, S) { return int(p.am_depth); },
     [](P& p, int v, S) { p.am_depth = static_cast<std::int16_t>(v); }},
    {IDC_DELAY_MODULATION_RATE, 1, 3500, 1, 300, 1000, MODULATION, EFFECT,
     [](const P& p, S) { return int(p.am_period); },
     [](P& p, int v, S) { p.am_period = static_cast<std::int16_t>(v); }},
};

}  // namespace

// The span only points at the static table, so it stays valid after the call and nobody has to
// free it.
std::span<const param_slider> delay_page_sliders() { return SLIDERS; }

}  // namespace audiofx
