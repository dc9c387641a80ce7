// Effect 1: the graphic equaliser, a bank of parallel second-order band-pass
// filters weighted by the band gains and added to a scaled copy of the input,
// with a preamp, an optional second pass and a small dither. It works only at
// 11025, 22050, 44100 and 48000 Hz.
#pragma once

#include "param_record.h"

#include <cstdint>
#include <vector>

namespace audiofx {

struct eq_band_rec {
  float centre = 0;
  char label[12] = {};  // the band's caption ("31", "1K", "5.5K")
  float beta = 0, alpha = 0, gamma = 0;
};

bool equaliser_rate(int rate);  // one of the four rates it works at
// The coefficient table for a rate and band count (the rules of the set-up:
// 11025 and 22050 Hz always have ten bands; an unknown rate takes 44100's).
const std::vector<eq_band_rec>& eq_band_table(int rate, int band_count);

double eq_band_gain(double db);    // linear weight of a band for a gain in dB
double eq_preamp_gain(double db);  // linear preamp for a gain in dB

class equaliser {
public:
  // Band count change: the table for the rate, 0 dB everywhere, histories
  // cleared and the dither renewed.
  void set_band_count(int band_count, int rate);
  int band_count() const { return band_count_; }
  void set_band_gain(int band, int channel, double db);
  void set_preamp(int channel, double db);
  // Zeroes both histories and draws the dither again.
  void clear_and_renew();
  void process(std::int16_t* pcm, int frames, int channels, bool second_stage);

private:
  static constexpr int CHANNELS = 2;
  static constexpr int DITHER = 256;
  struct history {
    double x[3] = {}, y[3] = {};
  };
  int band_count_ = 10;
  const std::vector<eq_band_rec>* table_ = nullptr;
  double preamp_[CHANNELS] = {1, 1};
  double gain_[EQ_MAX_BANDS][CHANNELS] = {};
  history first_[EQ_MAX_BANDS][CHANNELS];
  history second_[EQ_MAX_BANDS][CHANNELS];
  int current_ = 0, minus2_ = 1, minus1_ = 2;
  double dither_[DITHER] = {};
  int dither_index_ = 0;
};

}  // namespace audiofx
