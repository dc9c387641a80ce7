// The timeline's geometry and its levels: measured on generated PCM run
// through the working list of a unit, stage by stage.
#include "audioedit/audio_timeline_model.h"

#include "engine/index_cache.h"
#include "project/codec_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(AudioTimelineGeometry, ScrollSizesRowsAndPositions) {
  audio_timeline_geometry g;
  g.zoom = 3;
  g.first_frame = 100;
  g.chunk_count = 10;
  g.effect_count = 2;
  EXPECT_EQ(g.scroll_width(), 82);
  EXPECT_EQ(g.scroll_height(), 480);
  EXPECT_EQ(g.x_of_frame(100), 4);
  EXPECT_EQ(g.x_of_frame(105), 19);
  // A marker dropped where a chunk is drawn picks that chunk, at any zoom,
  // and never one outside the unit.
  for (int offset : {0, 1, 5, 9}) {
    EXPECT_EQ(g.frame_offset_at(g.x_of_frame(100 + offset)), offset);
    EXPECT_EQ(g.frame_offset_at(g.x_of_frame(100 + offset) + 2), offset);
  }
  EXPECT_EQ(g.frame_offset_at(0), 0);
  EXPECT_EQ(g.frame_offset_at(500), 10);
  // Effect k's mouse row is [98k + 190, 98k + 286): the gap above row 0 and the edges.
  EXPECT_EQ(g.effect_row_at(189), -1);
  EXPECT_EQ(g.effect_row_at(190), 0);
  EXPECT_EQ(g.effect_row_at(285), 0);
  EXPECT_EQ(g.effect_row_at(286), -1);  // between the rows: row 1 starts at 288
  EXPECT_EQ(g.effect_row_at(288), 1);
  EXPECT_EQ(g.effect_row_at(384), -1);
}

TEST(AudioTimelineGeometry, RulerLabels) {
  EXPECT_EQ(ruler_absolute_label(900), "0秒");
  EXPECT_EQ(ruler_absolute_label(12340), "12.3");
  EXPECT_EQ(ruler_unit_label(1250, 1000), "0秒");
  EXPECT_EQ(ruler_unit_label(1300, 1000), "0.30");
  EXPECT_EQ(ruler_unit_label(3456, 1000), "2.46");
}

std::vector<std::int16_t> stereo(int frames, int left, int right) {
  std::vector<std::int16_t> pcm;
  for (int f = 0; f < frames; ++f) {
    pcm.push_back(std::int16_t(f % 2 ? left : -left));
    pcm.push_back(std::int16_t(f % 2 ? right : -right));
  }
  return pcm;
}

TEST(ChunkLevels, MeanAbsoluteAmplitudePerColumnAndChannel) {
  std::vector<std::int16_t> pcm = stereo(400, 1000, 300);
  // The second half of the chunk louder on the left: column 1 of 2 sees it only.
  for (int f = 200; f < 400; ++f) pcm[std::size_t(2 * f)] = std::int16_t(f % 2 ? 5000 : -5000);
  chunk_levels out;
  unsigned ml = 100, mr = 100;
  chunk_levels_measure(pcm.data(), int(pcm.size() * 2), 2, 22050, 2, out, ml, mr);
  ASSERT_EQ(out.count, 2);
  EXPECT_EQ(out.left, (std::vector<std::uint16_t>{1000, 5000}));
  EXPECT_EQ(out.right, (std::vector<std::uint16_t>{300, 300}));
  EXPECT_EQ(ml, 5000u);
  EXPECT_EQ(mr, 300u);
  // -32768 counts as 32768; maxima never shrink.
  std::vector<std::int16_t> loud(8, -32768);
  chunk_levels_measure(loud.data(), 16, 2, 22050, 1, out, ml, mr);
  EXPECT_EQ(out.left[0], 32768);
  chunk_levels_measure(pcm.data(), int(pcm.size() * 2), 2, 22050, 2, out, ml, mr);
  EXPECT_EQ(ml, 32768u);
}

