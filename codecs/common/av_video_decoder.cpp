/*
 * Turns compressed packets into pictures through one context, frame and packet that are reused
 * from call to call. open() builds them, decode() and drain() fill the frame, and close() releases
 * them. A returned picture belongs to the decoder and lasts only until the next decode(), drain(),
 * open() or close(). draining_ is set once the end-of-stream packet has been sent.
 */
#include "av_video_decoder.h"

#include "av_coder_objects.h"

#include <cstring>

namespace codecs {

av_video_decoder::~av_video_decoder() { close(); }

bool av_video_decoder::open(AVCodecID id, const std::vector<std::uint8_t>& extradata) {
  close();
  const AVCodec* codec = avcodec_find_decoder(id);
  if (!codec) return false;
  if (!av_alloc_coder_objects(codec, ctx_, frame_, packet_)) {
    close();
    return false;
  }
  // One picture in, that picture out: the callers show or store each one
  // before they hand over the next.
  ctx_->thread_count = 1;
  ctx_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (!extradata.empty()) {
    // libavcodec wants zeroed padding behind the extradata; the context owns this buffer and frees
    // it with itself.
    ctx_->extradata = static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!ctx_->extradata) {
      close();
      return false;
    }
    std::memcpy(ctx_->extradata, extradata.data(), extradata.size());
    ctx_->extradata_size = static_cast<int>(extradata.size());
  }
  if (avcodec_open2(ctx_, codec, nullptr) < 0) {
    close();
    return false;
  }
  return true;
}

void av_video_decoder::close() {
  av_free_coder_objects(ctx_, frame_, packet_);
  draining_ = false;
}

const AVFrame* av_video_decoder::drain() {
  if (!ctx_) return nullptr;
  if (!draining_) {
    // The null packet that starts draining is sent once; later calls only fetch the next picture.
    if (avcodec_send_packet(ctx_, nullptr) < 0) return nullptr;
    draining_ = true;
  }
  av_frame_unref(frame_);
  if (avcodec_receive_frame(ctx_, frame_) < 0 || frame_->width <= 0 || frame_->height <= 0) {
    avcodec_flush_buffers(ctx_);
    draining_ = false;
    return nullptr;
  }
  return frame_;
}

const AVFrame* av_video_decoder::decode(const std::uint8_t* data, int length) {
  if (!ctx_ || !data || length <= 0) return nullptr;
  if (draining_) {  // what a drain left behind goes
    avcodec_flush_buffers(ctx_);
    draining_ = false;
  }
  padded_.assign(static_cast<std::size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(padded_.data(), data, static_cast<std::size_t>(length));
  // packet_ merely borrows padded_ and holds no buffer reference, so this unref resets its fields
  // without freeing the bytes.
  av_packet_unref(packet_);
  packet_->data = padded_.data();
  packet_->size = length;
  av_frame_unref(frame_);
  if (avcodec_send_packet(ctx_, packet_) < 0) return nullptr;
  if (avcodec_receive_frame(ctx_, frame_) < 0) return nullptr;
  if (frame_->width <= 0 || frame_->height <= 0) return nullptr;
  return frame_;
}

}  // namespace codecs
