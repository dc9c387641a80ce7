// Writes the seed caches of the cache reader's fuzz target: an empty list,
// and a list of an FLV, an MPEG program stream and an AVI as the probe
// would record them.
#include "app/file_list.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

player_file_rec seed(const char* path, const char* type_name, int type) {
  player_file_rec r{};
  std::snprintf(r.path, sizeof r.path, "%s", path);
  std::snprintf(r.type_name, sizeof r.type_name, "%s", type_name);
  r.type = r.type_copy = type;
  r.width = 352;
  r.height = 288;
  r.frame_rate = 25;
  r.sample_rate = 44100;
  r.channels = 2;
  r.seconds = 30;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  player_file_rec list[] = {seed("/media/a.flv", "FLV", 4515), seed("/media/b.mpg", "MPEG1/2 PS", 6),
                            seed("/media/c.avi", "MPEG4 AVI", 99)};
  list[2].avi_video.width = 352;
  list[2].avi_video.height = 288;
  list[2].avi_video.fps = 25;
  const bool ok = write_file_cache(folder + "/empty.dat", list, 0) && write_file_cache(folder + "/three.dat", list, 3);
  return ok ? 0 : 1;
}