TEST(ChunkLevels, MonoLeavesTheRightLevelsAtZero) {
  std::vector<std::int16_t> pcm(300, 700);
  chunk_levels out;
  unsigned ml = 100, mr = 100;
  chunk_levels_measure(pcm.data(), 600, 1, 8000, 3, out, ml, mr);
  EXPECT_EQ(out.left, (std::vector<std::uint16_t>{700, 700, 700}));
  EXPECT_EQ(out.right, (std::vector<std::uint16_t>{0, 0, 0}));
}

// A chunk of fewer frames than columns (a short chunk at zoom 8): one frame
// per column, nothing read past the block, the columns beyond it 0. Under
// ASan a read past the 3 frames fails the test.
TEST(ChunkLevels, AChunkShorterThanItsColumnsReadsOnlyItsFrames) {
  auto pcm = std::make_unique<std::int16_t[]>(6);
  for (int i = 0; i < 6; ++i) pcm[std::size_t(i)] = std::int16_t(100 * (i / 2 + 1));
  chunk_levels out;
  unsigned ml = 100, mr = 100;
  chunk_levels_measure(pcm.get(), 12, 2, 44100, 8, out, ml, mr);
  ASSERT_EQ(out.count, 8);
  EXPECT_EQ(out.left, (std::vector<std::uint16_t>{100, 200, 300, 0, 0, 0, 0, 0}));
  // No whole frame at all, and a rate of 0: levels all 0, no division.
  chunk_levels_measure(pcm.get(), 2, 2, 44100, 4, out, ml, mr);
  EXPECT_EQ(out.left, (std::vector<std::uint16_t>{0, 0, 0, 0}));
  chunk_levels_measure(pcm.get(), 12, 2, 0, 4, out, ml, mr);
  EXPECT_EQ(out.left, (std::vector<std::uint16_t>{0, 0, 0, 0}));
}

// Twenty chunks of a constant tone, each with its PCM as a stored payload.
class LevelBuild : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_GE(codec_load_zirezo(), 0);  // the payloads' compressor
    for (int i = 0; i < 20; ++i) {
      aidx_entry_rec e{};
      const std::vector<std::int16_t> pcm = stereo(441, 8000, 4000);
      EXPECT_TRUE(pcm_cache_store(e, reinterpret_cast<const std::uint8_t*>(pcm.data()), int(pcm.size() * 2)));
      chunks.push_back(e);
    }
  }
  void TearDown() override {
    for (aidx_entry_rec& e : chunks) pcm_cache_clear(e);
    codec_free_zirezo();
  }
  // A volume change of `db` on both channels (the parameters hold dB + 20).
  static aeffect_rec volume(std::uint32_t first, std::uint32_t end, int db) {
    aeffect_rec e{};
    e.kind = AEFFECT_VOLUME;
    e.p1 = e.p2 = db + 20;
    e.start_entry = first;
    e.end_entry = end;
    e.end_byte = int(end - first) * 441 * 4;
    return e;
  }
  audio_level_input input(std::vector<aeffect_rec>& list, int zoom = 1) {
    audio_level_input in;
    in.chunks = &chunks;
    in.effects = list.data();
    in.effect_count = int(list.size());
    in.first_frame = 50;  // absolute frames 50..69
    in.zoom = zoom;
    in.sample_rate = 44100;
    in.channels = 2;
    return in;
  }
  std::vector<aidx_entry_rec> chunks;
};

