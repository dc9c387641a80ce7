// MIDI streams: a thread of the stream's own walks the queued blocks of
// stream events at the stream's tempo and time division, plays them into a
// General MIDI synthesiser (FluidSynth with an installed SoundFont) and
// writes the synthesised sound to a waveOut device in short blocks, so that
// the sound card (or the tests' recording sink) paces the stream. Blocks are
// handed back (MHDR_DONE, MOM_DONE) in the order they were queued, from the
// stream's thread, with no lock held: a callback may queue the next block.
#include "platform/mmsystem.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Plays queued MIDI event blocks as sound and backs the midiStream and midiOut calls at the end.
// Each call looks its handle up among the open streams and forwards to a midi_stream, whose thread
// loops in run(): it takes a free wave block, fills it in render_block() from the events at the
// front of the queue, and writes it to the device. Finished headers and callback events collect in
// two lists that hand_back() reports with the lock released. One mutex per stream guards the
// queue, the clock and the synthesiser. A stream opens paused, so headers are prepared and queued,
// then the stream is restarted.
struct HMIDISTRM__ {
  virtual ~HMIDISTRM__() = default;
};

namespace {

constexpr DWORD SAMPLE_RATE = 44100;
constexpr DWORD BLOCK_FRAMES = 441;  // 10 ms of sound per waveOut block
constexpr int SOUND_BLOCKS = 6;      // about 60 ms of sound ahead of the speaker
// Microseconds per quarter note, which is 120 quarter notes a minute.
constexpr DWORD DEFAULT_TEMPO = 500000;

// The SoundFont: ZARV_SOUNDFONT when set (a path that does not exist means
// none), else Debian's default General MIDI one, else the small TimGM6mb.
std::vector<std::string> soundfont_candidates() {
  if (const char* chosen = std::getenv("ZARV_SOUNDFONT")) return {chosen};
  return {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/soundfonts/default.sf2"};
}

void quiet_log(int, const char*, void*) {}

// Changes the flags in one atomic step, since the owner may poll them from another thread. The
// bits in off are cleared before those in on are set: PREPARED and INQUEUE with DONE on and
// INQUEUE off becomes PREPARED and DONE. The release order makes earlier writes visible to a
// reader that acquires the flags.
void set_header_flags(MIDIHDR* header, DWORD on, DWORD off) {
  std::atomic_ref<DWORD> flags(header->dwFlags);
  DWORD old = flags.load(std::memory_order_relaxed);
  while (!flags.compare_exchange_weak(old, (old & ~off) | on, std::memory_order_release)) {}
}

// Has no locking of its own, and FluidSynth's is switched off in load(), so once the stream's
// thread runs every call needs the stream's mutex.
class synthesiser {
public:
  bool load() {
    fluid_set_log_function(FLUID_PANIC, quiet_log, nullptr);
    fluid_set_log_function(FLUID_ERR, quiet_log, nullptr);
    fluid_set_log_function(FLUID_WARN, quiet_log, nullptr);
    fluid_set_log_function(FLUID_INFO, quiet_log, nullptr);
    fluid_set_log_function(FLUID_DBG, quiet_log, nullptr);
    settings_ = new_fluid_settings();
    if (settings_ == nullptr) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", SAMPLE_RATE);
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) return false;
    // The first candidate that is a SoundFont and loads wins. When none does the result is false,
    // and the destructor frees what was created.
    for (const std::string& path : soundfont_candidates())
      if (fluid_is_soundfont(path.c_str()) && fluid_synth_sfload(synth_, path.c_str(), 1) != FLUID_FAILED) return true;
    return false;
  }

  ~synthesiser() {
    // The synthesiser refers to its settings, so it has to be deleted before them.
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
  }

  // The status is in the lowest byte and the data bytes follow: 0x643C90 is status 0x90 on channel
  // 0 with key 60 and velocity 100. System messages and words without a status byte are ignored.
  void short_message(DWORD message) {
    const int status = message & 0xF0;
    const int channel = message & 0x0F;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    switch (status) {
      case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
      case 0x90: fluid_synth_noteon(synth_, channel, data1, data2); break;
      case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
      case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
      case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
      // Two 7-bit halves make a 14-bit value, low half first: 0 and 64 give 8192, the centre.
      case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
      default: break;
    }
  }

  void all_notes_off() {
    // Cuts the sound at once instead of letting the notes fade through their release.
    for (int channel = 0; channel < 16; ++channel) fluid_synth_all_sounds_off(synth_, channel);
  }

  void reset() { fluid_synth_system_reset(synth_); }

  // Left and right go to the same buffer at offsets 0 and 1 with a step of 2, which gives
  // interleaved stereo. The buffer must hold frames * 2 samples.
  void render(std::int16_t* out, int frames) { fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2); }

private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

class midi_stream : public HMIDISTRM__ {
public:
  midi_stream(DWORD_PTR callback, DWORD_PTR instance, DWORD kind)
      : callback_(callback), instance_(instance), kind_(kind) {}

