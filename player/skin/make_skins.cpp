// Writes the player's file skins 1 and 2 as the "skin" folder beside the
// program: seven 24-bit BMP files per skin, named as the player looks for
// them. Run by the build with the program's folder.
#include "skin/player_skin_art.h"

#include "controls/bmp_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(argv[1]) / "skin", error);
  for (int n = 1; n <= 2; ++n) {
    const auto names = player_skin_file_names(argv[1], n);
    for (int part = 0; part < PLAYER_SKIN_PART_COUNT; ++part) {
      const auto file = bmp_file_from_resource(player_skin_draw(player_skin_look_of(n), player_skin_part(part)).dib());
      std::ofstream out(names[part], std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", names[part].c_str());
        return 1;
      }
    }
  }
  return 0;
}
