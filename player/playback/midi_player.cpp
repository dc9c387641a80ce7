/*
 * Plays a song by keeping two buffers in rotation on a Windows MIDI stream. open parses the tracks
 * and queues both buffers, play starts the stream, and each buffer that comes back passes through
 * on_buffer_done, where fill_buffer merges further events into it before it is queued again. The
 * state value tells that callback whether to refill or only to count buffers home, for a stop or
 * for the song's end. The stream is torn down under stop_mutex_, at a song's end on a separate
 * thread, which play and stop join before they take that lock.
 */
#include "playback/midi_player.h"

#include "platform/afxwin.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned BUFFER_BYTES = 1024;
constexpr unsigned STREAM_EVENT_BYTES = 12;
constexpr unsigned TRACK_ENDED = 1;
// Bits of fill_flags, which carry the outcome of one fill_buffer call to the next. FILL_PENDING
// means current_event has been read from its track but found no room.
constexpr unsigned FILL_SONG_END = 1;
constexpr unsigned FILL_READ_ERROR = 2;
constexpr unsigned FILL_PENDING = 4;
// Values of state. In STOPPING and SONG_OVER returned buffers are counted and not refilled;
// BUFFERS_BACK means that nothing is queued any more.
constexpr int STATE_NORMAL = 0;
constexpr int STATE_STOPPING = 100;
constexpr int STATE_BUFFERS_BACK = 200;
constexpr int STATE_SONG_OVER = 300;
constexpr DWORD BUFFER_WAIT_MS = 2000;
constexpr UINT WM_MIDI_VOLUME = WM_USER + 23;

unsigned big_endian(const BYTE* p, int bytes) {
  unsigned value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
  return value;
}

bool track_at_end(const midi_track_rec& track) {
  return (track.flags & TRACK_ENDED) != 0 || track.read >= track.data + track.length;
}

}  // namespace

// The event resets itself, so one signal releases one wait in stop_locked.
Cmidiplayer::Cmidiplayer() { buffer_return_event = CreateEventA(nullptr, FALSE, FALSE, "Wait For Buffer Return"); }

Cmidiplayer::~Cmidiplayer() {
  stop(FALSE);
  // A song end met during that stop has a thread still to wait for.
  finish_song_end();
  // The song end's thread signals this event last of all, so it may be closed only once that
  // thread has been joined.
  if (buffer_return_event != nullptr) CloseHandle(buffer_return_event);
}

// ---- reading the song ----------------------------------------------------------------------------

BOOL Cmidiplayer::read_number(midi_track_rec& track, unsigned& value) {
  value = 0;
  for (;;) {
    // A track that runs out in the middle of a number gives FALSE, and the bytes already taken
    // stay consumed.
    if (track_at_end(track)) return FALSE;
    const BYTE byte = *track.read++;
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) return TRUE;
  }
}

// Stricter than a general reader: the header must be 6 bytes long and the track chunks must follow
// one another with nothing between them. Each track keeps pointers into the caller's data, not a
// copy.
BOOL Cmidiplayer::parse_song(const BYTE* song, int size) {
  if (song == nullptr || size < 14 || std::memcmp(song, "MThd", 4) != 0 || big_endian(song + 4, 4) != 6) return FALSE;
  format = big_endian(song + 8, 2);
  track_count = big_endian(song + 10, 2);
  division = big_endian(song + 12, 2);
  tracks.assign(track_count, midi_track_rec{});
  std::size_t at = 14;
  for (midi_track_rec& track : tracks) {
    if (std::size_t(size) - at < 8 || std::memcmp(song + at, "MTrk", 4) != 0) return FALSE;
    const std::size_t length = big_endian(song + at + 4, 4);
    // Comparing with what is left, rather than adding to the offset first, keeps `at` within size,
    // so the unsigned subtractions cannot wrap.
    if (length > std::size_t(size) - at - 8) return FALSE;
    track.length = unsigned(length);
    track.data = track.read = song + at + 8;
    at += 8 + length;
    // An empty track counts as ended at once. The others have their first delta read here, because
    // fill_buffer picks tracks by next_tick before it reads any event.
    if (length == 0) {
      track.flags = TRACK_ENDED;
    } else if (!read_number(track, track.next_tick)) {
      return FALSE;
    }
  }
  return TRUE;
}

