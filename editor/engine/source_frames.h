// Decoding the frames of a source clip by its video index: the playback's
// decoder of the clip's FLV video codec (VP6, H.264 or Sorenson H.263,
// through their bound libraries) turns one entry's data into a 24-bit
// picture. The thumbnail makers (the analysis and the source windows'
// threads) use it.
//
// The picture buffer is sized from the index header's picture size (and an
// H.264 configuration's coded size), never from a fixed guess; a decoder
// that reports a different size is refused.
#pragma once

#include "engine/frame_reader.h"

#include "picture/rgbimage.h"

#include <cstdint>
#include <memory>
#include <vector>

// Rewrites an H.264 frame in the MP4 form (4-byte big-endian NAL lengths)
// into start codes (00 00 00 01), in place, when the value in bytes 4-7 is
// above 1: every length field from byte 4 on, stepping by its length + 4,
// while the whole field lies inside the frame. A length that runs past the
// frame's end ends the rewrite there.
void avc_frame_lengths_to_start_codes(std::uint8_t* data, int size);

// Largest picture side the decoders are given buffers for.
constexpr int SOURCE_FRAME_MAX_SIDE = 4096;

class source_frame_decoder {
public:
  source_frame_decoder() = default;
  source_frame_decoder(const source_frame_decoder&) = delete;
  source_frame_decoder& operator=(const source_frame_decoder&) = delete;
  ~source_frame_decoder() { close(); }

  // Starts the decoder of FLV video `codec` (4 VP6, 7 H.264, any other the
  // Sorenson H.263 decoder) for pictures of width x height (the index
  // header's); for H.264 the decoder configuration is given first. False
  // when the size is not a picture size or the codec's library is not bound.
  bool open(int codec, int width, int height, const std::uint8_t* config, int config_len);
  // Decodes one entry's data (H.264 data is rewritten in place and given
  // from byte 4 on). True when a picture came out: picture() then holds it.
  bool decode(std::uint8_t* data, int size);
  // The same for entry `entry` of a run decoded in entry order. A decoder
  // that reorders (H.264 B-pictures) gives pictures some entries late, in
  // presentation order: each one is the picture of the earliest picture
  // entry given that has none yet, which picture_entry() then names.
  bool decode(std::uint8_t* data, int size, int entry);
  // At the end of such a run: the next picture the decoder still holds,
  // named by picture_entry(). False when none is left.
  bool drain();
  int picture_entry() const { return picture_entry_; }
  // Decodes a key frame on its own and gives its own picture, also from an
  // H.264 decoder that holds pictures back for reordering (it is drained;
  // the next key frame starts afresh). True when picture() holds it.
  bool decode_key(std::uint8_t* data, int size);
  const Crgbimage& picture() const { return *picture_; }
  bool has_picture() const { return picture_ != nullptr; }
  void close();

private:
  // The picture the decoder wrote into out_ (produced bytes) into picture_.
  bool take_decoded(int produced);
  video_decoder video_;
  int width_ = 0, height_ = 0;
  picture_owners owners_;  // picture entries given whose pictures have not come
  int picture_entry_ = -1;
  std::vector<std::uint8_t> out_;  // the decoder's rows, 3 x width bytes each
  std::unique_ptr<Crgbimage> picture_;
};
