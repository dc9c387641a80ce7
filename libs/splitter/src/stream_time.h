// The play time of an MPEG stream from its time stamps, for streams whose
// sequence header carries the variable-rate marker in place of a rate (the
// rate-based figures would be those of the marker, not of the stream).
#pragma once

#include <cstdint>

#include "probe_state.h"

namespace splitter {

// The smallest and the largest presentation time (seconds) of the PES
// headers found in p[0, len), whether packed in a program stream or in
// transport packets. False when none is found.
bool pes_time_range(const std::uint8_t* p, int len, double* first, double* last);

// When the video rate is the variable-rate marker and the head and the
// tail of the file (head_len and tail_len bytes) carry time stamps: the
// stream's average rate (file bits over the time between the first and the
// last stamp) less its sound replaces the video rate. The other figures
// then follow it.
void measure_variable_rate(probe_state& s, const std::uint8_t* head, int head_len, const std::uint8_t* tail,
                           int tail_len);

}  // namespace splitter
