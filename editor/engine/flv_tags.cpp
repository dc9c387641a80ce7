#include "engine/flv_tags.h"

#include "engine/audio_sink.h"
#include "mpeg_audio_frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void put_be(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
}

// The previous tag's size, the tag type, its data size and its timestamp
// (24 bits, then the top 8 bits); the stream id stays 0.
void tag_head(unsigned char* head, int prev_tag_size, int type, int data_size, std::uint32_t time) {
  put_be(head, static_cast<std::uint32_t>(prev_tag_size), 4);
  head[4] = static_cast<unsigned char>(type);
  put_be(head + 5, static_cast<std::uint32_t>(data_size), 3);
  put_be(head + 8, time & 0xFFFFFF, 3);
  head[11] = static_cast<unsigned char>(time >> 24);
}

}  // namespace

void flv_tag_chain::video_head(unsigned char* head, int data_size, int time) const {
  std::memset(head, 0, 15);
  tag_head(head, prev_tag_size_, 9, data_size, static_cast<std::uint32_t>(time));
}

// One tag of one MP3 frame. The encoder gives two or more frames from one
// call now and then (its delay, its flush); a tag of two frames stamped
// once would make the next tag's time fall inside it.
void flv_tag_chain::put_sound_frame(std::FILE* stream, const unsigned char* data, int n, int frame_pcm_bytes,
                                    int out_rate, int out_channels) {
  std::vector<unsigned char> tag(16 + static_cast<std::size_t>(n));
  const double pcm_per_second = static_cast<double>(out_rate) * out_channels * 2;
  const auto ts =
      static_cast<std::uint32_t>(static_cast<long long>(pcm_per_second > 0 ? sound_bytes_ / pcm_per_second * 1000 : 0));
  sound_bytes_ += frame_pcm_bytes;
  const int rate_code = out_rate == 44100 ? 3 : out_rate == 22050 ? 2 : out_rate == 11025 ? 1 : 0;
  tag_head(tag.data(), prev_tag_size_, 8, n + 1, ts);
  tag[15] = static_cast<unsigned char>(0x22 + 4 * rate_code + (out_channels == 1 ? 0 : 1));
  std::memcpy(tag.data() + 16, data, n);
  if (!stream || std::fwrite(tag.data(), 1, tag.size(), stream) != tag.size()) g_output_write_error = 1;
  prev_tag_size_ = n + 12;
}

void flv_tag_chain::put_sound(std::FILE* stream, const unsigned char* data, int n, int out_rate, int out_channels) {
  // MPEG-1 frames hold 1152 samples, MPEG-2 and 2.5 frames (below 32 kHz) 576.
  const int frame_pcm_bytes = ((data[1] & 0x08) ? 1152 : 576) * std::max(out_channels, 1) * 2;
  for (int at = 0; at < n;) {
    int len = codecs::mpeg_audio_frame_length(data + at, static_cast<std::size_t>(n - at));
    // What does not parse as whole frames goes as it is, in one tag.
    if (len <= 0 || len > n - at) len = n - at;
    put_sound_frame(stream, data + at, len, frame_pcm_bytes, out_rate, out_channels);
    at += len;
  }
}
