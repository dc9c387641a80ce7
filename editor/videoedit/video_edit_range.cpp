// The video editing window's range editing (one effect's start and end
// changed on the timeline, with its range strip and the mouse, stored only
// after the user agrees), the preview of one effect from the timeline's
// menu, the result view and the background renderer's progress.
#include "videoedit/video_edit_dlg.h"

#include "project/edit_slots.h"
#include "project/window_globals.h"
#include "videoedit/effect_reports.h"
#include "videoedit/my_pic_scroll_view.h"
#include "videoedit/video_edit_display.h"
#include "videoedit/video_edit_list.h"
#include "videoedit/video_edit_out_view.h"

#include "platform/msgbox.h"
#include "platform/winuser.h"

// ---- range editing ---------------------------------------------------------------------------------------

void Cvideoeditdlg::show_marker(int row, int x, bool end_marker) {
  RECT client{};
  timeline->GetClientRect(&client);
  const CPoint at = timeline->GetScrollPosition();
  video_edit_scroll to;
  if (!video_edit_marker_scroll(x, row, end_marker, int(client.right), int(client.bottom), at.x, at.y, to)) return;
  // A marker close to the beginning gives a negative target: a start marker at x 40, wanted 60 px
  // from the left edge, asks for -20 and gets 0.
  timeline->ScrollToPosition(POINT{std::max(to.x, 0), std::max(to.y, 0)});
  // ScrollToPosition does not pass through the view's OnScroll, so no scroll report arrives and
  // the rows have to be moved here.
  move_rows();
}

void Cvideoeditdlg::range_edit_on(int row) {
  if (row < 0 || row >= data.working.size()) return;
  // The menu's path and the strip's own toggle look the same.
  range_row& strip = rows[std::size_t(row) + 2];
  // Effect rows begin at the third entry of rows, so effect 0 is rows[2].
  if (strip.dialog && strip.dialog->m_hWnd != nullptr) strip.dialog->edit_button.set_check(1, TRUE);
  set_rows_mode(FXRANGE_MODE_LOCKED, row, FXRANGE_MODE_EDIT);
  timeline->start_pick = true;
  timeline->end_pick = false;
  timeline->edit_row = row;
  timeline->range_edit = true;
  // Editing works on this copy of the range. The record keeps its own until range_confirm, so
  // cancelling has nothing to restore.
  timeline->sel_start = data.working[row].start_frame;
  timeline->sel_end = data.working[row].end_frame;
  timeline->Invalidate(TRUE);
  set_row_status("开始编辑视频效果[%d] 类型[%s]开始结束位置 可双击左鼠标 或拖动左鼠标修改位置", row);
  // The selection is in absolute frames and the axis counts from the unit's first frame, hence the
  // subtraction.
  show_marker(row, timeline->frame_to_x(timeline->sel_start - data.first_frame), false);
}

namespace {

// Ends editing in the view for both cancel and confirm. edit_row must return to -1, because the
// view opens no context menu while it names a row. sel_start and sel_end may stay, as
// range_edit_on sets them anew.
void end_range_edit(videoeditoutview& view) {
  view.start_pick = false;
  view.end_pick = false;
  view.edit_row = -1;
  view.range_edit = false;
}

}  // namespace

void Cvideoeditdlg::range_edit_off(int row) {
  set_rows_mode(FXRANGE_MODE_FIXED);
  end_range_edit(*timeline);
  timeline->Invalidate(TRUE);
  set_row_status("取消编辑视频效果[%d] 类型[%s]的开始结束位置成功", row);
}

// Makes the next double click in the band place the start edge and scrolls to that edge; range_end
// does the same for the end.
void Cvideoeditdlg::range_start(int row) {
  timeline->Invalidate(TRUE);
  show_marker(row, timeline->frame_to_x(timeline->sel_start - data.first_frame), false);
  timeline->start_pick = true;
  timeline->end_pick = false;
  set_row_status("选择编辑视频效果[%d] 类型[%s]的开始位置", row);
}