TEST_F(LevelBuild, EachStageShowsTheEffectsAboveItAndCopiesOutsideTheRange) {
  // Effect 0 halves chunks 5..9 (absolute 55..59, -6 dB); effect 1 takes
  // all of them down by 20 dB.
  std::vector<aeffect_rec> list = {volume(55, 60, -6), volume(50, 70, -20)};
  audio_level_store store;
  audio_levels_build(store, input(list), 0, 20, -1, false);
  ASSERT_EQ(store.stage_count(), 3);
  for (int c = 0; c < 20; ++c) {
    SCOPED_TRACE(c);
    const chunk_levels& base = store.stages[0][std::size_t(c)];
    const chunk_levels& one = store.stages[1][std::size_t(c)];
    ASSERT_EQ(base.count, 1);
    EXPECT_EQ(base.left[0], 8000);
    EXPECT_EQ(base.right[0], 4000);
    if (c >= 5 && c < 10) {
      EXPECT_NEAR(one.left[0], 4009, 3);
      EXPECT_NEAR(one.right[0], 2005, 3);
    } else {
      EXPECT_EQ(one.left, base.left);  // exactly the stage above
      EXPECT_EQ(one.right, base.right);
    }
    EXPECT_NEAR(store.stages[2][std::size_t(c)].left[0], one.left[0] / 10, 2);  // the stage above, -20 dB
  }
  EXPECT_EQ(store.max_left[0], 8000u);
  EXPECT_NEAR(store.max_left[2], 800, 2);
}

TEST_F(LevelBuild, ChunksWithoutSoundGetNoLevelsInAnyStage) {
  pcm_cache_clear(chunks[3]);
  pcm_cache_clear(chunks[4]);
  chunks[4].data_len = 1;  // a payload shorter than 2 bytes counts as none
  chunks[4].data = new std::uint8_t[1]{0};
  std::vector<aeffect_rec> list = {volume(50, 70, -6)};
  audio_level_store store;
  audio_levels_build(store, input(list), 0, 20, -1, false);
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(store.stages[std::size_t(s)][3].count, 0);
    EXPECT_EQ(store.stages[std::size_t(s)][4].count, 0);
    EXPECT_EQ(store.stages[std::size_t(s)][5].count, 1);
  }
}

TEST_F(LevelBuild, ARebuildFromARowKeepsTheRowsAboveAndAZoomForcesAll) {
  std::vector<aeffect_rec> list = {volume(50, 70, -6), volume(50, 70, -6)};
  audio_level_store store;
  audio_levels_build(store, input(list), 0, 20, -1, false);
  // The first row's levels marked; a rebuild from row 1 must keep them.
  store.stages[1][0].left[0] = 1;
  list[1].p1 = list[1].p2 = 26;
  audio_levels_build(store, input(list), 0, 20, 1, false);
  EXPECT_EQ(store.stages[1][0].left[0], 1);
  EXPECT_NEAR(store.stages[2][0].left[0], 8000, 20);  // -6 dB then +6 dB
  // The forced rebuild at zoom 4 gives every stage four columns.
  audio_levels_build(store, input(list, 4), 0, 20, -1, true);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(store.stages[std::size_t(s)][7].count, 4);
  EXPECT_NEAR(store.stages[1][0].left[0], 4009, 3);
}

TEST_F(LevelBuild, AFadeInRunsOnceFromItsFirstChunkAcrossTheBuild) {
  // A fade over the first two chunks of its range 52..69: the running
  // position carries from chunk to chunk, so chunk 2 starts silent, chunk 3
  // ends near full and chunk 4 is untouched.
  aeffect_rec fade{};
  fade.kind = AEFFECT_FADE_IN;
  fade.start_entry = 52;
  fade.end_entry = 70;
  fade.end_byte = 18 * 441 * 4;
  fade.p1 = 2 * 441 * 4;
  std::vector<aeffect_rec> list = {fade};
  audio_level_store store;
  audio_levels_build(store, input(list, 4), 0, 20, -1, false);
  const chunk_levels& c2 = store.stages[1][2];
  const chunk_levels& c3 = store.stages[1][3];
  EXPECT_LT(c2.left[0], 1200);
  EXPECT_LT(c2.left[0], c2.left[3]);
  EXPECT_GT(c3.left[3], 7000);
  EXPECT_EQ(store.stages[1][4].left, store.stages[0][4].left);
  EXPECT_EQ(store.stages[1][1].left, store.stages[0][1].left);
}

}  // namespace
