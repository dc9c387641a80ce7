// The frames of an MPEG audio file as the decoder's frame records, for the
// benchmarks that feed zarvlayer3.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "layer3/mp3_exports.h"
#include "layer3/mpa_decoder.h"

// Frame records at every header whose frame fits, ID3v2 skipped.
inline std::vector<mp3_frame_rec> mp3_frames(const std::vector<unsigned char>& file) {
  size_t pos = 0;
  if (file.size() >= 10 && !std::memcmp(file.data(), "ID3", 3))
    pos = 10 + (size_t(file[6] & 0x7F) << 21 | size_t(file[7] & 0x7F) << 14 | size_t(file[8] & 0x7F) << 7 |
                size_t(file[9] & 0x7F));
  mpa_decoder* dec = mpa_decoder_create();
  std::vector<mp3_frame_rec> recs;
  mpa_frame_facts f;
  while (pos + 4 <= file.size()) {
    const int avail = int(std::min<size_t>(file.size() - pos, 1600));
    if (!mpa_frame_info(*dec, &file[pos], avail, &f, 0)) {
      ++pos;
      continue;
    }
    const int size = mpa_frame_bytes(f);
    if (size > avail) break;
    mp3_frame_rec rec{};
    std::memcpy(rec.frame, &file[pos], size_t(size));
    rec.length = size;
    recs.push_back(rec);
    pos += size_t(size);
  }
  mpa_decoder_destroy(dec);
  return recs;
}
