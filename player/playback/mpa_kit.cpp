/*
 * Turns pushed MPEG audio bytes into PCM. Push only appends to the pending bytes; pull walks them
 * from the front, steps byte by byte over what is no frame, initialises the decoder on a sound
 * frame and again when the stream changes, then drops the bytes it has used. An incomplete frame,
 * or one whose PCM has no room, stays pending, so callers alternate push and pull.
 */
#include "mpa_kit.h"

#include "layer3/mpa_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {
constexpr int KIT_HOLDS = 16384;
}  // namespace

int mpa_header_frame_bytes(const mpa_frame_facts& h) {
  const long rate = mpa_header_samplerate(h), bits = mpa_header_bitrate(h);
  if (rate <= 0 || bits <= 0) return 0;
  if (h.layer == 1) return int((12 * bits / rate + h.padding) * 4);
  // Layer III of the later versions has half the samples a frame, hence 72. With 144, 128000 bits
  // at 44100 Hz give 417 bytes, 418 with padding.
  const long unit = (h.layer == 3 && h.version != 1) ? 72 : 144;
  return int(unit * bits / rate + h.padding);
}

bool mpa_is_tag_frame(const unsigned char* frame, int len) {
  // The tags follow the side information (9 to 32 bytes, and a CRC).
  for (int i = 4; i + 4 <= len && i < 64; ++i)
    if (std::memcmp(frame + i, "Xing", 4) == 0 || std::memcmp(frame + i, "Info", 4) == 0 ||
        std::memcmp(frame + i, "VBRI", 4) == 0)
      return true;
  return false;
}

struct mpa_kit {
  mpa_decoder* decoder = nullptr;
  bool initialised = false;
  std::vector<unsigned char> pending;
};

int mpa_kit_create(mpa_kit** kit, int, int, int, int) {
  if (kit == nullptr) return -1;
  *kit = new (std::nothrow) mpa_kit;
  if (*kit == nullptr) return -1;
  (*kit)->decoder = mpa_decoder_create();
  if ((*kit)->decoder == nullptr) {
    delete *kit;
    *kit = nullptr;
    return -1;
  }
  mpa_tables_init(*(*kit)->decoder);
  (*kit)->pending.reserve(KIT_HOLDS);
  return 0;
}

void mpa_kit_destroy(mpa_kit* kit) {
  if (kit == nullptr) return;
  mpa_decoder_destroy(kit->decoder);
  delete kit;
}

int mpa_kit_push(mpa_kit* kit, const unsigned char* data, int len, int* consumed) {
  if (consumed != nullptr) *consumed = 0;
  if (kit == nullptr) return -1;
  if (data == nullptr || len <= 0) return 0;
  // A full kit takes nothing and still returns 0, so the caller has to look at consumed: with
  // 16000 bytes pending, 384 of 1000 are taken.
  const int take = std::min<int>(len, KIT_HOLDS - int(kit->pending.size()));
  kit->pending.insert(kit->pending.end(), data, data + take);
  if (consumed != nullptr) *consumed = take;
  return 0;
}

int mpa_kit_pull(mpa_kit* kit, unsigned char* out, int cap, int* produced) {
  if (produced != nullptr) *produced = 0;
  if (kit == nullptr) return -1;
  std::vector<unsigned char>& bytes = kit->pending;
  mpa_decoder& dec = *kit->decoder;
  int at = 0, done = 0;
  while (int(bytes.size()) - at >= 4) {
    const unsigned char* frame = bytes.data() + at;
    const int available = int(bytes.size()) - at;
    mpa_frame_facts header;
    if (!mpa_header_parse(frame, &header)) {
      ++at;  // not a frame here: look from the next byte
      continue;
    }
    mpa_frame_facts facts;
    if (!mpa_frame_info(dec, frame, available, &facts, 1)) {
      // A frame that does not fit yet waits for more bytes; anything else
      // that only looked like a header is passed over.
      if (mpa_header_frame_bytes(header) > available) break;
      ++at;
      continue;
    }
    const int size = mpa_frame_bytes(facts);
    if (size > available) break;
    // Tags are looked for only while the decoder is not initialised; later the same letters inside
    // a frame count as sound.
    if (!kit->initialised && (facts.tag_frame_size > 0 || mpa_is_tag_frame(frame, size))) {
      at += size;
      continue;
    }
    // Checked before decoding, so the frame stays pending for a later pull with more room.
    if (done + facts.pcm_bytes > cap) break;
    if (!kit->initialised || !mpa_frame_matches_stream(dec, facts)) {
      kit->initialised = mpa_decode_init(dec, frame, available) != 0;
      if (!kit->initialised) {
        at += size;
        continue;
      }
    }
    mpa_decode_request request = mpa_request_for_frame(facts, frame, available, reinterpret_cast<int16_t*>(out + done));
    if (mpa_decode_frame(dec, &request)) done += facts.pcm_bytes;
    at += size;
  }
  // frame points into this vector, so the used bytes go only after the loop.
  bytes.erase(bytes.begin(), bytes.begin() + at);
  if (produced != nullptr) *produced = done;
  return 0;
}
