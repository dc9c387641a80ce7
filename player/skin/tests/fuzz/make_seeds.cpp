// Writes the seeds of the skin picture reader's fuzz target: one small
// picture in each format a skin file may have, made by the player's own
// picture writers.
#include "effects/octree_quantizer.h"
#include "effects/palette_bitmap.h"
#include "effects/picture_files.h"
#include "picture/rgbimage.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  Crgbimage picture(24, 12, 0x2040C0);
  for (int x = 0; x < 24; ++x) picture.pixel(x, 3)[2] = 255;
  bool ok = bmp_write_file(&picture, (folder + "/skin.bmp").c_str()) != 0;
  Cpalettebitmap bitmap;
  bitmap.create(24, 12, 24, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x) bitmap.set_pixel_colour(x, y, DWORD((x * 10) << 16 | (y * 20) << 8 | 90));
  ok = ok && bitmap.save((folder + "/skin.jpg").c_str(), PICFILE_JPEG);
  ok = ok && bitmap.save((folder + "/skin.png").c_str(), PICFILE_PNG);
  Coctreequantizer quantizer(256, 7);
  RGBQUAD palette[256] = {};
  ok = ok && quantizer.process_image(bitmap.dib());
  quantizer.set_color_table(palette);
  ok = ok && bitmap.decrease_bpp(8, false, palette, 256) && bitmap.save((folder + "/skin.gif").c_str(), PICFILE_GIF);
  return ok ? 0 : 1;
}