  ~midi_stream() override {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    // The thread writes to the wave device, so it has to end before the device is closed. After a
    // failed start() there may be no thread or device, hence both checks.
    if (thread_.joinable()) thread_.join();
    if (wave_ != nullptr) {
      // The reset makes the device give up its blocks, which must happen before they can be
      // unprepared.
      waveOutReset(wave_);
      for (WAVEHDR& header : blocks_) waveOutUnprepareHeader(wave_, &header, sizeof header);
      waveOutClose(wave_);
    }
  }

  MMRESULT start() {
    if (!synth_.load()) return MMSYSERR_NODRIVER;
    // Stereo at 16 bits is 4 bytes per frame, so 176400 bytes per second.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, SAMPLE_RATE, SAMPLE_RATE * 4, 4, 16, 0};
    const MMRESULT opened = waveOutOpen(&wave_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&sound_done),
                                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (opened != MMSYSERR_NOERROR) {
      wave_ = nullptr;
      return opened;
    }
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      sound_[i].assign(BLOCK_FRAMES * 2, 0);
      blocks_[i] = WAVEHDR{};
      blocks_[i].lpData = reinterpret_cast<LPSTR>(sound_[i].data());
      // 441 frames * 4 bytes = 1764 bytes, the same storage as the 882 samples assigned above.
      blocks_[i].dwBufferLength = BLOCK_FRAMES * 4;
      waveOutPrepareHeader(wave_, &blocks_[i], sizeof(WAVEHDR));
      // free_block() takes DONE as the sign of a free block, so blocks that were never played are
      // marked by hand; without it the thread would find none to fill.
      blocks_[i].dwFlags |= WHDR_DONE;
    }
    thread_ = std::thread([this] { run(); });
    // Reported on the opening thread, before midiStreamOpen has stored the handle for its caller;
    // the callback gets the handle as its first argument.
    deliver(MOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
  }

  // Only the pointer is queued, so the header and its data must stay in place until the block is
  // handed back.
  MMRESULT queue(MIDIHDR* header) {
    if ((header->dwFlags & MHDR_PREPARED) == 0) return MIDIERR_UNPREPARED;
    if (header->dwBytesRecorded > header->dwBufferLength) return MMSYSERR_INVALPARAM;
    {
      std::lock_guard lock(mutex_);
      // Set under the same lock as the push, so the stream's thread cannot mark the block done
      // before it is marked as queued.
      set_header_flags(header, MHDR_INQUEUE | MHDR_ISSTRM, MHDR_DONE);
      queue_.push_back(header);
    }
    wake_.notify_all();
    return MMSYSERR_NOERROR;
  }

  void set_paused(bool paused) {
    {
      std::lock_guard lock(mutex_);
      paused_ = paused;
    }
    // The flag stops new blocks from being rendered; the device is paused as well, to hold the
    // sound already written to it.
    if (paused)
      waveOutPause(wave_);
    else
      waveOutRestart(wave_);
    wake_.notify_all();
  }

