// The sliders of the three parameter pages of the effects window, as
// tables: each slider's range, marks and selection band, the position it
// shows for the engine's settings and what a move writes into them. The
// pages are thin over these tables; the conversions are tested here.
#pragma once

#include "param_record.h"

#include <span>

namespace audiofx {

// The stream format given to the last zarvmix_init: some settings count
// samples over all channels.
struct stream_shape {
  int rate = 44100;
  int channels = 2;
};

// What follows a move in the engine's working values.
enum class param_follow {
  nothing,        // the value is read as it stands
  effect,         // the effect's working values are derived again
  reverb_levels,  // only the reverb's two levels; its taps stay
};

struct param_slider {
  UINT id;
  int low, high;  // range
  int tick;
  int band_low, band_high;  // the selection band, as given (the low end may be the higher)
  int effect;               // ZARVMIX_EFFECT of the settings it edits
  param_follow follow;
  int (*shown)(const mix_params& p, stream_shape s);
  // Null: a move writes nothing (the echo delay is taken when the thumb is let go).
  void (*moved)(mix_params& p, int position, stream_shape s);
};

std::span<const param_slider> delay_page_sliders();    // echo, pitch, flanger, chorus, phaser, modulation
std::span<const param_slider> dynamic_page_sliders();  // compressor, reverb, overdrive, distortion, noise gate
std::span<const param_slider> filter_page_sliders();   // wah-wah, super bass, vibrato
const param_slider* find_param_slider(std::span<const param_slider> sliders, UINT id);

// The echo delay when the thumb of its slider is let go: taken over only
// while the echo is on; whether it was.
bool take_echo_delay(mix_params& p, int position);

// The amplitude modulation's waveform from its combo box entry.
void set_modulation_waveform(mix_params& p, int entry);

// The settings a new stream gives the effect, back in place.
void restore_defaults(mix_params& p, int effect, stream_shape s);

// The conversions the tables share with the engine's record.
int tenths_position(float value);  // the echo's delay and level
int pitch_position(float shift_octaves);
int frame_size_for(int oversampling);
int sweep_speed_position(std::int32_t speed, stream_shape s);  // flanger, chorus
std::int32_t sweep_speed_of(int position, stream_shape s);
int per_stream_milliseconds(std::int32_t samples, stream_shape s);  // noise gate times
std::int32_t per_stream_samples(int milliseconds, stream_shape s);

}  // namespace audiofx
