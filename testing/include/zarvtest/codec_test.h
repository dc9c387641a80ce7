// Shared pieces of the stand-in tests: test pictures and sound, ffprobe's
// view of a file. The common test support (zarvtest) comes with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zarvtest/files.h"
#include "zarvtest/library.h"
#include "zarvtest/tools.h"

namespace codec_test {

// A 24-bit picture (blue, green, red; rows top first, padded to 4 bytes
// when padded is set) with a gradient and a square that moves with frame.
std::vector<std::uint8_t> make_picture(int width, int height, int frame, bool padded);
// The same picture as the editor's encoder input: 32-bit Y, V, U planes.
std::vector<int> make_int_planes(int width, int height, int frame);
// Peak signal-to-noise ratio (dB) of two 24-bit pictures of equal layout.
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes);

// A sine tone, 16-bit interleaved.
std::vector<short> make_tone(int sample_rate, int channels, double seconds, double hz = 440.0);

// ffprobe's fields of one stream of a file (select "v:0", "a:0": "codec_name",
// "width", "height", "sample_rate", "channels", "nb_frames", "duration") and
// of the file ("format_name", "format_duration"). Empty when ffprobe
// refuses the file.
std::map<std::string, std::string> probe(const std::string& path, const std::string& select);

}  // namespace codec_test

namespace codec_test {

// The packets of a media file as libavformat's demuxer cuts them (of its
// first stream of that kind: 'v' or 'a').
std::vector<std::vector<std::uint8_t>> read_packets(const std::string& path, char kind);

// A minimal FLV file of video tags (codec id in the tag's low nibble);
// each element is a tag body after its first byte.
void write_flv(const std::string& path, int codec, const std::vector<std::vector<std::uint8_t>>& bodies,
               const std::vector<bool>& keys, int frame_ms);

}  // namespace codec_test

namespace codec_test {
// Seconds of sound that ffmpeg decodes from a file (its first audio
// stream); -1 when ffmpeg refuses it.
double decoded_audio_seconds(const std::string& path);
}  // namespace codec_test
