/*
 * Recognises a file by its first bytes: probe_head tries one signature after another and the first
 * match wins, so the order of the tests matters. For MPEG kinds it sets the main stream and passes
 * the bytes to a packet scanner or straight to the header parser; for AVI, WAVE and MIDI it only
 * returns a code and leaves the rest to the caller. Apart from begin it clears nothing, so the
 * caller has to reset the state beforehand.
 */
#include "probe_head.h"

#include <algorithm>
#include <cstring>

#include "mp3_frame_sync.h"
#include "mpeg_headers.h"
#include "pes_scan.h"
#include "ts_scan.h"

namespace splitter {
namespace {

constexpr int VCD_PACK_SEARCH = 80000;
constexpr int VCD_SCAN = 60000;
constexpr int ES_HEAD_BYTES = 50;

// Eleven set bits mark a frame. A second byte of 0xFF is refused so that a run of 0xFF filler does
// not pass for one.
bool is_mpeg_audio_sync(const std::uint8_t* p) { return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && p[1] != 0xFF; }

bool has_tag(const std::uint8_t* buf, int len, int at, const char* tag) {
  return at + 4 <= len && std::memcmp(buf + at, tag, 4) == 0;
}

// A file that starts with a start code: pack header, sequence header or PES.
void probe_start_code(probe_state& s, const std::uint8_t* buf, int len) {
  const int code = buf[3];
  const int n = len >= 6 ? std::min(len, buf[4] * 256 + buf[5]) : 0;
  if (code == 0xBA) {
    s.main_stream = SPLITTER_PS;
    pes_scan(s, buf, len);
  } else if (code == 0xB3) {
    s.main_stream = SPLITTER_ES;
    s.video_mode = SPLITTER_VIDEO_MPEG;
    es_header_parse(s, buf, n, es_kind::video);
  } else if (code >= 0xE0 && code <= 0xEF) {
    s.main_stream = SPLITTER_PES;
    s.video_mode = SPLITTER_VIDEO_MPEG;
    pes_scan(s, buf, n);
  } else if (code >= 0xC0 && code <= 0xDF) {
    s.main_stream = SPLITTER_PES;
    s.audio_mode = SPLITTER_AUDIO_MPEG;
    pes_scan(s, buf, n);
  }
}

// A VCD file (RIFF "CDXA"): the program stream starts at its first pack.
void probe_vcd(probe_state& s, const std::uint8_t* buf, int len) {
  static constexpr std::uint8_t PACK[4] = {0, 0, 1, 0xBA};
  const int last = std::min(VCD_PACK_SEARCH, len - 4);
  for (int p = 0; p < last; ++p) {
    if (std::memcmp(buf + p, PACK, 4) != 0) continue;
    // The buffer starts at the file's first byte, so p is also the file offset of the program
    // stream.
    s.begin = p;
    s.main_stream = SPLITTER_PS;
    pes_scan(s, buf + p, std::min(VCD_SCAN, len - p));
    return;
  }
}

int take_mpeg_audio(probe_state& s, const std::uint8_t* buf, int len, int at) {
  // The state is written only after a frame has been found, so a failed search leaves modes and
  // main stream as they were.
  const int q = mp3_frame_sync(buf + at, len - at);
  if (q < 0) return HEAD_UNKNOWN;
  s.audio_mode = SPLITTER_AUDIO_MPEG;
  s.main_stream = SPLITTER_ES;
  es_header_parse(s, buf + at + q, len - at - q, es_kind::mpeg_audio);
  return HEAD_MPEG;
}

// MPEG audio after an ID3v2 tag.
int probe_id3(probe_state& s, const std::uint8_t* buf, int len) {
  if (len < 10) return HEAD_UNKNOWN;
  // The tag size holds seven bits per byte and leaves out the 10-byte tag header: size bytes 00 00
  // 02 01 give 2 * 128 + 1 = 257, so the audio is looked for from offset 267.
  const int s_tag = 10 + ((buf[6] & 0x7F) << 21 | (buf[7] & 0x7F) << 14 | (buf[8] & 0x7F) << 7 | (buf[9] & 0x7F));
  if (len <= s_tag + 200) return HEAD_UNKNOWN;
  return take_mpeg_audio(s, buf, len, s_tag);
}

// MPEG audio after leading zero bytes.
int probe_zero_lead(probe_state& s, const std::uint8_t* buf, int len) {
  int i = 0;
  while (i + 1 < len && !is_mpeg_audio_sync(buf + i)) ++i;
  if (i + 1 >= len || len <= i + 500) return HEAD_UNKNOWN;
  return take_mpeg_audio(s, buf, len, i);
}

}  // namespace

int probe_head(probe_state& s, const std::uint8_t* buf, int len) {
  s.begin = 0;
  // One 0x47 is just the letter G, so three are required, one packet length apart. The length test
  // comes first because it guards the read of buf[376].
  if (len > 376 && buf[0] == 0x47 && buf[188] == 0x47 && buf[376] == 0x47) {
    ts_scan(s, buf, len);
    s.main_stream = SPLITTER_TS;
    return HEAD_MPEG;
  }
  if (len >= 4 && buf[0] == 0 && buf[1] == 0 && buf[2] == 1) {
    probe_start_code(s, buf, len);
    return HEAD_MPEG;
  }
  if (len >= 2 && buf[0] == 0x0B && buf[1] == 0x77) {
    s.audio_mode = SPLITTER_AUDIO_AC3;
    s.main_stream = SPLITTER_ES;
    es_header_parse(s, buf, std::min(len, ES_HEAD_BYTES), es_kind::ac3);
    return HEAD_MPEG;
  }
  if (len >= 2 && is_mpeg_audio_sync(buf)) {
    s.audio_mode = SPLITTER_AUDIO_MPEG;
    s.main_stream = SPLITTER_ES;
    es_header_parse(s, buf, std::min(len, ES_HEAD_BYTES), es_kind::mpeg_audio);
    return HEAD_MPEG;
  }
  if (has_tag(buf, len, 0, "RIFF")) {
    if (has_tag(buf, len, 8, "CDXA")) {
      probe_vcd(s, buf, len);
      return HEAD_MPEG;
    }
    // A RIFF file of another form matches none of the tests further down and ends as HEAD_UNKNOWN.
    if (has_tag(buf, len, 8, "AVI ")) return HEAD_AVI;
    if (has_tag(buf, len, 8, "WAVE")) return HEAD_WAVE;
  }
  if (has_tag(buf, len, 0, "MThd")) return HEAD_MIDI;
  if (len >= 3 && std::memcmp(buf, "ID3", 3) == 0) return probe_id3(s, buf, len);
  // Must come after the start code test, which also begins with zero bytes.
  if (len >= 6 && std::all_of(buf, buf + 6, [](std::uint8_t b) { return b == 0; })) return probe_zero_lead(s, buf, len);
  return HEAD_UNKNOWN;
}

}  // namespace splitter