// System exclusive and meta data. The length is checked against the track
// before anything is allocated, so that a damaged length cannot ask for
// more memory than the file holds.
BOOL Cmidiplayer::read_block(midi_track_rec& track, midi_event_rec& event, const char* length_text,
                             const char* data_text) {
  unsigned length = 0;
  if (!read_number(track, length)) {
    report_error_text(&track, length_text);
    return FALSE;
  }
  event.length = length;
  if (length == 0) return TRUE;
  const std::size_t left = std::size_t(track.data + track.length - track.read);
  if (length > left) {
    // The rest of the track is given up, so track_at_end holds from here on.
    track.read = track.data + track.length;
    report_error_text(&track, data_text);
    return FALSE;
  }
  event.data.assign(track.read, track.read + length);
  track.read += length;
  return TRUE;
}

// Reads one event and then the delta that follows it, so that next_tick is always known before the
// next choice of track. FALSE means the track has ended or its data is damaged; fill_buffer takes
// it as a read error.
BOOL Cmidiplayer::read_event(midi_track_rec& track, midi_event_rec& event) {
  event = midi_event_rec{};
  if (track_at_end(track)) return FALSE;
  const BYTE* end = track.data + track.length;
  BYTE byte = *track.read++;
  // A byte below 0x80 is the first data byte of an event that repeats the last channel status:
  // after 90 3C 40, the bytes 3C 00 are another 0x90 event.
  if (byte < 0x80) {
    if (track.running_status == 0) {
      report_error_text(&track, "Reference to missing running status.");
      return FALSE;
    }
    event.status = track.running_status;
    event.data1 = byte;
    event.length = 2;
    const BYTE kind = event.status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry a single data byte.
    if (kind != 0xC0 && kind != 0xD0) {
      if (track.read >= end) return FALSE;
      event.data2 = *track.read++;
      event.length = 3;
    }
  } else if (byte < 0xF0) {
    event.status = byte;
    track.running_status = byte;
    const BYTE kind = byte & 0xF0;
    if (track.read >= end) return FALSE;
    event.data1 = *track.read++;
    event.length = 2;
    if (kind != 0xC0 && kind != 0xD0) {
      if (track.read >= end) return FALSE;
      event.data2 = *track.read++;
      event.length = 3;
    }
  } else if (byte == 0xF0 || byte == 0xF7) {
    event.status = byte;
    if (!read_block(track, event, "SysEx event truncated (length)", "SysEx event truncated")) return FALSE;
  } else if (byte == 0xFF) {
    event.status = byte;
    if (track.read >= end) return FALSE;
    event.data1 = *track.read++;
    if (!read_block(track, event, "Meta event truncated (length)", "Meta event truncated")) return FALSE;
    // Nothing follows End of Track, and the flag keeps the code below from looking for another
    // delta.
    if (event.data1 == 0x2F) track.flags |= TRACK_ENDED;
  } else {
    return FALSE;
  }
  // The event takes the old next_tick; only afterwards does the track move on by the delta.
  event.tick = track.next_tick;
  if ((track.flags & TRACK_ENDED) == 0) {
    unsigned delta = 0;
    // A track whose data stops without an End of Track event fails here, on the delta missing
    // after its last event.
    if (!read_number(track, delta)) return FALSE;
    track.next_tick += delta;
  }
  return TRUE;
}

void Cmidiplayer::rewind() {
  // After a final stop song_data is null, and the tracks' pointers must not be followed.
  if (song_data == nullptr) return;
  for (midi_track_rec& track : tracks) {
    track.read = track.data;
    track.running_status = 0;
    track.next_tick = 0;
    track.flags = 0;
    if (track.length == 0)
      track.flags = TRACK_ENDED;
    else if (!read_number(track, track.next_tick))
      break;
  }
  current_tick = 0;
}

