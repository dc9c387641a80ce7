// zarvm4v's own sound output: MPEG audio blocks cut into frames by a
// feeding thread, decoded by the library's one MPEG audio decoder and played
// through waveOut (mode 1); ready PCM straight to waveOut (mode 2); blocks
// only kept in the ring (mode 3). Plus the four device volume calls.
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "layer3/mpa_decoder.h"
#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/wintypes.h"

namespace m4v {
namespace {

constexpr int BLOCK_COUNT = 12;
constexpr int BLOCK_BYTES = 9000;
constexpr int SLOT_COUNT = 16;
constexpr int SLOT_BYTES = 900;  // frames of this size or more are never stored
constexpr int CARRY_BYTES = 1024;
constexpr int HEADER_COUNT = 20;
constexpr int HEADER_BYTES = 4096;

struct sound_block {
  std::uint8_t data[BLOCK_BYTES];
  std::atomic<int> length{0};  // 0 = empty; written after the bytes, cleared after they are copied out
};

struct mpa_slot {
  std::uint8_t data[SLOT_BYTES];
  int length = 0;
};

struct sound_state {
  std::atomic<int> mode{-1};
  std::array<sound_block, BLOCK_COUNT> blocks;
  int block_write = 0, block_read = 0;
  std::thread feeder;

  // Frame splitting (feeding thread only).
  int sync_state = 0;
  std::uint8_t pattern[4] = {};
  std::uint8_t carry[CARRY_BYTES] = {};
  int carry_len = 0;
  std::array<mpa_slot, SLOT_COUNT> slots;
  int batch = 0;
  bool out_ok = false;

  // Decoder and device.
  int setup = 0;
  mpa_decoder* decoder = nullptr;
  mpa_frame_facts facts{};
  std::vector<std::int16_t> pcm;
  HWAVEOUT wave_out = nullptr;
  WAVEFORMATEX format{};
  std::atomic<DWORD> volume{0};

