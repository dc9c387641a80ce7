// Fuzz target: the GIF reader, streamed and preloaded, on any bytes.
#include "effects/gif_reader.h"
#include "zarvtest/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader takes a path: one file of the process, rewritten per input.
  static const zarvtest::temp_dir dir;
  const std::string file = dir.file("input.gif");
  zarvtest::write_file(file, zarvtest::bytes(data, data + size));
  const char* path = file.c_str();
  for (bool preload : {false, true}) {
    Cgifreader reader(path, preload);
    if (!reader.is_ready()) continue;
    const int frames = reader.frame_count()->frame_count;
    for (int i = 0; i <= frames && i < 64; ++i) {
      const gif_frame_rec* f = reader.next_frame();
      if (!f) break;
      // Every index is inside the frame's buffer.
      if (f->pixels.size() != static_cast<std::size_t>(f->width) * f->height) __builtin_trap();
    }
  }
  return 0;
}
