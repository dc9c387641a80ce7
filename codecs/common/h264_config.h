// The AVC decoder configuration record of MP4 files, both ways.
#pragma once

#include <cstdint>
#include <vector>

namespace codecs {

// The record for one SPS and one PPS (bare NAL units), 4-byte lengths.
std::vector<std::uint8_t> avc_decoder_configuration(const std::vector<std::uint8_t>& sps,
                                                    const std::vector<std::uint8_t>& pps, int profile,
                                                    int compatibility, int level);

// The parameter sets of a record as start-code NAL units (00 00 00 01
// before each); empty when the record is malformed.
std::vector<std::uint8_t> avc_parameter_sets_annexb(const std::uint8_t* record, int length);

}  // namespace codecs
