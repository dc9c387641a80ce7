// The second video's picture extraction on FLV files made by ffmpeg: the
// pictures of a part, the unit's length as their limit, the index file
// rewritten whole, and one run at a time reporting to its window.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../engine/tests/playback_fixture.h"
#include "shared/command_codes.h"
#include "zarvtest/files.h"
#include "views/source_jobs.h"
#include "videoedit/overlay_extract.h"
#include "videoedit/overlay_source.h"

using namespace playback_test;

namespace {

class OverlayExtract : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    // 25 frames a second for 4 s, a key frame every 10 frames.
    ASSERT_TRUE(make_flv("second.flv", "-c:v flv -an", 160, 120, 25, 4.0, clip));
  }
  std::vector<int> with_pictures(const std::vector<vidx_entry_rec>& entries) {
    std::vector<int> kept;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].thumb_len > 0 && entries[i].thumb != nullptr) kept.push_back(static_cast<int>(i));
    return kept;
  }
  source_file clip;
};

}  // namespace

TEST(OverlayUnitDuration, TheUnitsLengthComesFromItsSourcesEntries) {
  vidx_entry_rec e[4] = {};
  for (int i = 0; i < 4; ++i) e[i].time_ms = 100 * i;
  EXPECT_EQ(overlay_unit_duration_ms(e, 4, 1, 3), 200);
  EXPECT_EQ(overlay_unit_duration_ms(e, 4, 0, 9), 300) << "an end past the last entry counts as the last";
  EXPECT_EQ(overlay_unit_duration_ms(e, 4, 2, 2), 0);
  EXPECT_EQ(overlay_unit_duration_ms(e, 4, 5, 9), 0);
  EXPECT_EQ(overlay_unit_duration_ms(nullptr, 0, 0, 1), 0);
}

TEST_F(OverlayExtract, PicturesComeEvery300MsInsideThePartAndTheIndexKeepsThem) {
  // Part: frames 15 .. 60 (not a key frame at 15: decoding starts at 10).
  overlay_extract_job job = overlay_job_for(clip.file, 15, 60, 10000);
  ASSERT_EQ(job.codec, 2);
  // A second name of the old file: a rewrite in place would change it too.
  const std::string old_name = job.index_path + ".before";
  std::filesystem::create_hard_link(job.index_path, old_name);
  const auto before = zarvtest::read_file(old_name);
  std::vector<vidx_entry_rec> entries;
  ASSERT_EQ(overlay_extract_run(job, entries), OVERLAY_EXTRACT_DONE);
  EXPECT_EQ(zarvtest::read_file(old_name), before) << "the new index is a new file renamed over the old";
  std::filesystem::remove(old_name);
  const std::vector<int> kept = with_pictures(entries);
  // 40 ms a frame: the first picture 320 ms after the start, then every 8th frame, before frame 60.
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.front(), 23);
  for (std::size_t k = 1; k < kept.size(); ++k) EXPECT_EQ(kept[k] - kept[k - 1], 8);
  EXPECT_LT(kept.back(), 60);
  EXPECT_GE(kept.back(), 52);
  // The index file holds them, and no temporary file is left beside it.
  std::vector<vidx_entry_rec> again;
  ASSERT_TRUE(overlay_read_entries(job.index_path.c_str(), again));
  EXPECT_EQ(with_pictures(again), kept);
  const auto folder = std::filesystem::path(job.index_path).parent_path();
  for (const auto& f : std::filesystem::directory_iterator(folder))
    if (f.path().string().rfind(job.index_path, 0) == 0) EXPECT_EQ(f.path().string(), job.index_path);
  release_copies(entries);
  release_copies(again);
}

TEST_F(OverlayExtract, TheUnitsLengthEndsThePicturesOfALongerPart) {
  // The unit lasts 1 s: a part of 3 s gets pictures only in its first second.
  std::vector<vidx_entry_rec> entries;
  ASSERT_EQ(overlay_extract_run(overlay_job_for(clip.file, 0, 90, 1000), entries), OVERLAY_EXTRACT_DONE);
  const std::vector<int> kept = with_pictures(entries);
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.back(), 25);
  // A second run keeps them and makes no new ones.
  std::vector<vidx_entry_rec> second;
  ASSERT_EQ(overlay_extract_run(overlay_job_for(clip.file, 0, 90, 1000), second), OVERLAY_EXTRACT_DONE);
  EXPECT_EQ(with_pictures(second), kept);
  release_copies(entries);
  release_copies(second);
}

TEST_F(OverlayExtract, AMalformedIndexIsRefusedAndLeftAsItWas) {
  const std::string index = clip.record().video_index_path;
  auto bytes = zarvtest::read_file(index);
  ASSERT_GT(bytes.size(), 40u);
  // The entry count claims far more entries than the file holds.
  bytes[16] = 0xFF, bytes[17] = 0xFF, bytes[18] = 0xFF, bytes[19] = 0x0F;
  zarvtest::write_file(index, bytes);
  std::vector<vidx_entry_rec> entries;
  EXPECT_EQ(overlay_extract_run(overlay_job_for(clip.file, 0, 50, 10000), entries), OVERLAY_EXTRACT_FAILED);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(zarvtest::read_file(index), bytes);
}

TEST_F(OverlayExtract, OneRunAtATimeReportsItsStartAndEndAndHandsItsListOver) {
  position_window owner;
  overlay_extractor x;
  ASSERT_TRUE(x.start(overlay_job_for(clip.file, 0, 80, 10000), owner.hwnd()));
  EXPECT_FALSE(x.start(overlay_job_for(clip.file, 0, 80, 10000), owner.hwnd())) << "a second run is refused";
  x.join();
  EXPECT_FALSE(x.running());
  const auto cmds = owner.commands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0], std::make_pair(static_cast<UINT>(CMD_OVERLAY_EXTRACTING), static_cast<LPARAM>(1)));
  EXPECT_EQ(cmds[1], std::make_pair(static_cast<UINT>(CMD_OVERLAY_EXTRACTING), static_cast<LPARAM>(2)));
  EXPECT_EQ(x.result(), OVERLAY_EXTRACT_DONE);
  std::vector<vidx_entry_rec> list = x.take_entries();
  EXPECT_EQ(list.size(), clip.video.entries.size());
  EXPECT_FALSE(with_pictures(list).empty());
  EXPECT_TRUE(x.take_entries().empty()) << "the list is handed over once";
  release_copies(list);
  // After the end a new run may start.
  EXPECT_TRUE(x.start(overlay_job_for(clip.file, 0, 80, 10000), owner.hwnd()));
  x.join();
}
