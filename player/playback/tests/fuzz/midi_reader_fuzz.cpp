// The MIDI reader on arbitrary bytes: the chunks parsed, then every event
// read and laid into stream buffers until the song ends or breaks. No
// stream is opened: only the reading of the file is under test.
#include "playback/midi_player.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class song_reader : public Cmidiplayer {
public:
  void read_all(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20 || !parse_song(data, int(size))) return;
    midi_buffer_rec buffer;
    buffer.block.assign(1024, 0);
    for (int round = 0; round < 100000; ++round) {
      buffer.bytes_filled = 0;
      if (fill_buffer(round == 0, buffer) != 0) return;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact copy, so that a read past the end is caught.
  const std::vector<std::uint8_t> song(data, data + size);
  song_reader reader;
  reader.read_all(song.data(), song.size());
  return 0;
}
