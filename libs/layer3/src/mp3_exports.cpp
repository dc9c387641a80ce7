// The zarvlayer3 entry points: 12 numbered decoder instances, each with
// its own PCM buffer, fed whole frames in fixed-size records.
#include "layer3/mp3_exports.h"

#include "layer3/mpa_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The player compiles its own copy of these operations (MP3_PLAYER_COPY):
// it takes frames of any size, and a frame it refuses fails the call.
#ifdef MP3_PLAYER_COPY
constexpr bool PLAYER_COPY = true;
#else
constexpr bool PLAYER_COPY = false;
#endif
constexpr int MIN_FRAME_BYTES = PLAYER_COPY ? 0 : MPA_MIN_FRAME_BYTES;

struct instance_slot {
  unsigned char* pcm_buffer;  // twice the PCM of one frame
  mpa_decode_request request;
};

instance_slot slots[MPA_INSTANCES];

bool valid_instance(int inst) { return inst >= 0 && inst < MPA_INSTANCES; }

void release(int inst) {
  std::free(slots[inst].pcm_buffer);
  slots[inst] = instance_slot{};
  mpa_tables_init(inst);
  mpa_set_min_frame_bytes(mpa_instance(inst), MIN_FRAME_BYTES);
}

int record_length(const mp3_frame_rec& rec) { return std::clamp<int>(rec.length, 0, int(sizeof rec.frame)); }

}  // namespace

ZARV_EXPORT int mp3_init(int inst) {
  if (!valid_instance(inst)) return inst;
  release(inst);
  return 0;
}

ZARV_EXPORT int mp3_close(int inst) {
  if (!valid_instance(inst)) return -1;
  release(inst);
  return 0;
}

ZARV_EXPORT int mp3_open(int inst, const mp3_frame_rec* first) {
  if (!valid_instance(inst) || !first) return -1;
  release(inst);
  mpa_frame_facts h;
  if (!mpa_header_parse(first->frame, &h)) return -1;
  // A size estimate from the header tables: it only has to pass the
  // minimum frame size of the facts check.
  const int estimate = 144000 * (mpa_header_bitrate(h) / 1000) / mpa_header_samplerate(h);
  mpa_tables_init(inst);
  mpa_frame_facts facts;
  if (!mpa_frame_info(inst, first->frame, estimate, &facts, 1)) return -1;
  if (!mpa_decode_init(inst, first->frame, estimate)) return -1;
  slots[inst].pcm_buffer = static_cast<unsigned char*>(std::calloc(2, size_t(facts.pcm_bytes)));
  if (!slots[inst].pcm_buffer) return -2;
  return 0;
}

ZARV_EXPORT int mp3_play(int inst, const mp3_frame_rec* frames, int count, unsigned char* pcm, int cap) {
  if (!valid_instance(inst)) return -1;
  instance_slot& slot = slots[inst];
  slot.request = mpa_decode_request{};
  if (count < 1) return 0;
  if (!slot.pcm_buffer || !frames) return -1;
  mpa_decoder& dec = mpa_instance(inst);
  int total = 0, failure = 0;
  for (int i = 0; i < count; ++i) {
    const mp3_frame_rec& rec = frames[i];
    const int length = record_length(rec);
    mpa_frame_facts facts;
    // A refused frame, or one that does not belong to the opened
    // stream, is skipped; the library clears an earlier failure with it,
    // the player's copy stops copying and fails the call.
    if (!mpa_frame_info(dec, rec.frame, length, &facts, 1) || !mpa_frame_matches_stream(dec, facts)) {
      failure = PLAYER_COPY ? -1 : 0;
      continue;
    }
    slot.request = mpa_request_for_frame(facts, rec.frame, length, reinterpret_cast<int16_t*>(slot.pcm_buffer));
    mpa_decode_frame(dec, &slot.request);
    const int n = facts.pcm_bytes;
    if (int64_t(total) + n < cap && pcm && failure == 0) {
      std::memcpy(pcm + total, slot.pcm_buffer, size_t(n));
      total += n;
    } else {
      failure = -2;
    }
  }
  return failure ? -1 : total;
}
