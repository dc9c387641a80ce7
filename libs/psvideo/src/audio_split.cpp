#include "audio_split.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio_out.h"
#include "layer3/mpa_decoder.h"
#include "psvideo_state.h"

namespace {

audio_frame_tap_fn g_tap = nullptr;

// What differs between the splitters in the common scheme.
struct splitter_kind {
  bool mpeg_audio;
  int first_jump;     // fixed first jump (AC-3)
  int boundary_jump;  // fixed jump after a boundary (AC-3 elementary stream)
  int search_tail;    // the sync word is searched at 0..len - search_tail
  int end_tail;       // boundaries are looked for below len - end_tail
  bool measures;      // the first boundary measures the frame length
};

constexpr splitter_kind MPA{true, 0, 0, 1, 3, true};
constexpr splitter_kind AC3_ES{false, 500, 501, 5, 2, false};
constexpr splitter_kind AC3_PES{false, 300, 0, 5, 2, true};

bool is_sync(const splitter_kind& k, const uint8_t* p) {
  return k.mpeg_audio ? (p[0] == 0xFF && (p[1] & 0xF0) == 0xF0) : (p[0] == 0x0B && p[1] == 0x77);
}

// Where the splitter takes up the stream: an MPEG audio sync word must
// begin a header of a legal frame (after a seek the data starts inside a
// frame, whose samples may hold sync words).
bool is_first_header(const splitter_kind& k, const uint8_t* p, int avail) {
  if (!is_sync(k, p)) return false;
  return !k.mpeg_audio || avail < 4 || mpa_header_frame_length(p) > 0;
}

// An MPEG audio header like the stream's first: the same version, layer,
// bit rate, sample rate and channel mode. Sound data (silence above all)
// holds sync words whose sample rate or mode differ.
bool matches_pattern(const splitter_kind& k, const psvideo_state_rec& s, const uint8_t* p) {
  if (k.mpeg_audio)
    return p[0] == s.pattern[0] && p[1] == s.pattern[1] && (p[2] & 0xFC) == (s.pattern[2] & 0xFC) &&
           (p[3] >> 6) == (s.pattern[3] >> 6);
  return p[4] == s.pattern[0] && p[5] == s.pattern[1] && p[6] == s.pattern[2];
}

// Frame bytes carried from the previous call plus data..p, bounded by the
// carry's room; false when the frame does not fit (it is then dropped).
bool append_carry(psvideo_state_rec& s, const uint8_t* from, const uint8_t* to) {
  const int n = static_cast<int>(to - from);
  if (s.carry_len + n > SPLIT_CARRY_BYTES) return false;
  std::memcpy(s.carry + s.carry_len, from, static_cast<size_t>(n));
  s.carry_len += n;
  return true;
}

// Bytes of the audio elementary stream before the current split call.
int64_t g_call_start = 0;
const uint8_t* g_call_data = nullptr;

// Whether the frame beginning `starts_at` bytes into the audio elementary
// stream is the first of a PES with a time stamp (taken then).
bool takes_pending_pts(psvideo_state_rec& s, int64_t starts_at) {
  const bool timed = s.audio_pts_pending && starts_at >= s.audio_pts_at;
  if (timed) s.audio_pts_pending = false;
  return timed;
}

// The AC-3 decoder's sound: two channels of 16 bits, 6 blocks of 256
// samples a frame, handed back in pieces of 32 blocks (a frame's sound
// comes out with a later frame's call).
constexpr int AC3_FRAME_PCM = 6 * 256 * 4;
constexpr int AC3_PIECE_PCM = 32 * 256 * 4;
constexpr int AC3_RESERVED_RATE = 99999;

int ac3_bytes_per_second(const uint8_t* frame, int len) {
  if (len < 5) return 0;
  static constexpr int RATES[3] = {48000, 44100, 32000};
  const int code = frame[4] >> 6;
  return code < 3 ? RATES[code] * 4 : 0;
}

void decode_ac3(const uint8_t* frame, int len, int64_t starts_at) {
  psvideo_state_rec& s = psv();
  if (g_tap) g_tap(frame, len);
  const bool timed = takes_pending_pts(s, starts_at);
  if (s.ac3buf_readdata == nullptr) return;
  std::vector<uint8_t> copy(frame, frame + len);
  std::vector<uint8_t> pcm(50000);
  int pcm_len = 0;
  const int held = s.ac3_pcm_held;
  const int result = s.ac3buf_readdata(copy.data(), len, pcm.data(), static_cast<int>(pcm.size()), &pcm_len);
  if (result < 0 || result == AC3_RESERVED_RATE) return;
  if (timed) {
    const int per_second = ac3_bytes_per_second(frame, len);
    if (per_second > 0) s.ac3_bytes_per_second = per_second;
    // The sound of this frame begins after what the decoder held before it.
    s.audio_anchored = s.ac3_bytes_per_second > 0;
    s.anchor_pts = s.audio_pts;
    s.anchor_bytes = s.capture_stored + held;
  }
  const int out = std::clamp(pcm_len, 0, static_cast<int>(pcm.size()));
  s.ac3_pcm_held = std::clamp(held + AC3_FRAME_PCM - out, 0, AC3_PIECE_PCM - 1);
  if (out > 0) audio_out_capture(pcm.data(), out);
}

void store_slot(psvideo_state_rec& s, const uint8_t* frame, int len, int64_t starts_at) {
  // Frames beyond the last free slot wait for nothing: they are dropped.
  if (s.mpa_batch >= MPA_SLOTS) return;
  if (g_tap) g_tap(frame, len);
  mpa_slot_rec& slot = s.mpa_slots[s.mpa_batch++];
  std::memcpy(slot.frame, frame, static_cast<size_t>(len));
  slot.length = len;
  slot.pts = s.audio_pts;
  slot.timed = takes_pending_pts(s, starts_at);
  // A call with more frames than one batch decodes each full batch at once
  // instead of letting the slots overflow.
  if (s.mpa_out_ok && s.mpa_batch == MPA_BATCH_MAX) {
    audio_out_decode(s.mpa_slots, s.mpa_batch);
    s.mpa_batch = 0;
  }
}

// A whole frame found at a boundary. first: the frame is the carry plus
// data..p; otherwise it is frame_start..p of the data.
void pass_frame(const splitter_kind& k, psvideo_state_rec& s, bool first, const uint8_t* frame_start,
                const uint8_t* p) {
  // Where the frame began in the stream: in the carry, or in this call's data.
  const int64_t starts_at =
      first && s.carry_len > 0 ? g_call_start - s.carry_len : g_call_start + (frame_start - g_call_data);
  if (k.mpeg_audio) {
    const int len = (first ? s.carry_len : 0) + static_cast<int>(p - frame_start);
    if (len >= MPA_SLOT_BYTES) return;  // larger than any legal frame
    const uint8_t* frame = frame_start;
    if (first) {
      if (!append_carry(s, frame_start, p)) return;
      frame = s.carry;
    }
    if (!s.mpa_out_opened) {
      audio_out_setup(frame, len);
      s.mpa_out_opened = 1;
      s.mpa_out_ok = s.audio_available;
    }
    store_slot(s, frame, len, starts_at);
    return;
  }
  if (first) {
    const int len = s.carry_len + static_cast<int>(p - frame_start);
    if (len >= 2000 || !append_carry(s, frame_start, p)) return;
    decode_ac3(s.carry, len, starts_at);
  } else {
    decode_ac3(frame_start, static_cast<int>(p - frame_start), starts_at);
  }
}

int mpa_first_jump(psvideo_state_rec& s, const uint8_t* header) {
  const int estimate = mpa_header_frame_length(header);
  if (estimate >= 11 && estimate < MPA_SLOT_BYTES) {
    s.sync_state = estimate;
    return estimate - 4;
  }
  return 200;
}

int jump_after_boundary(const splitter_kind& k, const psvideo_state_rec& s) {
  const int len = s.sync_state;
  // Every frame a slot holds is jumped over whole (one-channel Layer II at
  // 384 kbit/s is 1152 bytes): a search inside it could take a sync word
  // of its samples for the next header.
  if (k.mpeg_audio) return len >= 101 && len < MPA_SLOT_BYTES ? len - 2 : 201;
  if (k.boundary_jump) return k.boundary_jump;
  return len != 1 ? len - 4 : 301;
}

// Bytes a boundary check reads from the header on.
int header_bytes(const splitter_kind& k) { return k.mpeg_audio ? 4 : 7; }

// A header that begins in the carried bytes and ends in this call's data
// lies where neither call can see it whole. It is looked for across the
// seam: when found, the carried frame before it is passed on and the carry
// keeps only the header's first bytes, from which the next frame grows.
// Returns where the search in the data goes on.
int straddling_boundary(const splitter_kind& k, psvideo_state_rec& s, const uint8_t* data, int len) {
  const int need = header_bytes(k);
  const int tail = std::min(s.carry_len, need - 1);
  if (tail <= 0 || s.carry_len >= SPLIT_CARRY_BYTES) return 0;
  uint8_t window[16];
  const int from_data = std::min(len, need);
  std::memcpy(window, s.carry + s.carry_len - tail, static_cast<size_t>(tail));
  std::memcpy(window + tail, data, static_cast<size_t>(from_data));
  for (int t = tail; t >= 1; --t) {
    const uint8_t* p = window + (tail - t);
    if (tail - t + need > tail + from_data || !is_sync(k, p) || !matches_pattern(k, s, p)) continue;
    const int frame_len = s.carry_len - t;
    // A sync word inside the frame carried so far is some of its data.
    if (k.mpeg_audio && frame_len < jump_after_boundary(k, s)) continue;
    if (k.measures && s.sync_state == 1) s.sync_state = frame_len;
    s.carry_len = frame_len;
    pass_frame(k, s, true, data, data);
    std::memmove(s.carry, s.carry + frame_len, static_cast<size_t>(t));
    s.carry_len = t;
    return std::max(0, jump_after_boundary(k, s) - t);
  }
  return 0;
}

// Where the next MPEG audio header can be, in data that goes on with the
// frame carried from the previous call: the jump over the frame goes on in
// this call, so that no sync word among its samples is taken for a header.
int carried_frame_rest(const psvideo_state_rec& s) {
  if (s.sync_state < 101 || s.sync_state >= MPA_SLOT_BYTES) return 0;
  return std::max(0, s.sync_state - 2 - s.carry_len);
}

void split(const splitter_kind& k, const uint8_t* data, int len) {
  psvideo_state_rec& s = psv();
  int pos = 0;
  int frame_start = 0;
  if (s.sync_state != 0) {
    pos = straddling_boundary(k, s, data, len);
    if (pos == 0 && k.mpeg_audio) pos = carried_frame_rest(s);
  } else {
    int i = 0;
    while (i <= len - k.search_tail - (k.mpeg_audio ? 1 : 0) && !is_first_header(k, data + i, len - i)) ++i;
    // The pattern needs the header's bytes (4 for MPEG audio, 7 for AC-3).
    if (i > len - (k.mpeg_audio ? 4 : 7)) {
      s.carry_len = 0;
      return;
    }
    s.sync_state = 1;
    if (k.mpeg_audio) {
      std::memcpy(s.pattern, data + i, 4);
    } else {
      std::memcpy(s.pattern, data + i + 4, 3);
    }
    frame_start = i;
    s.carry_len = 0;
    pos = i + (k.mpeg_audio ? mpa_first_jump(s, data + i) : k.first_jump);
  }
  bool first = true;
  for (; pos < len - k.end_tail; ++pos) {
    const uint8_t* p = data + pos;
    if (!is_sync(k, p)) continue;
    if (!k.mpeg_audio && pos + 7 > len) continue;
    if (!matches_pattern(k, s, p)) continue;
    if (k.measures && first && s.sync_state == 1) s.sync_state = s.carry_len + pos - frame_start;
    pass_frame(k, s, first, data + frame_start, p);
    first = false;
    s.carry_len = 0;
    frame_start = pos;
    pos += jump_after_boundary(k, s) - 1;  // the loop steps one further
  }
  if (k.mpeg_audio && s.sync_state == 0) {
    s.mpa_batch = 0;
    s.carry_len = 0;
    return;
  }
  // The bytes of the unfinished frame wait for the next call; a frame that
  // spans several calls grows in the carry. A run longer than the carry
  // holds no frame a splitter takes: the carry is left full, so that the
  // frame it ends is dropped as too long.
  const int rest = len - frame_start;
  if (s.carry_len + rest <= SPLIT_CARRY_BYTES) {
    std::memcpy(s.carry + s.carry_len, data + frame_start, static_cast<size_t>(rest));
    s.carry_len += rest;
  } else {
    s.carry_len = SPLIT_CARRY_BYTES;
  }
}

// One call of a splitter over the audio elementary stream's next bytes.
void split_counted(const splitter_kind& k, const uint8_t* data, int len) {
  psvideo_state_rec& s = psv();
  g_call_start = s.audio_es_bytes;
  g_call_data = data;
  split(k, data, len);
  s.audio_es_bytes += std::max(len, 0);
}

}  // namespace