  // Silences the notes and hands every queued block back; the position
  // starts again at 0 and the stream waits for a restart.
  void stop() {
    std::unique_lock lock(mutex_);
    // The tempo and time division survive a stop; only the queue, the read position and the
    // counters are reset.
    paused_ = true;
    synth_.all_notes_off();
    for (MIDIHDR* header : queue_) handed_back_.push_back(header);
    queue_.clear();
    offset_ = 0;
    frames_to_event_ = -1.0;
    played_frames_ = 0;
    played_ticks_ = 0;
    // A callback may call this on the stream's own thread. Waiting there would be waiting for
    // itself, so the blocks are handed back directly.
    if (std::this_thread::get_id() == thread_.get_id()) {
      lock.unlock();
      hand_back();
      return;
    }
    wake_.notify_all();
    // An empty list is not enough: the last header leaves it before its callback has returned, and
    // handing_back_ covers that span.
    returned_.wait(lock, [this] { return handed_back_.empty() && !handing_back_; });
  }

  void reset_notes() {
    std::lock_guard lock(mutex_);
    synth_.all_notes_off();
  }

  void short_message(DWORD message) {
    std::lock_guard lock(mutex_);
    synth_.short_message(message);
  }

  MMRESULT property(LPBYTE data, DWORD flags) {
    std::lock_guard lock(mutex_);
    const bool set = (flags & MIDIPROP_SET) != 0;
    // Exactly one of set and get must be given; both or neither is refused.
    if (set == ((flags & MIDIPROP_GET) != 0)) return MMSYSERR_INVALPARAM;
    if ((flags & MIDIPROP_TIMEDIV) != 0) {
      auto* div = reinterpret_cast<MIDIPROPTIMEDIV*>(data);
      if (div->cbStruct < sizeof(MIDIPROPTIMEDIV)) return MMSYSERR_INVALPARAM;
      if (!set) {
        div->dwTimeDiv = division_;
      } else {
        if (div->dwTimeDiv == 0) return MMSYSERR_INVALPARAM;
        division_ = div->dwTimeDiv;
      }
      return MMSYSERR_NOERROR;
    }
    if ((flags & MIDIPROP_TEMPO) != 0) {
      auto* tempo = reinterpret_cast<MIDIPROPTEMPO*>(data);
      if (tempo->cbStruct < sizeof(MIDIPROPTEMPO)) return MMSYSERR_INVALPARAM;
      if (!set)
        tempo->dwTempo = tempo_;
      else if (tempo->dwTempo != 0)
        tempo_ = tempo->dwTempo;
      return MMSYSERR_NOERROR;
    }
    return MMSYSERR_INVALPARAM;
  }

  // The counters advance when sound is rendered, so they run ahead of the speaker by what the
  // device still holds.
  MMRESULT position(MMTIME* time) {
    std::lock_guard lock(mutex_);
    switch (time->wType) {
      case TIME_TICKS: time->u.ticks = static_cast<DWORD>(played_ticks_); break;
      case TIME_SAMPLES: time->u.sample = static_cast<DWORD>(played_frames_); break;
      case TIME_BYTES: time->u.cb = static_cast<DWORD>(played_frames_ * 4); break;
      // Any other format is answered in milliseconds, and wType is changed to say so; callers must
      // check it. 22050 frames give 22050 * 1000 / 44100 = 500 ms.
      default:
        time->wType = TIME_MS;
        time->u.ms = static_cast<DWORD>(played_frames_ * 1000 / SAMPLE_RATE);
        break;
    }
    return MMSYSERR_NOERROR;
  }

  // Called without the mutex, so the owner's function may call back into the stream. An event
  // handle is only signalled, whatever the message, and carries no header.
  void deliver(UINT message, MIDIHDR* header) {
    if ((kind_ & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION && callback_ != 0) {
      auto proc = reinterpret_cast<LPMIDICALLBACK>(callback_);
      proc(this, message, instance_, reinterpret_cast<DWORD_PTR>(header), 0);
    } else if ((kind_ & CALLBACK_TYPEMASK) == CALLBACK_EVENT && callback_ != 0) {
      SetEvent(reinterpret_cast<HANDLE>(callback_));
    }
  }

private:
  static void sound_done(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message != WOM_DONE) return;
    auto* self = reinterpret_cast<midi_stream*>(instance);
    { std::lock_guard lock(self->mutex_); }
    // Having taken the lock just before, this cannot slip in between the thread's check for a free
    // block and its wait, so the wake-up is not lost.
    self->wake_.notify_all();
  }

