// Cmidiplayer plays a Standard MIDI File held whole in memory: it merges the
// events of its tracks by time into blocks of 12-byte stream events and keeps
// a MIDI stream fed through two 1024-byte buffers, refilled whenever the
// stream hands one back. It follows Set Tempo events, reports the song's
// channel-volume changes to its owner and counts the elapsed seconds and
// the bytes played. A non-looping song ends by itself: the stream is closed
// (on_stream_close) and a paused one prepared from the beginning again.
#pragma once

#include "platform/mmsystem.h"
#include "platform/wintypes.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class CWnd;

struct midi_track_rec {
  unsigned flags = 0;  // bit 0: the track has ended
  unsigned length = 0;
  const BYTE* data = nullptr;
  const BYTE* read = nullptr;
  unsigned next_tick = 0;  // song tick of the track's next event
  BYTE running_status = 0;
};

struct midi_event_rec {
  unsigned tick = 0;
  BYTE status = 0;
  BYTE data1 = 0;  // the meta type for 0xFF
  BYTE data2 = 0;
  unsigned length = 0;     // 2 or 3 for channel messages, else the data length
  std::vector<BYTE> data;  // system exclusive and meta data
};

struct midi_buffer_rec {
  MIDIHDR header{};
  unsigned start_offset = 0;
  unsigned max_length = 1024;
  unsigned bytes_filled = 0;
  unsigned start_tick = 0;
  BOOL span_flag = FALSE;
  std::vector<BYTE> block;
};

// Results of placing events and filling buffers.
enum : int {
  MIDI_FILL_READ_FAILED = -101,
  MIDI_FILL_EARLIER_ERROR = -102,
  MIDI_FILL_SONG_OVER = -103,
  MIDI_PUT_BUFFER_FULL = -104,
  MIDI_PUT_SKIPPED = -105,
};

// The stream's threads call the virtual notifications: a subclass that
// overrides them stops the player in its own destructor, before its part of
// the object goes.
class Cmidiplayer {
public:
  Cmidiplayer();
  virtual ~Cmidiplayer();
  Cmidiplayer(const Cmidiplayer&) = delete;
  Cmidiplayer& operator=(const Cmidiplayer&) = delete;

  // The data stays the caller's and must outlive the playback.
  BOOL open(const BYTE* song, int size, CWnd* owner);
  BOOL play(BOOL loop);
  void pause();
  void resume();
  BOOL stop(BOOL reopen);
  void set_volume(unsigned percent);
  void set_channel_volume(unsigned channel, unsigned percent);
  // Reads the stream's played time into elapsed_seconds (the refills only
  // do while they place events, which a long note does not).
  void refresh_position();

  // Read by the owner.
  std::atomic<unsigned> elapsed_seconds{0};
  std::atomic<int> playing{0};
  std::atomic<int> paused{0};
  std::atomic<int> progress{0};

  unsigned channel_volume(unsigned channel) const {
    return channel < channel_volumes.size() ? channel_volumes[channel].load() : 0;
  }

  static void midi_stream_callback(HMIDISTRM handle, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                   DWORD_PTR param2);

protected:
  virtual void report_error(MMRESULT) {}
  virtual void report_error_text(const midi_track_rec*, const char*) {}
  virtual void on_stream_open() {}
  virtual void on_stream_close() {}
  virtual void on_buffer_done(MIDIHDR* header);
  virtual void on_event_callback(MIDIHDR* header, const MIDIEVENT* event);

  // The song's chunks: FALSE when they are no Standard MIDI File of the
  // accepted form. Leaves the tracks ready to read.
  BOOL parse_song(const BYTE* song, int size);
  BOOL read_event(midi_track_rec& track, midi_event_rec& event);
  int put_event(midi_event_rec& event, midi_buffer_rec& buffer);
  int fill_buffer(BOOL first, midi_buffer_rec& buffer);
  void rewind();

  std::vector<midi_track_rec> tracks;
  std::vector<midi_buffer_rec> buffers;
  // Percent per MIDI channel; the stream's thread changes them.
  std::array<std::atomic<unsigned>, 16> channel_volumes{};
  unsigned tempo = 0;
  unsigned buffer_span = 0;
  unsigned current_tick = 0;

private:
  BOOL read_number(midi_track_rec& track, unsigned& value);
  BOOL read_block(midi_track_rec& track, midi_event_rec& event, const char* length_text, const char* data_text);
  BOOL put_stream_event(midi_buffer_rec& buffer, unsigned delta, DWORD word);
  void refresh_elapsed();
  BOOL setup_buffers();
  void free_buffers();
  BOOL stop_locked(BOOL reopen);
  void end_song();
  void finish_song_end();

  int song_size = 0;
  const BYTE* song_data = nullptr;
  unsigned format = 0;
  unsigned track_count = 0;
  unsigned division = 0;
  HMIDISTRM stream = nullptr;
  std::atomic<int> loop{0};
  unsigned tempo_scale = 100;
  BOOL tempo_insert = FALSE;
  BOOL headers_prepared = FALSE;
  std::atomic<int> buffer_index{0};
  UINT device = MIDI_MAPPER;
  std::atomic<int> returned_buffers{0};
  std::atomic<int> state{0};
  HANDLE buffer_return_event = nullptr;
  CWnd* owner = nullptr;
  unsigned fill_flags = 0;
  midi_event_rec current_event;

  std::mutex stop_mutex_;   // one stop at a time: the owner's or the song end's
  std::mutex end_mutex_;    // guards end_thread_
  std::thread end_thread_;  // carries out the stop at the end of a song
};
