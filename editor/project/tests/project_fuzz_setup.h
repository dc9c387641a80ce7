// What the project-data fuzz targets and their seed maker share: a file
// list of one clip with its two index files, so that a project file's units
// fit it, and the seed files' names.
#pragma once

#include "project/index_files.h"
#include "project/project_tables.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace project_fuzz {

constexpr int CLIP_FRAMES = 50;
constexpr int CLIP_CHUNKS = 80;
constexpr const char* CLIP_PATH = "/clips/clip.flv";

// Index files of CLIP_FRAMES frames (every tenth a key frame with a small
// thumbnail) and CLIP_CHUNKS audio chunks, H.264 and AAC so that both
// closing configuration blocks are read.
inline bool write_index_files(const std::string& video_path, const std::string& audio_path) {
  static std::uint8_t thumb[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  static const std::uint8_t config[8] = {1, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0, 4};
  vidx_entry_rec frames[CLIP_FRAMES] = {};
  for (int i = 0; i < CLIP_FRAMES; ++i) {
    frames[i].frame_type = i % 10 == 0 ? 1 : 2;
    frames[i].offset = 13 + 100 * i;
    frames[i].length = 90;
    frames[i].time_ms = 40 * i;
    frames[i].thumb_len = i % 10 == 0 ? static_cast<std::int32_t>(sizeof thumb) : 0;
    frames[i].thumb = i % 10 == 0 ? thumb : nullptr;
  }
  aidx_entry_rec chunks[CLIP_CHUNKS] = {};
  for (int i = 0; i < CLIP_CHUNKS; ++i) {
    chunks[i].sound_format = 11;
    chunks[i].offset = 60 + 100 * i;
    chunks[i].length = 30;
    chunks[i].time_ms = 23 * i;
    chunks[i].sample_rate = 44100;
    chunks[i].channels = 2;
    chunks[i].sample_bits = 16;
  }
  std::FILE* v = std::fopen(video_path.c_str(), "wb");
  std::FILE* a = std::fopen(audio_path.c_str(), "wb");
  bool ok = v && a;
  if (ok) ok = vidx_write(v, vidx_header_rec{320, 240, 25.0, 0}, frames, CLIP_FRAMES, config, sizeof config);
  if (ok) ok = aidx_write(a, aidx_header_rec{10, 44100, 2, 16, 0}, chunks, CLIP_CHUNKS, config, 2);
  if (v) std::fclose(v);
  if (a) std::fclose(a);
  return ok;
}

// Starts the tables anew with the one clip, its index files in `folder`.
inline bool make_file_list(const std::string& folder) {
  project_tables_init();
  g_infile_count = 0;
  infile_rec f{};
  std::snprintf(f.path, sizeof f.path, "%s", CLIP_PATH);
  std::snprintf(f.video_index_path, sizeof f.video_index_path, "%s/clip_v.dat", folder.c_str());
  std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "%s/clip_a.dat", folder.c_str());
  f.frame_rate = 25.0;
  return write_index_files(f.video_index_path, f.audio_index_path) && infile_table_add(f) >= 0;
}

}  // namespace project_fuzz
