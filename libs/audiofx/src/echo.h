// Effect 7: a feedback echo over the interleaved block. Line A holds the
// echo's own output delayed by d1 samples; line C (weight 0.5 x L at twice
// the delay) is fed from a part of line A that no output reaches, so it
// stays silent, as in the stored projects' sound.
#pragma once

#include <cstdint>
#include <vector>

namespace audiofx {

class echo_effect {
public:
  // Allocates zeroed lines for the stream. They are sized for the longest
  // delay (1.6 s) and the largest block at any rate, so that the delay and
  // shift copies never leave them, even below 11025 Hz.
  void allocate(int rate, int channels);
  void release();
  void set_delay(float seconds, int rate, int channels);  // d1, d2, d3
  void clear();                                           // zeroes lines A and C
  static float normaliser(float level) { return (0.25f * level + 1) / (1.3f * level + 1); }
  void process(std::int16_t* pcm, int samples, float level, float q);
  bool ready() const { return !line_a_.empty(); }

private:
  void process_piece(std::int16_t* pcm, int samples, float level, float q);
  std::vector<std::int16_t> line_a_, line_c_, dry_;
  int d1_ = 0, d2_ = 0, d3_ = 0;  // in samples (the byte offsets halved)
};

}  // namespace audiofx
