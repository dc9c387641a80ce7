// Behind the front end sits libavcodec's H.263 encoder: baseline H.263 for
// the five standard sizes, and the custom picture format of H.263 version 2
// (the PLUSPTYPE header) for any other size, which baseline cannot signal.
#include "engine/h263_frontend.h"

#include "av_video_encoder.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct frontend_state {
  codecs::av_video_encoder encoder;
  std::vector<unsigned char> output;  // width x height x 3 bytes
  int fill = 0;
  int width = 0;
  int height = 0;
};
// The single encoder state these functions share: h263_init() replaces whatever was open, so two
// streams cannot be encoded side by side.
frontend_state g_h263;

constexpr int QUANTISER = 8;

}  // namespace

int h263_source_format(int width, int height) {
  struct size_code {
    int w, h, code;
  };
  static constexpr size_code codes[] = {{176, 144, 0}, {352, 288, 1}, {704, 576, 2}, {1408, 1152, 3}, {128, 96, 4}};
  for (const auto& c : codes)
    if (c.w == width && c.h == height) return c.code;
  // Any size outside the table; h263_init() then picks the version 2 encoder.
  return 99;
}

int h263_init(int width, int height) {
  g_h263.encoder.close();
  g_h263.width = width;
  g_h263.height = height;
  g_h263.output.assign(static_cast<std::size_t>(width) * height * 3, 0);
  g_h263.fill = 0;
  const AVCodecID id = h263_source_format(width, height) == 99 ? AV_CODEC_ID_H263P : AV_CODEC_ID_H263;
  const bool ok = g_h263.encoder.open(id, width, height, AVRational{25, 1}, [](AVCodecContext* c) {
    c->gop_size = 1 << 20;  // intra pictures only when asked
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // With the QSCALE flag the quality is given in lambda units, 118 per quantiser step, so 8
    // becomes 944.
    c->global_quality = FF_QP2LAMBDA * QUANTISER;
  });
  return ok ? 0 : -1;
}

void h263_put_byte(unsigned char byte) {
  // fill goes on counting past the end of output while the bytes that do not fit are dropped;
  // h263_encode() limits its copy to match.
  if (g_h263.fill < static_cast<int>(g_h263.output.size())) g_h263.output[g_h263.fill] = byte;
  ++g_h263.fill;
}

// Takes a planar 4:2:0 picture without row padding and returns the bytes put into out, 0 when
// there are none. out needs room for up to width x height x 3 bytes.
int h263_encode(const unsigned char* picture, int intra, unsigned char* out) {
  if (!picture || !out || !g_h263.encoder.is_open()) return 0;
  AVFrame* frame = g_h263.encoder.picture();
  if (!frame) return 0;
  const int w = g_h263.width, h = g_h263.height;
  // For 176x144 the first chroma plane starts at 25344 and the second at 25344 + 88 * 72 = 31680.
  const unsigned char* planes[3] = {picture, picture + w * h, picture + w * h + (w / 2) * (h / 2)};
  const int widths[3] = {w, w / 2, w / 2}, heights[3] = {h, h / 2, h / 2};
  // Copied row by row because the frame's linesize can be larger than the plane's width.
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < heights[p]; ++y)
      std::memcpy(frame->data[p] + y * frame->linesize[p], planes[p] + y * widths[p], widths[p]);
  const auto coded = std::make_unique_for_overwrite<unsigned char[]>(g_h263.output.size());
  const int n = g_h263.encoder.encode(intra != 0, coded.get(), static_cast<long long>(g_h263.output.size()));
  g_h263.fill = 0;
  // A negative n skips the loop, so fill stays 0 and nothing is copied.
  for (int i = 0; i < n; ++i) h263_put_byte(coded[i]);
  const int copied =
      g_h263.fill < static_cast<int>(g_h263.output.size()) ? g_h263.fill : static_cast<int>(g_h263.output.size());
  std::memcpy(out, g_h263.output.data(), copied);
  return copied;
}

// Frees the output buffer as well, so h263_init() must run again before the next picture.
int h263_close() {
  g_h263.encoder.close();
  g_h263.output.clear();
  g_h263.output.shrink_to_fit();
  g_h263.fill = 0;
  return 0;
}