// ---- filling the stream buffers --------------------------------------------------------------------

BOOL Cmidiplayer::put_stream_event(midi_buffer_rec& buffer, unsigned delta, DWORD word) {
  // An event takes three DWORDs: delta, stream id 0 and the event word. A 1024-byte buffer holds
  // 85 of them (1020 bytes), and the last 4 bytes stay unused.
  if (buffer.max_length - buffer.bytes_filled < STREAM_EVENT_BYTES) return FALSE;
  const DWORD fields[3] = {delta, 0, word};
  std::memcpy(buffer.block.data() + buffer.start_offset + buffer.bytes_filled, fields, sizeof fields);
  buffer.bytes_filled += STREAM_EVENT_BYTES;
  return TRUE;
}

void Cmidiplayer::refresh_elapsed() {
  MMTIME time{};
  time.wType = TIME_MS;
  const MMRESULT result = midiStreamPosition(stream, &time, sizeof time);
  if (result != MMSYSERR_NOERROR) {
    report_error(result);
    return;
  }
  // Whole seconds, rounded down: 2999 ms counts as 2.
  elapsed_seconds = time.u.ms / 1000;
}

void Cmidiplayer::refresh_position() {
  if (stream != nullptr && playing) refresh_elapsed();
}

// Places one event. On MIDI_PUT_BUFFER_FULL neither current_tick nor the event has changed, so the
// caller can offer the same event to the next buffer and get the same delta.
int Cmidiplayer::put_event(midi_event_rec& event, midi_buffer_rec& buffer) {
  if (buffer.bytes_filled == 0) buffer.start_tick = current_tick;
  // Buffers are also closed by time, to keep each one short. The first event that finds the span
  // exceeded only sets the flag and still goes in; the next one is refused and starts the
  // following buffer.
  if (current_tick - buffer.start_tick > buffer_span) {
    if (!buffer.span_flag) {
      buffer.span_flag = TRUE;
    } else {
      buffer.span_flag = FALSE;
      return MIDI_PUT_BUFFER_FULL;
    }
  }
  if (tempo_insert) {
    tempo_insert = FALSE;
    if (buffer.max_length - buffer.bytes_filled < STREAM_EVENT_BYTES) return MIDI_PUT_BUFFER_FULL;
    // The tempo in force is sent again with delta 0. With tempo 0 no Set Tempo has been met yet,
    // and the stream keeps its own default. tempo_scale is a percentage of speed: 200 would turn
    // 500000 into 250000 microseconds a quarter.
    if (tempo != 0) put_stream_event(buffer, 0, DWORD(MEVT_TEMPO) << 24 | (tempo * 100 / tempo_scale));
  }
  if (event.status < 0xF0) {
    DWORD word = event.status | DWORD(event.data1) << 8 | DWORD(event.data2) << 16;
    // Controller 7 is channel volume. The flag makes the stream report the event when it is
    // reached, which leads to on_event_callback: B0 07 64 becomes 0x406407B0.
    if ((event.status & 0xF0) == 0xB0 && event.data1 == 7) word |= MEVT_F_CALLBACK;
    if (!put_stream_event(buffer, event.tick - current_tick, word)) return MIDI_PUT_BUFFER_FULL;
    current_tick = event.tick;
  } else if (event.status == 0xF0 || event.status == 0xF7) {
    // System exclusive data is dropped. current_tick stays where it is, so the next placed event's
    // delta covers this time too.
    event.data.clear();
  } else {
    // Only Set Tempo goes into the stream. One without its three bytes, or
    // with the value 0 (no time would pass), is skipped: the last tempo stays.
    if (event.data1 != 0x51 || event.data.size() < 3 || big_endian(event.data.data(), 3) == 0) {
      event.data.clear();
      return MIDI_PUT_SKIPPED;
    }
    // Checked before tempo changes and while the data is still held, since a refused event is
    // offered again.
    if (buffer.max_length - buffer.bytes_filled < STREAM_EVENT_BYTES) return MIDI_PUT_BUFFER_FULL;
    tempo = big_endian(event.data.data(), 3);
    put_stream_event(buffer, event.tick - current_tick, DWORD(MEVT_TEMPO) << 24 | (tempo * 100 / tempo_scale));
    current_tick = event.tick;
    // The ticks in about 60 ms at this tempo: 480 * 60000 / 500000 gives 57.
    buffer_span = unsigned(std::uint64_t(division) * 60000 / tempo);
    event.data.clear();
  }
  refresh_elapsed();
  return 0;
}

