// The clip range editor's rules: positions on the strip under the three
// scales, the entry a position picks, the start and end limits, the label
// places, the parts a cut leaves, the cursor's paging, and the levels of a
// chunk range run through an audio effect (the last chunk included).
#include "views/range_view_model.h"

#include "project/codec_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Frames every 40 ms starting at 1000 ms, a key frame every tenth.
void fill_frames(range_view_data& d, int n) {
  d.release_video();
  for (int i = 0; i < n; ++i) {
    vidx_entry_rec e{};
    e.frame_type = i % 10 == 0 ? 1 : 2;
    e.time_ms = 1000 + 40 * i;
    d.video.push_back(e);
  }
}

TEST(RangeGeometry, PositionsFollowTheScale) {
  range_view_data d;
  fill_frames(d, 100);
  const range_geometry frames{&d, RANGE_CONTENT_VIDEO, RANGE_SCALE_FRAMES};
  const range_geometry five{&d, RANGE_CONTENT_VIDEO, RANGE_SCALE_5S};
  const range_geometry half{&d, RANGE_CONTENT_VIDEO, RANGE_SCALE_HALF_S};
  EXPECT_EQ(frames.x(7), 21);
  // Times are counted from the first frame's: 25 frames of 40 ms are one second.
  EXPECT_EQ(five.x(25), 50);
  EXPECT_EQ(half.x(25), 250);
  EXPECT_EQ(half.x(1), 10);
  // Scroll widths of the scale list: the largest time (4960 ms) in whole seconds.
  EXPECT_EQ(frames.scroll_width(), 3 * (100 + 64));
  EXPECT_EQ(five.scroll_width(), 4 * 50 + 242);
  EXPECT_EQ(half.scroll_width(), 4 * 250 + 442);
  EXPECT_EQ(frames.content_width(), 100 * 3 + 192);
  // The content spans the frames' times from the first (1000 ms) to the
  // last (4960 ms), not from 0 ms: no blank strip before a clip that starts later.
  EXPECT_EQ(five.content_width(), (4960 - 1000) * 50 / 1000 + 192);
  EXPECT_EQ(half.content_width(), (4960 - 1000) * 250 / 1000 + 192);
}

TEST(RangeGeometry, APositionPicksTheFrameNotBeforeItsTime) {
  range_view_data d;
  fill_frames(d, 100);
  const range_geometry frames{&d, RANGE_CONTENT_VIDEO, RANGE_SCALE_FRAMES};
  EXPECT_EQ(frames.index_at(31, -1), 10);
  const range_geometry five{&d, RANGE_CONTENT_VIDEO, RANGE_SCALE_5S};
  // 51 pixels are 1020 ms after the first frame: between frames 25 and 26, the later is taken.
  EXPECT_EQ(five.index_at(51, -1), 26);
  EXPECT_EQ(five.index_at(50, -1), 25);
  // Beyond the last frame nothing qualifies: the old value stays.
  EXPECT_EQ(five.index_at(5000, 42), 42);
  const range_geometry audio{&d, RANGE_CONTENT_AUDIO, RANGE_SCALE_FRAMES};
  EXPECT_EQ(audio.index_at(77, -1), 77);
}

TEST(RangeGeometry, StartAndEndKeepTwoPixelsApart) {
  range_view_data d;
  fill_frames(d, 100);
  d.sel_start = 10;
  d.sel_end = 20;  // x 30 .. 60
  const range_geometry g{&d, RANGE_CONTENT_VIDEO, RANGE_SCALE_FRAMES};
  EXPECT_FALSE(start_allowed(g, 58));  // exactly 2 pixels before the end: refused
  EXPECT_TRUE(start_allowed(g, 57));
  EXPECT_FALSE(end_allowed(g, 32));
  EXPECT_TRUE(end_allowed(g, 33));
  EXPECT_TRUE(near_marker(30, 34));
  EXPECT_FALSE(near_marker(30, 35));
  EXPECT_FALSE(near_marker(30, 25));
}

TEST(RangeLabels, PlacesFollowTheVisibleRange) {
  range_view_data d;
  const range_geometry g{&d, RANGE_CONTENT_VIDEO, RANGE_SCALE_FRAMES};
  struct row {
    int xs, xe;
    LABEL_PLACE place;
    int left, right;
  } const rows[] = {
      {120, 300, LABEL_WHOLE, 300 - 100, 300 + 100},  // inside [100, 500): centred on 300
      {200, 800, LABEL_START, 204, 200 + 220},
      {50, 900, LABEL_SPANNING, 300 - 100, 300 + 100},
      {20, 400, LABEL_END, 400 - 210, 400},
      {10, 90, LABEL_NONE, 0, 0},    // wholly left of the window
      {600, 700, LABEL_NONE, 0, 0},  // wholly right of it
      {20, 100, LABEL_NONE, 0, 0},   // ends on the left edge: not inside
  };
  for (const row& r : rows) {
    const label_spot s = label_place(g, LABEL_PLAIN, r.xs, r.xe, 100, 400);
    EXPECT_EQ(s.place, r.place) << r.xs << ".." << r.xe;
    if (r.place == LABEL_NONE) continue;
    EXPECT_EQ(s.left, r.left) << r.xs << ".." << r.xe;
    EXPECT_EQ(s.right, r.right) << r.xs << ".." << r.xe;
  }
  EXPECT_EQ(label_text(g, LABEL_PLAIN, LABEL_SPANNING, 1.5, 2.25), "已选择视频区域 [1.50-2.25]秒");
  const range_geometry audio{&d, RANGE_CONTENT_AUDIO, RANGE_SCALE_FRAMES};
  EXPECT_EQ(label_text(audio, LABEL_PREVIOUS, LABEL_END, 1, 2), "过去选择音频区域结束[1.00-2.00秒]");
  EXPECT_EQ(label_text(g, LABEL_NEW, LABEL_START, 0, 3), "编辑新选择区域开始[0.00-3.00秒]");
}

