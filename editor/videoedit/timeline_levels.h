// The sound level columns of the video editing window's timeline. Every
// chunk (one sound packet of the unit) gets `zoom` columns per side, each
// the mean of the absolute 16-bit samples it covers, from the packet's PCM
// kept compressed beside it. The builder decompresses into a buffer of its
// own per call, so it never shares a block with a playback thread.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/codec_api.h"  // zirezo_uncompress_fn

// Largest PCM of one packet, decompressed.
constexpr unsigned long TIMELINE_PCM_CAPACITY = 184320;
// Level maxima never fall below this, so quiet units are not blown up.
constexpr int TIMELINE_LEVEL_FLOOR = 100;

// One sound packet of the unit, as the timeline keeps it.
struct timeline_chunk {
  std::int32_t time_ms = 0;
  std::int32_t size = 0;
  std::vector<std::uint8_t> payload;  // the packet's PCM, compressed; empty when not there yet
  std::vector<std::int16_t> left;     // one level per column
  std::vector<std::int16_t> right;
  int columns() const { return static_cast<int>(left.size()); }
};

struct timeline_sound {
  bool silent = false;  // the unit has no sound source
  int rate = 0;
  int channels = 1;  // 1 or 2
};

struct timeline_level_max {
  int left = TIMELINE_LEVEL_FLOOR;
  int right = TIMELINE_LEVEL_FLOOR;
};

// Builds the columns of chunks [first, last) at zoom columns per chunk and
// returns the running maxima (from TIMELINE_LEVEL_FLOOR). A chunk without
// PCM keeps the columns it has unless the unit is silent, when it gets zoom
// zero columns.
timeline_level_max timeline_build_levels(std::vector<timeline_chunk>& chunks, int first, int last, int zoom,
                                         const timeline_sound& sound, zirezo_uncompress_fn uncompress);

// Columns of one chunk from its decompressed PCM (bytes of interleaved
// 16-bit samples): samples per column = bytes / (channels x zoom x 2); 0
// samples per column gives zero columns.
void timeline_chunk_levels(const std::int16_t* pcm, unsigned long bytes, int channels, int zoom,
                           std::vector<std::int16_t>& left, std::vector<std::int16_t>& right);
