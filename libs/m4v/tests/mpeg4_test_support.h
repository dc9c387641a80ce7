// Test helpers: MPEG-4 fixtures made by ffmpeg at run time, split into
// frames, decoded by our decoder and by libavcodec for comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "m4v/mpeg4dec.h"

namespace m4v_test {

struct yuv_picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> y, cb, cr;
};

// Encodes `frames` frames of a moving test picture (or of the lavfi source
// graph `source`, whose size must be width x height) as an MPEG-4
// elementary stream with the given extra ffmpeg options; empty when ffmpeg
// is missing.
std::vector<std::uint8_t> make_stream(int width, int height, int frames, const std::string& options,
                                      const std::string& source = {});
// One entry per VOP, the headers in front of it included.
std::vector<std::vector<std::uint8_t>> split_frames(const std::vector<std::uint8_t>& stream);

// libavcodec's decoder with bit-exact flags and the simple inverse DCT.
std::vector<yuv_picture> reference_decode(const std::vector<std::vector<std::uint8_t>>& frames);

// Our decoder through mpeg4dec_entry, owning its six blocks.
class decoder {
public:
  decoder(int width, int height, int format = MPEG4DEC_FORMAT_PLANAR);
  ~decoder();
  int decode(const std::vector<std::uint8_t>& frame, void* picture, int stride, mpeg4_header_rec* hdr = nullptr);
  int decode_planes(const std::vector<std::uint8_t>& frame, yuv_picture& out);
  int set_postproc(int level);

private:
  int width_, height_;
  std::vector<std::vector<std::uint8_t>> blocks_;
};

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace m4v_test