TEST(RangeCut, PartsOfTheRangeAroundTheCut) {
  struct row {
    int ps, pe, s, e;
    std::vector<std::pair<int, int>> parts;
  } const rows[] = {
      {10, 90, 30, 50, {{10, 30}, {50, 89}}},  // out of the middle: head and tail
      {10, 90, 30, 88, {{10, 30}}},            // up to within two entries of the end: the head
      {0, 90, 0, 40, {{40, 89}}},              // from the first entry: the tail
  };
  for (const row& r : rows) {
    std::vector<std::pair<int, int>> got;
    for (const range_part& p : range_cut_parts(r.ps, r.pe, r.s, r.e)) got.emplace_back(p.start, p.end);
    EXPECT_EQ(got, r.parts) << r.ps << ".." << r.pe << " cut " << r.s << ".." << r.e;
  }
}

TEST(RangeCursor, PagesForwardAndShowsTheEndWhenNear) {
  cursor_state c;
  // First report: drawn against the current scroll, nothing to remove.
  cursor_step s = cursor_line_step(c, 150, 3000, 400, 100);
  EXPECT_EQ(s.remove_x, -1);
  EXPECT_EQ(s.scroll_to, -1);
  EXPECT_EQ(s.draw_x, 50);
  // Past the window's last 20 pixels the view pages: the cursor comes 20 pixels from the left.
  s = cursor_line_step(c, 490, 3000, 400, 100);
  EXPECT_EQ(s.remove_x, 50);
  EXPECT_EQ(s.scroll_to, 470);
  EXPECT_EQ(s.draw_x, 20);
  // In the last half window the view shows its end and the line moves there.
  s = cursor_line_step(c, 2850, 3000, 400, 470);
  EXPECT_EQ(s.remove_x, 20);
  EXPECT_EQ(s.scroll_to, 2600);
  EXPECT_EQ(s.draw_x, 250);
  // Bar mode scrolls only for a position out of reach.
  EXPECT_EQ(cursor_bar_scroll(450, 100, 400), -1);
  EXPECT_EQ(cursor_bar_scroll(600, 100, 400), 590);
  EXPECT_EQ(cursor_bar_scroll(10, 500, 400), 0);
}

// A 1 kHz tone in chunks of 1152 stereo frames, compressed as the cache keeps it.
class EffectLevels : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_GE(codec_load_zirezo(), 0);
    for (int c = 0; c < 6; ++c) {
      std::vector<std::int16_t> pcm(2 * 1152);
      for (int f = 0; f < 1152; ++f) {
        const auto v = std::int16_t(8000 * std::sin(2 * M_PI * 1000 * (c * 1152 + f) / 44100.0));
        pcm[2 * f] = v;
        pcm[2 * f + 1] = std::int16_t(v / 2);
      }
      aidx_entry_rec e{};
      ASSERT_TRUE(pcm_cache_store(e, reinterpret_cast<std::uint8_t*>(pcm.data()), int(pcm.size() * 2)));
      entry_set_levels(e, {1, 1});
      d.audio.push_back(e);
    }
  }
  void TearDown() override { codec_free_zirezo(); }
  range_view_data d;
};

TEST_F(EffectLevels, TheWholeRangeIncludingTheLastChunkGetsNewLevels) {
  aeffect_rec volume{};
  volume.kind = 1;             // volume, the same on both channels
  volume.p1 = volume.p2 = 14;  // below the unchanged level: nothing clips
  volume.start_entry = 0;
  volume.end_entry = 6;
  volume.end_byte = 6 * 4608;
  effect_filter_state filter;
  const effect_levels levels = range_effect_levels(d.audio, volume, filter, 0, 6, 44100, 2);
  ASSERT_EQ(levels.chunks, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Computing alone changes nothing the view paints.
  EXPECT_EQ(d.audio[5].levels_left[0], 1);
  range_levels_swap_in(d.audio, levels);
  for (const aidx_entry_rec& e : d.audio) {
    EXPECT_EQ(e.level_count, 1);
    EXPECT_GT(e.levels_left[0], 100);
    // The right channel is half the left.
    EXPECT_NEAR(e.levels_right[0], e.levels_left[0] / 2, 3 + e.levels_left[0] / 50);
  }
}

TEST_F(EffectLevels, ChunksOutsideTheEffectOrWithoutPcmKeepTheirLevels) {
  pcm_cache_clear(d.audio[2]);
  aeffect_rec volume{};
  volume.kind = 1;
  volume.p1 = 50;
  volume.start_entry = 1;
  volume.end_entry = 4;
  volume.end_byte = 3 * 4608;
  effect_filter_state filter;
  const effect_levels levels = range_effect_levels(d.audio, volume, filter, 0, 99, 44100, 2);
  EXPECT_EQ(levels.chunks, (std::vector<int>{1, 3}));
  // A mono source measures no right channel.
  const effect_levels mono = range_effect_levels(d.audio, volume, filter, 0, 6, 44100, 1);
  for (const pcm_levels& l : mono.levels) EXPECT_EQ(l.right, 0);
}

}  // namespace
