// project_data_fuzz_seeds FOLDER: writes the seeds of the project-data fuzz
// targets into FOLDER: the clip's two index files (clip_v.dat, clip_a.dat),
// a project of one unit with picture and sound effects cut from that clip
// (seed.zrj) and a settings file of every default (zarvopts.ini).
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project_fuzz_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

template <typename T>
T* records(int n) {
  return static_cast<T*>(std::calloc(static_cast<std::size_t>(n), sizeof(T)));
}

void* bytes_of(int n) {
  auto* p = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 7);
  return p;
}

// One unit of frames 5-40 with a mosaic, a text (its extra block) and a
// fade-in of the sound.
void make_unit() {
  unit_rec& u = g_unit_table[g_unit_count++];
  u = unit_rec{};
  u.width = 320;
  u.height = 240;
  u.frame_rate = 25.0;
  std::snprintf(u.source_path, sizeof u.source_path, "%s", project_fuzz::CLIP_PATH);
  u.video_start = 5;
  u.video_end = 40;
  u.audio_start = 2;
  u.audio_end = 60;
  u.unit_valid = 1;
  u.veffect_count = 2;
  u.veffects = records<veffect_rec>(2);
  u.veffects[0].kind = VEFFECT_MOSAIC;
  u.veffects[0].start_frame = 5;
  u.veffects[0].end_frame = 20;
  u.veffects[1].kind = VEFFECT_TEXT;
  u.veffects[1].start_frame = 10;
  u.veffects[1].end_frame = 40;
  u.veffects[1].extra_len = 32;
  u.veffects[1].extra = bytes_of(32);
  u.aeffect_count = 1;
  u.aeffects = records<aeffect_rec>(1);
  u.aeffects[0].kind = AEFFECT_FADE_IN;
  u.aeffects[0].p1 = 44100;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!project_fuzz::make_file_list(folder)) return 1;
  make_unit();
  if (project_write((folder + "/seed.zrj").c_str()) != PROJECT_OK) return 1;
  project_reset();
  settings_set_folder(folder.c_str());
  settings_load();
  settings_write_output_size();
  settings_write_mp3();
  settings_write_aac_amr();
  settings_write_mpeg();
  settings_write_ui_color();
  return 0;
}