  double seconds_per_tick() const {
    // In SMPTE form the high byte is the negative frame rate and the low byte the ticks per frame:
    // 0xE728 is 25 frames of 40 ticks, so 1 ms per tick.
    if ((division_ & 0x8000) != 0) {
      const int frames_per_second = -static_cast<signed char>(division_ >> 8);
      const int ticks_per_frame = static_cast<int>(division_ & 0xFF);
      if (frames_per_second <= 0 || ticks_per_frame == 0) return 0.0;
      return 1.0 / (frames_per_second * ticks_per_frame);
    }
    const DWORD ticks_per_quarter = division_ & 0x7FFF;
    if (ticks_per_quarter == 0) return 0.0;
    // At 96 ticks per quarter and the default tempo a tick lasts 0.5 s / 96, about 5.2 ms. The
    // zero returned for an unusable division makes events follow each other without delay.
    return tempo_ * 1e-6 / ticks_per_quarter;
  }

  // The event at the read position of the front block, or null (the block
  // is then finished and handed back).
  const MIDIEVENT* front_event() {
    while (!queue_.empty()) {
      MIDIHDR* header = queue_.front();
      // 12 bytes are the fixed part of an event: delta time, stream id and event word. Only
      // dwBytesRecorded counts, so an empty block, or a tail shorter than 12 bytes, finishes the
      // block.
      if (offset_ + 12 <= header->dwBytesRecorded) return reinterpret_cast<const MIDIEVENT*>(header->lpData + offset_);
      queue_.pop_front();
      offset_ = 0;
      handed_back_.push_back(header);
    }
    return nullptr;
  }

  // Plays the event at the read position and moves past it; a callback
  // event is reported to the owner once the lock is given up.
  void play_event(const MIDIEVENT& event) {
    MIDIHDR* header = queue_.front();
    const DWORD word = event.dwEvent;
    DWORD size = 12;
    // Long events carry their data behind the fixed part, padded to 4 bytes: 5 bytes of data make
    // 12 + 8 = 20.
    if ((word & MEVT_F_LONG) != 0) size += (MEVT_EVENTPARM(word) + 3) & ~3u;
    // The mask removes the callback flag, which lies in the same byte as the type.
    const BYTE type = MEVT_EVENTTYPE(word) & 0x3F;
    if ((word & MEVT_F_LONG) == 0) {
      if (type == MEVT_SHORTMSG) synth_.short_message(word & 0xFFFFFF);
      if (type == MEVT_TEMPO && MEVT_EVENTPARM(word) != 0) tempo_ = MEVT_EVENTPARM(word);
    }
    // The offset is noted before the read position moves on, so the owner learns where this event
    // starts.
    if ((word & MEVT_F_CALLBACK) != 0) position_reports_.push_back({header, static_cast<DWORD>(offset_)});
    offset_ += size;
    // The wait for the next event is worked out when it is reached, so a tempo event already
    // applies to it.
    frames_to_event_ = -1.0;
  }

  // Renders one block of sound, playing the events that fall into it. The
  // stream's time stands still while no block of events is queued.
  void render_block(std::int16_t* out) {
    int done = 0;
    while (done < static_cast<int>(BLOCK_FRAMES)) {
      const MIDIEVENT* event = front_event();
      if (event == nullptr) {
        // Notes still sounding go on, but neither counter advances.
        synth_.render(out + done * 2, static_cast<int>(BLOCK_FRAMES) - done);
        return;
      }
      // Worked out once per event, so a tempo set from outside while the wait is running applies
      // from the next event on. 96 ticks at the defaults are 0.5 s, or 22050 frames, spread over
      // 50 blocks.
      if (frames_to_event_ < 0.0) frames_to_event_ = event->dwDeltaTime * seconds_per_tick() * SAMPLE_RATE;
      const int until = static_cast<int>(std::min<double>(frames_to_event_, BLOCK_FRAMES - done));
      if (until > 0) {
        synth_.render(out + done * 2, until);
        done += until;
        played_frames_ += until;
        frames_to_event_ -= until;
      }
      // Less than a whole frame left means the event is due. One tick at the defaults is 229.6875
      // frames: 229 are rendered, 0.6875 remains and the event plays. Events with a delta of 0 all
      // play at the same frame.
      if (frames_to_event_ < 1.0) {
        played_ticks_ += event->dwDeltaTime;
        play_event(*event);
      }
    }
  }

