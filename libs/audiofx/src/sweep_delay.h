// Effects 8 and 11: the flanger and the chorus, one swept delay-line design
// per channel that differ only in how the sweep table maps to a delay.
#pragma once

#include <cstdint>
#include <vector>

namespace audiofx {

class delay_line_rec {
public:
  void create(int n);  // n + 1 entries, all 0
  void push(float v) {
    position_ = position_ + 1 == size_ ? 0 : position_ + 1;
    values_[position_] = v;
  }
  // read(0) is the value pushed last; delays beyond the line read its oldest.
  float read(int d) const {
    if (d >= size_) d = size_ - 1;
    int i = position_ - d;
    if (i < 0) i += size_;
    return values_[i];
  }
  int size() const { return size_; }

private:
  std::vector<float> values_;
  int size_ = 0;
  int position_ = 0;
};

struct sweep_settings {
  std::int32_t depth = 50, speed = 5, wet = 250, dry = 200, feedback = 100;
};

class sweep_delay {
public:
  enum mode_kind { FLANGER = 0, CHORUS = 1 };
  explicit sweep_delay(mode_kind mode);
  // New zeroed lines of rate + 1 entries per channel, or as many as the
  // deepest sweep needs at low rates.
  void create_lines(int rate);
  void release();
  void reset_phase() { phase_ = 0; }
  void set(const sweep_settings& s) { settings_ = s; }
  // The delay in samples for a sweep table value.
  int delay_for(int t) const;
  void process(float* values, int n, int channel);
  static int table_value(int degrees);  // the sweep table: 1024 x sine

private:
  static constexpr int CHANNELS = 2;
  mode_kind mode_;
  sweep_settings settings_;
  delay_line_rec lines_[CHANNELS];
  float phase_ = 0;
  int table_[360];
};

}  // namespace audiofx
