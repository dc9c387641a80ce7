#include "engine/source_frames.h"

#include "project/media_probe_internal.h"
#include "project/project_tables.h"

#include <algorithm>
#include <cstring>

void avc_frame_lengths_to_start_codes(std::uint8_t* data, int size) {
  if (data == nullptr || size < 8) return;
  auto be32 = [&](int at) {
    return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 |
           data[at + 3];
  };
  if (be32(4) <= 1) return;
  long long at = 4;
  while (at + 4 <= size) {
    const std::uint32_t length = be32(int(at));
    data[at] = data[at + 1] = data[at + 2] = 0;
    data[at + 3] = 1;
    at += 4 + static_cast<long long>(length);
  }
}

bool source_frame_decoder::open(int codec, int width, int height, const std::uint8_t* config, int config_len) {
  close();
  if (width <= 0 || height <= 0 || width > SOURCE_FRAME_MAX_SIDE || height > SOURCE_FRAME_MAX_SIDE) return false;
  if (!video_.start(codec, config, config_len)) {
    video_.stop();
    return false;
  }
  width_ = width;
  height_ = height;
  // Room for the index's picture, and for H.264 for the coded picture the
  // parameter sets announce (the decoder is given no more).
  long long bytes = 3LL * width * height;
  if (codec == FLVCODEC_H264) bytes = std::max(bytes, h264_stream_picture_bytes(config, config_len));
  out_.assign(std::size_t(bytes), 0);
  return true;
}

bool source_frame_decoder::decode(std::uint8_t* data, int size) {
  if (video_.codec() < 0 || data == nullptr || size <= 0) return false;
  const int produced = video_.decode(data, size, out_.data(), int(out_.size()));
  return produced > 0 && take_decoded(produced);
}

bool source_frame_decoder::decode(std::uint8_t* data, int size, int entry) {
  // Only H.264 picture data (AVC packet type 1) waits for its picture.
  const bool reorders = video_.codec() == FLVCODEC_H264;
  if (reorders && data != nullptr && size > 4 && data[0] == 1) owners_.given(entry);
  if (!decode(data, size)) return false;
  picture_entry_ = reorders && !owners_.empty() ? owners_.came() : entry;
  return true;
}

bool source_frame_decoder::drain() {
  if (owners_.empty()) return false;
  const int produced = video_.drain(out_.data(), int(out_.size()));
  if (produced <= 0 || !take_decoded(produced)) {
    owners_.clear();
    return false;
  }
  picture_entry_ = owners_.came();
  return true;
}

bool source_frame_decoder::decode_key(std::uint8_t* data, int size) {
  const bool own = decode(data, size);
  // A decoder that reorders holds the key frame back: it is the first
  // picture drained. Draining to the end leaves nothing for the next one.
  bool drained = false;
  for (int produced; (produced = video_.drain(out_.data(), int(out_.size()))) > 0;)
    if (!own && !drained) drained = take_decoded(produced);
  return own || drained;
}

bool source_frame_decoder::take_decoded(int produced) {
  int w = 0, h = 0;
  // Only pictures of the index's size fit the picture.
  if (!video_.picture_size(w, h) || w != width_ || h != height_ || produced < 3 * w * h) return false;
  if (!picture_) picture_ = std::make_unique<Crgbimage>(w, h, 0xFFFFFF);
  for (int y = 0; y < h; ++y)
    std::memcpy(picture_->row(y), out_.data() + std::size_t(y) * std::size_t(3 * w), std::size_t(3 * w));
  return true;
}

void source_frame_decoder::close() {
  video_.stop();
  out_.clear();
  picture_.reset();
  owners_.clear();
}
