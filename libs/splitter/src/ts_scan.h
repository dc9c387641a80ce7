// The transport-stream pass: finds the video and audio PIDs by the PES start
// codes of their payload-unit-start packets and gathers the head of each PES
// packet for pes_scan.
#pragma once

#include <cstdint>

#include "probe_state.h"

namespace splitter {

constexpr int TS_PACKET = 188;

// Kind of PES that a payload-unit-start packet begins: 1 video, 2 MPEG
// audio, 0 neither.
int ts_pes_kind(const std::uint8_t* packet);

// Adds the packet's payload to the stream's gather buffer; returns 1 when it
// scanned the buffer (the caller then empties it).
int ts_pes_gather(probe_state& s, gather_buffer& g, int threshold, const std::uint8_t* packet);

// Runs over every whole 188-byte packet of buf, without re-synchronising.
void ts_scan(probe_state& s, const std::uint8_t* buf, int len);

}  // namespace splitter