// Returns 0 when the buffer may be queued, even if it is only partly filled, and otherwise one of
// the negative MIDI_FILL codes. `first` forgets the flags and the pending event of an earlier run.
int Cmidiplayer::fill_buffer(BOOL first, midi_buffer_rec& buffer) {
  buffer.bytes_filled = 0;
  if (first) {
    progress = 0;
    fill_flags = 0;
    current_event = midi_event_rec{};
  }
  // The end was met during the previous fill, which still handed over its last events; it is
  // reported, or the song begun again, only now.
  if ((fill_flags & FILL_SONG_END) != 0) {
    if (!loop) return MIDI_FILL_SONG_OVER;
    rewind();
    progress = 0;
    fill_flags = 0;
  } else if ((fill_flags & FILL_READ_ERROR) != 0) {
    // A read error is final: later calls keep failing until a first fill or a rewinding stop
    // clears the flag.
    return MIDI_FILL_EARLIER_ERROR;
  } else if ((fill_flags & FILL_PENDING) != 0) {
    // The event refused by the last buffer goes in before any new one is read, or the song's order
    // would break.
    fill_flags &= ~FILL_PENDING;
    const bool end_of_track = current_event.status == 0xFF && current_event.data1 == 0x2F;
    if (!end_of_track && put_event(current_event, buffer) == MIDI_PUT_BUFFER_FULL) {
      fill_flags |= FILL_PENDING;
      return 0;
    }
  }
  for (;;) {
    // The track with the earliest next event goes first; on equal ticks the strict comparison
    // favours the one that comes earlier in the file.
    midi_track_rec* chosen = nullptr;
    for (midi_track_rec& track : tracks)
      if ((track.flags & TRACK_ENDED) == 0 && (chosen == nullptr || track.next_tick < chosen->next_tick))
        chosen = &track;
    if (chosen == nullptr) {
      fill_flags |= FILL_SONG_END;
      return 0;
    }
    if (!read_event(*chosen, current_event)) {
      fill_flags |= FILL_READ_ERROR;
      return MIDI_FILL_READ_FAILED;
    }
    // End of Track only retires its own track; the others play on.
    if (current_event.status == 0xFF && current_event.data1 == 0x2F) continue;
    if (put_event(current_event, buffer) == MIDI_PUT_BUFFER_FULL) {
      fill_flags |= FILL_PENDING;
      return 0;
    }
  }
}

// ---- the stream ------------------------------------------------------------------------------------

