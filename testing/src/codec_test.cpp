/*
 * Makes synthetic pictures and tones for codec tests and measures what comes back from an encoder.
 * The pictures and the sound depend on nothing but their arguments, so a test can build the same
 * source again and compare it with the decoded result through the signal-to-noise ratio. Finished
 * files are examined from outside, by running ffprobe and ffmpeg and reading their standard
 * output.
 */
#include "zarvtest/codec_test.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace codec_test {

// A blue gradient across and a green one down, with a bright square that moves 4 pixels to the
// right per frame. The bytes of a pixel are blue, green, red, and the first row is the top one.
std::vector<std::uint8_t> make_picture(int width, int height, int frame, bool padded) {
  // Padding rounds the row up to a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to 16.
  // The added bytes stay zero.
  const int row = padded ? (3 * width + 3) & ~3 : 3 * width;
  std::vector<std::uint8_t> pic(static_cast<std::size_t>(row) * height, 0);
  const int square = std::max(8, width / 6);
  // The square starts again at the left before it would leave the picture: at width 64 it is 10
  // wide, so frame 14 gives 56 % 54 = 2. The lower bound of 1 keeps the divisor from being zero in
  // narrow pictures.
  const int sx = (frame * 4) % std::max(1, width - square);
  const int sy = height / 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pic[static_cast<std::size_t>(y) * row + 3 * x];
      const bool in_square = x >= sx && x < sx + square && y >= sy && y < sy + square;
      p[0] = in_square ? 40 : static_cast<std::uint8_t>(255 * x / width);
      p[1] = in_square ? 220 : static_cast<std::uint8_t>(255 * y / height);
      p[2] = in_square ? 240 : static_cast<std::uint8_t>(128);
    }
  }
  return pic;
}

// Converts the unpadded picture to 4:2:0 planes with one int per sample, in the order Y, V, U.
// Width and height must be even, as each chroma plane has a quarter of the luma samples.
std::vector<int> make_int_planes(int width, int height, int frame) {
  const std::vector<std::uint8_t> bgr = make_picture(width, height, frame, false);
  std::vector<int> planes(static_cast<std::size_t>(width) * height * 3 / 2);
  int* y_plane = planes.data();
  int* v_plane = y_plane + width * height;
  int* u_plane = v_plane + width * height / 4;
  auto pixel = [&](int x, int y) { return &bgr[(static_cast<std::size_t>(y) * width + x) * 3]; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = pixel(x, y);
      // Limited-range luma: black gives 16. p[2] is red and p[0] blue.
      y_plane[y * width + x] = static_cast<int>(16 + (65.481 * p[2] + 128.553 * p[1] + 24.966 * p[0]) / 255);
    }
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      double u = 0, v = 0;
      for (int k = 0; k < 4; ++k) {
        // `k` walks the 2 x 2 block that shares one chroma sample: k = 2 is the left pixel of the
        // lower row. The four values are averaged below.
        const std::uint8_t* p = pixel(2 * x + (k & 1), 2 * y + (k >> 1));
        u += 128 + (-37.797 * p[2] - 74.203 * p[1] + 112.0 * p[0]) / 255;
        v += 128 + (112.0 * p[2] - 93.786 * p[1] - 18.214 * p[0]) / 255;
      }
      u_plane[y * (width / 2) + x] = static_cast<int>(u / 4);
      v_plane[y * (width / 2) + x] = static_cast<int>(v / 4);
    }
  return planes;
}

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes) {
  double sum = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  // Equal buffers have no error to divide by; 99 dB stands for a perfect match.
  if (sum == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 / (sum / double(bytes)));
}

// Interleaved samples; channel c carries hz * (c + 1), so with 440 Hz the second channel has 880
// Hz and swapped or mixed channels can be told apart.
std::vector<short> make_tone(int sample_rate, int channels, double seconds, double hz) {
  const std::size_t frames = static_cast<std::size_t>(sample_rate * seconds);
  std::vector<short> pcm(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[i * channels + c] = static_cast<short>(8000 * std::sin(2 * M_PI * hz * (c + 1) * double(i) / sample_rate));
  return pcm;
}

// Maps field names to the values ffprobe prints, without their quotes. The map is empty when
// ffprobe fails.
std::map<std::string, std::string> probe(const std::string& path, const std::string& select) {
  std::map<std::string, std::string> fields;
  const std::string command = "ffprobe -v error -select_streams " + select +
                              " -show_entries stream=codec_name,width,height,sample_rate,channels,nb_frames,duration"
                              " -show_entries format=format_name,duration -of flat '" +
                              path + "' 2>/dev/null";
  const std::optional<std::string> out = zarvtest::capture_if_ok(command);
  if (!out) return fields;
  std::istringstream lines(*out);
  std::string text;
  while (std::getline(lines, text)) {
    // streams.stream.0.codec_name="h264" / format.duration="1.000000"
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto eq = text.find('=');
    if (eq == std::string::npos) continue;
    const std::string path_part = text.substr(0, eq);
    std::string value = text.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    const std::string name = path_part.substr(path_part.rfind('.') + 1);
    const bool is_format = path_part.rfind("format.", 0) == 0;
    // Stream and container both report a duration, so the container's is stored as
    // "format_duration"; format_name keeps its name, as no stream field shares it.
    fields[is_format && name != "format_name" ? "format_" + name : name] = value;
  }
  return fields;
}

}  // namespace codec_test

namespace codec_test {

// Measures the sound by decoding the first audio stream completely and counting bytes, not by the
// duration the file declares. Returns -1 when ffmpeg fails.
double decoded_audio_seconds(const std::string& path) {
  // Mono 8 kHz 16-bit: 16000 bytes a second.
  const std::string command = "ffmpeg -v error -i '" + path + "' -map 0:a:0 -f s16le -ac 1 -ar 8000 - 2>/dev/null";
  const std::optional<std::string> pcm = zarvtest::capture_if_ok(command);
  if (!pcm) return -1;
  const std::size_t total = pcm->size();
  return double(total) / 16000.0;
}

}  // namespace codec_test
