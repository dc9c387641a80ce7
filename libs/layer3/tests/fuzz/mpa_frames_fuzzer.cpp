// Fuzz target: an arbitrary byte stream cut into frame records at every
// header found, opened and played through the numbered instances and
// through a decoder object without minimum frame size.
#include "layer3/mp3_exports.h"
#include "layer3/mpa_decoder.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<mp3_frame_rec> recs;
  mpa_frame_facts f;
  for (size_t pos = 0; pos + 4 <= size && recs.size() < 12;) {
    if (!mpa_header_parse(data + pos, &f)) {
      ++pos;
      continue;
    }
    mp3_frame_rec rec{};
    const size_t n = std::min(size - pos, sizeof rec.frame);
    std::memcpy(rec.frame, data + pos, n);
    // The byte after the header picks a record length, sometimes a lie.
    rec.length =
        (pos + 4 < size && data[pos + 4] == 0xEE) ? int32_t(data[pos + 5 < size ? pos + 5 : pos] * 7) : int32_t(n);
    recs.push_back(rec);
    pos += 4;
  }
  if (recs.empty()) return 0;

  const int inst = int(size % MPA_INSTANCES);
  mp3_init(inst);
  if (mp3_open(inst, &recs[0]) == 0) {
    std::vector<unsigned char> pcm(3 * 4608);
    for (size_t i = 0; i < recs.size(); i += 3) {
      const int count = int(std::min<size_t>(3, recs.size() - i));
      mp3_play(inst, &recs[i], count, pcm.data(), int(pcm.size() - (i % 2) * 5000));
    }
  }
  mp3_close(inst);

  mpa_decoder* dec = mpa_decoder_create();
  if (dec && mpa_decode_init(*dec, recs[0].frame, int(sizeof recs[0].frame))) {
    int16_t pcm[MPA_MAX_PCM_BYTES / 2];
    for (const mp3_frame_rec& rec : recs) {
      if (!mpa_frame_info(*dec, rec.frame, rec.length, &f, 1) || !mpa_frame_matches_stream(*dec, f)) continue;
      mpa_decode_request req{};
      req.frame = rec.frame;
      req.available = std::max(0, std::min<int>(rec.length, int(sizeof rec.frame)));
      req.frame_size = f.long_frame_size;
      req.pcm = pcm;
      mpa_decode_frame(*dec, &req);
    }
  }
  mpa_decoder_destroy(dec);
  return 0;
}
