// The main window's MIDI player: tells its window when the stream closes
// (the song ended or was stopped) and how far the song has played.
#pragma once

#include "playback/midi_player.h"

class Cplayermidi : public Cmidiplayer {
public:
  explicit Cplayermidi(CWnd* window) : window_(window) {}
  ~Cplayermidi() override;

  // The player's volume, one percentage for every channel, from the two
  // volume sliders (0..65000 each) packed one in each 16-bit half: the
  // louder one counts.
  static unsigned slider_percent(DWORD sliders);

protected:
  void on_stream_close() override;
  void on_buffer_done(MIDIHDR* header) override;

private:
  CWnd* window_;
};
