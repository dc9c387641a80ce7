// Fuzz target: one frame into one of the decoder stand-ins (the first byte
// picks which), through the entry points the programs call, into a buffer
// of exactly the size the callers give.
#include "codecs/codec_api.h"
#include "zarvtest/codec_test.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int W = 176, H = 144;

struct decoders {
  zarvtest::program_library sh263{"sh263dec"}, h263{"h263decode"}, vp6{"zarvvpdecode"}, h264{"zarvx264decode"},
      aac{"zarvaac_decode"}, amr{"zarvamr_decode"};
  decoders() {
    sh263.get<sh263de_init_fn>("sh263de_init")();
    h263.get<h263de_init_fn>("h263de_init")();
    vp6.get<vpdecode_init_fn>("vpdecode_init")();
    h264.get<zarv264decode_init_fn>("zarv264decode_init")(W, H);
    const std::uint8_t lc_44100_stereo[2] = {0x12, 0x10};
    int rate = 0, channels = 0;
    aac.get<aacdecodebuf_init_fn>("aacdecodebuf_init")(lc_44100_stereo, 2, 1000, 44100, &rate, &channels);
    amr.get<amrdecode_init_fn>("amrdecode_init")();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static decoders d;
  if (size < 1) return 0;
  const std::vector<std::uint8_t> frame(data + 1, data + size);  // exactly the frame's bytes
  const int n = static_cast<int>(frame.size());
  std::vector<std::uint8_t> out;
  switch (data[0] % 6) {
    case 0:
      out.resize(W * H * 3);
      d.sh263.get<sh263de_frame_fn>("sh263de_frame")(frame.data(), n, out.data(), int(out.size()));
      break;
    case 1:
      out.resize(((3 * W + 3) & ~3) * H);
      d.h263.get<h263de_frame_fn>("h263de_frame")(frame.data(), n, out.data(), int(out.size()));
      break;
    case 2:
      out.resize(W * H * 3);
      d.vp6.get<vpdecode_getvideo_fn>("vpdecode_getvideo")(frame.data(), n, out.data(), int(out.size()));
      break;
    case 3:
      // The picture size the stream first reported bounds every later one.
      out.resize(1920 * 1088 * 3);
      d.h264.get<zarv264decode_decode_fn>("zarv264decode_decode")(frame.data(), n, out.data());
      break;
    case 4:
      out.resize(8192);
      d.aac.get<aacbuf_decode_fn>("aacbuf_decode")(frame.data(), n, 2048, reinterpret_cast<short*>(out.data()));
      break;
    case 5:
      out.resize(320);
      d.amr.get<amr_decode_fn>("amr_decode")(frame.data(), n, reinterpret_cast<short*>(out.data()));
      break;
  }
  return 0;
}
