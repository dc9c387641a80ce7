// One libavcodec video encoder fed one YUV 4:2:0 picture at a time and
// returning the coded picture at once (no reordering, no look-ahead).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <functional>

namespace codecs {

class av_video_encoder {
public:
  av_video_encoder() = default;
  ~av_video_encoder();
  av_video_encoder(const av_video_encoder&) = delete;
  av_video_encoder& operator=(const av_video_encoder&) = delete;

  // setup fills the codec's own settings before it opens (size, frame
  // rate and pixel format are set already). False when it cannot open.
  bool open(AVCodecID id, int width, int height, AVRational frame_rate,
            const std::function<void(AVCodecContext*)>& setup);
  void close();
  bool is_open() const { return ctx_ != nullptr; }

  // The picture to fill before encode(): planes of the opened size.
  AVFrame* picture();
  // Codes picture(); key forces an intra picture. Copies the coded bytes
  // into out when they fit into capacity and returns their number; 0 when
  // nothing came out, -1 on failure or when the picture would not fit.
  int encode(bool key, std::uint8_t* out, long long capacity);
  // Drains the encoder into out (as encode), for the end of a stream.
  int flush(std::uint8_t* out, long long capacity);

private:
  int receive(std::uint8_t* out, long long capacity);

  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::int64_t next_pts_ = 0;
};

}  // namespace codecs
