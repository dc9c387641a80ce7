// waveOut devices: a queue of the caller's blocks played in order without
// gaps, and a thread of the device's own that hands each played block back
// (WHDR_DONE, then the callback's WOM_DONE) in the order it was queued.
// "Played" is what the device has sounded, not what it has taken: a sound
// card's backend takes a period at a time and sounds it over that period,
// so the position and the hand-backs follow the clock through the period.
#include "platform/mmsystem.h"

#include "wave_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

struct HWAVEOUT__ {
  virtual ~HWAVEOUT__() = default;
};

namespace {

// Flags are written atomically: owners poll them from their own threads.
void set_flags(WAVEHDR* header, DWORD on, DWORD off) {
  std::atomic_ref<DWORD> flags(header->dwFlags);
  DWORD old = flags.load(std::memory_order_relaxed);
  while (!flags.compare_exchange_weak(old, (old & ~off) | on, std::memory_order_release)) {}
}

struct notice {
  UINT message;
  WAVEHDR* header;
};

// A block taken whole by the backend, handed back once its last byte is heard.
struct taken_block {
  std::uint64_t end;  // in bytes heard since the open or the last reset
  WAVEHDR* header;
};

using device_clock = std::chrono::steady_clock;

class wave_device : public HWAVEOUT__ {
public:
  wave_device(const WAVEFORMATEX& format, DWORD_PTR callback, DWORD_PTR instance, DWORD kind)
      : format_(format), callback_(callback), instance_(instance), kind_(kind) {
    notifier_ = std::thread([this] { notify_loop(); });
  }

  ~wave_device() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    notices_cv_.notify_all();
    if (notifier_.joinable()) notifier_.join();
  }

  // `heard_over_period`: what a pull takes sounds over the pull's length
  // from then on (a sound card), not at once (the recording sink).
  void attach(std::unique_ptr<platform_detail::wave_backend> backend, bool heard_over_period) {
    std::lock_guard lock(mutex_);
    backend_ = std::move(backend);
    heard_over_period_ = heard_over_period;
  }

  platform_detail::wave_pull puller() {
    return [this](BYTE* out, std::size_t bytes) { return pull(out, bytes); };
  }

  void post(UINT message, WAVEHDR* header = nullptr) {
    {
      std::lock_guard lock(mutex_);
      notices_.push_back({message, header});
    }
    notices_cv_.notify_all();
  }

  MMRESULT write(WAVEHDR* header) {
    std::lock_guard lock(mutex_);
    set_flags(header, WHDR_INQUEUE, WHDR_DONE);
    queue_.push_back(header);
    ++outstanding_;
    return MMSYSERR_NOERROR;
  }

  bool queued(const WAVEHDR* header) {
    std::lock_guard lock(mutex_);
    return std::find(queue_.begin(), queue_.end(), header) != queue_.end();
  }

  // Hands every queued block back and waits until the callback had them
  // all. The position starts again from 0.
  void reset() {
    {
      std::lock_guard lock(mutex_);
      for (const taken_block& t : taken_) notices_.push_back({WOM_DONE, t.header});
      taken_.clear();
      for (WAVEHDR* header : queue_) notices_.push_back({WOM_DONE, header});
      queue_.clear();
      offset_ = 0;
      taken_bytes_ = 0;
      last_pull_sound_ = 0;
    }
    notices_cv_.notify_all();
    wait_for_handed_back();
  }

  // The next pull gives silence: what the backend already took is no more
  // than one period.
  void set_paused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }

  // Bytes of the queued sound heard since the open or the last reset.
  std::uint64_t position() {
    std::lock_guard lock(mutex_);
    return heard(device_clock::now());
  }

  const WAVEFORMATEX& format() const { return format_; }

  void close() {
    if (backend_) backend_->stop();
    reset();
    post(WOM_CLOSE);
    std::unique_lock lock(mutex_);
    closed_cv_.wait(lock, [this] { return close_delivered_ || on_notifier_thread(); });
  }

  DWORD volume() {
    std::lock_guard lock(mutex_);
    return volume_;
  }
  void set_volume(DWORD volume) {
    std::lock_guard lock(mutex_);
    volume_ = volume;
  }

