// Play figures derived from the bit rates found by the probe: duration,
// milliseconds per transport chunk and bytes per play interval. Each is 0
// when the total bit rate is not positive.
#pragma once

#include "probe_state.h"

namespace splitter {

// Video bit/s plus the MPEG audio and AC-3 rates (kbit/s x 1000).
int total_bit_rate(const probe_state& s);
int play_time_seconds(const probe_state& s);
// Milliseconds that 3760 bytes (20 transport packets) last.
int play_ms_per_chunk(const probe_state& s);
// Read-chunk length: about 3760 x 1.04 bytes, in whole milliseconds of play.
int auto_chunk_bytes(const probe_state& s);
// Bytes played in ms milliseconds (5, 10, 20 or 30).
int bytes_per_ms(const probe_state& s, int ms);
// The time-stamp getters: the largest time above 99 s (else 99), and the
// smallest time of the second pass, which this library never runs (0).
double pts_min(const probe_state& s);
double pts_max(const probe_state& s);

}  // namespace splitter
