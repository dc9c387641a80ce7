// Fuzz target of the MTV and AMV readers, fed from memory: scan, then read
// every frame with the buffers the player passes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "amv_reader.h"
#include "mtv_reader.h"

namespace {

void fuzz_mtv(std::vector<std::uint8_t>& data) {
  std::FILE* f = fmemopen(data.data(), data.size(), "rb");
  if (f == nullptr) return;
  pmp::mtv_file m;
  // Buffers as large as the header asks for, within reason.
  if (pmp::mtv_scan(f, m) >= 0 && m.picture_bytes() < (1 << 24)) {
    std::vector<unsigned char> sound(15360), picture(std::size_t(2 * m.picture_bytes()) + 1);
    for (std::size_t k = 0; k < m.frames.size() && k < 64; ++k) {
      int len = 0;
      pmp::mtv_read_frame(f, m, int(k), sound.data(), int(sound.size()), picture.data(), &len);
    }
  }
  std::fclose(f);
}

void fuzz_amv(std::vector<std::uint8_t>& data) {
  pmp::amv_file a;
  a.file = fmemopen(data.data(), data.size(), "rb");
  if (a.file == nullptr) return;
  if (pmp::amv_scan(a) && a.picture_capacity() < (1 << 24)) {
    std::vector<unsigned char> sound(15360), picture(std::size_t(a.picture_capacity()) + 1);
    for (int k = 0; k < a.video_chunks + 2 && k < 64; ++k) {
      int len = 0;
      pmp::amv_read_chunk(a, k, sound.data(), int(sound.size()), picture.data(), &len);
    }
  }
  std::fclose(a.file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> copy(data, data + size);
  fuzz_mtv(copy);
  fuzz_amv(copy);
  return 0;
}