private:
  bool on_notifier_thread() const { return std::this_thread::get_id() == notifier_.get_id(); }

  void wait_for_handed_back() {
    std::unique_lock lock(mutex_);
    if (on_notifier_thread()) return;  // a callback that resets must not wait for itself
    handed_back_cv_.wait(lock, [this] { return outstanding_ == 0; });
  }

  // What was taken before the last pull has been heard; the last pull's
  // sound is heard at the device's rate from the pull on.
  std::uint64_t heard(device_clock::time_point now) const {
    const std::uint64_t before = taken_bytes_ - last_pull_sound_;
    if (!heard_over_period_) return taken_bytes_;
    const double seconds = std::chrono::duration<double>(now - last_pull_at_).count();
    const double sounded = std::max(0.0, seconds) * double(format_.nAvgBytesPerSec);
    const std::uint64_t frame = std::max<WORD>(format_.nBlockAlign, 1);
    return before + std::min<std::uint64_t>(last_pull_sound_, std::uint64_t(sounded) / frame * frame);
  }

  // When the byte `end` will have been heard, if the last pull holds it.
  bool heard_by(std::uint64_t end, device_clock::time_point& when) const {
    const std::uint64_t before = taken_bytes_ - last_pull_sound_;
    if (end > taken_bytes_ || format_.nAvgBytesPerSec == 0) return false;
    const double seconds = double(end - std::min(end, before)) / double(format_.nAvgBytesPerSec);
    when = last_pull_at_ + std::chrono::duration_cast<device_clock::duration>(std::chrono::duration<double>(seconds));
    return true;
  }

  // Blocks whose last byte has been heard go to the callback.
  void hand_back_heard(device_clock::time_point now) {
    const std::uint64_t done = heard(now);
    while (!taken_.empty() && taken_.front().end <= done) {
      notices_.push_back({WOM_DONE, taken_.front().header});
      taken_.pop_front();
    }
  }

  std::size_t pull(BYTE* out, std::size_t bytes) {
    std::size_t filled = 0;
    {
      std::lock_guard lock(mutex_);
      const auto now = device_clock::now();
      while (!paused_ && filled < bytes && !queue_.empty()) {
        WAVEHDR* header = queue_.front();
        const std::size_t left = header->dwBufferLength - offset_;
        const std::size_t take = std::min(left, bytes - filled);
        std::memcpy(out + filled, header->lpData + offset_, take);
        filled += take;
        offset_ += take;
        if (offset_ >= header->dwBufferLength) {
          queue_.pop_front();
          offset_ = 0;
          taken_.push_back({taken_bytes_ + filled, header});
        }
      }
      apply_volume(out, filled);
      taken_bytes_ += filled;
      last_pull_sound_ = filled;
      last_pull_at_ = now;
      hand_back_heard(now);
    }
    notices_cv_.notify_all();
    std::memset(out + filled, format_.wBitsPerSample == 8 ? 0x80 : 0x00, bytes - filled);
    return filled;
  }

  void apply_volume(BYTE* data, std::size_t bytes) const {
    if (volume_ == 0xFFFFFFFFu) return;
    const int left = static_cast<int>(volume_ & 0xFFFF);
    const int right = static_cast<int>(volume_ >> 16);
    const bool stereo = format_.nChannels == 2;
    if (format_.wBitsPerSample == 16) {
      for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const int gain = (stereo && (i / 2) % 2 == 1) ? right : left;
        auto sample = static_cast<std::int16_t>(data[i] | (data[i + 1] << 8));
        const int scaled = sample * gain / 0xFFFF;
        data[i] = static_cast<BYTE>(scaled & 0xFF);
        data[i + 1] = static_cast<BYTE>((scaled >> 8) & 0xFF);
      }
    } else {
      for (std::size_t i = 0; i < bytes; ++i) {
        const int gain = (stereo && i % 2 == 1) ? right : left;
        data[i] = static_cast<BYTE>(128 + (data[i] - 128) * gain / 0xFFFF);
      }
    }
  }

  void notify_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      for (;;) {
        hand_back_heard(device_clock::now());
        if (stopping_ || !notices_.empty()) break;
        device_clock::time_point when;
        if (!taken_.empty() && heard_by(taken_.front().end, when))
          notices_cv_.wait_until(lock, when);
        else
          notices_cv_.wait(lock);
      }
      if (notices_.empty()) return;
      const notice next = notices_.front();
      notices_.pop_front();
      if (next.header != nullptr) set_flags(next.header, WHDR_DONE, WHDR_INQUEUE);
      lock.unlock();
      deliver(next);
      lock.lock();
      if (next.message == WOM_DONE && --outstanding_ == 0) handed_back_cv_.notify_all();
      if (next.message == WOM_CLOSE) {
        close_delivered_ = true;
        closed_cv_.notify_all();
      }
    }
  }

  void deliver(const notice& n) {
    if (kind_ == CALLBACK_FUNCTION && callback_ != 0) {
      auto proc = reinterpret_cast<LPWAVEOUTPROC>(callback_);
      proc(this, n.message, instance_, reinterpret_cast<DWORD_PTR>(n.header), 0);
    } else if (kind_ == CALLBACK_EVENT && callback_ != 0) {
      SetEvent(reinterpret_cast<HANDLE>(callback_));
    }
  }

  const WAVEFORMATEX format_;
  const DWORD_PTR callback_;
  const DWORD_PTR instance_;
  const DWORD kind_;
  std::unique_ptr<platform_detail::wave_backend> backend_;

  std::mutex mutex_;
  std::deque<WAVEHDR*> queue_;
  std::size_t offset_ = 0;         // bytes of the front block already taken
  std::deque<taken_block> taken_;  // taken whole, not yet heard to the end
  std::uint64_t taken_bytes_ = 0;  // of queued sound, since the open or the last reset
  std::size_t last_pull_sound_ = 0;
  device_clock::time_point last_pull_at_ = device_clock::now();
  bool heard_over_period_ = false;
  std::size_t outstanding_ = 0;  // queued or played but not yet handed back
  bool paused_ = false;
  DWORD volume_ = 0xFFFFFFFFu;
  std::deque<notice> notices_;
  bool stopping_ = false;
  bool close_delivered_ = false;
  std::condition_variable notices_cv_;
  std::condition_variable handed_back_cv_;
  std::condition_variable closed_cv_;
  std::thread notifier_;
};

