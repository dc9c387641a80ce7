/*
 * Decodes MPEG audio frames to 16-bit PCM and sends it to the capture buffer or to a ring of
 * waveOut buffers, as the capture flag says. audio_out_init comes first, since it makes the ring
 * and the lock; audio_out_setup then takes the format from a frame, creates the decoder and, for
 * playback, opens the device. audio_out_decode passes each decoded frame to audio_out_write, which
 * picks the path. In playback the writing thread and the device's callback share ring_free, and
 * the wait on it slows the decoding to the speed of the sound.
 */
#include "audio_out.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "layer3/mpa_decoder.h"
#include "platform/kernel.h"
#include "psvideo_state.h"

namespace {

constexpr int RING_BUFFERS = 20;
constexpr int RING_BYTES = 8192;

// header.dwUser is the fill count of data, from 0 to RING_BYTES.
struct ring_buffer {
  WAVEHDR header{};
  unsigned char data[RING_BYTES];
};

struct audio_out_state {
  WAVEFORMATEX wave_format{};
  int mpa_setup = 0;
  int mpa_rate = 0, mpa_kbps = 0, mpa_frame_bytes = 0;
  std::unique_ptr<mpa_decoder, void (*)(mpa_decoder*)> decoder{nullptr, mpa_decoder_destroy};
  std::vector<int16_t> pcm_buf;
  int pcm_frame_bytes = 0;
  std::unique_ptr<ring_buffer[]> ring;
  std::atomic<int> ring_free{0};
  int ring_index = 0;
  CRITICAL_SECTION lock{};
  bool lock_made = false;
  HWAVEOUT wave_out = nullptr;
};

audio_out_state g_out;

// Called by the wave system, not by the writing thread. It only counts: calling waveOut functions
// from here can deadlock, so write_ring and audio_out_close unprepare the played buffers.
void CALLBACK wave_done(HWAVEOUT, UINT msg, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (msg != WOM_DONE) return;
  EnterCriticalSection(&g_out.lock);
  ++g_out.ring_free;
  LeaveCriticalSection(&g_out.lock);
}

void clear_fields() {
  g_out.wave_format = WAVEFORMATEX{};
  g_out.mpa_setup = 0;
  g_out.mpa_rate = g_out.mpa_kbps = g_out.mpa_frame_bytes = 0;
  g_out.decoder.reset();
  g_out.pcm_buf.clear();
  g_out.pcm_frame_bytes = 0;
}

// Gathers PCM in the current buffer and sends it when more arrives than it can hold. With 8000
// bytes gathered and 500 to write, 192 complete the buffer and 308 start the next. A buffer filled
// exactly stays until the next call, which sends it with a part of 0 bytes.
void write_ring(const uint8_t* pcm, int len) {
  while (len > 0) {
    ring_buffer& b = g_out.ring[g_out.ring_index];
    if (b.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(g_out.wave_out, &b.header, sizeof(WAVEHDR));
    const int fill = static_cast<int>(b.header.dwUser);
    if (len <= RING_BYTES - fill) {
      std::memcpy(b.data + fill, pcm, static_cast<size_t>(len));
      b.header.dwUser = static_cast<DWORD_PTR>(fill + len);
      return;
    }
    const int part = RING_BYTES - fill;
    std::memcpy(b.data + fill, pcm, static_cast<size_t>(part));
    pcm += part;
    len -= part;
    b.header.lpData = reinterpret_cast<LPSTR>(b.data);
    b.header.dwBufferLength = RING_BYTES;
    b.header.dwFlags = 0;
    waveOutPrepareHeader(g_out.wave_out, &b.header, sizeof(WAVEHDR));
    waveOutWrite(g_out.wave_out, &b.header, sizeof(WAVEHDR));
    EnterCriticalSection(&g_out.lock);
    --g_out.ring_free;
    LeaveCriticalSection(&g_out.lock);
    // The wait for a free buffer paces the decoding to the playback.
    while (g_out.ring_free < 2) Sleep(10);
    // Buffers come back in the order they were sent, so with at least two free the next one has
    // been played and can be refilled; at most 18 of the 20 are still queued here.
    g_out.ring_index = (g_out.ring_index + 1) % RING_BUFFERS;
    g_out.ring[g_out.ring_index].header.dwUser = 0;
  }
}

}  // namespace

int audio_out_init() {
  psvideo_state_rec& s = psv();
  clear_fields();
  s.mpa_out_ok = 0;
  s.mpa_out_opened = 0;
  g_out.ring.reset();
  if (!s.capture) {
    g_out.ring.reset(new (std::nothrow) ring_buffer[RING_BUFFERS]());
    if (!g_out.ring) {
      std::fputs("Memory allocation error\n", stderr);
      psvideo_error_box("内存分配错误，应用退出");
      return -1;
    }
    g_out.ring_free = RING_BUFFERS;
    g_out.ring_index = 0;
    // Initialising a critical section twice is undefined, and audio_out_init may be called again,
    // so lock_made stays set through clear_fields.
    if (!g_out.lock_made) InitializeCriticalSection(&g_out.lock);
    g_out.lock_made = true;
  }
  return 0;
}

int audio_out_setup(const uint8_t* frame, int len) {
  psvideo_state_rec& s = psv();
  if (g_out.mpa_setup != 0) return 0;
  mpa_frame_facts header{};
  if (!mpa_header_parse(frame, &header)) return -1;
  const int rate = mpa_header_samplerate(header);
  const int bit_rate = mpa_header_bitrate(header);
  const int channels = header.mode == 3 ? 1 : 2;
  g_out.wave_format.wFormatTag = WAVE_FORMAT_PCM;
  g_out.wave_format.nChannels = static_cast<WORD>(channels);
  g_out.wave_format.nSamplesPerSec = static_cast<DWORD>(rate);
  g_out.wave_format.wBitsPerSample = 16;
  g_out.wave_format.nBlockAlign = static_cast<WORD>(2 * channels);
  g_out.wave_format.nAvgBytesPerSec = static_cast<DWORD>(rate * channels * 2);
  g_out.mpa_rate = rate;
  g_out.mpa_kbps = bit_rate / 1000;
  // Frame length without padding: 128 kbps at 44100 Hz gives 128 * 144000 / 44100 = 417 bytes,
  // rounded down.
  g_out.mpa_frame_bytes = rate > 0 ? static_cast<int>(static_cast<long long>(g_out.mpa_kbps) * 144000 / rate) : 0;
  g_out.decoder.reset(mpa_decoder_create());
  if (!g_out.decoder) return 3;
  mpa_tables_init(*g_out.decoder);
  mpa_frame_facts facts{};
  // The frame handed in is whole: its own length bounds what is read.
  const int avail = len;
  if (mpa_frame_info(*g_out.decoder, frame, avail, &facts, 1)) mpa_decode_init(*g_out.decoder, frame, avail);
  g_out.pcm_frame_bytes = facts.pcm_bytes > 0 ? facts.pcm_bytes : MPA_MAX_PCM_BYTES;
  try {
    // A stereo frame of 1152 samples is 4608 bytes, so the buffer gets 4608 words or 9216 bytes;
    // audio_out_decode skips frames larger than this doubled size.
    g_out.pcm_buf.assign(static_cast<size_t>(g_out.pcm_frame_bytes), 0);  // twice the bytes in 16-bit words
  } catch (const std::bad_alloc&) { return 3; }
  if (s.capture) {
    g_out.mpa_setup = 1;
    s.audio_available = 1;
    return 0;
  }
  if (waveOutOpen(&g_out.wave_out, WAVE_MAPPER, &g_out.wave_format, reinterpret_cast<DWORD_PTR>(wave_done),
                  reinterpret_cast<DWORD_PTR>(&g_out.ring_free), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    g_out.wave_out = nullptr;
    psvideo_status(PSVIDEO_STATUS_WAVEOUT);
    s.audio_available = 0;
    return -1;
  }
  // Set only once the device is open: after a failed open it is still 0, and the next call tries
  // again instead of returning early.
  g_out.mpa_setup = 1;
  DWORD volume = 0;
  waveOutGetVolume(g_out.wave_out, &volume);
  s.saved_volume = volume;
  s.volume = volume;
  s.audio_available = 1;
  return 0;
}

void audio_out_decode(const mpa_slot_rec* slots, int count) {
  if (!g_out.decoder) return;
  g_out.mpa_setup = 2;
  for (int i = 0; i < count; ++i) {
    const mpa_slot_rec& slot = slots[i];
    mpa_frame_facts facts{};
    if (!mpa_frame_info(*g_out.decoder, slot.frame, slot.length, &facts, 1)) {
      mpa_tables_init(*g_out.decoder);
      continue;
    }
    // A frame the stream's decoder was not set up for is skipped.
    if (facts.pcm_bytes > static_cast<int>(g_out.pcm_buf.size() * 2)) continue;
    mpa_decode_request request = mpa_request_for_frame(facts, slot.frame, slot.length, g_out.pcm_buf.data());
    if (mpa_decode_frame(*g_out.decoder, &request) <= 0) {
      // The decoder starts afresh from the next frame.
      mpa_decode_init(*g_out.decoder, slot.frame, slot.length);
      continue;
    }
    if (slot.timed) {
      // The sound of this frame begins at the next byte captured.
      psvideo_state_rec& s = psv();
      // The anchor must be taken before audio_out_write, which moves capture_stored past this
      // frame's sound.
      s.audio_anchored = true;
      s.anchor_pts = slot.pts;
      s.anchor_bytes = s.capture_stored;
    }
    audio_out_write(reinterpret_cast<const uint8_t*>(g_out.pcm_buf.data()), request.pcm_bytes);
  }
}

void audio_out_capture(const uint8_t* pcm, int len) {
  psvideo_state_rec& s = psv();
  if (!s.capture || s.capture_buf.empty() || len <= 0) return;
  const int room = s.capture_cap - s.capture_fill;
  // What does not fit is dropped, and capture_stored counts only the bytes kept, so it stays in
  // step with the buffer.
  const int n = std::min(len, room);
  std::memcpy(s.capture_buf.data() + s.capture_fill, pcm, static_cast<size_t>(n));
  s.capture_fill += n;
  s.capture_stored += n;
}

int audio_out_time_ms() {
  const psvideo_state_rec& s = psv();
  const int64_t per_second =
      g_out.wave_format.nAvgBytesPerSec > 0 ? int64_t(g_out.wave_format.nAvgBytesPerSec) : s.ac3_bytes_per_second;
  if (!s.audio_anchored || per_second <= 0) return -1;
  // Timestamps tick at 90 kHz. An anchor_pts of 90000 is 1000 ms; 88200 bytes taken since the
  // anchor at 176400 bytes a second add 500, giving 1500. The difference is negative until the
  // reader reaches the anchor, hence the clamp at 0.
  const int64_t ms = s.anchor_pts / 90 + (s.capture_taken - s.anchor_bytes) * 1000 / per_second;
  return static_cast<int>(std::clamp<int64_t>(ms, 0, INT32_MAX));
}

void audio_out_write(const uint8_t* pcm, int len) {
  if (psv().capture) {
    audio_out_capture(pcm, len);
  } else if (g_out.wave_out && g_out.ring) {
    write_ring(pcm, len);
  }
}

void audio_out_close() {
  psvideo_state_rec& s = psv();
  if (!s.capture && g_out.wave_out) {
    waveOutSetVolume(g_out.wave_out, s.saved_volume);
    while (g_out.ring_free < RING_BUFFERS) Sleep(10);
    for (int i = 0; i < RING_BUFFERS; ++i)
      if (g_out.ring[i].header.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(g_out.wave_out, &g_out.ring[i].header, sizeof(WAVEHDR));
    Sleep(100);
    waveOutClose(g_out.wave_out);
    g_out.wave_out = nullptr;
  }
  // The device holds pointers into the ring while buffers are queued, so for playback the memory
  // goes only after the wait, the unpreparing and waveOutClose.
  g_out.ring.reset();
  clear_fields();
}

HWAVEOUT audio_out_handle() { return g_out.wave_out; }