  // The header ring, its free count shared with the device's callback.
  std::vector<WAVEHDR> headers;
  std::vector<std::uint8_t> buffers;
  std::mutex ring_lock;
  std::condition_variable ring_returned;
  int ring_free = HEADER_COUNT;
  int ring_index = 0;
};

sound_state& sound() {
  static sound_state s;
  return s;
}

void headers_alloc(sound_state& s) {
  s.headers.assign(HEADER_COUNT, WAVEHDR{});
  s.buffers.assign(static_cast<std::size_t>(HEADER_COUNT) * HEADER_BYTES, 0);
  for (int i = 0; i < HEADER_COUNT; ++i) {
    s.headers[i].lpData = reinterpret_cast<LPSTR>(s.buffers.data() + static_cast<std::size_t>(i) * HEADER_BYTES);
    s.headers[i].dwBufferLength = HEADER_BYTES;
  }
  s.ring_free = HEADER_COUNT;
  s.ring_index = 0;
}

void CALLBACK wave_done(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto& s = *reinterpret_cast<sound_state*>(instance);
  {
    std::lock_guard<std::mutex> lock(s.ring_lock);
    ++s.ring_free;
  }
  s.ring_returned.notify_all();
}

bool open_device(sound_state& s) {
  if (waveOutOpen(&s.wave_out, WAVE_MAPPER, &s.format, reinterpret_cast<DWORD_PTR>(&wave_done),
                  reinterpret_cast<DWORD_PTR>(&s), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    s.wave_out = nullptr;
    return false;
  }
  DWORD v = 0;
  waveOutGetVolume(s.wave_out, &v);
  s.volume = v;
  return true;
}

// PCM into the header ring: every full header goes to the device; the
// writer waits while all of them are queued.
void wave_write(sound_state& s, const std::uint8_t* pcm, std::size_t len) {
  if (!s.wave_out) return;
  while (len > 0) {
    WAVEHDR& h = s.headers[s.ring_index];
    if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(s.wave_out, &h, sizeof h);
    const std::size_t room = HEADER_BYTES - h.dwUser;
    if (len < room) {
      std::memcpy(h.lpData + h.dwUser, pcm, len);
      h.dwUser += len;
      return;
    }
    std::memcpy(h.lpData + h.dwUser, pcm, room);
    h.dwBufferLength = HEADER_BYTES;
    {
      // Counted as queued before the device can hand it back.
      std::lock_guard<std::mutex> lock(s.ring_lock);
      --s.ring_free;
    }
    waveOutPrepareHeader(s.wave_out, &h, sizeof h);
    waveOutWrite(s.wave_out, &h, sizeof h);
    {
      std::unique_lock<std::mutex> lock(s.ring_lock);
      s.ring_returned.wait(lock, [&] { return s.ring_free > 0; });
    }
    s.ring_index = (s.ring_index + 1) % HEADER_COUNT;
    s.headers[s.ring_index].dwUser = 0;
    len -= room;
    pcm += room;
  }
}

void wave_close(sound_state& s) {
  if (!s.wave_out) return;
  {
    std::unique_lock<std::mutex> lock(s.ring_lock);
    s.ring_returned.wait(lock, [&] { return s.ring_free == HEADER_COUNT; });
  }
  for (WAVEHDR& h : s.headers)
    if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(s.wave_out, &h, sizeof h);
  waveOutClose(s.wave_out);
  s.wave_out = nullptr;
  s.headers.clear();
  s.buffers.clear();
}

// The output for the stream whose first frame this is: format, decoder, device.
bool out_setup(sound_state& s, const std::uint8_t* frame, int available) {
  if (s.setup != 0) return true;
  // The frame is measured by the splitter (the bytes up to the next
  // boundary), so the decoder's own header tables judge it, whatever its
  // version and layer.
  const int frame_bytes = available;
  if (!s.decoder) s.decoder = mpa_decoder_create();
  mpa_set_min_frame_bytes(*s.decoder, 0);
  mpa_tables_init(*s.decoder);
  if (!mpa_frame_info(*s.decoder, frame, frame_bytes, &s.facts, 1) || !mpa_decode_init(*s.decoder, frame, frame_bytes))
    return false;
  s.format = WAVEFORMATEX{};
  s.format.wFormatTag = 1;
  s.format.nChannels = static_cast<WORD>(s.facts.channels);
  s.format.nSamplesPerSec = static_cast<DWORD>(s.facts.sample_rate);
  s.format.nAvgBytesPerSec = s.format.nSamplesPerSec * s.format.nChannels * 2;
  s.format.nBlockAlign = static_cast<WORD>(s.format.nChannels * 2);
  s.format.wBitsPerSample = 16;
  s.pcm.assign(MPA_MAX_PCM_BYTES, 0);
  if (!open_device(s)) return false;
  s.setup = 1;
  return true;
}

void decode_batch(sound_state& s) {
  s.setup = 2;
  for (int i = 0; i < s.batch; ++i) {
    mpa_slot& slot = s.slots[i];
    mpa_frame_facts facts{};
    // A refused frame plays as silence rather than as the frame before it.
    std::fill(s.pcm.begin(), s.pcm.end(), 0);
    if (mpa_frame_info(*s.decoder, slot.data, slot.length, &facts, 1) && mpa_frame_matches_stream(*s.decoder, facts)) {
      mpa_decode_request r = mpa_request_for_frame(facts, slot.data, slot.length, s.pcm.data());
      mpa_decode_frame(*s.decoder, &r);
    }
    wave_write(s, reinterpret_cast<const std::uint8_t*>(s.pcm.data()), static_cast<std::size_t>(s.facts.pcm_bytes));
  }
  s.batch = 0;
}

// One frame (the carried bytes, then n bytes from data) into the next slot.
void store_frame(sound_state& s, const std::uint8_t* data, int n, int carried) {
  if (s.batch == SLOT_COUNT) {
    if (!s.out_ok) return;  // no output yet and no room: the frame is dropped
    decode_batch(s);
  }
  mpa_slot& slot = s.slots[s.batch];
  std::memcpy(slot.data, s.carry, static_cast<std::size_t>(carried));
  std::memcpy(slot.data + carried, data, static_cast<std::size_t>(n));
  slot.length = carried + n;
  ++s.batch;
}

bool is_boundary(const sound_state& s, const std::uint8_t* p) {
  return p[0] == s.pattern[0] && p[1] == s.pattern[1] && (p[2] >> 4) == (s.pattern[2] >> 4);
}

void split_mp3(sound_state& s, const std::uint8_t* data, int len) {
  int start = 0, p = 0, carried = 0;
  bool scan = true;
  if (s.sync_state != 0) {
    carried = s.carry_len;
  } else {
    int i = 0;
    while (i + 1 < len && !(data[i] == 0xFF && (data[i + 1] >> 4) == 0xF)) ++i;
    if (i + 1 < len && i + 4 <= len) {
      s.sync_state = 1;
      std::memcpy(s.pattern, data + i, 4);
      s.carry_len = 0;
      start = i;
      p = i + 200;
    } else {
      scan = false;
    }
  }
  bool first = true;
  for (; scan && p < len - 3; ++p) {
    if (!is_boundary(s, data + p)) continue;
    const int n = p - start;
    if (first) {
      first = false;
      if (carried + n < SLOT_BYTES) {
        if (s.sync_state == 1) s.sync_state = n;
        std::memcpy(s.carry + carried, data + start, static_cast<std::size_t>(n));
        if (!s.out_ok) s.out_ok = out_setup(s, s.carry, carried + n);
        store_frame(s, data + start, n, carried);
        start = p;
      }
      s.carry_len = 0;
      carried = 0;
    } else if (n < SLOT_BYTES) {
      store_frame(s, data + start, n, 0);
      start = p;
    }
    p += (s.sync_state >= 800 || s.sync_state <= 300) ? 200 : s.sync_state - 20;
  }
  // The unfinished frame waits for the next block, when it fits the carry.
  const int rest = len - start;
  s.carry_len = rest <= CARRY_BYTES ? rest : 0;
  if (s.carry_len > 0) std::memcpy(s.carry, data + start, static_cast<std::size_t>(s.carry_len));
  if (s.out_ok && s.batch > 0) decode_batch(s);
}

void feed_thread(sound_state& s) try {
  std::vector<std::uint8_t> copy(BLOCK_BYTES);
  while (s.mode.load() != -1) {
    sound_block& b = s.blocks[s.block_read];
    const int len = b.length.load(std::memory_order_acquire);
    if (s.mode.load() == 1 && len > 0) {
      std::memcpy(copy.data(), b.data, static_cast<std::size_t>(len));
      b.length.store(0, std::memory_order_release);
      split_mp3(s, copy.data(), len);
      s.block_read = (s.block_read + 1) % BLOCK_COUNT;
    }
    Sleep(1);
  }
} catch (const std::bad_alloc&) {
  // Out of memory for the decoder: the sound stops, the host plays on.
}

void close_output(sound_state& s) {
  wave_close(s);
  if (s.decoder) mpa_decoder_destroy(s.decoder);
  s.decoder = nullptr;
  s.pcm.clear();
  s.format = WAVEFORMATEX{};
  s.facts = mpa_frame_facts{};
  s.setup = 0;
}

}  // namespace

}  // namespace m4v

using namespace m4v;

ZARV_EXPORT int rksound_init(int mode, WAVEFORMATEX format) try {
  sound_state& s = sound();
  s.carry_len = 0;
  s.sync_state = 0;
  s.out_ok = false;
  s.batch = 0;
  if (mode >= 1 && mode <= 3) {
    s.block_write = s.block_read = 0;
    for (sound_block& b : s.blocks) b.length = 0;
  }
  if (mode == 1 || mode == 2) headers_alloc(s);
  s.mode = mode;
  if (mode == 1) {
    s.format = WAVEFORMATEX{};
    s.setup = 0;
    if (!s.feeder.joinable()) s.feeder = std::thread(feed_thread, std::ref(s));
  }
  if (mode == 2) {
    s.format = format;
    if (!open_device(s)) return -10;
  }
  return 0;
} catch (const std::bad_alloc&) {
  // No memory for the header ring: no output, reported like a device that
  // cannot be opened.
  sound().mode = -1;
  return -10;
}

ZARV_EXPORT int rksound_play(const void* data, unsigned len) {
  sound_state& s = sound();
  const int mode = s.mode.load();
  if ((mode == 1 || mode == 3) && data) {
    // A block holds at most 9000 bytes; the rest of a longer one is dropped.
    sound_block& b = s.blocks[s.block_write];
    const int n = static_cast<int>(std::min<unsigned>(len, BLOCK_BYTES));
    std::memcpy(b.data, data, static_cast<std::size_t>(n));
    b.length.store(n, std::memory_order_release);
    s.block_write = (s.block_write + 1) % BLOCK_COUNT;
  } else if (mode == 2 && data) {
    wave_write(s, static_cast<const std::uint8_t*>(data), len);
  }
  return 0;
}

ZARV_EXPORT int rksound_close() {
  sound_state& s = sound();
  const int mode = s.mode.exchange(-1);
  if (s.feeder.joinable()) s.feeder.join();
  if (mode == 1) close_output(s);
  if (mode == 2) wave_close(s);
  return 0;
}

ZARV_EXPORT unsigned mpeg4_get_rightvol() {
  sound_state& s = sound();
  DWORD v = s.volume;
  if (s.wave_out) waveOutGetVolume(s.wave_out, &v);
  return v >> 16;
}

ZARV_EXPORT unsigned mpeg4_get_leftvol() {
  sound_state& s = sound();
  DWORD v = s.volume;
  if (s.wave_out) waveOutGetVolume(s.wave_out, &v);
  return v & 0xFFFF;
}

ZARV_EXPORT int mpeg4_set_rightvol(unsigned vol) {
  sound_state& s = sound();
  s.volume = (static_cast<DWORD>(vol) << 16) | (s.volume & 0xFFFF);
  if (s.wave_out) waveOutSetVolume(s.wave_out, s.volume);
  return 0;
}

ZARV_EXPORT int mpeg4_set_leftvol(int vol) {
  sound_state& s = sound();
  s.volume = (s.volume & 0xFFFF0000u) + static_cast<DWORD>(vol);
  if (s.wave_out) waveOutSetVolume(s.wave_out, s.volume);
  return 0;
}
