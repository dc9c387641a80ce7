// The slider's own drawing, the same in every copy of the library: the
// channel (its colour while disabled, the notch lines) and the thumb (its
// shades in both orientations, the grip only while enabled).
#include "controls/skin_colour.h"
#include "controls/skin_slider.h"
#include "stage_drawing.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr COLORREF THUMB = 0xC08040;
constexpr COLORREF CHANNEL = 0x30A0C0;

struct thumb_shades {
  COLORREF t, t1, t2, t3, t4;
};
thumb_shades shades_of(COLORREF t) {
  const COLORREF t1 = colour_lighten_keep(t, 51), t3 = colour_darken_keep(t, 51);
  return {t, t1, colour_lighten_keep(t1, 51), t3, colour_darken_keep(t3, 51)};
}

class SliderDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    host_ = ui_test::make_window("ZarvSliderTestHost", DefWindowProcA, WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    slider_.reset();
    DestroyWindow(host_);
  }
  // A fresh slider of `style` (horizontal unless TBS_VERT), range 0 .. 100.
  Cprobeslider& make(DWORD style) {
    slider_ = std::make_unique<Cprobeslider>();
    const bool vertical = (style & TBS_VERT) != 0;
    const RECT at = vertical ? RECT{20, 20, 48, 220} : RECT{20, 20, 220, 48};
    EXPECT_TRUE(slider_->Create(style | WS_CHILD | WS_VISIBLE, at, CWnd::FromHandle(host_), 3001));
    slider_->SetRange(0, 100);
    slider_->set_thumb_colour(THUMB);
    slider_->set_channel_colour(CHANNEL);
    ui_test::pump();
    return *slider_;
  }

private:
  HWND host_ = nullptr;
  std::unique_ptr<Cprobeslider> slider_;
};

TEST_F(SliderDrawing, DisabledChannelTakesTheFaceColour) {
  for (const bool enabled : {true, false}) {
    Cprobeslider& s = make(TBS_NOTICKS);
    s.notch_style = 1;  // no lines across this narrow channel
    s.EnableWindow(enabled);
    Cmemorysurface surface(200, 160, 0xFFFFFF);
    EXPECT_EQ(s.stage(surface.dc(), TBCD_CHANNEL, RECT{10, 40, 110, 52}), CDRF_SKIPDEFAULT);
    EXPECT_EQ(surface.at(30, 46), enabled ? CHANNEL : GetSysColor(COLOR_BTNFACE)) << enabled;
  }
}

// Six lines across the channel at top + k x (height / 7) of its grown
// rectangle: the channel rectangle 40 .. 140 of a ranged slider loses 2 at
// top and bottom and grows 1 at the top, so 41 .. 138 and a step of 13.
TEST_F(SliderDrawing, SixNotchLinesAcrossTheChannel) {
  Cprobeslider& s = make(TBS_NOTICKS);
  Cmemorysurface surface(200, 160, 0xFFFFFF);
  s.stage(surface.dc(), TBCD_CHANNEL, RECT{10, 40, 40, 140});
  const COLORREF h = GetSysColor(COLOR_BTNHIGHLIGHT);
  std::string rows;
  for (int y = 43; y <= 136; ++y)
    if (surface.at(22, y) == h) rows += std::to_string(y) + " ";
  EXPECT_EQ(rows, "54 67 80 93 106 119 ");
  for (int x = 9; x <= 40; x += 31) EXPECT_EQ(surface.at(x, 119), h) << "the lines run from edge to edge, " << x;
}

struct thumb_case {
  const char* name;
  DWORD style;
  RECT rc;
};

void PrintTo(const thumb_case& c, std::ostream* os) { *os << c.name; }

// Counts of each shade over the thumb rectangle.
struct shade_count {
  int t1 = 0, t2 = 0, t3 = 0, t4 = 0, other_than_fill_inside = 0;
};
shade_count count_shades(const Cmemorysurface& surface, const RECT& r, const thumb_shades& s) {
  shade_count n;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF p = surface.at(x, y);
      n.t1 += p == s.t1, n.t2 += p == s.t2, n.t3 += p == s.t3, n.t4 += p == s.t4;
      const bool inside = x >= r.left + 2 && x < r.right - 2 && y >= r.top + 2 && y < r.bottom - 2;
      n.other_than_fill_inside += inside && p != s.t;
    }
  return n;
}