BOOL Cmidiplayer::setup_buffers() {
  // Opens the stream if there is none and queues both buffers. A newly opened stream is paused, so
  // nothing sounds before play restarts it.
  if (stream == nullptr) {
    const MMRESULT opened = midiStreamOpen(&stream, &device, 1, reinterpret_cast<DWORD_PTR>(&midi_stream_callback),
                                           reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (opened != MMSYSERR_NOERROR) {
      stream = nullptr;
      report_error(opened);
      return FALSE;
    }
  }
  buffers.resize(2);
  // The division gives the deltas their meaning and can only be set while the stream is stopped,
  // hence before any buffer is queued.
  MIDIPROPTIMEDIV time_division{sizeof(MIDIPROPTIMEDIV), division};
  const MMRESULT set =
      midiStreamProperty(stream, reinterpret_cast<LPBYTE>(&time_division), MIDIPROP_SET | MIDIPROP_TIMEDIV);
  if (set != MMSYSERR_NOERROR) {
    report_error(set);
    return FALSE;
  }
  returned_buffers = 0;
  buffer_index = 0;
  for (int i = 0; i < 2; ++i) {
    midi_buffer_rec& buffer = buffers[i];
    buffer.block.assign(BUFFER_BYTES, 0);
    buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.block.data());
    buffer.header.dwBufferLength = BUFFER_BYTES;
    buffer.start_offset = 0;
    buffer.max_length = BUFFER_BYTES;
    buffer.start_tick = 0;
    buffer.span_flag = FALSE;
    const int filled = fill_buffer(i == 0, buffer);
    // A short song may fit wholly into the first buffer. The second is then queued empty, because
    // on_buffer_done waits for two returns before it ends the song.
    const bool song_over = filled == MIDI_FILL_SONG_OVER;
    if (song_over)
      state = STATE_SONG_OVER;
    else if (filled != 0)
      return FALSE;
    buffer.header.dwBytesRecorded = buffer.bytes_filled;
    if (!headers_prepared) {
      const MMRESULT prepared =
          midiOutPrepareHeader(reinterpret_cast<HMIDIOUT>(stream), &buffer.header, sizeof(MIDIHDR));
      if (prepared != MMSYSERR_NOERROR) {
        report_error(prepared);
        return FALSE;
      }
    }
    const MMRESULT queued = midiStreamOut(stream, &buffer.header, sizeof(MIDIHDR));
    if (queued != MMSYSERR_NOERROR) {
      report_error(queued);
      break;
    }
    if (song_over) break;
  }
  buffer_index = 0;
  headers_prepared = TRUE;
  return TRUE;
}

void Cmidiplayer::free_buffers() {
  // Headers are unprepared while the stream handle is still open and before the blocks they point
  // to are released.
  if (headers_prepared) {
    for (midi_buffer_rec& buffer : buffers) {
      const MMRESULT result =
          midiOutUnprepareHeader(reinterpret_cast<HMIDIOUT>(stream), &buffer.header, sizeof(MIDIHDR));
      if (result != MMSYSERR_NOERROR) report_error(result);
    }
    headers_prepared = FALSE;
  }
  for (midi_buffer_rec& buffer : buffers) {
    buffer.block.clear();
    buffer.block.shrink_to_fit();
    buffer.header = MIDIHDR{};
  }
}

BOOL Cmidiplayer::open(const BYTE* song, int size, CWnd* window) {
  // One song at a time: stop(FALSE) has to clear song_data before another can be opened.
  if (song_data != nullptr) return FALSE;
  if (!parse_song(song, size)) {
    tracks.clear();
    return FALSE;
  }
  song_data = song;
  song_size = size;
  owner = window;
  for (auto& volume : channel_volumes) volume = 100;
  return setup_buffers();
}

BOOL Cmidiplayer::play(BOOL loop_song) {
  finish_song_end();
  // On a paused song play only resumes, and loop_song is not looked at.
  if (paused) {
    resume();
    return TRUE;
  }
  elapsed_seconds = 0;
  if (playing) stop(TRUE);
  state = STATE_NORMAL;
  // loop still holds the previous call's choice here; the new one is stored once the restart has
  // worked.
  if (!loop) tempo_insert = TRUE;
  const MMRESULT restarted = midiStreamRestart(stream);
  if (restarted != MMSYSERR_NOERROR) {
    report_error(restarted);
    return FALSE;
  }
  playing = 1;
  loop = loop_song ? 1 : 0;
  return TRUE;
}

void Cmidiplayer::pause() {
  // The lock keeps the stream from being closed between the test and the call.
  std::lock_guard lock(stop_mutex_);
  if (paused || !playing || stream == nullptr) return;
  midiStreamPause(stream);
  paused = 1;
}

void Cmidiplayer::resume() {
  std::lock_guard lock(stop_mutex_);
  if (!paused || !playing || stream == nullptr) return;
  midiStreamRestart(stream);
  paused = 0;
}

