// Fuzz target: an arbitrary byte stream cut into frames at every VOP start
// code, decoded in order by one 96x64 decoder with rendering into YUY2 and
// post-processing on odd inputs, and probed by the stand-alone header parser.
#include <cstdint>
#include <vector>

#include "m4v/mpeg4dec.h"
#include "mpeg4_state.h"

namespace {

constexpr int WIDTH = 96, height = 64;

struct fuzz_decoder {
  std::vector<std::vector<std::uint8_t>> blocks;
  fuzz_decoder() {
    mpeg4dec_param p{WIDTH, height, MPEG4DEC_FORMAT_YUY2, 15, {}};
    mpeg4dec_memory_needs needs{};
    mpeg4dec_entry(1, MPEG4DEC_OP_MEMORY_NEEDS, &p, &needs);
    for (int i = 0; i < 6; ++i) {
      blocks.emplace_back(needs.size[i], 0);
      p.blocks[i] = blocks.back().data();
    }
    mpeg4dec_entry(1, MPEG4DEC_OP_INIT, &p, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz_decoder dec;
  static std::vector<std::uint8_t> picture(WIDTH * height * 2);
  mpeg4dec_postproc pp{size % 2 ? 30 : 0};
  mpeg4dec_entry(1, MPEG4DEC_OP_SET_POSTPROC, &pp, nullptr);

  std::vector<std::size_t> cuts{0};
  for (std::size_t i = 4; i + 4 <= size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6) cuts.push_back(i);
  cuts.push_back(size);
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    // Frames are handed over in buffers of their own size, as a host would.
    std::vector<std::uint8_t> frame(data + cuts[k], data + cuts[k + 1]);
    mpeg4dec_frame f{picture.data(), frame.data(), static_cast<std::int32_t>(frame.size()), 1, WIDTH};
    mpeg4_header_rec out{};
    mpeg4dec_entry(1, MPEG4DEC_OP_DECODE, &f, &out);
    mpeg4_header_rec probe{};
    m4v::probe_headers(frame.data(), static_cast<int>(frame.size()), probe);
  }
  return 0;
}
