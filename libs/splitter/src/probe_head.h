// Decides what a file holds from the bytes of its head.
#pragma once

#include <cstdint>

#include "probe_state.h"

namespace splitter {

// probe_head results.
constexpr int HEAD_UNKNOWN = 0;
constexpr int HEAD_MPEG = 1;  // MPEG or elementary stream (the main stream says which)
constexpr int HEAD_AVI = 2;
constexpr int HEAD_WAVE = 3;
constexpr int HEAD_MIDI = 33;

// Examines buf[0, len) and fills the state for MPEG kinds.
int probe_head(probe_state& s, const std::uint8_t* buf, int len);

}  // namespace splitter
