// File records as the probe would write them, for the tests and the fuzz
// seeds: a path, a type name and a type code, with plausible figures.
#pragma once

#include "shared/player_file.h"

#include <cstdio>
#include <string>

namespace player_test {

inline player_file_rec record_of(const std::string& path, const char* type_name, int type) {
  player_file_rec r{};
  std::snprintf(r.path, sizeof r.path, "%s", path.c_str());
  std::snprintf(r.type_name, sizeof r.type_name, "%s", type_name);
  r.type = r.type_copy = type;
  r.width = 320;
  r.height = 240;
  r.frame_rate = 25.0;
  r.sample_rate = 44100.0;
  r.channels = 2;
  r.seconds = 100;
  return r;
}

// An FLV with Sorenson H.263 pictures and MP3 sound.
inline player_file_rec flv_record(const std::string& path) { return record_of(path, "FLV", 4000 + 2 * 256 + 3); }

}  // namespace player_test
