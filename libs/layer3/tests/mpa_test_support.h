// Fixtures of the MPEG audio decoder tests: streams made at run time with
// sox, lame, twolame and ffmpeg, split into frames, and decoded both by our
// library and by libmpg123 for comparison.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mpa_test {

// Whole frames of an MPEG audio file (ID3v2 skipped), found by their
// headers and the standard size formula. Free-format frames are not split.
std::vector<std::vector<unsigned char>> split_frames(const std::vector<unsigned char>& file);

// A frame carrying a Xing, Info or VBRI tag (which decoders skip or
// decode to silence).
bool is_tag_frame(const std::vector<unsigned char>& frame);

struct pcm_stream {
  std::vector<int16_t> samples;
  int channels = 0;
  int rate = 0;
};

// libmpg123 without gapless trimming: every audio frame, tag frames skipped.
pcm_stream reference_decode(const std::vector<unsigned char>& file);
// Our library through mp3_init / mp3_open / mp3_play, fed `batch` records
// per call; a leading Xing/Info frame's PCM is dropped like the reference does.
pcm_stream library_decode(const std::vector<std::vector<unsigned char>>& frames, int batch = 7);

// ffmpeg's decoder, its floating-point output in 16-bit units (empty when
// ffmpeg is missing or fails): the second reference, for the intensity
// stereo corners where libmpg123 departs from the standard.
std::vector<double> ffmpeg_decode(const std::vector<unsigned char>& file);

struct difference {
  double max_abs = 0;  // largest sample difference
  double rms = 0;      // root mean square of the differences
  double snr_db = 0;   // reference power over difference power
  size_t compared = 0;
};
difference compare(const pcm_stream& ours, const pcm_stream& reference);
difference compare(const pcm_stream& ours, const std::vector<double>& reference);

}  // namespace mpa_test
