/*
 * Writes the record as a fixed header followed by a counted SPS list and a counted PPS list, and
 * reads it back by walking the same two lists. Lengths are 16-bit big-endian, and the reader
 * checks each against the record's end before copying.
 */
#include "h264_config.h"

namespace codecs {

std::vector<std::uint8_t> avc_decoder_configuration(const std::vector<std::uint8_t>& sps,
                                                    const std::vector<std::uint8_t>& pps, int profile,
                                                    int compatibility, int level) {
  // 0xFF carries the length size minus one in its low two bits (3, so 4 bytes); 0xE1 carries an
  // SPS count of 1 in its low five.
  std::vector<std::uint8_t> r = {1,
                                 static_cast<std::uint8_t>(profile),
                                 static_cast<std::uint8_t>(compatibility),
                                 static_cast<std::uint8_t>(level),
                                 0xFF,
                                 0xE1};
  r.push_back(static_cast<std::uint8_t>(sps.size() >> 8));
  r.push_back(static_cast<std::uint8_t>(sps.size()));
  r.insert(r.end(), sps.begin(), sps.end());
  r.push_back(1);
  r.push_back(static_cast<std::uint8_t>(pps.size() >> 8));
  r.push_back(static_cast<std::uint8_t>(pps.size()));
  r.insert(r.end(), pps.begin(), pps.end());
  return r;
}

std::vector<std::uint8_t> avc_parameter_sets_annexb(const std::uint8_t* record, int length) {
  std::vector<std::uint8_t> out;
  if (!record || length < 7 || record[0] != 1) return {};
  int pos = 5;
  for (int list = 0; list < 2; ++list) {
    if (pos >= length) return {};
    const int count = list == 0 ? (record[pos] & 0x1F) : record[pos];
    ++pos;
    for (int i = 0; i < count; ++i) {
      if (pos + 2 > length) return {};
      const int n = (record[pos] << 8) | record[pos + 1];
      pos += 2;
      // An empty or overrunning set rejects the whole record, including sets already collected.
      if (n <= 0 || pos + n > length) return {};
      out.insert(out.end(), {0, 0, 0, 1});
      out.insert(out.end(), record + pos, record + pos + n);
      pos += n;
    }
  }
  return out;
}

}  // namespace codecs
