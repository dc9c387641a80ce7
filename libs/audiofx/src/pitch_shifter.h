// Effect 3: the pitch shifter, a phase vocoder that changes the pitch
// without changing the duration. Adds a delay of one frame minus one hop.
#pragma once

#include <cstdint>

#include "fft/fft.h"

namespace audiofx {

class pitch_shift_rec {
public:
  // Factor 2^shift, frame size (a power of two up to 8192), hops per frame;
  // the channel starts afresh on its next block.
  void setup(float shift_octaves, int frame_size, int oversampling, int rate);
  // The defaults of a new stream (no shift, 2048-sample frames, four hops);
  // the channel restarts only when the frame size or the hops change.
  void load_defaults(int rate);
  void restart() { started_ = false; }
  void process(float* values, int n);

private:
  static constexpr int MAX_FRAME = 8192;
  void process_frame();
  float factor_ = 1;
  bool started_ = false;
  int oversampling_ = 4;
  int frame_size_ = 2048;
  int rate_ = 44100;
  int rover_ = 0;
  float in_fifo_[MAX_FRAME];
  float out_fifo_[MAX_FRAME];
  fft_complex_f work_[MAX_FRAME];
  float last_phase_[MAX_FRAME / 2 + 1];
  float sum_phase_[MAX_FRAME / 2 + 1];
  float accumulator_[2 * MAX_FRAME];
  float analysis_frequency_[MAX_FRAME], analysis_magnitude_[MAX_FRAME];
  float synthesis_frequency_[MAX_FRAME], synthesis_magnitude_[MAX_FRAME];
};

}  // namespace audiofx
