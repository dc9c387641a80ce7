// Standard MIDI files built byte by byte for the MIDI player's tests and the
// fuzz seeds: tracks of (delta, raw event bytes), with the chunk lengths
// written as the file format has them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace midi_song {

using bytes = std::vector<std::uint8_t>;

inline void put_be(bytes& out, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

inline void put_number(bytes& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = std::uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) out.push_back(std::uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
}

class track {
public:
  // One event: the delta time since the last, then its bytes as they stand
  // in the file (a running-status event leaves out its status byte).
  track& event(std::uint32_t delta, std::initializer_list<std::uint8_t> raw) {
    put_number(body_, delta);
    body_.insert(body_.end(), raw);
    return *this;
  }
  track& tempo(std::uint32_t delta, std::uint32_t microseconds) {
    return event(delta, {0xFF, 0x51, 0x03, std::uint8_t(microseconds >> 16), std::uint8_t(microseconds >> 8),
                         std::uint8_t(microseconds)});
  }
  track& end(std::uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0x00}); }
  const bytes& body() const { return body_; }

private:
  bytes body_;
};

inline bytes song(int format, int division, std::initializer_list<track> tracks) {
  bytes out = {'M', 'T', 'h', 'd'};
  put_be(out, 6, 4);
  put_be(out, std::uint32_t(format), 2);
  put_be(out, std::uint32_t(tracks.size()), 2);
  put_be(out, std::uint32_t(division), 2);
  for (const track& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put_be(out, std::uint32_t(t.body().size()), 4);
    out.insert(out.end(), t.body().begin(), t.body().end());
  }
  return out;
}

// A type 0 song at 96 ticks a quarter on a flute (a tone whose fundamental
// is its strongest partial): A4 at 0 s; the tempo doubles at tick 96, where
// E5 starts (0.5 s) by running status and ends by a velocity of 0; a SysEx
// and a Set Tempo of 0 (to be ignored) at tick 192, where A5 starts (0.75 s);
// the song ends at 1.0 s.
inline bytes type0_song() {
  return song(0, 96,
              {track()
                   .tempo(0, 500000)
                   .event(0, {0xC0, 73})
                   .event(0, {0xB0, 7, 127})
                   .event(0, {0x90, 69, 100})
                   .event(60, {0x80, 69, 0})
                   .tempo(36, 250000)
                   .event(0, {0x90, 76, 100})
                   .event(60, {76, 0})
                   .event(36, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
                   .tempo(0, 0)
                   .event(0, {0x90, 81, 100})
                   .event(60, {0x80, 81, 0})
                   .end(36)});
}

// A type 1 song: the tempo map in track 0 (600000 us a quarter, then 300000
// from tick 192), C4 in track 1 at tick 0 (0 s) and G4 at tick 192 (1.2 s),
// E4 in track 2 at tick 96 (0.6 s); it ends at tick 288 (1.5 s).
inline bytes type1_song() {
  return song(1, 96,
              {track().tempo(0, 600000).tempo(192, 300000).end(96),
               track()
                   .event(0, {0xC0, 73})
                   .event(0, {0x90, 60, 100})
                   .event(60, {0x80, 60, 0})
                   .event(132, {0x90, 67, 100})
                   .event(60, {0x80, 67, 0})
                   .end(36),
               track().event(0, {0xC1, 73}).event(96, {0x91, 64, 100}).event(60, {0x81, 64, 0}).end()});
}

}  // namespace midi_song