uint32_t pes_time_stamp(const uint8_t* p) {
  const uint64_t v = (static_cast<uint64_t>((p[0] >> 1) & 7) << 30) | (static_cast<uint64_t>(p[1]) << 22) |
                     (static_cast<uint64_t>(p[2] >> 1) << 15) | (static_cast<uint64_t>(p[3]) << 7) | (p[4] >> 1);
  return static_cast<uint32_t>(v);
}

int mpa_header_frame_length(const uint8_t* header) {
  mpa_frame_facts f{};
  if (!mpa_header_parse(header, &f)) return 0;
  const int bit_rate = mpa_header_bitrate(f);
  const int rate = mpa_header_samplerate(f);
  if (bit_rate <= 0 || rate <= 0) return 0;
  if (f.layer == 1) return 12 * bit_rate / rate * 4;
  const int factor = (f.layer == 3 && f.version != 1) ? 72 : 144;
  return static_cast<int>(static_cast<long long>(factor) * bit_rate / rate);
}

int mpa_frame_split(const uint8_t* data, int len) {
  psvideo_state_rec& s = psv();
  split_counted(MPA, data, len);
  if (s.mpa_out_ok && s.mpa_batch > 0) {
    audio_out_decode(s.mpa_slots, s.mpa_batch);
    s.mpa_batch = 0;
  }
  return 0;
}

