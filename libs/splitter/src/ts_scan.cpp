/*
 * Steps through a buffer in fixed 188-byte packets, learns the video and audio PIDs from the start
 * codes in start packets, and collects the payload of each PID in its own gather buffer.
 * ts_pes_gather passes a buffer to pes_scan when it is past its threshold or a new PES begins, and
 * reports that with 1. ts_scan then empties the buffer, a step that each call site must do itself.
 */
#include "ts_scan.h"

#include <cstring>

#include "pes_scan.h"

namespace splitter {
namespace {

// Bytes gathered before a scan. With full payloads of 184 bytes one packet passes the audio
// threshold, while video needs two (368).
constexpr int VIDEO_THRESHOLD = 300;
constexpr int AUDIO_THRESHOLD = 100;

}  // namespace

int ts_pes_kind(const std::uint8_t* packet) {
  for (int i = 3; i <= 183; ++i) {  // the stream id lies inside the packet
    if (packet[i] != 0 || packet[i + 1] != 0 || packet[i + 2] != 1) continue;
    const int id = packet[i + 3];
    if (id >= 0xE0 && id <= 0xEF) return 1;
    if (id >= 0xC0 && id <= 0xDF) return 2;
  }
  return 0;
}

int ts_pes_gather(probe_state& s, gather_buffer& g, int threshold, const std::uint8_t* packet) {
  if (packet[0] != 0x47) return 0;
  const bool pusi = packet[1] & 0x40;
  // An adaptation field puts its length byte and that many bytes before the payload. If it fills
  // the packet, start reaches 188 and has_payload is false, so n is not used.
  const int start = (packet[3] & 0x20) ? 5 + packet[4] : 4;
  const bool has_payload = (packet[3] & 0x10) && start < TS_PACKET;
  const int n = TS_PACKET - start;
  int scanned = 0;
  if (has_payload && pusi) {
    if (g.fill == 0) {
      std::memcpy(g.bytes.data(), packet + start, n);
      g.fill = n;
    } else {
      // The payload of this packet is not stored; only the bytes gathered before it are scanned.
      pes_scan(s, g.bytes.data(), g.fill);
      scanned = 1;
    }
  } else if (has_payload && g.fill > 1) {
    if (g.fill + n > GATHER_SIZE) g.fill = 0;
    std::memcpy(g.bytes.data() + g.fill, packet + start, n);
    g.fill += n;
  }
  if (g.fill > threshold) {
    pes_scan(s, g.bytes.data(), g.fill);
    scanned = 1;
  }
  return scanned;
}

void ts_scan(probe_state& s, const std::uint8_t* buf, int len) {
  for (int off = 0; off + TS_PACKET <= len; off += TS_PACKET) {
    const std::uint8_t* packet = buf + off;
    const int pid = (packet[1] & 0x1F) << 8 | packet[2];
    if (pid == 0) continue;  // the program association table
    if (s.video_pid > 10 && pid == s.video_pid) {
      if (ts_pes_gather(s, s.video_gather, VIDEO_THRESHOLD, packet)) s.video_gather.fill = 0;
    } else if (s.audio_pid > 10 && pid == s.audio_pid) {
      if (ts_pes_gather(s, s.audio_gather, AUDIO_THRESHOLD, packet)) s.audio_gather.fill = 0;
    } else if (packet[1] & 0x40) {
      switch (ts_pes_kind(packet)) {
        case 1:
          s.video_mode = SPLITTER_VIDEO_MPEG;
          s.video_pid = pid;
          // The video role moves to this PID, so bytes left over from another one must not stay in
          // front of its payload.
          s.video_gather.fill = 0;
          if (ts_pes_gather(s, s.video_gather, VIDEO_THRESHOLD, packet)) s.video_gather.fill = 0;
          break;
        case 2:
          s.audio_mode = SPLITTER_AUDIO_MPEG;
          s.audio_pid = pid;
          s.audio_gather.fill = 0;
          if (ts_pes_gather(s, s.audio_gather, AUDIO_THRESHOLD, packet)) s.audio_gather.fill = 0;
          break;
        default: break;
      }
    }
  }
}

}  // namespace splitter
