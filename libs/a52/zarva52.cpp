#include "zarva52.h"

#include <cstring>
#include <memory>
#include <new>

#include "a52_bitstream.h"
#include "a52_frame.h"
#include "a52_output.h"

namespace {

constexpr int PCM_BUFFER_BYTES = 140000;
constexpr int RATE_CODE_RESERVED = 3;
constexpr int RESULT_RESERVED_RATE = 99999;

// One decoder per process.
int g_play_mode = -1;
int g_return_pcm = -1;
std::unique_ptr<a52::bit_reader> g_stream;
std::unique_ptr<unsigned char[]> g_pcm;
int g_pcm_fill = 0;
int g_pcm_pos = 0;
int g_out_ready = 0;
int g_out_rate = 0;
HANDLE g_wave_handle = nullptr;
a52::frame_decoder g_decoder;
a52::output_stage g_output;

// Fixes the output rate from the first decodable frame (rate codes 0-2)
// and opens the own output when asked.
void set_up_output(int fscod) {
  static constexpr int RATES[3] = {48000, 44100, 32000};
  g_out_rate = RATES[fscod];
  if (g_play_mode == 1) g_out_rate *= 2;
  if (g_play_mode > 0) g_wave_handle = g_output.open(16, g_out_rate, 2);
}

void hand_back(unsigned char* pcm, int cap, int* pcm_len) {
  if (g_return_pcm <= 0 || g_pcm_fill <= g_pcm_pos) return;
  const int waiting = g_pcm_fill - g_pcm_pos;
  if (pcm == nullptr) return;  // nowhere to put it: it keeps waiting
  if (cap < 0) cap = 0;
  if (waiting > cap) {
    std::memcpy(pcm, g_pcm.get() + g_pcm_pos, static_cast<std::size_t>(cap));
    g_pcm_pos += cap;
    if (pcm_len) *pcm_len = cap;
  } else {
    std::memcpy(pcm, g_pcm.get() + g_pcm_pos, static_cast<std::size_t>(waiting));
    if (pcm_len) *pcm_len = waiting;
    g_pcm_fill = g_pcm_pos = 0;
  }
}

void store_block() {
  if (!g_output.commit() || g_return_pcm <= 0) return;
  std::memcpy(g_pcm.get(), g_output.piece(), a52::output_stage::PIECE_BYTES);
  g_pcm_fill = a52::output_stage::PIECE_BYTES;
}

}  // namespace

ZARV_EXPORT int WEP(int) { return 1; }

ZARV_EXPORT int ac3buf_init(int play_mode, int return_pcm) {
  g_play_mode = play_mode;
  g_return_pcm = return_pcm;
  g_stream.reset(new (std::nothrow) a52::bit_reader);
  if (!g_stream) return -1;
  g_pcm.reset(new (std::nothrow) unsigned char[PCM_BUFFER_BYTES]);
  if (!g_pcm) return -2;
  g_pcm_fill = g_pcm_pos = 0;
  g_wave_handle = nullptr;
  g_out_ready = 0;
  // A new stream starts from silence and an empty store, so nothing of
  // the previous stream reaches its first piece.
  g_decoder.reset();
  g_output.reset();
  return 0;
}

ZARV_EXPORT int ac3buf_close() {
  g_stream.reset();
  g_pcm.reset();
  g_output.close();
  g_wave_handle = nullptr;
  return 0;
}

ZARV_EXPORT int ac3buf_readdata(const unsigned char* frame, int len, unsigned char* pcm, int cap, int* pcm_len) {
  if (!g_stream || !g_pcm || frame == nullptr || len <= 0 || len > a52::bit_reader::AREA_BYTES) return -1;
  a52::bit_reader& bits = *g_stream;
  bits.load(frame, len);
  if (!g_decoder.start_frame(bits)) return -1;
  const int fscod = g_decoder.sync().fscod;
  // The reserved rate code has no hearing threshold to allocate with: such
  // a frame is never decoded, also after the rate is fixed.
  if (fscod == RATE_CODE_RESERVED) return RESULT_RESERVED_RATE;
  if (g_out_ready == 0) set_up_output(fscod);
  if (g_play_mode > 0 && g_wave_handle == nullptr) return 0;
  g_out_ready = 1;

  bool stopped = false;
  for (int blk = 0; blk < 6 && !stopped; ++blk) {
    stopped = !g_decoder.decode_block(bits, g_output.next_block());
    if (!stopped) store_block();
  }
  hand_back(pcm, cap, pcm_len);
  if (stopped) return g_decoder.guard_count();
  return g_decoder.end_frame(bits);
}

ZARV_EXPORT HANDLE ac3buf_get_handle() { return g_wave_handle; }
