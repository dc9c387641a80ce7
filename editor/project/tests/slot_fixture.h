// Tables for the tests of the unit list, the slots and the selection: input
// files whose index files are generated (frames every frame_ms, key frames
// every tenth, audio chunks every chunk_ms with their decoded-PCM offsets),
// and slots opened on them.
#pragma once

#include "project/edit_slots.h"
#include "project/index_files.h"
#include "project/project_file.h"
#include "project/project_tables.h"

#include "platform/msgbox.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Each chunk gets this many decoded bytes, for clips and MP3 files alike, so chunk 2 runs from
// byte 9216 to byte 13824.
constexpr int CHUNK_PCM_BYTES = 4608;

class SlotTables : public ::testing::Test {
protected:
  // A fatal failure here makes the test body be skipped. The message record is cleared last, so a
  // test counts only the messages it caused itself.
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    reset_tables();
    msgbox_record::clear();
  }
  void TearDown() override { reset_tables(); }

  // The tables are globals that outlive the fixture, so they are reset both before and after a
  // test. A slot freed by unit_delete is left in state 2, so the loop writes 0 into each record
  // itself.
  static void reset_tables() {
    project_reset();
    project_tables_init();
    slot_release_all();
    for (editslot_rec& s : g_slot_table) {
      s.state = 0;
      s.in_use = 0;
      s.sound_kind = 0;
      s.mp3_path[0] = '\0';
      s.sound_rate = 0;
      s.sound_channels = 0;
    }
    // With the counts at zero the first file and the first slot get number 0 again, which
    // UnitCommands::SetUp asserts.
    g_infile_count = 0;
    g_unit_count = 0;
    g_slot_count = 0;
  }

  // A video index of `frames` frames and an audio index of `chunks` chunks.
  void write_indexes(infile_rec& f, const std::string& name, int frames, int frame_ms, int chunks, int chunk_ms) {
    // The name is part of both file names, so two files in one test need different names: opening
    // with "wb" would overwrite the earlier index.
    const std::string vidx = dir.file("flv_" + name + ".dat"), aidx = dir.file("fau_" + name + ".dat");
    std::snprintf(f.video_index_path, sizeof f.video_index_path, "%s", vidx.c_str());
    std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "%s", aidx.c_str());
    std::vector<vidx_entry_rec> video(std::size_t(frames), vidx_entry_rec{});
    for (int i = 0; i < frames; ++i) {
      video[std::size_t(i)].frame_type = i % 10 == 0 ? 1 : 2;
      video[std::size_t(i)].time_ms = i * frame_ms;
      video[std::size_t(i)].offset = 1000 + i * 100;
      video[std::size_t(i)].length = 90;
    }
    std::vector<aidx_entry_rec> audio(std::size_t(chunks), aidx_entry_rec{});
    for (int i = 0; i < chunks; ++i) {
      audio[std::size_t(i)].time_ms = i * chunk_ms;
      audio[std::size_t(i)].pcm_start = i * CHUNK_PCM_BYTES;
      audio[std::size_t(i)].pcm_end = (i + 1) * CHUNK_PCM_BYTES;
    }
    // With no frames there is no video index file and the path is left empty; add_mp3 relies on
    // this.
    if (frames > 0) {
      std::FILE* v = std::fopen(vidx.c_str(), "wb");
      // The ASSERT macros need a void function and return from this one only; the callers still go
      // on to register the file, with the test marked as failed.
      ASSERT_NE(v, nullptr);
      vidx_header_rec h{320, 240, 1000.0 / frame_ms, frames};
      ASSERT_TRUE(vidx_write(v, h, video.data(), frames, nullptr, 0));
      std::fclose(v);
    } else {
      f.video_index_path[0] = '\0';
    }
    std::FILE* a = std::fopen(aidx.c_str(), "wb");
    ASSERT_NE(a, nullptr);
    aidx_header_rec ah{2, 44100, 2, 16, chunks};
    ASSERT_TRUE(aidx_write(a, ah, audio.data(), chunks, nullptr, 0));
    std::fclose(a);
  }

  // An FLV clip of `frames` frames (H.263 and MP3 sound, 320 x 240).
  int add_flv(const std::string& name, int frames, int chunks, int frame_ms = 40, int chunk_ms = 23) {
    infile_rec f{};
    std::snprintf(f.path, sizeof f.path, "/clips/%s.flv", name.c_str());
    write_indexes(f, name, frames, frame_ms, chunks, chunk_ms);
    f.media_kind = mediakind_flv(FLVCODEC_H263, 2);
    f.width = 320;
    f.height = 240;
    f.frame_rate = 1000.0 / frame_ms;
    f.sample_rate = 44100;
    f.channels = 2;
    // Whole seconds, cut down by the integer division: 200 frames of 40 ms give 8, 30 frames give
    // 1.
    f.duration_s = frames * frame_ms / 1000;
    std::snprintf(f.format_name, sizeof f.format_name, "FLV");
    return infile_table_add(f);
  }

  // An MP3 file whose audio index holds `chunks` frames.
  int add_mp3(const std::string& name, int chunks, int chunk_ms = 26) {
    infile_rec f{};
    std::snprintf(f.path, sizeof f.path, "/music/%s.mp3", name.c_str());
    write_indexes(f, name, 0, 40, chunks, chunk_ms);
    f.media_kind = MEDIAKIND_MP3;
    f.sample_rate = 22050;
    f.channels = 1;
    std::snprintf(f.format_name, sizeof f.format_name, "MP3");
    return infile_table_add(f);
  }

  int open(int f) { return slot_open_file(f, progress); }
  // Writes the selection straight into the view with no range check, so a test can also set one
  // that a command has to refuse.
  static void select(int slot, int start, int end) {
    g_slot_windows[slot].video.view.sel_start = start;
    g_slot_windows[slot].video.view.sel_end = end;
  }
  static range_view_data& video_view(int slot) { return g_slot_windows[slot].video.view; }
  static range_view_data& audio_view(int slot) { return g_slot_windows[slot].audio.view; }

  import_progress progress;
  zarvtest::temp_dir dir;
};
