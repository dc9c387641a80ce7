/*
 * Walks the start-coded packets of a byte range and hands each video, audio or private packet to a
 * handler that settles the mode and looks for the first elementary stream header. For video and
 * audio, pes_header_read gives the payload's offset and also records the time stamp on the way.
 * Progress is local to one pes_scan call, while modes, rates and stamps go to the shared
 * probe_state, so a rate found by an earlier call can end a later walk sooner.
 */
#include "pes_scan.h"

#include <algorithm>

#include "mpeg_headers.h"

namespace splitter {
namespace {

// Needs five readable bytes at b. The bytes 21 00 05 BF 21 (hex) give 2 << 15 = 65536, 191 << 7 =
// 24448 and 16, together 90000, which is stored as 1.0 second.
void add_pts(probe_state& s, const std::uint8_t* b) {
  // The 33-bit time stamp, kept modulo 2^32.
  const std::uint32_t v = (std::uint32_t(b[0] >> 1) & 7u) << 30 | std::uint32_t(b[1]) << 22 |
                          std::uint32_t(b[2] >> 1) << 15 | std::uint32_t(b[3]) << 7 | std::uint32_t(b[4] >> 1);
  s.add_pts(v / 90000.0);
}

// Per-call progress of pes_scan.
struct scan_progress {
  int video_wanted = 1;  // es_header_parse results: 1 while not found
  int audio_wanted = 1;
  int video_packets = 0;
  int audio_packets = 0;
  bool video_done = false;
  bool audio_done = false;
};

// Payload length of the packet at pos that lies inside the buffer.
int payload_in_buffer(int pos, int h, int plen, int len) { return std::max(0, std::min(plen - h, len - pos - h)); }

void scan_video(probe_state& s, scan_progress& g, const std::uint8_t* p, int pos, int plen, int len) {
  const int h = pes_header_read(s, p + pos, len - pos);
  s.video_mode = SPLITTER_VIDEO_MPEG;
  if (g.video_wanted && len - pos > h)
    g.video_wanted = es_header_parse(s, p + pos + h, payload_in_buffer(pos, h, plen, len), es_kind::video);
  // The count is tested before it is raised, so without a rate it is the fourteenth video packet
  // that ends the video side.
  if (g.video_packets > 12 || s.video_bit_rate > 0) g.video_done = true;
  ++g.video_packets;
}

void scan_audio(probe_state& s, scan_progress& g, const std::uint8_t* p, int pos, int plen, int len) {
  const int h = pes_header_read(s, p + pos, len - pos);
  s.audio_mode = SPLITTER_AUDIO_MPEG;
  if (g.audio_wanted && len - pos > h)
    g.audio_wanted = es_header_parse(s, p + pos + h, payload_in_buffer(pos, h, plen, len), es_kind::mpeg_audio);
  if (g.audio_packets > 12 || s.audio_kbit > 0) g.audio_done = true;
  ++g.audio_packets;
}

// Private stream 1: the sub-stream id after the PES header names AC-3, DTS
// or LPCM sound.
void scan_private(probe_state& s, scan_progress& g, const std::uint8_t* p, int pos, int plen, int len) {
  // The byte at offset 8 is the length of the optional header fields, so the sub-stream id follows
  // at 9 + d. pes_header_read is not called here, so private packets add no time stamps.
  if (pos + 8 >= len) return;
  const int d = p[pos + 8];
  if (pos + 9 + d >= len) return;
  const int sub = p[pos + 9 + d];
  if (sub >= 0x80 && sub <= 0x87) {
    s.audio_mode = SPLITTER_AUDIO_AC3;
    // The search starts at the packet's length field.
    const int n = std::max(0, std::min(plen - d - 3, len - pos - 2));
    if (g.audio_wanted) g.audio_wanted = es_header_parse(s, p + pos + 2, n, es_kind::ac3);
    // One AC-3 packet settles the audio side, whether or not its header was found.
    g.audio_done = true;
  } else if (sub >= 0x88 && sub <= 0x8F) {
    s.audio_mode = SPLITTER_AUDIO_DTS;
    g.audio_done = true;
  } else if (sub >= 0xA0 && sub <= 0xAF) {
    s.audio_mode = SPLITTER_AUDIO_LPCM;
    g.audio_done = true;
  }
}

}  // namespace

int pes_header_read(probe_state& s, const std::uint8_t* p, int avail) {
  if (avail < 7) return 6;
  // 0xFF also has its top bit set but is MPEG-1 stuffing, so it must go to the other branch.
  if ((p[6] & 0x80) && p[6] != 0xFF) {  // MPEG-2 form
    if (avail < 9) return 9;
    const int flags = p[7] >> 6;
    if ((flags == 2 || flags == 3) && avail >= 14) add_pts(s, p + 9);
    return 9 + p[8];
  }
  int k = 6;  // MPEG-1 form: stuffing, buffer field, then the time stamps
  while (k < avail && p[k] == 0xFF) ++k;
  if (k < avail && (p[k] & 0xC0) == 0x40) k += 2;
  if (k >= avail) return k + 1;
  switch (p[k] >> 4) {
    case 2:
      if (k + 5 <= avail) add_pts(s, p + k);
      return k + 5;
    case 3:
      if (k + 5 <= avail) add_pts(s, p + k);
      return k + 10;
    default: return k + 1;
  }
}

void pes_scan(probe_state& s, const std::uint8_t* p, int len) {
  scan_progress g;
  int pos = 0;
  while (pos < len - 5) {
    const int c = p[pos + 3];
    if (p[pos] != 0 || p[pos + 1] != 0 || p[pos + 2] != 1 || c <= 0xB0 || c == 0xBA) {
      ++pos;  // pack headers are walked byte by byte
      continue;
    }
    int plen = p[pos + 4] * 256 + p[pos + 5];
    // A zero length means that the packet's size is not given. Taking len lets payload_in_buffer
    // trim it to the buffer's end, and the step below then ends the walk.
    if (plen == 0) plen = len;
    if (c >= 0xE0 && c <= 0xEF)
      scan_video(s, g, p, pos, plen, len);
    else if (c >= 0xC0 && c <= 0xDF)
      scan_audio(s, g, p, pos, plen, len);
    else if (c == 0xBD)
      scan_private(s, g, p, pos, plen, len);
    if (g.video_done && g.audio_done) return;
    pos += plen + 6;
  }
}

}  // namespace splitter
