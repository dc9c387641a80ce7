// The walk over the PES packets of a program stream, a PES stream or a
// gathered transport-stream PES head.
#pragma once

#include <cstdint>

#include "probe_state.h"

namespace splitter {

// Size of the PES header at p (avail bytes present); records its PTS in the
// state's time-stamp table. Returns the header size, which may exceed avail
// when the header is cut off.
int pes_header_read(probe_state& s, const std::uint8_t* p, int avail);

// Walks the PES packets of p[0, len): sets the video and audio modes, takes
// the first video, MPEG audio and AC-3 headers and the time stamps. Stops
// once both a video and an audio stream are known well enough.
void pes_scan(probe_state& s, const std::uint8_t* p, int len);

}  // namespace splitter