class BoxThumb : public SliderDrawing, public ::testing::WithParamInterface<thumb_case> {};

// A box thumb, standing or lying: a raised edge inside the outline whose
// corners are t2 (top left), t4 (bottom right) and the fill; its grip only
// while the slider is enabled.
TEST_P(BoxThumb, CornersAndGripOnlyWhileEnabled) {
  const thumb_case& c = GetParam();
  const thumb_shades sh = shades_of(THUMB);
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    Cprobeslider& s = make(c.style);
    s.EnableWindow(enabled);
    Cmemorysurface surface(200, 160, 0xFFFFFF);
    EXPECT_EQ(s.stage(surface.dc(), TBCD_THUMB, c.rc), CDRF_SKIPDEFAULT);
    const RECT in{c.rc.left + 1, c.rc.top + 1, c.rc.right - 1, c.rc.bottom - 1};
    EXPECT_EQ(surface.at(in.left, in.top), sh.t2);
    EXPECT_EQ(surface.at(in.right - 1, in.top), sh.t);
    EXPECT_EQ(surface.at(in.left, in.bottom - 1), sh.t);
    EXPECT_EQ(surface.at(in.right - 1, in.bottom - 1), sh.t4);
    EXPECT_EQ(surface.at(in.left + 2, in.top), sh.t1) << "the lit edges";
    EXPECT_EQ(surface.at(in.right - 1, in.bottom - 3), sh.t3) << "the shaded edges";
    const shade_count n = count_shades(surface, c.rc, sh);
    if (enabled)
      EXPECT_GT(n.other_than_fill_inside, 0) << "the grip";
    else
      EXPECT_EQ(n.other_than_fill_inside, 0) << "no grip: the inside is the plain fill";
  }
}

INSTANTIATE_TEST_SUITE_P(Orientations, BoxThumb,
                         ::testing::Values(thumb_case{"standing", TBS_BOTH, RECT{50, 20, 61, 41}},
                                           thumb_case{"lying", TBS_BOTH | TBS_VERT, RECT{50, 20, 71, 31}}),
                         [](const auto& info) { return std::string(info.param.name); });

class PointedThumb : public SliderDrawing, public ::testing::WithParamInterface<thumb_case> {};

// A pointed thumb is lit in t1 and t2 and shaded in t3 and t4 (seen on a
// disabled slider, which has no grip in those shades); one 5 pixels across
// or narrower has none of them.
TEST_P(PointedThumb, LitAndShadedWhereThereIsRoom) {
  const thumb_case& c = GetParam();
  const thumb_shades sh = shades_of(THUMB);
  const bool standing = c.rc.right - c.rc.left < c.rc.bottom - c.rc.top;
  for (const int across : {11, 5}) {
    SCOPED_TRACE(across);
    Cprobeslider& s = make(c.style);
    s.EnableWindow(FALSE);
    RECT r = c.rc;
    (standing ? r.right : r.bottom) = (standing ? r.left : r.top) + across;
    Cmemorysurface surface(200, 160, 0xFFFFFF);
    s.stage(surface.dc(), TBCD_THUMB, r);
    const shade_count n = count_shades(surface, r, sh);
    if (across > 5) {
      EXPECT_GT(n.t1, 0);
      EXPECT_GT(n.t2, 0);
      EXPECT_GT(n.t3, 0);
      EXPECT_GT(n.t4, 0);
    } else {
      EXPECT_EQ(n.t1 + n.t2 + n.t3 + n.t4, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PointedThumb,
                         ::testing::Values(thumb_case{"up", TBS_TOP, RECT{50, 20, 61, 41}},
                                           thumb_case{"down", TBS_BOTTOM, RECT{50, 20, 61, 41}},
                                           thumb_case{"left", TBS_VERT | TBS_LEFT, RECT{50, 20, 71, 31}},
                                           thumb_case{"right", TBS_VERT | TBS_RIGHT, RECT{50, 20, 71, 31}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
