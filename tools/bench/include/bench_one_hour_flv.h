// The one-hour FLV that the editor's benchmarks share: Sorenson H.263 at
// 640 x 360 and 25 frames a second, a key frame every 10 s, 44.1 kHz stereo
// MP3 at 64 kbit/s. Made by ffmpeg on the first run and kept at `path`.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline constexpr const char* BENCH_ONE_HOUR_FLV = "/tmp/zarv-bench-source-thumbs-1h.flv";

// The path, or "" when ffmpeg could not make it.
inline std::string bench_one_hour_flv(const std::string& path) {
  if (std::filesystem::exists(path)) return path;
  std::printf("making %s (a few minutes)...\n", path.c_str());
  const std::string cmd =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine=sample_rate=44100 "
      "-t 3600 -c:v flv -g 250 -q:v 8 -c:a libmp3lame -ar 44100 -ac 2 -b:a 64k -f flv '" +
      path + ".part' && mv '" + path + ".part' '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? path : std::string();
}