// Handles are checked against the open devices before they are followed.
std::mutex devices_mutex;
std::set<HWAVEOUT> open_devices;

wave_device* device_of(HWAVEOUT handle) {
  std::lock_guard lock(devices_mutex);
  return open_devices.count(handle) ? static_cast<wave_device*>(handle) : nullptr;
}

bool format_supported(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1000 && f.nSamplesPerSec <= 192000 &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

std::atomic<DWORD> volume_of_unopened_device{0xFFFFFFFFu};

}  // namespace

UINT waveOutGetNumDevs() {
  if (platform_detail::recording_sink_on()) return 1;
  return platform_detail::sdl_output_device_count();
}

MMRESULT waveOutGetDevCapsA(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size) {
  if (caps == nullptr || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
  if (device != WAVE_MAPPER && device >= waveOutGetNumDevs()) return MMSYSERR_BADDEVICEID;
  *caps = WAVEOUTCAPSA{};
  std::strncpy(caps->szPname, "Sound output", MAXPNAMELEN - 1);
  caps->dwFormats = 0x00000FFFu;  // 8 and 16 bits, mono and stereo, 11.025 to 44.1 kHz
  caps->wChannels = 2;
  caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT device_id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) {
  if (format == nullptr) return MMSYSERR_INVALPARAM;
  if (!format_supported(*format)) return WAVERR_BADFORMAT;
  const UINT devices = waveOutGetNumDevs();
  if (devices == 0) return MMSYSERR_NODRIVER;
  if (device_id != WAVE_MAPPER && device_id >= devices) return MMSYSERR_BADDEVICEID;
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (device == nullptr) return MMSYSERR_INVALPARAM;
  const DWORD kind = flags & CALLBACK_TYPEMASK;
  if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION && kind != CALLBACK_EVENT) return MMSYSERR_INVALFLAG;

  auto opened = std::make_unique<wave_device>(*format, callback, instance, kind);
  auto backend = platform_detail::recording_sink_on()
                     ? platform_detail::open_recording_backend(*format, opened->puller())
                     : platform_detail::open_sdl_backend(*format, opened->puller());
  if (backend == nullptr) return MMSYSERR_NODRIVER;
  opened->attach(std::move(backend), !platform_detail::recording_sink_on());
  opened->post(WOM_OPEN);
  *device = opened.release();
  std::lock_guard lock(devices_mutex);
  open_devices.insert(*device);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  if (device_of(device) == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  set_flags(header, WHDR_PREPARED, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (d->queued(header)) return WAVERR_STILLPLAYING;
  set_flags(header, 0, WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  if (!(waveout_header_flags(header) & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (d->queued(header)) return WAVERR_STILLPLAYING;
  return d->write(header);
}

MMRESULT waveOutReset(HWAVEOUT device) {
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  d->reset();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device) {
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  d->set_paused(true);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device) {
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  d->set_paused(false);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size) {
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  const std::uint64_t bytes = d->position();
  const WAVEFORMATEX& f = d->format();
  switch (time->wType) {
    case TIME_SAMPLES: time->u.sample = DWORD(bytes / std::max<WORD>(f.nBlockAlign, 1)); break;
    case TIME_MS: time->u.ms = DWORD(bytes * 1000 / std::max<DWORD>(f.nAvgBytesPerSec, 1)); break;
    default:  // the other kinds are answered in bytes, as Windows does
      time->wType = TIME_BYTES;
      time->u.cb = DWORD(bytes);
      break;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  {
    std::lock_guard lock(devices_mutex);
    if (open_devices.erase(device) == 0) return MMSYSERR_INVALHANDLE;
  }
  auto* d = static_cast<wave_device*>(device);
  d->close();
  delete d;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume) {
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  if (device == nullptr) {
    *volume = volume_of_unopened_device;
    return MMSYSERR_NOERROR;
  }
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  *volume = d->volume();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  if (device == nullptr) {
    volume_of_unopened_device = volume;
    return MMSYSERR_NOERROR;
  }
  wave_device* d = device_of(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  d->set_volume(volume);
  return MMSYSERR_NOERROR;
}