void Cvideoeditdlg::range_end(int row) {
  timeline->Invalidate(TRUE);
  show_marker(row, timeline->frame_to_x(timeline->sel_end - data.first_frame), true);
  timeline->start_pick = false;
  timeline->end_pick = true;
  set_row_status("选择编辑视频效果[%d] 类型[%s]的结束位置编辑", row);
}

// The inverse of the conversion in show_marker's callers: with first_frame 100, an x over the
// unit's frame 30 gives 130. The length is not tested here but in range_confirm.
void Cvideoeditdlg::select_edge(bool end, int x) {
  const int frame = timeline->x_to_frame(x) + data.first_frame;
  (end ? timeline->sel_end : timeline->sel_start) = frame;
  timeline->Invalidate(TRUE);
}

void Cvideoeditdlg::range_confirm(int row) {
  // The range must hold at least two frames: 10 to 11 is ignored, 10 to 12 passes. A refusal
  // leaves editing on, so the user can go on adjusting.
  if (!timeline->range_edit || timeline->edit_row != row || timeline->sel_start + 1 >= timeline->sel_end) return;
  const std::string question =
      text_printf("确认修改视频效果单元[%d] 类型[%s] 开始结束位置 (Y/N)", row, effect_name(row).c_str());
  // Asked before the lists are locked, so the worker is not held up while the box is open. Any
  // answer but yes keeps the edit and its selection.
  if (MessageBoxA(m_hWnd, question.c_str(), "确认视频效果单元位置修改", MB_YESNO) != IDYES) return;
  {
    auto lock = hold_lists();
    // The lock covers only this change and is released at the end of the block, before the refresh
    // and the repaint.
    video_edit_set_range(data, row, timeline->sel_start, timeline->sel_end);
  }
  end_range_edit(*timeline);
  set_rows_mode(FXRANGE_MODE_FIXED);
  // Starts at the edited row, the first whose result strips the new range makes out of date.
  refresh_results(row);
  timeline->Invalidate(TRUE);
  move_rows();
  set_row_status("编辑视频效果[%d] 类型[%s]开始结束位置成功", row);
}

// ---- previews ----------------------------------------------------------------------------------------------

void Cvideoeditdlg::preview_row(int row) {
  if (g_playing == 1 || row < 0 || row >= data.working.size()) return;
  // The last preview's extra block is released before preview_effect takes the new copy.
  free_preview_extra();
  {
    // The worker marks the working records while it renders.
    auto lock = hold_lists();
    video_edit_preview_copy(data.working[row], preview_effect);
  }
  // Before any parameter dialog has played, the preview shows in the result view.
  if (preview_surface == nullptr && display != nullptr && display->picture_view != nullptr) {
    display->shown = 1;
    display->ShowWindow(SW_SHOW);
    // Stays set, so later previews skip this step until close_reporting_dialog clears it.
    preview_surface = display->picture_view->m_hWnd;
  }
  start_playback();
}

// ---- the result view ---------------------------------------------------------------------------------------

void Cvideoeditdlg::show_result_view(int argument) {
  if (display == nullptr) return;
  // 1 shows and 2 hides, the values the view's menu table sends. Asking for the present state does
  // nothing.
  if (argument == 1 && !display->shown) {
    display->shown = 1;
    display->ShowWindow(SW_SHOW);
    // The view opens with the row and frame the menu was opened on, not the ones hovered last.
    show_frame(timeline->menu_row, timeline->menu_frame);
  } else if (argument == 2 && display->shown) {
    display->shown = 0;
    display->ShowWindow(SW_HIDE);
  }
}

void Cvideoeditdlg::hover_row(int row, int frame) {
  // Only the upper bound is tested, as the timeline reports no negative row.
  if (display == nullptr || !display->shown || row >= data.working.size()) return;
  show_frame(row, frame);
}
