// Writes a small file list (three files, one with every text field filled)
// for the file list reader's fuzz target.
#include "project/file_list_file.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  infile_rec files[3] = {};
  const char* paths[] = {"/clips/片段.flv", "/music/歌.mp3", "/clips/长.flv"};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(files[i].path, sizeof files[i].path, "%s", paths[i]);
    std::snprintf(files[i].video_index_path, sizeof files[i].video_index_path, "/dat/flv2030010203040%d.dat", i);
    std::snprintf(files[i].audio_index_path, sizeof files[i].audio_index_path, "/dat/fau2030010203040%d.dat", i);
    std::snprintf(files[i].format_name, sizeof files[i].format_name, i == 1 ? "MP3" : "FLV");
    files[i].media_kind = i == 1 ? MEDIAKIND_MP3 : mediakind_flv(FLVCODEC_H263, 2);
    files[i].width = i == 1 ? 0 : 320;
    files[i].height = i == 1 ? 0 : 240;
    files[i].frame_rate = 25;
    files[i].duration_s = 60 * i;
  }
  return file_list_write(argv[1], files, 3) ? 0 : 1;
}
