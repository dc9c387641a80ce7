// Decides what a file holds from the bytes of its head.
#pragma once

#include <cstdint>

#include "probe_state.h"

namespace splitter {

// probe_head results.
constexpr int kHeadUnknown = 0;
constexpr int kHeadMpeg = 1;  // MPEG or elementary stream (the main stream says which)
constexpr int kHeadAvi = 2;
constexpr int kHeadWave = 3;
constexpr int kHeadMidi = 33;

// Examines buf[0, len) and fills the state for MPEG kinds.
int probe_head(probe_state& s, const std::uint8_t* buf, int len);

}  // namespace splitter
