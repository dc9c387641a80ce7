// The output timeline's data: one frame item per output frame and one sound
// item per audio entry of the units (or per 30 ms step of a silent unit),
// in output order, rebuilt from the unit table after every unit change.
// The items copy the cached pictures, sound and levels of the slots' index
// entries, so the timeline never reads a slot's window.
#pragma once

#include "project/index_files.h"
#include "project/project_tables.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct timeline_frame_rec {
  std::uint8_t key = 0;   // a key frame
  std::uint8_t unit = 0;  // the unit index
  std::uint8_t slot = 0;  // its slot
  std::int32_t output_ms = 0;
  std::int32_t source_ms = 0;
  std::int32_t frame = 0;             // the frame's index in the source's video index
  std::vector<std::uint8_t> payload;  // the cached (compressed) thumbnail
};

struct timeline_block_rec {
  std::int32_t output_ms = 0;
  std::int32_t time_ms = 0;  // the entry's source time; a silent unit's step: the unit's length
  std::int32_t entry = 0;
  std::vector<std::uint8_t> payload;  // the cached (compressed) PCM
  std::vector<std::int16_t> levels_left, levels_right;
};

// What the timeline copies of a slot: its video and audio index entries.
struct timeline_slot_entries {
  std::span<const vidx_entry_rec> video;
  std::span<const aidx_entry_rec> audio;
};
using timeline_entries_of = std::function<timeline_slot_entries(int slot)>;

enum TIMELINE_SCALE : int {
  TIMELINE_SCALE_FRAMES = 0,   // 3 pixels per frame
  TIMELINE_SCALE_SECONDS = 1,  // 50 pixels per second
  TIMELINE_SCALE_FINE = 2,     // 250 pixels per second
};

struct timeline_model {
  std::vector<timeline_frame_rec> frames;
  std::vector<timeline_block_rec> blocks;
};

// Rebuilds both item lists from the units. A unit whose slot has fewer
// entries than its range reaches keeps zeros where the entries are missing.
void timeline_build(timeline_model& model, std::span<const unit_rec> units, const timeline_entries_of& entries_of);

// The timeline's scroll width: frames at the scale, or sound entries + 100.
int timeline_scroll_width(std::span<const unit_rec> units, int scale, bool sound);
