/*
 * Runs the ffprobe and ffmpeg command-line tools on a file and turns what they write into values a
 * test can compare. ffprobe's answer is read as key=value lines, with an absent value becoming an
 * empty string or zero. ffmpeg's answer is raw bytes, cut into whole pictures or 16-bit samples,
 * so a decode that yields nothing gives an empty vector. The two measuring functions run no tool
 * and work on buffers already in memory.
 */
#include "probe_helpers.h"

#include "zarvtest/tools.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// The first matching line wins. The "=" is part of the match, so a key never matches a longer one
// that merely begins with it.
std::string value_of(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

// A missing value and ffprobe's "N/A" both give 0, so the result cannot tell them from a real
// zero.
double number_of(const std::string& text, const std::string& key) {
  const std::string v = value_of(text, key);
  return v.empty() || v == "N/A" ? 0.0 : std::atof(v.c_str());
}

// The raw bytes a command writes to its standard output.
std::vector<unsigned char> read_all(const std::string& command) {
  const std::string out = zarvtest::capture(command);
  return {out.begin(), out.end()};
}

}  // namespace

probe_stream probe(const std::string& path, const char* kind) {
  const std::string out = zarvtest::capture(std::string("ffprobe -v error -select_streams ") + kind +
                                            ":0 -show_entries stream=codec_name,width,height,sample_rate,duration"
                                            " -show_entries format=duration -of default=nw=1 '" +
                                            path + "' 2>/dev/null");
  probe_stream s;
  s.codec = value_of(out, "codec_name");
  s.found = !s.codec.empty();
  s.width = static_cast<int>(number_of(out, "width"));
  s.height = static_cast<int>(number_of(out, "height"));
  s.sample_rate = static_cast<int>(number_of(out, "sample_rate"));
  s.duration = number_of(out, "duration");
  return s;
}

std::vector<std::vector<unsigned char>> decode_pictures(const std::string& path, int width, int height) {
  const auto data =
      read_all("ffmpeg -v error -i '" + path + "' -map 0:v:0 -vsync passthrough -f rawvideo -pix_fmt bgr24 -");
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  std::vector<std::vector<unsigned char>> pictures;
  // Without the size test a zero width or height would loop forever; an incomplete last picture is
  // dropped.
  for (std::size_t at = 0; size > 0 && at + size <= data.size(); at += size)
    pictures.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                          data.begin() + static_cast<std::ptrdiff_t>(at + size));
  return pictures;
}

std::vector<short> decode_sound(const std::string& path) {
  const auto data = read_all("ffmpeg -v error -i '" + path + "' -map 0:a:0 -ac 1 -f s16le -");
  std::vector<short> pcm(data.size() / 2);
  // Low byte first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(data[2 * i] | (data[2 * i + 1] << 8));
  return pcm;
}

double psnr(const unsigned char* a, const unsigned char* b, std::size_t bytes) {
  double sum = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  // Identical buffers would divide by zero below, so they get a fixed 99 dB.
  if (sum == 0) return 99.0;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(bytes) / sum);
}

double tone_frequency(const std::vector<short>& pcm, int rate) {
  const std::size_t from = pcm.size() / 4, to = pcm.size() * 3 / 4;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    if ((pcm[i - 1] < 0) != (pcm[i] < 0)) ++crossings;
  const double seconds = static_cast<double>(to - from) / rate;
  // A tone crosses zero twice a period: 440 crossings in half a second give 440 Hz.
  return seconds > 0 ? crossings / (2 * seconds) : 0;
}
