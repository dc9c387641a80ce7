/*
 * Works on the caller's own pointers, taken by reference, so a freed set reads as null and can be
 * freed again.
 */
#include "av_coder_objects.h"

namespace codecs {

bool av_alloc_coder_objects(const AVCodec* codec, AVCodecContext*& ctx, AVFrame*& frame, AVPacket*& packet) {
  av_log_set_level(AV_LOG_FATAL);
  ctx = avcodec_alloc_context3(codec);
  frame = av_frame_alloc();
  packet = av_packet_alloc();
  return ctx && frame && packet;
}

bool av_audio_frame_buffers(AVFrame* frame, const AVCodecContext* ctx) {
  frame->format = ctx->sample_fmt;
  frame->nb_samples = ctx->frame_size;
  frame->sample_rate = ctx->sample_rate;
  // The layout must be in place first: av_frame_get_buffer sizes the planes from format, sample
  // count and channels.
  return av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
}

void av_free_coder_objects(AVCodecContext*& ctx, AVFrame*& frame, AVPacket*& packet) {
  avcodec_free_context(&ctx);
  av_frame_free(&frame);
  av_packet_free(&packet);
}

}  // namespace codecs