int ac3_es_split(const uint8_t* data, int len) {
  split_counted(AC3_ES, data, len);
  return 0;
}

int ac3_pes_split(const uint8_t* pes, int len) {
  psvideo_state_rec& s = psv();
  if (len >= 6 && pes[0] == 0 && pes[1] == 0 && pes[2] == 1 && pes[3] == 0xBD) {
    const int total = ((pes[4] << 8) | pes[5]) + 6;
    const int keep = std::min(len, AC3_PES_BYTES);
    std::memcpy(s.ac3_pes_buf, pes, static_cast<size_t>(keep));
    if (len < total) {
      s.ac3_pending = keep;
      return len;
    }
    s.ac3_pending = keep;
  } else {
    if (s.ac3_pending == 0) return 0;
    const int room = AC3_PES_BYTES - s.ac3_pending;
    const int take = std::min(len, room);
    std::memcpy(s.ac3_pes_buf + s.ac3_pending, pes, static_cast<size_t>(std::max(take, 0)));
    s.ac3_pending += std::max(take, 0);
  }
  const int gathered = s.ac3_pending;
  s.ac3_pending = 0;
  if (gathered < 9) return len;
  const int h = s.ac3_pes_buf[8];
  const int data_at = 13 + h;
  if (9 + h >= gathered || s.ac3_pes_buf[9 + h] != 0x80 || data_at > gathered) return len;
  // The PES header's time stamp belongs to the first frame that begins in it.
  if ((s.ac3_pes_buf[7] & 0x80) && h >= 5) audio_split_note_pts(pes_time_stamp(s.ac3_pes_buf + 9));
  split_counted(AC3_PES, s.ac3_pes_buf + data_at, gathered - data_at);
  return len;
}

void audio_split_set_tap(audio_frame_tap_fn tap) { g_tap = tap; }

void audio_split_note_pts(uint32_t pts) {
  psvideo_state_rec& s = psv();
  s.audio_pts_pending = true;
  s.audio_pts = pts;
  s.audio_pts_at = s.audio_es_bytes;
}

void audio_split_forget_sync() {
  psvideo_state_rec& s = psv();
  s.sync_state = 0;
  s.audio_pts_pending = false;
  s.audio_anchored = false;
}

void audio_split_clear() {
  psvideo_state_rec& s = psv();
  audio_split_forget_sync();
  s.carry_len = 0;
  s.mpa_batch = 0;
  s.ac3_pending = 0;
}
