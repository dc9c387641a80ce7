// Fixture of the overlay dialogs' tests: a unit of an ffmpeg-made FLV in
// slot 0 whose frames all carry a grey picture, an owner window that keeps
// every report, and helpers to drive the placement view as the mouse would.
#pragma once

#include <gtest/gtest.h>

#include "../../engine/tests/playback_fixture.h"
#include "videoedit/my_pic_scroll_view.h"

#include "picture/rgbimage.h"

namespace overlay_test {

constexpr int SOURCE_W = 320, SOURCE_H = 240;
constexpr std::uint32_t FRAME_GREY = 0x808080;

class OverlayDialog : public playback_test::playback_environment {
protected:
  void SetUp() override;
  void TearDown() override;

  // A grey frame of the source's size, as the renderer gets it.
  static Crgbimage grey_frame() { return Crgbimage(SOURCE_W, SOURCE_H, FRAME_GREY); }
  // Drags the placement rectangle's inside from frame point (x, y) by (dx, dy).
  static void drag_rect(mypicscrollview* view, int x, int y, int dx, int dy);
  // How many pixels of the frame inside / outside the rectangle are not grey.
  static int changed_inside(const Crgbimage& f, int x, int y, int w, int h);
  static int changed_outside(const Crgbimage& f, int x, int y, int w, int h);

  playback_test::source_file clip;
  playback_test::position_window owner;
  int unit = -1;
};

}  // namespace overlay_test