  // Hands back finished blocks and reports callback events, in order, with
  // the lock given up so that the owner's callback may queue more.
  void hand_back() {
    std::unique_lock lock(mutex_);
    handing_back_ = true;
    while (!handed_back_.empty() || !position_reports_.empty()) {
      // Reports go before finished blocks, so the owner gets the reports for a block's events
      // before its MOM_DONE, after which the header may be gone.
      if (!position_reports_.empty()) {
        const position_report report = position_reports_.front();
        position_reports_.pop_front();
        lock.unlock();
        report.header->dwOffset = report.offset;
        deliver(MOM_POSITIONCB, report.header);
        lock.lock();
        continue;
      }
      MIDIHDR* header = handed_back_.front();
      handed_back_.pop_front();
      // The flags change before the callback, so the owner can unprepare or queue the block again
      // from inside it. The header is not touched after that call.
      set_header_flags(header, MHDR_DONE, MHDR_INQUEUE);
      lock.unlock();
      deliver(MOM_DONE, header);
      lock.lock();
    }
    handing_back_ = false;
    returned_.notify_all();
  }

  // Null when the device still holds all the blocks; that is what paces the stream.
  WAVEHDR* free_block() {
    for (WAVEHDR& block : blocks_)
      if ((waveout_header_flags(&block) & WHDR_DONE) != 0) return &block;
    return nullptr;
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
      // Callbacks come before more rendering, so the owner can queue the next block in time. The
      // loop then starts over, because closing_ or paused_ may have changed while the lock was
      // released.
      if (!handed_back_.empty() || !position_reports_.empty()) {
        lock.unlock();
        hand_back();
        lock.lock();
        continue;
      }
      WAVEHDR* block = paused_ ? nullptr : free_block();
      if (block == nullptr) {
        // The timeout has the loop look again after 20 ms even if no wake-up comes.
        wake_.wait_for(lock, std::chrono::milliseconds(20));
        continue;
      }
      render_block(reinterpret_cast<std::int16_t*>(block->lpData));
      waveOutWrite(wave_, block, sizeof(WAVEHDR));
    }
  }

  struct position_report {
    MIDIHDR* header;
    DWORD offset;
  };

  const DWORD_PTR callback_;
  const DWORD_PTR instance_;
  const DWORD kind_;
  synthesiser synth_;
  HWAVEOUT wave_ = nullptr;
  std::array<WAVEHDR, SOUND_BLOCKS> blocks_{};
  std::array<std::vector<std::int16_t>, SOUND_BLOCKS> sound_;

  // Guards the queues, the read position, the counters, the tempo and division, the flags and the
  // synthesiser.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable returned_;
  std::deque<MIDIHDR*> queue_;
  std::deque<MIDIHDR*> handed_back_;
  std::deque<position_report> position_reports_;
  std::size_t offset_ = 0;         // read position in the front block
  double frames_to_event_ = -1.0;  // sound frames until the next event; < 0 not yet known
  std::uint64_t played_frames_ = 0;
  std::uint64_t played_ticks_ = 0;
  DWORD division_ = 96;
  DWORD tempo_ = DEFAULT_TEMPO;
  // Nothing is rendered until midiStreamRestart.
  bool paused_ = true;
  bool closing_ = false;
  bool handing_back_ = false;
  std::thread thread_;
};

// Guards only the set of open streams; each stream has its own mutex for the rest.
std::mutex streams_mutex;
std::set<HMIDISTRM__*> open_streams;

