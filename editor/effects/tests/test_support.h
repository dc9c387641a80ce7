// Small helpers of the effect tests: pictures with known pixels, a private
// temporary folder, files and external tools.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/rgbimage.h"

namespace test_support {

// A picture whose pixel (x, y) has the bytes (x * 16 + y, x * 8 + y * 16, 200 - x - y).
inline Crgbimage gradient(int w, int h) {
  Crgbimage p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.pixel(x, y);
      q[0] = static_cast<BYTE>(x * 16 + y);
      q[1] = static_cast<BYTE>(x * 8 + y * 16);
      q[2] = static_cast<BYTE>(200 - x - y);
    }
  return p;
}

// The pixel value 0x00RRGGBB at (x, y).
inline std::uint32_t px(const Crgbimage& p, int x, int y) {
  const BYTE* q = p.row(y) + 3 * x;
  return q[0] | (q[1] << 8) | (q[2] << 16);
}

inline void set_px(Crgbimage& p, int x, int y, std::uint32_t v) {
  BYTE* q = p.pixel(x, y);
  q[0] = v & 0xFF;
  q[1] = (v >> 8) & 0xFF;
  q[2] = (v >> 16) & 0xFF;
}

class temp_dir {
 public:
  temp_dir() {
    char tmpl[] = "/tmp/zarv-effects-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~temp_dir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline bool tool_exists(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The standard output of a command.
inline std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace test_support
