/*
 * Sets up a unit whose frames all show the same grey picture, then drives dialogs and counts the
 * pixels an effect changed. SetUp fills slot 0 from a generated FLV and swaps the slot's entries
 * for copies with grey thumbnails, so any pixel that is not grey was drawn by the overlay under
 * test.
 */
#include "overlay_dialog_fixture.h"

#include "engine/index_cache.h"
#include "platform/msgbox.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "zarvtest/ui_test.h"

namespace overlay_test {

void OverlayDialog::SetUp() {
  playback_environment::SetUp();
  msgbox_record::clear();
  ASSERT_TRUE(playback_test::make_flv("unit.flv", "-c:v flv -an", SOURCE_W, SOURCE_H, 25, 2.0, clip));
  slot_fill_from_file(0, clip.file);
  range_view_data& view = g_slot_windows[0].video.view;
  view.release_video();
  const Crgbimage grey(SOURCE_W, SOURCE_H, FRAME_GREY);
  for (const vidx_entry_rec& e : clip.video.entries) {
    vidx_entry_rec copy = e;
    // The copied entry still points at the clip's picture; clearing it keeps the two lists from
    // sharing one block.
    copy.thumb = nullptr;
    copy.thumb_len = 0;
    ASSERT_TRUE(thumb_store(copy, grey));
    view.video.push_back(copy);
  }
  unit = playback_test::add_unit(clip, 0, 5, 45);
  ASSERT_GE(unit, 0);
}

void OverlayDialog::TearDown() {
  // The slot's pictures go first, while the environment they were made in still stands.
  g_slot_windows[0].video.view.release_video();
  playback_environment::TearDown();
}

bool OverlayDialog::show_dialog(CDialog& dlg, UINT template_id) {
  if (!dlg.Create(template_id, nullptr)) return false;
  dlg.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  dlg.ShowWindow(SW_SHOWNORMAL);
  ui_test::pump();
  return true;
}

void OverlayDialog::drag_rect(mypicscrollview* view, int x, int y, int dx, int dy) {
  // The view takes client coordinates, so the scroll offset is subtracted.
  const CPoint scroll = view->GetScrollPosition();
  const int cx = x - scroll.x, cy = y - scroll.y;
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cx, cy));
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
  // Multiplying before dividing makes the last step land exactly: dx 10 gives 2, 5, 7, 10.
  for (int step = 1; step <= 4; ++step)
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cx + dx * step / 4, cy + dy * step / 4));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cx + dx, cy + dy));
  ui_test::pump();
}

namespace {
int count_changed(const Crgbimage& f, int x, int y, int w, int h, bool inside) {
  int n = 0;
  for (int r = 0; r < f.height; ++r)
    for (int c = 0; c < f.width; ++c) {
      const bool in = c >= x && c < x + w && r >= y && r < y + h;
      if (in != inside) continue;
      const BYTE* p = f.row(r) + 3 * c;
      if (p[0] != 0x80 || p[1] != 0x80 || p[2] != 0x80) ++n;
    }
  return n;
}
}  // namespace

int OverlayDialog::changed_inside(const Crgbimage& f, int x, int y, int w, int h) {
  return count_changed(f, x, y, w, h, true);
}
int OverlayDialog::changed_outside(const Crgbimage& f, int x, int y, int w, int h) {
  return count_changed(f, x, y, w, h, false);
}

}  // namespace overlay_test
