// Fuzz target: the skin picture reader on any bytes, as a file beside the
// program (the reader takes a path). Every picture it gives is whole.
#include "skin/skin_picture.h"
#include "zarvtest/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zarvtest::temp_dir dir;
  const std::string file = dir.file("skin.pic");
  zarvtest::write_file(file, zarvtest::bytes(data, data + size));
  const std::optional<skin_picture> p = skin_picture_read(file);
  if (p && (p->width <= 0 || p->height <= 0 || p->width > SKIN_PICTURE_MAX_SIDE || p->height > SKIN_PICTURE_MAX_SIDE ||
            p->pixels.size() != std::size_t(p->width) * p->height))
    __builtin_trap();
  return 0;
}
