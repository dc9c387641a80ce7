/*
 * Turns the last tick of a song into seconds. midi_song_seconds checks the header, then hands each
 * track chunk to walk_track, which reads it through a bounds-checked reader and adds its tempo
 * changes to one map shared by the tracks. Since that map is ordered by tick, the final loop can
 * add up the time between changes from front to back.
 */
#include "midi_length.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

struct reader {
  const unsigned char* p;
  const unsigned char* end;
  bool ok = true;
  unsigned byte() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  // Seven bits a byte, high group first: 0x81 0x48 gives 1 * 128 + 72 = 200. A fourth byte that
  // still has its top bit set clears ok.
  std::uint32_t number() {  // a variable-length quantity, at most 4 bytes
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const unsigned b = byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return v;
  }
  void skip(std::uint32_t n) {
    if (std::uint32_t(end - p) < n) {
      ok = false;
      p = end;
    } else {
      p += n;
    }
  }
};

std::uint32_t be(const unsigned char* p, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Walks one track: its tempo changes into `tempos` (tick -> microseconds a
// quarter) and the tick of its last event.
std::uint64_t walk_track(reader r, std::map<std::uint64_t, std::uint32_t>& tempos) {
  std::uint64_t tick = 0;
  unsigned status = 0;
  while (r.ok && r.p < r.end) {
    tick += r.number();
    unsigned b = r.byte();
    if (b == 0xFF) {
      const unsigned type = r.byte();
      const std::uint32_t len = r.number();
      if (type == 0x51 && len == 3 && std::uint32_t(r.end - r.p) >= 3) {
        const std::uint32_t us = be(r.p, 3);
        if (us > 0) tempos[tick] = us;
      }
      r.skip(len);
      if (type == 0x2F) break;
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      r.skip(r.number());
      continue;
    }
    if (b & 0x80) {
      status = b;
    } else {
      if (status == 0) break;  // data without a status: the rest is unreadable
      // Running status: this byte is already the first data byte, so it is put back for the skip
      // below to count.
      --r.p;
    }
    const unsigned kind = status & 0xF0;
    r.skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
  }
  return tick;
}

}  // namespace

double midi_song_seconds(const unsigned char* song, int size) {
  if (song == nullptr || size < 14 || be(song, 4) != be(reinterpret_cast<const unsigned char*>("MThd"), 4)) return 0;
  const std::uint32_t head = be(song + 4, 4);
  const unsigned tracks = be(song + 10, 2), division = be(song + 12, 2);
  if (division == 0 || head < 6 || std::uint64_t(head) + 8 > std::uint64_t(size)) return 0;
  std::map<std::uint64_t, std::uint32_t> tempos;
  std::uint64_t last = 0;
  std::uint64_t at = 8 + head;
  for (unsigned t = 0; t < tracks && at + 8 <= std::uint64_t(size); ++t) {
    const std::uint32_t len = be(song + at + 4, 4);
    // A track cut off by the end of the data is still walked as far as its bytes go.
    const std::uint64_t body = at + 8, body_end = std::min<std::uint64_t>(body + len, std::uint64_t(size));
    if (be(song + at, 4) == be(reinterpret_cast<const unsigned char*>("MTrk"), 4))
      last = std::max(last, walk_track(reader{song + body, song + body_end}, tempos));
    at = body + len;
  }
  if (division & 0x8000) {  // SMPTE: frames a second x ticks a frame
    // The high byte is a negative frame rate: 0xE728 gives 256 - 231 = 25 frames of 40 ticks, 1000
    // ticks a second.
    const int fps = 256 - int(division >> 8);
    const int per_frame = int(division & 0xFF);
    return fps > 0 && per_frame > 0 ? double(last) / (double(fps) * per_frame) : 0;
  }
  double seconds = 0;
  std::uint64_t tick = 0;
  std::uint32_t tempo = 500000;  // 120 quarters a minute until told otherwise
  for (const auto& [change, us] : tempos) {
    // Stopping here also keeps last - tick below from wrapping.
    if (change >= last) break;
    // With division 480, 960 ticks at 500000 and 960 more at 250000 make 1 + 0.5 = 1.5 seconds.
    seconds += double(change - tick) * tempo / (1e6 * division);
    tick = change;
    tempo = us;
  }
  return seconds + double(last - tick) * tempo / (1e6 * division);
}