// The handle is compared with the known ones and never dereferenced, so a stale or foreign value
// gives null. The lock ends with the lookup, so a stream must not be closed while another call on
// it is running.
midi_stream* stream_of(const void* handle) {
  std::lock_guard lock(streams_mutex);
  auto* key = static_cast<HMIDISTRM__*>(const_cast<void*>(handle));
  return open_streams.count(key) ? static_cast<midi_stream*>(key) : nullptr;
}

}  // namespace

MMRESULT midiStreamOpen(LPHMIDISTRM stream, UINT* device_id, DWORD count, DWORD_PTR callback, DWORD_PTR instance,
                        DWORD flags) {
  if (stream == nullptr || count != 1) return MMSYSERR_INVALPARAM;
  *stream = nullptr;
  // There is a single device: a null pointer, the mapper and 0 all mean it.
  if (device_id != nullptr && *device_id != MIDI_MAPPER && *device_id != 0) return MMSYSERR_BADDEVICEID;
  auto* created = new midi_stream(callback, instance, flags);
  {
    std::lock_guard lock(streams_mutex);
    // Entered before start(), because the MOM_OPEN callback may already use the handle.
    open_streams.insert(created);
  }
  const MMRESULT started = created->start();
  if (started != MMSYSERR_NOERROR) {
    {
      std::lock_guard lock(streams_mutex);
      open_streams.erase(created);
    }
    delete created;
    return started;
  }
  *stream = created;
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM stream, LPMIDIHDR header, UINT size) {
  midi_stream* s = stream_of(stream);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
  return s->queue(header);
}

MMRESULT midiStreamRestart(HMIDISTRM stream) {
  midi_stream* s = stream_of(stream);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  s->set_paused(false);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamPause(HMIDISTRM stream) {
  midi_stream* s = stream_of(stream);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  s->set_paused(true);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamStop(HMIDISTRM stream) {
  midi_stream* s = stream_of(stream);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  s->stop();
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamClose(HMIDISTRM stream) {
  midi_stream* s = stream_of(stream);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  // Queued blocks go back to the owner first, since the thread does not hand them back once it is
  // told to close.
  s->stop();
  {
    std::lock_guard lock(streams_mutex);
    open_streams.erase(s);
  }
  // The handle is already out of the set, so calls made with it from this callback get
  // MMSYSERR_INVALHANDLE. The delete joins the stream's thread, so closing has to happen on
  // another one.
  s->deliver(MOM_CLOSE, nullptr);
  delete s;
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamProperty(HMIDISTRM stream, LPBYTE property, DWORD flags) {
  midi_stream* s = stream_of(stream);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (property == nullptr) return MMSYSERR_INVALPARAM;
  return s->property(property, flags);
}

MMRESULT midiStreamPosition(HMIDISTRM stream, LPMMTIME time, UINT size) {
  midi_stream* s = stream_of(stream);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  return s->position(time);
}

// Takes a stream handle as the output handle. Preparing only sets the flag that queue() looks for.
MMRESULT midiOutPrepareHeader(HMIDIOUT out, LPMIDIHDR header, UINT size) {
  if (stream_of(out) == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(MIDIHDR) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  set_header_flags(header, MHDR_PREPARED, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT out, LPMIDIHDR header, UINT size) {
  if (stream_of(out) == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
  // A block still in the queue is refused, since the stream's thread may be reading it; it can be
  // unprepared from its MOM_DONE callback on.
  if ((midi_header_flags(header) & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
  set_header_flags(header, 0, MHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message) {
  midi_stream* s = stream_of(out);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  // The message needs a status byte, whose top bit is set; running status is not accepted. It
  // bypasses the queue and is heard in the next block rendered.
  if ((message & 0x80) == 0) return MMSYSERR_INVALPARAM;
  s->short_message(message);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT out) {
  midi_stream* s = stream_of(out);
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  // Silences the notes only; queued blocks and the position stay as they are.
  s->reset_notes();
  return MMSYSERR_NOERROR;
}
