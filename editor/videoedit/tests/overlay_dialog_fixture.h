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
  // The request an owner writes for a new overlay on the unit, the rectangle at (1, 1) w x h.
  template <class Dialog>
  void request_new(Dialog& dlg, int kind, int w, int h) {
    dlg.edit_mode = 0;
    dlg.effect_kind = kind;
    dlg.slot_index = 0;
    dlg.unit_index = unit;
    dlg.file_index = clip.file;
    dlg.owner_hwnd = owner.hwnd();
    dlg.source_width = SOURCE_W;
    dlg.source_height = SOURCE_H;
    dlg.place_x = 1, dlg.place_y = 1, dlg.place_w = w, dlg.place_h = h;
  }
  // Creates the dialog as its owner does: no parent, top-most, shown.
  static bool show_dialog(CDialog& dlg, UINT template_id);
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
