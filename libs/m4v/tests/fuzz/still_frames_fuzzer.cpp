// Fuzz target of the engine's still-picture frames, through the exported
// rkdivx_playbuf as the player calls it. An input is a kind byte (0 motion
// JPEG, 1 PNG, 2 RLE8, taken modulo 3), the stream's width and height (16
// bits each, little-endian; above 1024 taken modulo 1024), a flag byte
// (bit 0: the display engine, else the RGB one) and the frame itself.
#include <cstdint>
#include <cstring>
#include <vector>

#include "m4v/rkdivx.h"

namespace {

constexpr int HEAD_BYTES = 6;
constexpr int MAX_SIDE = 1024;
const char* const FOURCCS[] = {"MJPG", "mpng", "mrle"};

int side(const std::uint8_t* p) {
  const int v = p[0] | p[1] << 8;
  return v > MAX_SIDE ? 1 + v % MAX_SIDE : v;
}

video_stream_rec stream_rec(const char* fourcc, int w, int h) {
  video_stream_rec r{};
  const std::uint32_t header[5] = {40, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 0x00180001u, 0};
  std::memcpy(r.bitmap_info, header, sizeof header);
  std::memcpy(r.bitmap_info + 16, fourcc, 4);
  r.width = w;
  r.height = h;
  std::memcpy(r.compressor, fourcc, 4);
  return r;
}

// A grey ramp of 256 palette entries (blue, green, red, reserved).
void give_palette() {
  static std::uint8_t palette[1024];
  for (int i = 0; i < 256; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<std::uint8_t>(i);
  rkdivx_setadddata(palette, sizeof palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < HEAD_BYTES) return 0;
  const int w = side(data + 1), h = side(data + 3);
  const video_stream_rec stream = stream_rec(FOURCCS[data[0] % 3], w, h);
  if ((data[5] & 1 ? rkdivx_init(stream) : rkdivx_initrgb(stream)) == 0) {
    give_palette();
    std::vector<std::uint8_t> out(static_cast<std::size_t>((3 * w + 3) & ~3) * h);
    int out_size = 0, out_type = 0;
    rkdivx_playbuf(data + HEAD_BYTES, static_cast<unsigned>(size - HEAD_BYTES), 1, out.data(), &out_size, w, h,
                   &out_type);
  }
  rkdivx_close();
  return 0;
}
