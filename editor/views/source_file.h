// A media file opened for reading the entries of its index: every entry's
// byte range is tested against the file's size before it is read.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct source_file {
  struct closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, closer> file;
  long long size = 0;

  explicit source_file(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {
    struct stat st {};
    if (file && fstat(fileno(file.get()), &st) == 0) size = st.st_size;
  }
  explicit operator bool() const { return file != nullptr; }
  // The bytes of one entry; false when they lie outside the file or cannot be read.
  bool read(std::int32_t offset, std::int32_t length, std::vector<std::uint8_t>& out) const {
    if (offset < 0 || length <= 0 || static_cast<long long>(offset) + length > size) return false;
    out.resize(std::size_t(length));
    return std::fseek(file.get(), offset, SEEK_SET) == 0 &&
           std::fread(out.data(), 1, out.size(), file.get()) == out.size();
  }
};