// The song end's stop runs on a thread of its own: the owner's calls wait
// until it has prepared the stream again.
void Cmidiplayer::finish_song_end() {
  std::thread song_end;
  {
    std::lock_guard lock(end_mutex_);
    // The song end's own thread must not join itself, so a call made on it leaves the thread in
    // place. The join happens outside the lock, so end_mutex_ is not held during the wait.
    if (end_thread_.get_id() != std::this_thread::get_id()) song_end = std::move(end_thread_);
  }
  if (song_end.joinable()) song_end.join();
}

BOOL Cmidiplayer::stop(BOOL reopen) {
  // Joined before the lock is taken: the song end's thread needs stop_mutex_ itself, and waiting
  // for it with the mutex held would never finish.
  finish_song_end();
  std::lock_guard lock(stop_mutex_);
  return stop_locked(reopen);
}

// The caller holds stop_mutex_. Halts the stream, waits for its buffers, closes it and, with
// reopen, prepares a new one ready for play.
BOOL Cmidiplayer::stop_locked(BOOL reopen) {
  elapsed_seconds = 0;
  if (playing || state != STATE_BUFFERS_BACK) {
    paused = 0;
    playing = 0;
    if (stream != nullptr) {
      // A signal left from an earlier stop must not pass for this one's buffers.
      ResetEvent(buffer_return_event);
      // On the song end's thread both buffers are already home, so there is nothing to wait for.
      // Otherwise the wait lasts at most two seconds, after which they are taken as returned.
      const bool all_back = state == STATE_BUFFERS_BACK;
      // Set before the stream is stopped, because the buffers this sends back must be counted and
      // not refilled.
      if (state != STATE_SONG_OVER && !all_back) state = STATE_STOPPING;
      MMRESULT result = midiStreamStop(stream);
      if (result == MMSYSERR_NOERROR) result = midiOutReset(reinterpret_cast<HMIDIOUT>(stream));
      if (result != MMSYSERR_NOERROR) {
        report_error(result);
        return FALSE;
      }
      // The buffers still queued come back through the stream's callback.
      if (!all_back && state != STATE_BUFFERS_BACK &&
          WaitForSingleObject(buffer_return_event, BUFFER_WAIT_MS) == WAIT_TIMEOUT)
        state = STATE_BUFFERS_BACK;
      if (state != STATE_BUFFERS_BACK) return TRUE;
    }
  }
  state = STATE_NORMAL;
  free_buffers();
  if (stream != nullptr) {
    const MMRESULT closed = midiStreamClose(stream);
    if (closed != MMSYSERR_NOERROR) report_error(closed);
    stream = nullptr;
  }
  // A song the owner has stopped for good is not read again (its data may be gone).
  if (reopen && song_data == nullptr) return FALSE;
  if (reopen) {
    // A song that does not loop is taken back to its first event, so the new buffers hold its
    // beginning.
    if (!loop) {
      rewind();
      progress = 0;
      fill_flags = 0;
    }
    return setup_buffers();
  }
  song_data = nullptr;
  return TRUE;
}

// The stop at the end of a song closes the stream, which cannot be done on
// the stream's own thread.
void Cmidiplayer::end_song() {
  std::lock_guard lock(end_mutex_);
  // One song end per stream: a thread of an earlier one has long finished.
  if (end_thread_.joinable()) end_thread_.join();
  // Assigning to a thread that is still joinable would terminate the program, hence the join
  // above.
  end_thread_ = std::thread([this] {
    {
      std::lock_guard lock(stop_mutex_);
      stop_locked(TRUE);
    }
    SetEvent(buffer_return_event);
  });
}

