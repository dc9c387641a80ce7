// Frame header fields, table values and frame sizes.
#pragma once
#include "layer3/mpa_decoder.h"

namespace mpa_detail {

// Header fields only (sync, version, layer, indexes, mode); false when refused.
bool parse_header(const unsigned char* frame, mpa_frame_facts* out);
// All facts of a frame: header, rates, sizes and a Xing or VBRI tag (looked
// for only when the available bytes hold one).
bool frame_facts(const unsigned char* frame, int available, mpa_frame_facts* out);

int header_bitrate(const mpa_frame_facts& h);     // bit/s from the table
int header_samplerate(const mpa_frame_facts& h);  // Hz
int samples_per_frame(const mpa_frame_facts& h);
// The frame's size with its padding, for the given sample rate.
int frame_size_with_padding(const mpa_frame_facts& h, int sample_rate);
int tag_position(const mpa_frame_facts& h);
int side_info_size(const mpa_frame_facts& h);  // Layer III side information, else 0

}  // namespace mpa_detail
