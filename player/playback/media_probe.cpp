#include "player_file.h"

#include <cstdio>

int probe_media_file(const char*, player_file_rec*) { return -1; }

int file_exists(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::fclose(f);
  return 0;
}
