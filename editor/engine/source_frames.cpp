#include "engine/source_frames.h"

#include "project/codec_binding.h"
#include "project/project_tables.h"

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
  switch (codec) {
    case FLVCODEC_VP6:
      if (zarvvpdecode_binding.vpdecode_init == nullptr) return false;
      zarvvpdecode_binding.vpdecode_init();
      break;
    case FLVCODEC_H264:
      if (zarvx264decode_binding.zarv264decode_init == nullptr) return false;
      zarvx264decode_binding.zarv264decode_init(width, height);
      if (config != nullptr && config_len > 0) zarvx264decode_binding.zarv264decode_decode(config, config_len, nullptr);
      break;
    default:
      if (sh263dec_binding.sh263de_init == nullptr) return false;
      sh263dec_binding.sh263de_init();
      sh263dec_binding.sh263de_setdispmode(0);
      break;
  }
  codec_ = codec;
  width_ = width;
  height_ = height;
  out_.assign(std::size_t(3) * std::size_t(width) * std::size_t(height), 0);
  return true;
}

bool source_frame_decoder::decode(std::uint8_t* data, int size) {
  if (codec_ < 0 || data == nullptr || size <= 0) return false;
  const int capacity = int(out_.size());
  int produced = -1, w = 0, h = 0;
  switch (codec_) {
    case FLVCODEC_VP6:
      produced = zarvvpdecode_binding.vpdecode_getvideo(data, size, out_.data(), capacity);
      if (produced > 0) zarvvpdecode_binding.vpdecode_getpicsize(&w, &h);
      break;
    case FLVCODEC_H264:
      if (size <= 4) return false;
      avc_frame_lengths_to_start_codes(data, size);
      produced = zarvx264decode_binding.zarv264decode_decode(data + 4, size - 4, out_.data());
      if (produced > 0) zarvx264decode_binding.zarv264decode_getwh(&w, &h);
      break;
    default:
      produced = sh263dec_binding.sh263de_frame(data, size, out_.data(), capacity);
      if (produced > 0) {
        w = sh263dec_binding.sh263de_getwidth();
        h = sh263dec_binding.sh263de_getheight();
      }
      break;
  }
  return take_picture(produced, w, h);
}

bool source_frame_decoder::decode(std::uint8_t* data, int size, int entry) {
  // Only H.264 picture data (AVC packet type 1) waits for its picture.
  const bool reorders = codec_ == FLVCODEC_H264;
  if (reorders && data != nullptr && size > 4 && data[0] == 1) waiting_.push_back(entry);
  if (!decode(data, size)) return false;
  picture_entry_ = reorders && !waiting_.empty() ? waiting_.front() : entry;
  if (reorders && !waiting_.empty()) waiting_.pop_front();
  return true;
}

bool source_frame_decoder::drain() {
  if (codec_ != FLVCODEC_H264 || waiting_.empty()) return false;
  int w = 0, h = 0;
  const int produced = zarvx264decode_binding.zarv264decode_decode(nullptr, 0, out_.data());
  if (produced <= 0 || zarvx264decode_binding.zarv264decode_getwh(&w, &h) < 0 || !take_picture(produced, w, h)) {
    waiting_.clear();
    return false;
  }
  picture_entry_ = waiting_.front();
  waiting_.pop_front();
  return true;
}

bool source_frame_decoder::decode_key(std::uint8_t* data, int size) {
  if (codec_ != FLVCODEC_H264) return decode(data, size);
  const bool own = decode(data, size);
  // A decoder that reorders holds the key frame back: it is the first
  // picture drained. Draining to the end leaves nothing for the next one.
  auto& d = zarvx264decode_binding;
  bool drained = false;
  int w = 0, h = 0;
  while (d.zarv264decode_decode(nullptr, 0, out_.data()) > 0) {
    if (!own && !drained && d.zarv264decode_getwh(&w, &h) >= 0) drained = take_picture(3 * w * h, w, h);
  }
  return own || drained;
}

bool source_frame_decoder::take_picture(int produced, int w, int h) {
  // Only pictures of the index's size fit the buffer and the picture.
  if (produced <= 0 || w != width_ || h != height_ || produced < 3 * w * h) return false;
  if (!picture_) picture_ = std::make_unique<Crgbimage>(w, h, 0xFFFFFF);
  for (int y = 0; y < h; ++y)
    std::memcpy(picture_->row(y), out_.data() + std::size_t(y) * std::size_t(3 * w), std::size_t(3 * w));
  return true;
}

void source_frame_decoder::close() {
  if (codec_ >= 0) {
    switch (codec_) {
      case FLVCODEC_VP6:
        if (zarvvpdecode_binding.vpdecode_close) zarvvpdecode_binding.vpdecode_close();
        break;
      case FLVCODEC_H264:
        if (zarvx264decode_binding.zarv264decode_close) zarvx264decode_binding.zarv264decode_close();
        break;
      default:
        if (sh263dec_binding.sh263de_exit) sh263dec_binding.sh263de_exit();
        break;
    }
  }
  codec_ = -1;
  out_.clear();
  picture_.reset();
  waiting_.clear();
}