// Runs on the stream's callback. In normal play the count rises to 1 and falls back to 0 with each
// refill.
void Cmidiplayer::on_buffer_done(MIDIHDR*) {
  if (state == STATE_BUFFERS_BACK) return;
  const int back = ++returned_buffers;
  if (state == STATE_SONG_OVER) {
    // The buffer that found the song over was not queued again and left the count at 1; the return
    // of the other makes 2, and nothing is left to play.
    if (back >= 2) {
      state = STATE_BUFFERS_BACK;
      end_song();
    }
    return;
  }
  if (state == STATE_STOPPING) {
    if (back >= 2) {
      // The state changes before the signal, because stop_locked reads it as soon as it wakes.
      state = STATE_BUFFERS_BACK;
      SetEvent(buffer_return_event);
    }
    return;
  }
  // Buffers come back in the order they were queued, so the index alternates 0, 1, 0 and always
  // names the one just returned.
  midi_buffer_rec& buffer = buffers[buffer_index];
  progress += int(buffer.header.dwBytesRecorded);
  if (!playing) return;
  buffer.start_offset = 0;
  buffer.max_length = BUFFER_BYTES;
  buffer.start_tick = 0;
  buffer.bytes_filled = 0;
  buffer.span_flag = FALSE;
  const int filled = fill_buffer(FALSE, buffer);
  if (filled == 0) {
    // The header stays prepared from setup_buffers; only the number of valid bytes changes.
    buffer.header.dwBytesRecorded = buffer.bytes_filled;
    const MMRESULT queued = midiStreamOut(stream, &buffer.header, sizeof(MIDIHDR));
    if (queued != MMSYSERR_NOERROR) {
      report_error(queued);
      return;
    }
    buffer_index = (buffer_index + 1) % 2;
    --returned_buffers;
  } else if (filled == MIDI_FILL_SONG_OVER) {
    state = STATE_SONG_OVER;
  }
}

void Cmidiplayer::on_event_callback(MIDIHDR*, const MIDIEVENT* event) {
  const DWORD word = event->dwEvent;
  const BYTE status = BYTE(word & 0xFF);
  const BYTE data1 = BYTE((word >> 8) & 0xFF);
  if ((status & 0xF0) != 0xB0 || data1 != 7) return;
  const unsigned channel = status & 0x0F;
  // From 0..127 to percent, rounded down: 100 becomes 78 and 127 becomes 100.
  const unsigned volume = ((word >> 16) & 0x7F) * 100 / 127;
  channel_volumes[channel] = volume;
  if (owner != nullptr && IsWindow(owner->m_hWnd))
    PostMessageA(owner->m_hWnd, WM_MIDI_VOLUME, reinterpret_cast<WPARAM>(this), LPARAM(volume << 16 | channel));
}

void Cmidiplayer::set_volume(unsigned percent) {
  for (unsigned channel = 0; channel < channel_volumes.size(); ++channel) set_channel_volume(channel, percent);
}

// Under the stop lock: the song end's thread may be opening the next stream.
void Cmidiplayer::set_channel_volume(unsigned channel, unsigned percent) {
  std::lock_guard lock(stop_mutex_);
  if (!playing || channel >= channel_volumes.size()) return;
  // The owner's value holds until the song's next volume event on this channel replaces it in
  // on_event_callback.
  channel_volumes[channel] = percent > 100 ? 100 : percent;
  // Percent back to 0..127: 50 on channel 2 gives 63 and the message 0x003F07B2. It is sent
  // directly, past the queued buffers, and so takes effect at once.
  const DWORD message = 0xB0 | channel | 7 << 8 | (channel_volumes[channel].load() * 127 / 100) << 16;
  const MMRESULT result = midiOutShortMsg(reinterpret_cast<HMIDIOUT>(stream), message);
  if (result != MMSYSERR_NOERROR) report_error(result);
}

void Cmidiplayer::midi_stream_callback(HMIDISTRM, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  // The instance value is the `this` that setup_buffers passed to midiStreamOpen.
  auto* self = reinterpret_cast<Cmidiplayer*>(instance);
  auto* header = reinterpret_cast<MIDIHDR*>(param1);
  switch (message) {
    case MOM_OPEN: self->on_stream_open(); break;
    case MOM_CLOSE: self->on_stream_close(); break;
    case MOM_DONE: self->on_buffer_done(header); break;
    // dwOffset is the place within the buffer of the event that carried MEVT_F_CALLBACK.
    case MOM_POSITIONCB:
      self->on_event_callback(header, reinterpret_cast<const MIDIEVENT*>(header->lpData + header->dwOffset));
      break;
    default: break;
  }
}
