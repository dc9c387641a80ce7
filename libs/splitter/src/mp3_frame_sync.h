// Finds the first MPEG audio frame header that two more headers confirm.
#pragma once

#include <cstdint>

namespace splitter {

// Largest spacing tried between the confirming headers.
constexpr int MAX_FRAME_SPACING = 800;

// Offset of the first position i holding a frame sync for which some spacing
// d gives two more headers at i + d and i + 2d that repeat its first two
// bytes and agree in the top four bits of the third byte or in the whole
// fourth byte. Nothing within 200 bytes of the end is looked at. -1: none.
int mp3_frame_sync(const std::uint8_t* buf, int len);

}  // namespace splitter
