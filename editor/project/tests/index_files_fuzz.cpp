// Fuzz target of the index file readers: any bytes read as a video index
// (with its configuration block every other time) and as an audio index.
// A count or length beyond the file is refused before anything is sized
// from it.
#include "project/index_files.h"
#include "zarvtest/files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zarvtest::temp_dir dir;
  const std::string path = dir.file("input.dat");
  zarvtest::write_file(path, zarvtest::bytes(data, data + size));
  {
    vidx_file video;
    vidx_read(path.c_str(), size % 2 == 1, video);
  }
  aidx_file audio;
  aidx_read(path.c_str(), audio);
  return 0;
}
