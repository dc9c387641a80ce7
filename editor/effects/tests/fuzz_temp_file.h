// The fuzz targets hand each input to readers that take a path: one file
// of the process, rewritten per input and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

class fuzz_temp_file {
 public:
  explicit fuzz_temp_file(const char* suffix) : path_("/tmp/zarv-fuzz-" + std::to_string(getpid()) + suffix) {}
  ~fuzz_temp_file() { std::remove(path_.c_str()); }
  const char* write(const std::uint8_t* data, std::size_t size) {
    if (FILE* f = std::fopen(path_.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    return path_.c_str();
  }

 private:
  std::string path_;
};
