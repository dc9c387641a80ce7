// Writes the seed caches of the cache reader's fuzz target: an empty list,
// and a list of an FLV, an MPEG program stream and an AVI as the probe
// would record them.
#include "app/file_list.h"
#include "player_records.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  player_file_rec list[] = {player_test::record_of("/media/a.flv", "FLV", 4515),
                            player_test::record_of("/media/b.mpg", "MPEG1/2 PS", 6),
                            player_test::record_of("/media/c.avi", "MPEG4 AVI", 99)};
  list[2].avi_video.width = 352;
  list[2].avi_video.height = 288;
  list[2].avi_video.fps = 25;
  const bool ok = write_file_cache(folder + "/empty.dat", list, 0) && write_file_cache(folder + "/three.dat", list, 3);
  return ok ? 0 : 1;
}
