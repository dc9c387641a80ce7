// The audio effect timeline without its window: where chunks and rows lie,
// and the waveform levels of every stage of a unit's sound. Stage 0 is the
// unprocessed sound, stage k + 1 the sound after effects 0..k of the
// working list have run in list order. The levels are the mean absolute
// amplitude of each channel over `zoom` columns per audio chunk.
//
// The tables are vectors sized by the working list, so a unit shows as many
// effect rows as it has.
#pragma once

#include "project/effect_records.h"
#include "project/index_files.h"

#include "platform/wintypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- geometry (view content coordinates) ------------------------------------------------

constexpr int AUDIO_ROW_HEIGHT = 98;
constexpr int AUDIO_ZOOM_MIN = 1;
constexpr int AUDIO_ZOOM_MAX = 8;

struct audio_timeline_geometry {
  int zoom = 1;          // level columns per chunk
  int first_frame = 0;   // the unit's first audio frame (absolute index)
  int chunk_count = 0;   // audio frames of the unit
  int effect_count = 0;  // rows of the working list

  int x_of_frame(long long frame) const { return int((frame - first_frame) * zoom + 4); }
  int scroll_width() const { return zoom * chunk_count + 52; }
  int scroll_height() const { return effect_count * AUDIO_ROW_HEIGHT + 284; }
  // The chunk offset (from the first frame) a marker dropped at content x
  // picks: the chunk drawn there (the strip starts 4 pixels in), within
  // 0 .. chunk count.
  int frame_offset_at(int x) const;
  // Stage s's band, inner range band and waveform top.
  static int band_top(int s) { return AUDIO_ROW_HEIGHT * s + 94; }
  static int band_bottom(int s) { return AUDIO_ROW_HEIGHT * s + 184; }
  static int range_top(int s) { return AUDIO_ROW_HEIGHT * s + 98; }
  static int range_bottom(int s) { return AUDIO_ROW_HEIGHT * s + 180; }
  static int wave_top(int s) { return AUDIO_ROW_HEIGHT * s + 92; }
  // Whether content y lies in the mouse row of effect k: [98k + 190, 98k + 286).
  static bool in_effect_row(int y, int k) { return y >= AUDIO_ROW_HEIGHT * k + 190 && y < AUDIO_ROW_HEIGHT * k + 286; }
  // The effect row whose mouse row holds content y, -1 for none.
  int effect_row_at(int y) const;
};

// The band colour of stage s (s >= 1) outside range editing, as COLORREF.
COLORREF audio_stage_colour(int s);

// The ruler's labels: absolute seconds ("0秒" below 1 s, else one decimal)
// and seconds into the unit ("0秒" below 0.3 s, else two decimals).
std::string ruler_absolute_label(unsigned time_ms);
std::string ruler_unit_label(unsigned time_ms, unsigned first_ms);

// ---- levels -----------------------------------------------------------------------------

// One chunk's levels in one stage: count 0 when the chunk has no sound.
struct chunk_levels {
  int count = 0;
  std::vector<std::uint16_t> left, right;
};

// The levels of every stage, and each stage's running maxima (start at
// 100, only grow; the drawing scales every stage by stage 0's).
struct audio_level_store {
  std::vector<std::vector<chunk_levels>> stages;  // [stage][chunk]
  std::vector<unsigned> max_left, max_right;      // [stage]

  // Sizes the tables for `effects` effect rows over `chunks` chunks; rows
  // that exist keep their levels.
  void resize(int effects, int chunks);
  int stage_count() const { return int(stages.size()); }
  // Row operations of the list mirrored on the stages (stage = row + 1).
  void remove_row(int row);
  void swap_rows(int a, int b);
};

// The levels of one chunk of interleaved 16-bit PCM (`bytes` bytes) over
// `zoom` columns, growing the maxima. Each column covers L / (C x zoom x 2)
// sample frames, at least 1; only the frames the block holds are read, and
// a column past the end of the block is 0. Mono leaves right at 0.
void chunk_levels_measure(const std::int16_t* pcm, int bytes, int channels, int sample_rate, int zoom,
                          chunk_levels& out, unsigned& max_left, unsigned& max_right);

// What a build reads: the unit's chunks (their stored payloads), the
// working list (its started flags and running positions are the build's),
// and the sound's format.
struct audio_level_input {
  const std::vector<aidx_entry_rec>* chunks = nullptr;  // the unit's frames, payloads owned by the caller
  aeffect_rec* effects = nullptr;
  int effect_count = 0;
  int first_frame = 0;  // absolute index of chunk 0
  int zoom = 1;
  int sample_rate = 0, channels = 0;
};

// Progress of a build: chunk n of total, stage figure of stages.
using audio_level_progress = std::function<void(int n, int total, int stage, int stages)>;

// Recomputes the levels of chunks first .. end - 1 for the stages: stage 0
// and the effect stages from first_row on (all with first_row < 0 or
// force); stages above first_row that hold levels keep them. A chunk whose
// payload does not give at least 4 bytes gets no levels; a chunk outside an
// effect's range gets a copy of the stage above.
void audio_levels_build(audio_level_store& store, const audio_level_input& in, int first, int end, int first_row,
                        bool force, const audio_level_progress& progress = {});
