// Header fields of the first MPEG video sequence header, MPEG audio frame
// header and AC-3 sync frame found in a byte range.
#pragma once

#include <cstdint>

#include "probe_state.h"

namespace splitter {

enum class es_kind { video, mpeg_audio, ac3 };

// Looks for the first header of the kind in p[0, len) and stores its fields
// in the state's description (and the matching bit rate). Returns 0 when a
// header was found and stored, 1 when not (the caller keeps looking).
int es_header_parse(probe_state& s, const std::uint8_t* p, int len, es_kind kind);

// Nominal MPEG audio bit rate in kbit/s; 0 for free format, the bad index
// 15 and the reserved version or layer. version: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5.
int mpeg_audio_kbit(int version, int layer_index, int rate_index);
// Sample rate in Hz; 0 for rate index 3 and the reserved version.
int mpeg_audio_rate(int version, int rate_index);
// Nominal AC-3 bit rate of a frame-size code; 0 outside the table.
int ac3_kbit(int frame_size_code);

}  // namespace splitter
