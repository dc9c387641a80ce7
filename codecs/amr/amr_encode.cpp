// zarvamr_encode: AMR-NB encoder over libopencore-amrnb, all eight modes.
// 8000 Hz mono in, storage-format frames out (20 ms each).
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

#include <opencore-amrnb/interf_enc.h>

#include <type_traits>

namespace {

struct encoder_state {
  void* amr = nullptr;
  Mode mode = MR122;
  ~encoder_state() {  // a library unloaded before its close call leaves nothing behind
    if (amr) Encoder_Interface_exit(amr);
  }
};
encoder_state g_enc;

constexpr int FRAME_SAMPLES = 160;
constexpr int MAX_FRAME_BYTES = 32;

bool mode_of(int value, Mode* mode) {
  static const struct {
    int value;
    Mode mode;
  } MODES[] = {{475, MR475}, {515, MR515}, {59, MR59},   {67, MR67},
               {74, MR74},   {795, MR795}, {102, MR102}, {122, MR122}};
  for (const auto& m : MODES)
    if (m.value == value) {
      *mode = m.mode;
      return true;
    }
  return false;
}

void close_encoder() {
  if (g_enc.amr) Encoder_Interface_exit(g_enc.amr);
  g_enc.amr = nullptr;
}

}  // namespace

ZARV_EXPORT int amrbuf_init(int mode_value, void** state) {
  close_encoder();
  if (!mode_of(mode_value, &g_enc.mode)) return -1;
  g_enc.amr = Encoder_Interface_init(0);
  if (state) *state = g_enc.amr;
  return g_enc.amr ? 0 : -1;
}

// Whole 20 ms frames only; a rest shorter than a frame is not coded.
ZARV_EXPORT int amrbuf_encode(const short* pcm, int bytes, unsigned char* out, int capacity, int* frames) {
  if (frames) *frames = 0;
  if (!g_enc.amr || !pcm || !out || bytes < 0) return -1;
  int written = 0, count = 0;
  for (int at = 0; at + FRAME_SAMPLES <= bytes / 2 && written + MAX_FRAME_BYTES <= capacity; at += FRAME_SAMPLES) {
    const int n = Encoder_Interface_Encode(g_enc.amr, g_enc.mode, pcm + at, out + written, 0);
    if (n <= 0) return -1;
    written += n;
    ++count;
  }
  if (frames) *frames = count;
  return written;
}

ZARV_EXPORT int amrbuf_close() {
  close_encoder();
  return 0;
}

// The file-based entries are not used by the programs.
ZARV_EXPORT int amr_init(int mode_value) { return -1; }
ZARV_EXPORT int amr_encode(const short* pcm, int bytes, unsigned char* out, int capacity) { return -1; }
ZARV_EXPORT int amr_close() { return 0; }

static_assert(std::is_same_v<decltype(&amrbuf_init), amrbuf_init_fn>);
static_assert(std::is_same_v<decltype(&amrbuf_encode), amrbuf_encode_fn>);
static_assert(std::is_same_v<decltype(&amrbuf_close), amrbuf_close_fn>);
static_assert(std::is_same_v<decltype(&amr_init), amr_init_fn>);
static_assert(std::is_same_v<decltype(&amr_encode), amr_encode_fn>);
static_assert(std::is_same_v<decltype(&amr_close), amr_close_fn>);
