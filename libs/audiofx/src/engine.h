// The one engine of the process: the stream format, the configuration, the
// processing order and every effect's state. The exported functions, the
// chain and the effects window all work on it, each under its lock: the
// host's audio threads and the window's thread share it. Nobody holds the
// lock while touching a window.
#pragma once

#include "drive.h"
#include "dynamics.h"
#include "echo.h"
#include "equaliser.h"
#include "filters.h"
#include "level_strip.h"
#include "modulation.h"
#include "param_record.h"
#include "pitch_shifter.h"
#include "reverb.h"
#include "sweep_delay.h"

#include <atomic>
#include <mutex>
#include <string>

namespace audiofx {

// The formats the effects process: their states hold two channels, and the
// lines are allocated per second of sound.
constexpr int MAX_RATE = 384000;
bool stream_supported(int rate, int channels);

struct engine_state {
  std::mutex lock;

  int rate = -1;  // the rate every effect uses; -1 before any stream
  int channels = 2;
  int init_rate = 1, init_channels = 0;  // as passed to the last init
  mix_params params;
  effect_order order = default_order();

  bool window_open = false;  // between begin and close: where the window lives
  std::atomic<char> disp_status{0};
  int disp_mode = 0;
  HWND host = nullptr;
  std::string eq_preset_path;

  equaliser eq;
  echo_effect echo;
  sweep_delay flanger{sweep_delay::FLANGER};
  sweep_delay chorus{sweep_delay::CHORUS};
  reverb_rec reverb[2];
  compressor comp;
  noise_gate gate;
  distortion dist;
  overdrive drive;
  amplitude_modulation am;
  phaser_rec phaser[2];
  pitch_shift_rec pitch[2];
  wah_rec wah[2];
  shelf_rec bass[2];
  vibrato vib;
  level_strip strip;
};

engine_state& engine();

// Runs `change` on the engine under its lock; what it returns.
template <class Change>
auto with_engine(Change&& change) {
  engine_state& e = engine();
  std::lock_guard<std::mutex> lock(e.lock);
  return change(e);
}

// The lifecycle, each called with the engine's lock held.
void engine_begin(engine_state& e);
void engine_init(engine_state& e, int rate, int channels, int show);
// Whether the record was taken: it is only at the four equaliser rates and
// one or two channels.
bool engine_set(engine_state& e, const zarvmix_param_rec& rec);
// Derives an effect's working values from its settings in e.params: what a
// record or a control of the effects window changes takes effect here.
void apply_settings(engine_state& e, int effect);
// The same after a control of the effects window moved one setting: the
// flanger's and chorus's delay lines keep running, so a slider drag does
// not cut the sound.
void retune_effect(engine_state& e, int effect);
// The reverb's two levels alone: its taps and comb stay.
void retune_reverb_levels(engine_state& e);
void engine_get(engine_state& e, zarvmix_param_rec& out);
void engine_close(engine_state& e);
void engine_datarefresh(engine_state& e);
// The chain: the enabled effects in list order over one block, in place.
void engine_change(engine_state& e, std::int16_t* pcm, int bytes);

}  // namespace audiofx
