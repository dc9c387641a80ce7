/*
 * Steps through a SWF or FLV byte buffer by adding a tag's stated length to the position, and
 * records where the bodies lie without copying them.
 */
#include "container_tags.h"

std::vector<swf_tag> swf_tags(const std::vector<unsigned char>& d) {
  std::vector<swf_tag> tags;
  for (std::size_t pos = 24; pos + 2 <= d.size();) {
    // The low six bits are the length and the rest the code: 0x0243 gives code 9 with a 3-byte
    // body.
    const unsigned h = d[pos] | (d[pos + 1] << 8);
    std::uint32_t length = h & 0x3F;
    pos += 2;
    if (length == 0x3F) {
      length = d[pos] | (d[pos + 1] << 8) | (d[pos + 2] << 16) | (static_cast<std::uint32_t>(d[pos + 3]) << 24);
      pos += 4;
    }
    tags.push_back({static_cast<int>(h >> 6), pos, length});
    if ((h >> 6) == 0) break;
    pos += length;
  }
  return tags;
}

std::vector<flv_tag> flv_tags(const std::vector<unsigned char>& d) {
  std::vector<flv_tag> tags;
  if (d.size() < 9) return tags;
  const std::size_t first = (std::size_t(d[5]) << 24) | (d[6] << 16) | (d[7] << 8) | d[8];
  // Each tag follows the 4-byte size of the one before it.
  for (std::size_t pos = first + 4; pos + 11 <= d.size();) {
    const std::uint32_t size = (d[pos + 1] << 16) | (d[pos + 2] << 8) | d[pos + 3];
    // A tag cut off by the end of the buffer is left out and ends the walk.
    if (pos + 11 + size > d.size()) break;
    tags.push_back({d[pos], pos + 11, size});
    pos += 11 + size + 4;
  }
  return tags;
}
