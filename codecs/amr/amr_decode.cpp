// zarvamr_decode: AMR-NB decoder over libopencore-amrnb. The decoder reads
// as many bytes as the frame's mode says, so frames shorter than that, or
// of a mode that does not exist, are refused before it sees them.
#include "amr_frame.h"
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

#include <opencore-amrnb/interf_dec.h>

#include <type_traits>

namespace {
struct decoder_holder {
  void* state = nullptr;
  ~decoder_holder() {  // a library unloaded before its close call leaves nothing behind
    if (state) Decoder_Interface_exit(state);
  }
};
decoder_holder g_decoder;
void*& g_amr = g_decoder.state;
constexpr int FRAME_SAMPLES = 160;
}  // namespace

ZARV_EXPORT int amrdecode_init() {
  if (g_amr) Decoder_Interface_exit(g_amr);
  g_amr = Decoder_Interface_init();
  return g_amr ? 0 : -1;
}

ZARV_EXPORT int amr_decode(const unsigned char* frame, int length, short* pcm) {
  if (!g_amr || !frame || length <= 0 || !pcm) return -1;
  const int needed = codecs::amr_frame_bytes(frame[0]);
  if (needed == 0 || length < needed) return -1;
  Decoder_Interface_Decode(g_amr, frame, pcm, 0);
  return FRAME_SAMPLES * 2;
}

ZARV_EXPORT int amrdecode_close() {
  if (g_amr) Decoder_Interface_exit(g_amr);
  g_amr = nullptr;
  return 0;
}

static_assert(std::is_same_v<decltype(&amrdecode_init), amrdecode_init_fn>);
static_assert(std::is_same_v<decltype(&amr_decode), amr_decode_fn>);
static_assert(std::is_same_v<decltype(&amrdecode_close), amrdecode_close_fn>);
