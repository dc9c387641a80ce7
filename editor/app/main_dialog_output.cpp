// The main dialog's output area: the output control bar with the output
// timeline over it, placed with the area, the timeline's data rebuilt from
// the unit table whenever the project changes, and the output settings
// button's parameter dialog.
#include "app/main_dialog.h"

#include "shared/resource.h"
#include "outputui/output_param_dlg.h"
#include "engine/playback_source.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "project/window_globals.h"
#include "views/my_edit_out_view.h"
#include "views/output_bar.h"

namespace {

void view_of(const range_view_data& data, playback_view& view) {
  view.video = data.video.data();
  view.video_count = static_cast<int>(data.video.size());
  view.audio = data.audio.data();
  view.audio_count = static_cast<int>(data.audio.size());
  view.avc_config = data.avc_config.data();
  view.avc_config_len = static_cast<int>(data.avc_config.size());
  view.aac_config = data.aac_config.data();
  view.aac_config_len = static_cast<int>(data.aac_config.size());
  view.sel_start = data.sel_start;
  view.sel_end = data.sel_end;
}

// The threads and the timeline read a slot's entries from its windows' data.
bool slot_views_of(int slot, slot_views& views) {
  if (slot < 0 || slot >= SLOT_CAPACITY || g_slot_table[slot].state != 1) return false;
  view_of(g_slot_windows[slot].video.view, views.video);
  view_of(g_slot_windows[slot].audio.view, views.audio);
  return views.video.video_count > 0;
}

}  // namespace

void Cmaindialog::create_output_bar() {
  g_slot_views = slot_views_of;
  output_bar = new Coutputbar;
  if (!output_bar->Create(IDD_OUTPUT_BAR, this)) {
    delete output_bar;
    output_bar = nullptr;
    return;
  }
  output_bar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  output_bar->ShowWindow(SW_SHOW);
}

void Cmaindialog::place_output_bar(const RECT& area) {
  if (output_bar == nullptr) return;
  output_bar->MoveWindow(&area);
  output_bar->layout(area.right - area.left, area.bottom - area.top);
}

void Cmaindialog::destroy_output_bar() {
  g_slot_views = nullptr;
  g_timeline_hwnd = nullptr;
  if (output_bar == nullptr) return;
  output_bar->view = nullptr;  // deletes itself with its window
  output_bar->DestroyWindow();
  delete output_bar;
  output_bar = nullptr;
}

void Cmaindialog::timeline_rebuild() {
  if (output_bar == nullptr || output_bar->view == nullptr) return;
  myeditoutview& view = *output_bar->view;
  view.set_data(timeline_build());
  const int width = view.display == TIMELINE_AUDIO ? timeline_content_width(view.data(), TIMELINE_AUDIO, 0) - 92
                                                   : timeline_scale_scroll_width(view.data(), view.scale);
  view.SetScrollSizes(MM_TEXT, SIZE{width, 40});
  view.Invalidate(TRUE);
}

// The output parameter dialog; a confirmed one shows its summary on the button.
void Cmaindialog::on_output_settings_button() {
  if (g_playing) return;
  Coutputparamdialog dialog(this);
  dialog.confirmed = 0;
  dialog.DoModal();
  if (dialog.confirmed != 1) return;
  output_desc = dialog.summary;
  output_settings_button.SetWindowText(output_desc.c_str());
  output_settings_button.Invalidate();
}
