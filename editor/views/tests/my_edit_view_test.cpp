// The range view's strip of thumbnails as a user scrolls it: at the start,
// in the middle and at the end of a clip's frames, every picture drawn has
// the time of its own frame under it. Screenshots at each place are kept.
#include "views/my_edit_view.h"

#include "app/editor_resources.h"
#include "engine/index_cache.h"
#include "project/codec_binding.h"

#include "picture/rgbimage.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// 25 frames a second for 20 s, a key frame every 25 frames, each key frame with a picture.
constexpr int FRAMES = 500, KEY_EVERY = 25;

std::string label_of(int ms) {
  if (ms < 1000) return "0秒";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f秒", ms * 0.001);
  return text;
}

class RangeViewStrip : public testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    ASSERT_GE(codec_load_zirezo(), 0);
    for (int i = 0; i < FRAMES; ++i) {
      vidx_entry_rec e{};
      e.time_ms = i * 40;
      e.frame_type = i % KEY_EVERY == 0 ? 1 : 0;
      if (e.frame_type == 1) ASSERT_TRUE(thumb_store(e, Crgbimage(192, 128, 0x2080C0 + i)));
      data.video.push_back(e);
    }
    data.select(0, FRAMES - 1);
    owner = ui_test::make_window("range_strip_owner", DefWindowProcA, WS_POPUP | WS_VISIBLE, RECT{0, 0, 620, 140});
    view = new myeditview;
    view->data = &data;
    view->content_kind = RANGE_CONTENT_VIDEO;
    view->scale_mode = RANGE_SCALE_FRAMES;
    view->embedded = 1;
    ASSERT_TRUE(
        view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 600, 120}, CWnd::FromHandle(owner), 1));
    view->SetScrollSizes(MM_TEXT, SIZE{3 * (FRAMES + 64), 40});
    // The labels' font, as every window that holds a range view gives it.
    LOGFONTA font{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = 12;
    view->label_font.CreateFontIndirect(&font);
    view->reset_edit_state();
  }
  void TearDown() override {
    if (owner != nullptr) ::DestroyWindow(owner);  // the view goes with it
    data.release_video();
    codec_free_zirezo();
  }
  range_view_data data;
  HWND owner = nullptr;
  myeditview* view = nullptr;
};

}  // namespace

TEST_F(RangeViewStrip, EveryPictureHasItsOwnFramesTimeUnderItAtEveryScrollPosition) {
  const int reach = 3 * (FRAMES + 64) - 600;
  for (const int at : {0, reach / 2 + 7, reach}) {
    view->ScrollToPosition(POINT{at, 0});
    ASSERT_TRUE(ui_test::render_to_png(owner, "range_strip_at_" + std::to_string(at) + ".png"));
    ASSERT_GE(view->thumbs.size(), 3u) << at;
    for (const auto& t : view->thumbs) {
      EXPECT_EQ(t.label, label_of(data.video[std::size_t(t.frame)].time_ms)) << "scrolled to " << at;
      EXPECT_EQ(t.x, 3 * t.frame) << "the picture lies at its frame";
    }
    if (at == 0) EXPECT_EQ(view->thumbs.front().label, "0秒") << "the first picture is the first frame's";
  }
}

TEST_F(RangeViewStrip, AStripNarrowerThanItsWindowLeavesNoBareWindowBesideIt) {
  // Twenty frames of pictures, then twenty chunks of sound, then nothing: the
  // window beside what they fill is painted in every case.
  const auto bare = [&](const char* what) {
    ASSERT_TRUE(ui_test::render_to_png(owner, std::string("range_strip_narrow_") + what + ".png"));
    RECT client{};
    view->GetClientRect(&client);
    int unpainted = 0;
    for (int x = 300; x < client.right; x += 7)
      for (int y = 2; y < client.bottom; y += 9)
        unpainted += ui_test::pixel_at(view->m_hWnd, x, y) == GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(unpainted, 0) << what;
  };
  data.release_video();
  for (int i = 0; i < 20; ++i) {
    vidx_entry_rec e{};
    e.time_ms = i * 40;
    data.video.push_back(e);
  }
  view->SetScrollSizes(MM_TEXT, SIZE{3 * (20 + 64), 40});
  bare("video");
  data.release_video();
  view->content_kind = RANGE_CONTENT_AUDIO;
  for (int i = 0; i < 20; ++i) {
    aidx_entry_rec c{};
    c.time_ms = i * 52;
    data.audio.push_back(c);
  }
  view->SetScrollSizes(MM_TEXT, SIZE{20 + 192, 40});
  bare("audio");
  data.audio.clear();
  view->Invalidate();
  bare("empty");
}

TEST_F(RangeViewStrip, TheWaveformIsDrawnOverTheSelectionAtItsOwnHeight) {
  // Sixty chunks of sound rising from quiet to loud, the middle twenty
  // selected: inside the selection each column is drawn in the selection's
  // pen at its own level, the selection's fill shows above a quiet one.
  data.release_video();
  view->content_kind = RANGE_CONTENT_AUDIO;
  constexpr int CHUNKS = 60;
  for (int i = 0; i < CHUNKS; ++i) {
    aidx_entry_rec c{};
    c.time_ms = i * 52;
    c.level_count = 40;
    c.levels_left = new std::int16_t[40]();
    c.levels_right = new std::int16_t[40]();
    c.levels_left[0] = c.levels_right[0] = std::int16_t(200 * (i + 1));
    data.audio.push_back(c);
  }
  data.select(20, 40);
  view->SetScrollSizes(MM_TEXT, SIZE{CHUNKS + 192, 40});
  ASSERT_TRUE(ui_test::render_to_png(owner, "range_strip_waveform_selected.png"));
  const int centre = view->centre, half = view->half;
  const auto column_top = [&](int i) {
    return centre - std::min(200 * (i + 1) * (half - 12) / (200 * CHUNKS), half - 1);
  };
  const COLORREF in_selection = 0xFF00FF, outside = 0x00FFFF;
  for (int i : {21, 30, 39}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ui_test::pixel_at(view->m_hWnd, i, centre - 1), in_selection) << "the column over the selection";
    EXPECT_EQ(ui_test::pixel_at(view->m_hWnd, i, column_top(i) + 2), in_selection) << "up to its level";
    EXPECT_NE(ui_test::pixel_at(view->m_hWnd, i, column_top(i) - 4), in_selection) << "and no higher";
  }
  EXPECT_EQ(ui_test::pixel_at(view->m_hWnd, 10, centre - 1), outside);
  EXPECT_EQ(ui_test::pixel_at(view->m_hWnd, 50, centre - 1), outside);
  data.release_audio();
  view->Invalidate();
}
