// MPEG audio (Layer I-III, MPEG-1/2/2.5) frame headers: the length of the
// frame that starts at a given byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs {

// Largest Layer III frame: 320 kbit/s at 32 kHz with padding.
constexpr int MAX_MPEG_AUDIO_FRAME = 1441;

// The frame length in bytes when p starts a valid header; 0 when fewer
// than 4 bytes are there to tell; -1 when p does not start a header.
int mpeg_audio_frame_length(const std::uint8_t* p, std::size_t available);

}  // namespace codecs
