/*
 * Samples pass in place through a sliding input frame, and each completed hop triggers one
 * analysis and resynthesis. A windowed FFT gives each bin a magnitude and a frequency refined from
 * its phase advance since the previous hop; bins are then remapped by the pitch factor and given
 * running phases. The inverse transform is overlap-added, and one finished hop goes to the output
 * queue. Phases, queues and accumulator carry over between calls, so one object serves one
 * continuous stream.
 */
#include "pitch_shifter.h"

#include "sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audiofx {

void pitch_shift_rec::setup(float shift_octaves, int frame_size, int oversampling, int rate) {
  factor_ = static_cast<float>(std::pow(2.0, shift_octaves));
  // Holding the hop count to the frame size keeps a hop at least one sample long.
  frame_size_ = std::clamp(frame_size, 2, MAX_FRAME);
  oversampling_ = std::clamp(oversampling, 1, frame_size_);
  rate_ = rate;
  started_ = false;
}

void pitch_shift_rec::load_defaults(int rate) {
  // Compared before the fields are overwritten; a change of factor or rate alone keeps the stream
  // running.
  if (frame_size_ != 2048 || oversampling_ != 4) started_ = false;
  factor_ = 1;
  frame_size_ = 2048;
  oversampling_ = 4;
  rate_ = rate;
}

void pitch_shift_rec::process(float* values, int n) {
  const int step = frame_size_ / oversampling_;
  const int latency = frame_size_ - step;
  if (!started_) {
    // Every array afresh, and the rover too: the FIFOs may now have another
    // frame size.
    started_ = true;
    std::memset(in_fifo_, 0, sizeof in_fifo_);
    std::memset(out_fifo_, 0, sizeof out_fifo_);
    std::memset(work_, 0, sizeof work_);
    std::memset(last_phase_, 0, sizeof last_phase_);
    std::memset(sum_phase_, 0, sizeof sum_phase_);
    std::memset(accumulator_, 0, sizeof accumulator_);
    std::memset(analysis_frequency_, 0, sizeof analysis_frequency_);
    std::memset(analysis_magnitude_, 0, sizeof analysis_magnitude_);
    std::memset(synthesis_frequency_, 0, sizeof synthesis_frequency_);
    std::memset(synthesis_magnitude_, 0, sizeof synthesis_magnitude_);
    rover_ = 0;
  }
  // Zero marks a fresh start: with 2048 samples and four hops, writing begins at slot 1536 and 512
  // samples complete the first frame.
  if (rover_ == 0) rover_ = latency;
  for (int i = 0; i < n; ++i) {
    in_fifo_[rover_] = values[i];
    values[i] = limit_sample(out_fifo_[rover_ - latency]);
    if (++rover_ >= frame_size_) {
      process_frame();
      rover_ = latency;
    }
  }
}

void pitch_shift_rec::process_frame() {
  const int size = frame_size_;
  const int half = size / 2;
  const int step = size / oversampling_;
  const int latency = size - step;
  const double bin_width = double(rate_) / size;
  const double expected = 2 * PI * step / size;
  const double osamp = oversampling_;

  for (int k = 0; k < size; ++k) {
    const double window = 0.5 - 0.5 * std::cos(2 * PI * k / size);
    work_[k] = {static_cast<float>(in_fifo_[k] * window), 0};
  }
  fft_radix2f(work_, size, FFT_FORWARD);

  for (int k = 0; k <= half; ++k) {
    const double re = work_[k].re, im = work_[k].im;
    const double magnitude = 2 * std::sqrt(re * re + im * im);
    const double phase = std::atan2(im, re);
    double t = phase - last_phase_[k];
    last_phase_[k] = static_cast<float>(phase);
    // Takes off the advance of a bin-centred tone, then wraps the rest to half a turn by rounding
    // to an even multiple of pi: 1.5 pi gives q = 1, made 2, leaving -0.5 pi, at four hops one bin
    // below centre.
    t -= k * expected;
    auto q = static_cast<std::int64_t>(t / PI);
    if (q >= 0)
      q += q & 1;
    else
      q -= q & 1;
    t -= PI * double(q);
    t = osamp * t / (2 * PI);
    analysis_frequency_[k] = static_cast<float>(k * bin_width + t * bin_width);
    analysis_magnitude_[k] = static_cast<float>(magnitude);
  }

  std::fill_n(synthesis_magnitude_, size, 0.0f);
  std::fill_n(synthesis_frequency_, size, 0.0f);
  for (int k = 0; k <= half; ++k) {
    // With factor 2, bin 10 takes bin 5 and doubles its frequency; with factors below 1, bins
    // whose source lies past the half stay silent.
    const int i = static_cast<int>(k / double(factor_));
    if (i > half) continue;
    synthesis_magnitude_[k] += analysis_magnitude_[i];
    synthesis_frequency_[k] = analysis_frequency_[i] * factor_;
  }

  for (int k = 0; k <= half; ++k) {
    double t = (synthesis_frequency_[k] - k * bin_width) / bin_width;
    t = 2 * PI * t / osamp + k * expected;
    sum_phase_[k] = static_cast<float>(sum_phase_[k] + t);
    work_[k] = {static_cast<float>(synthesis_magnitude_[k] * std::cos(sum_phase_[k])),
                static_cast<float>(synthesis_magnitude_[k] * std::sin(sum_phase_[k]))};
  }
  std::fill(work_ + half + 1, work_ + size, fft_complex_f{0, 0});
  fft_radix2f(work_, size, FFT_INVERSE);

  for (int k = 0; k < size; ++k) {
    const double window = 0.5 - 0.5 * std::cos(2 * PI * k / size);
    accumulator_[k] = static_cast<float>(accumulator_[k] + 2 * window * work_[k].re / (half * osamp));
  }
  std::copy_n(accumulator_, step, out_fifo_);
  // Moving a full frame from one hop further on also draws in zeros from beyond it, so the next
  // overlap-add finds a zeroed tail.
  std::memmove(accumulator_, accumulator_ + step, std::size_t(size) * sizeof(float));
  std::memmove(in_fifo_, in_fifo_ + step, std::size_t(latency) * sizeof(float));
}

}  // namespace audiofx
