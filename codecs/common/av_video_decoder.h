// One libavcodec video decoder fed one compressed picture at a time, as the
// frame-at-a-time entry points of the decoder libraries need it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <vector>

namespace codecs {

class av_video_decoder {
public:
  av_video_decoder() = default;
  ~av_video_decoder();
  av_video_decoder(const av_video_decoder&) = delete;
  av_video_decoder& operator=(const av_video_decoder&) = delete;

  // Opens the decoder; extradata may be empty. False when it cannot open.
  bool open(AVCodecID id, const std::vector<std::uint8_t>& extradata = {});
  void close();
  bool is_open() const { return ctx_ != nullptr; }

  // Decodes one packet (copied into a padded buffer, so corrupt or
  // truncated input never reads past the caller's bytes). Returns the
  // picture that came out, or null when there is none (yet).
  const AVFrame* decode(const std::uint8_t* data, int length);
  // The next picture the decoder still holds (a decoder that reorders
  // pictures gives each some packets late), in presentation order; null
  // when none is left, and the decoder then takes packets anew.
  const AVFrame* drain();

private:
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<std::uint8_t> padded_;
  bool draining_ = false;
};

}  // namespace codecs
