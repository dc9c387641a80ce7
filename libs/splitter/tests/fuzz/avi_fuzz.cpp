// Fuzz target of the AVI reader, fed from memory.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The input is const while fmemopen takes a writable pointer, so the stream runs over a private
  // copy.
  std::vector<std::uint8_t> copy(data, data + size);
  std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
  if (f == nullptr) return 0;
  splitter::avi_reader_rec* r = splitter::avi_reader_open_file(f, 1);
  if (r != nullptr) {
    // Each index entry must end inside the input; both terms are widened before adding, and the
    // trap turns a violation into a crash.
    for (const avi_index_entry& e : r->video_index)
      if (std::size_t(e.position) + std::size_t(e.length) > size) __builtin_trap();
    for (const avi_index_entry& e : r->audio_index)
      if (std::size_t(e.position) + std::size_t(e.length) > size) __builtin_trap();
    splitter::avi_reader_close(r);
  }
  return 0;
}
