// Long use of the player: one file played to its end 100 times in one
// process, as the play button plays it again and again, with the resident
// memory after 10 and after 100 playbacks (what a playback keeps shows as
// growth between the two). The sound goes to the recording sink at 16 times
// real time.
//
// Run from the build's bin folder (the engines load their libraries from
// the program's folder): bench_replay [mp3|flv|amv|mpg|avi|mp4] [playbacks, default 100] [join].
#include "shared/player_bindings.h"
#include "engine_stand_in.h"
#include "playback/engines.h"
#include "shared/player_file.h"
#include "shared/playback_state.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct kind {
  const char* name;
  const char* ffmpeg_args;
  engine_thread_proc engine;
};

const std::string SOUND = "-f lavfi -i \"sine=frequency=440:sample_rate=44100\" -t 1 ";
const std::string PICTURES = "-f lavfi -i testsrc=size=176x144:rate=10 ";

const kind KINDS[] = {
    {"mp3", "-c:a libmp3lame -b:a 128k", mp3_play_thread},
    {"flv", "-c:v flv -c:a libmp3lame -b:a 64k -f flv", flv_play_thread},
    {"amv", "-c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ar 22050 -ac 1 -block_size 2205 -strict -1 -f amv",
     mtv_amv_play_thread},
    {"mpg", "-r 25 -c:v mpeg1video -c:a mp2 -f mpeg", mpeg_play_thread},
    {"avi", "-c:v mpeg4 -c:a libmp3lame -b:a 64k -f avi", avi_play_thread},
    {"mp4", "-c:v mpeg4 -c:a aac -b:a 64k -f mp4", mp4_play_thread},
};

long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// "join": the player waits in its pumping join, which handles the window
// messages but not the window system's own queue, for the whole playback.
bool pump_in_join = false;

bool play_once(const std::string& path, engine_thread_proc engine) {
  player_file_rec rec{};
  if (probe_media_file(path.c_str(), &rec) != 0) return false;
  g_file_table[0] = rec;
  g_file_count = 1;
  g_play_index = 0;
  std::snprintf(g_play_path, sizeof g_play_path, "%s", path.c_str());
  engine_stand_in::restart_sink(16.0);
  if (engine_thread_start(engine, g_player_hwnd) != 0) return false;
  const bool ended = pump_in_join ? engine_thread_join(30000)
                                  : engine_stand_in::pump_until([] { return engine_thread_join(0); }, 30000);
  g_play_running = 0;
  engine_thread_join();
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "mp3";
  const int count = argc > 2 ? std::max(20, std::atoi(argv[2])) : 100;
  pump_in_join = argc > 3 && std::strcmp(argv[3], "join") == 0;
  const kind* k = nullptr;
  for (const kind& c : KINDS)
    if (std::strcmp(c.name, which) == 0) k = &c;
  if (k == nullptr) {
    std::puts("bench_replay mp3|flv|amv|mpg|avi|mp4 [playbacks] [join]");
    return 1;
  }
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("zarv_replay_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/a." + k->name;
  const bool video = std::strcmp(k->name, "mp3") != 0;
  const std::string cmd = "ffmpeg -nostdin -loglevel error -y " + (video ? PICTURES : std::string()) + SOUND +
                          k->ffmpeg_args + " \"" + path + "\"";
  if (std::system(cmd.c_str()) != 0 || !engine_stand_in::start(16.0)) {
    std::puts("the file could not be made or the libraries not bound");
    return 1;
  }
  long after_10 = 0;
  for (int i = 1; i <= count; ++i) {
    if (!play_once(path, k->engine)) std::printf("playback %d did not end in 30 s\n", i);
    if (i == 10) after_10 = resident_kb();
  }
  const long after_all = resident_kb();
  std::printf("%s: resident after 10 playbacks %.1f MB, after %d %.1f MB, growth %.2f MB (%.1f KB a playback)\n",
              k->name, after_10 / 1024.0, count, after_all / 1024.0, (after_all - after_10) / 1024.0,
              double(after_all - after_10) / (count - 10));
  std::filesystem::remove_all(dir);
  return 0;
}
