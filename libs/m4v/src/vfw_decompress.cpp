/*
 * Opens, queries, runs and closes video decoders behind Video for Windows style calls. ICOpen
 * picks a libavcodec codec from the FOURCC or marks the handle as uncompressed, and ICLocate adds
 * a format query to that. For a compressed stream, ICM_DECOMPRESS_BEGIN has to succeed before
 * ICDecompress, because it builds the decoder state held in the handle. Uncompressed pictures skip
 * that state and go straight through copy_rgb. ICClose releases the handle, which the caller owns.
 */
#include "vfw_decompress.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace m4v {

// What an HIC points to. codec is fixed at ICOpen; ctx, frame and packet exist from
// ICM_DECOMPRESS_BEGIN until end_decompress, and sws is made by the first decoded picture.
struct vfw_codec {
  DWORD handler = 0;
  AVCodecID codec = AV_CODEC_ID_NONE;  // NONE: uncompressed RGB
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
};

namespace {

bool uncompressed(DWORD handler) { return handler == 0 || handler == 0x20424944 /* "DIB " */ || handler == 0x20424752; }

// av_codec_get_id walks a null-terminated list of tables, hence the trailing nullptr, and gives
// AV_CODEC_ID_NONE for a tag it doesn't find.
AVCodecID codec_for(DWORD handler) {
  static const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
  return av_codec_get_id(tables, handler);
}

bool output_supported(const BITMAPINFOHEADER* out) {
  return out && ((out->biBitCount == 16 && out->biCompression == FOURCC_YUY2) ||
                 (out->biBitCount == 24 && out->biCompression == BI_RGB));
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes for 15 bytes of pixels.
int dib_row_bytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Can run on a handle that never began or has already ended: the libav free calls accept null and
// the first three clear their pointer. sws_freeContext doesn't, so sws is cleared by hand.
void end_decompress(vfw_codec& c) {
  avcodec_free_context(&c.ctx);
  av_frame_free(&c.frame);
  av_packet_free(&c.packet);
  sws_freeContext(c.sws);
  c.sws = nullptr;
}

LRESULT copy_rgb(const BITMAPINFOHEADER* in, const std::uint8_t* data, unsigned len, const BITMAPINFOHEADER* out,
                 std::uint8_t* picture) {
  const int w = in->biWidth, h = std::abs(in->biHeight);
  const int src_row = dib_row_bytes(w, 24);
  if (in->biBitCount != 24 || len < static_cast<unsigned>(src_row * h)) return ICERR_BADFORMAT;
  if (out->biBitCount == 24) {
    std::memcpy(picture, data, static_cast<std::size_t>(src_row) * h);
    return ICERR_OK;
  }
  // BGR rows bottom-up to YUY2 top-down, BT.601 studio range.
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = data + static_cast<std::ptrdiff_t>(h - 1 - y) * src_row;
    std::uint8_t* d = picture + static_cast<std::ptrdiff_t>(y) * w * 2;
    for (int x = 0; x + 1 < w; x += 2, s += 6, d += 4) {
      auto luma = [](const std::uint8_t* p) { return (66 * p[2] + 129 * p[1] + 25 * p[0] + 128) / 256 + 16; };
      // Two neighbouring pixels share one U and one V, taken from their average colour, while each
      // keeps its own Y. White gives Y = (220 * 255 + 128) / 256 + 16 = 235 and black gives 16;
      // any grey gives 128 for both chroma bytes.
      const int b = (s[0] + s[3]) / 2, g = (s[1] + s[4]) / 2, r = (s[2] + s[5]) / 2;
      d[0] = static_cast<std::uint8_t>(luma(s));
      d[1] = static_cast<std::uint8_t>((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
      d[2] = static_cast<std::uint8_t>(luma(s + 3));
      d[3] = static_cast<std::uint8_t>((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
    }
  }
  return ICERR_OK;
}

}  // namespace

HIC ICOpen(DWORD type, DWORD handler, UINT mode) {
  if (type != ICTYPE_VIDEO || mode != ICMODE_DECOMPRESS) return nullptr;
  auto* c = new vfw_codec;
  c->handler = handler;
  if (!uncompressed(handler)) {
    c->codec = codec_for(handler);
    // A tag can be known while this libavcodec build has no decoder for it, so both are checked
    // before a handle is given out.
    if (c->codec == AV_CODEC_ID_NONE || !avcodec_find_decoder(c->codec)) {
      delete c;
      return nullptr;
    }
  }
  return c;
}

HIC ICLocate(DWORD type, DWORD handler, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out, UINT mode) {
  HIC c = ICOpen(type, handler, mode);
  // A codec that refuses the format pair is closed here, so the caller gets either a handle that
  // passed the query or null.
  if (c && ICSendMessage(c, ICM_DECOMPRESS_QUERY, in, out) != ICERR_OK) {
    ICClose(c);
    return nullptr;
  }
  return c;
}

LRESULT ICSendMessage(HIC c, UINT message, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out) {
  if (!c) return ICERR_ERROR;
  switch (message) {
    case ICM_DECOMPRESS_QUERY:
      // A negative height is accepted, since it only marks row order in a bitmap header; zero is
      // refused.
      if (!in || in->biWidth <= 0 || in->biHeight == 0 || !output_supported(out)) return ICERR_BADFORMAT;
      if (c->codec == AV_CODEC_ID_NONE && in->biBitCount != 24) return ICERR_BADFORMAT;
      return ICERR_OK;
    case ICM_DECOMPRESS_BEGIN: {
      if (ICSendMessage(c, ICM_DECOMPRESS_QUERY, in, out) != ICERR_OK) return ICERR_BADFORMAT;
      if (c->codec == AV_CODEC_ID_NONE) return ICERR_OK;
      // A repeated BEGIN drops the previous decoder first, so nothing leaks and no reference
      // pictures carry over.
      end_decompress(*c);
      const AVCodec* codec = avcodec_find_decoder(c->codec);
      c->ctx = avcodec_alloc_context3(codec);
      c->frame = av_frame_alloc();
      c->packet = av_packet_alloc();
      if (!c->ctx || !c->frame || !c->packet) return ICERR_MEMORY;
      c->ctx->width = in->biWidth;
      c->ctx->height = std::abs(in->biHeight);
      c->ctx->codec_tag = in->biCompression;
      c->ctx->bits_per_coded_sample = in->biBitCount;
      // Frame threading would hold pictures back by several packets, but ICDecompress expects the
      // picture in the same call as its data.
      c->ctx->thread_count = 1;
      return avcodec_open2(c->ctx, codec, nullptr) == 0 ? ICERR_OK : ICERR_UNSUPPORTED;
    }
    case ICM_DECOMPRESS_END: end_decompress(*c); return ICERR_OK;
    default: return ICERR_UNSUPPORTED;
  }
}

LRESULT ICDecompress(HIC c, DWORD, const BITMAPINFOHEADER* in, const void* data, unsigned len,
                     const BITMAPINFOHEADER* out, void* picture) {
  if (!c || !in || !out || !picture || !data) return ICERR_ERROR;
  if (c->codec == AV_CODEC_ID_NONE)
    return copy_rgb(in, static_cast<const std::uint8_t*>(data), len, out, static_cast<std::uint8_t*>(picture));
  if (!c->ctx) return ICERR_ERROR;
  // The packet gets its own buffer because libavcodec reads past the end of the data and needs the
  // zeroed padding that av_new_packet adds.
  if (av_new_packet(c->packet, static_cast<int>(len)) < 0) return ICERR_MEMORY;
  std::memcpy(c->packet->data, data, len);
  const int sent = avcodec_send_packet(c->ctx, c->packet);
  av_packet_unref(c->packet);
  // One packet has to yield one picture: a decoder that asks for more input first also ends in
  // ICERR_ERROR.
  if (sent < 0 || avcodec_receive_frame(c->ctx, c->frame) < 0) return ICERR_ERROR;
  const int w = out->biWidth, h = std::abs(out->biHeight);
  if (c->frame->width != w || c->frame->height != h) return ICERR_BADFORMAT;
  const bool yuy2 = out->biBitCount == 16;
  // The context is reused while size and formats stay the same and rebuilt when they change.
  // Source and target sizes are equal, so only the pixel format is converted.
  c->sws = sws_getCachedContext(c->sws, w, h, static_cast<AVPixelFormat>(c->frame->format), w, h,
                                yuy2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
  if (!c->sws) return ICERR_ERROR;
  auto* dst = static_cast<std::uint8_t*>(picture);
  int stride = yuy2 ? 2 * w : dib_row_bytes(w, 24);
  std::uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
  if (!yuy2) {  // a DIB: bottom row first
    // Starting at the last row with a negative stride makes sws_scale write upwards: for 320 x 240
    // the top row lands at 239 * 960 = 229440.
    planes[0] = dst + static_cast<std::ptrdiff_t>(h - 1) * stride;
    stride = -stride;
  }
  const int strides[4] = {stride, 0, 0, 0};
  sws_scale(c->sws, c->frame->data, c->frame->linesize, 0, h, planes, strides);
  av_frame_unref(c->frame);
  return ICERR_OK;
}

LRESULT ICClose(HIC c) {
  if (!c) return ICERR_ERROR;
  end_decompress(*c);
  delete c;
  return ICERR_OK;
}

}  // namespace m4v
