// The data of the level strip that the effects window shows under its pages:
// per-frame levels of the processed block and their column averages. The
// window registers how to draw them; until it does, nothing is drawn.
#pragma once

#include <cstdint>

namespace audiofx {

struct level_strip {
  static constexpr int MAX_FRAMES = 8190;
  static constexpr int MAX_COLUMNS = 1400;
  std::uint8_t left[8192] = {}, right[8192] = {};
  std::uint8_t left_average[MAX_COLUMNS] = {}, right_average[MAX_COLUMNS] = {};
  int frames = 0;  // levels held: the block's frames, at most kMaxFrames
  // Geometry, measured by the window when a stream starts.
  int width = 0, height = 0;
  // Draws the strip from the data; set by the window.
  void (*painter)(const level_strip& strip) = nullptr;

  // Levels of a processed block; averages and drawing only when a painter
  // exists and the block has at least one frame per column.
  void update(const std::int16_t* pcm, int block_frames, int channels);
};

}  // namespace audiofx
