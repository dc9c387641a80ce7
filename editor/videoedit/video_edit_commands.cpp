// The video editing window's WM_EDITCMD handler and its effect list
// commands.
//
// STUB: the handlers below are placeholders that keep the window usable
// (zoom, scrolling, progress) until the full command set replaces them.
#include "videoedit/video_edit_dlg.h"

#include "app/command_codes.h"
#include "videoedit/video_edit_out_view.h"

#include "platform/winuser.h"

#include <cstdio>

LRESULT Cvideoeditdlg::on_editcmd(WPARAM code, LPARAM argument) {
  if (timeline == nullptr) return 0;
  switch (code) {
    case CMD_EDIT_ZOOM_IN: on_zoom_in(); break;
    case CMD_EDIT_ZOOM_OUT: on_zoom_out(); break;
    case CMD_EDIT_SCROLLED: on_scrolled(); break;
    case CMD_EDIT_RENDER_PROGRESS: on_render_progress(int(argument)); break;
    case CMD_EDIT_SLOT_DATA_DONE: slot_data_done(); break;
    case CMD_EDIT_ADD_EFFECT: add_effect_of_kind(int(argument)); break;
    case CMD_EDIT_DELETE: delete_effect(int(argument)); break;
    case CMD_EDIT_MODIFY: modify_effect(int(argument)); break;
    case CMD_EDIT_MOVE_UP: move_effect(int(argument), -1); break;
    case CMD_EDIT_MOVE_DOWN: move_effect(int(argument), +1); break;
    default: break;
  }
  return 0;
}

// STUB: to be replaced by the effect list commands.
void Cvideoeditdlg::add_effect_of_kind(int) {}
void Cvideoeditdlg::delete_effect(int) {}
void Cvideoeditdlg::modify_effect(int) {}
void Cvideoeditdlg::move_effect(int, int) {}
void Cvideoeditdlg::slot_data_done() {}

// STUB: the rows follow the timeline's scrolling.
void Cvideoeditdlg::on_scrolled() { move_rows(); }

// STUB: the background progress in label 1040.
void Cvideoeditdlg::on_render_progress(int frame) {
  if (frame == 0) {
    set_progress("后台处理完成");
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "后台进度:%d/%d", frame, data.frame_count);
  set_progress(text);
}
