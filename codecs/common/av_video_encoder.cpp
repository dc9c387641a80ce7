/*
 * Codes pictures through one reused frame: the caller fills the planes from picture(), encode()
 * stamps and sends that frame, and receive() gathers the resulting packets into the caller's
 * buffer. open() has to succeed first; until then picture() gives null and encode() and flush()
 * give -1.
 */
#include "av_video_encoder.h"

#include "av_coder_objects.h"

#include <cstring>

namespace codecs {

av_video_encoder::~av_video_encoder() { close(); }

bool av_video_encoder::open(AVCodecID id, int width, int height, AVRational frame_rate,
                            const std::function<void(AVCodecContext*)>& setup) {
  close();
  if (width <= 0 || height <= 0) return false;
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return false;
  if (!av_alloc_coder_objects(codec, ctx_, frame_, packet_)) {
    close();
    return false;
  }
  ctx_->width = width;
  ctx_->height = height;
  ctx_->pix_fmt = AV_PIX_FMT_YUV420P;
  // The inverse of the frame rate makes one pts tick one picture: 25/1 gives 1/25 second, and
  // next_pts_ simply counts up.
  ctx_->time_base = av_inv_q(frame_rate);
  ctx_->framerate = frame_rate;
  ctx_->max_b_frames = 0;
  ctx_->thread_count = 1;
  // Runs after the defaults above, so setup may override them, and before avcodec_open2, which
  // fixes the settings.
  if (setup) setup(ctx_);
  if (avcodec_open2(ctx_, codec, nullptr) < 0) {
    close();
    return false;
  }
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = width;
  frame_->height = height;
  if (av_frame_get_buffer(frame_, 0) < 0) {
    close();
    return false;
  }
  next_pts_ = 0;
  return true;
}

void av_video_encoder::close() { av_free_coder_objects(ctx_, frame_, packet_); }

AVFrame* av_video_encoder::picture() {
  // The encoder may still hold the last picture's planes.
  if (frame_ && av_frame_make_writable(frame_) < 0) return nullptr;
  return frame_;
}

int av_video_encoder::encode(bool key, std::uint8_t* out, long long capacity) {
  if (!ctx_) return -1;
  frame_->pts = next_pts_++;
  frame_->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  // A fixed quantiser is read from each picture, not from the context: a
  // picture without one would be coded at the finest quantiser the codec
  // allows.
  if (ctx_->flags & AV_CODEC_FLAG_QSCALE) frame_->quality = ctx_->global_quality;
  if (avcodec_send_frame(ctx_, frame_) < 0) return -1;
  return receive(out, capacity);
}

int av_video_encoder::flush(std::uint8_t* out, long long capacity) {
  if (!ctx_) return -1;
  // A null frame marks the end of the stream; after it the encoder takes no more pictures until
  // open() builds a new one.
  avcodec_send_frame(ctx_, nullptr);
  return receive(out, capacity);
}

int av_video_encoder::receive(std::uint8_t* out, long long capacity) {
  long long written = 0;
  while (avcodec_receive_packet(ctx_, packet_) == 0) {
    // The check covers the running total: with capacity 1000 and 700 bytes written, a 400-byte
    // packet gives -1.
    if (written + packet_->size > capacity) {
      av_packet_unref(packet_);
      return -1;
    }
    std::memcpy(out + written, packet_->data, static_cast<std::size_t>(packet_->size));
    written += packet_->size;
    av_packet_unref(packet_);
  }
  return static_cast<int>(written);
}

}  // namespace codecs
