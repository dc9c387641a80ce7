// The context, picture and packet that each of our libavcodec coders holds,
// got and given back the same way by the decoder and the encoder.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecs {

// Quiets libavcodec's log (failures are results, not log lines) and
// allocates a context for codec, a frame and a packet. False when any of
// them could not be had; what was had is left for av_free_coder_objects.
bool av_alloc_coder_objects(const AVCodec* codec, AVCodecContext*& ctx, AVFrame*& frame, AVPacket*& packet);
// Gives an audio encoder's frame the buffers of one frame_size block in the
// opened context's sample format, rate and channels. False on failure.
bool av_audio_frame_buffers(AVFrame* frame, const AVCodecContext* ctx);
// Frees the three (any of them may be null) and sets them to null.
void av_free_coder_objects(AVCodecContext*& ctx, AVFrame*& frame, AVPacket*& packet);

}  // namespace codecs
