#include "views/source_windows.h"

#include "views/flv_audio_wnd.h"
#include "views/flv_video_wnd.h"
#include "views/source_playback.h"

namespace {

bool create_pair(int slot, CWnd* video_backdrop, CWnd* audio_backdrop) {
  if (slot < 0 || slot >= SLOT_CAPACITY) return false;
  auto* video = new Cflvvideownd(slot);
  auto* audio = new Cflvaudiownd(slot);
  if (!video->create(video_backdrop) || !audio->create(audio_backdrop)) {
    video->close_window();
    audio->close_window();
    delete video;
    delete audio;
    return false;
  }
  editslot_rec& s = g_slot_table[slot];
  s.video_wnd = video;
  s.audio_wnd = audio;
  s.video_hwnd = video->m_hWnd;
  video->ShowWindow(SW_SHOW);
  audio->ShowWindow(SW_SHOW);
  return true;
}

void destroy_pair(int slot) {
  editslot_rec& s = g_slot_table[slot];
  Cflvvideownd* video = s.video_wnd;
  Cflvaudiownd* audio = s.audio_wnd;
  s.video_wnd = nullptr;
  s.audio_wnd = nullptr;
  s.video_hwnd = nullptr;
  // Each window's job is joined before the window and the data it reads go.
  for (Csourcewindow* w : {static_cast<Csourcewindow*>(video), static_cast<Csourcewindow*>(audio)}) {
    if (w == nullptr) continue;
    w->close_window();
    delete w;
  }
}

template <typename F>
void each_window(int slot, F f) {
  const editslot_rec& s = g_slot_table[slot];
  if (s.video_wnd != nullptr) f(*static_cast<Csourcewindow*>(s.video_wnd));
  if (s.audio_wnd != nullptr) f(*static_cast<Csourcewindow*>(s.audio_wnd));
}

void layout_pair(int slot, int width, int height) {
  each_window(slot, [&](Csourcewindow& w) { w.layout(width, height); });
}
void refresh_pair(int slot) {
  each_window(slot, [](Csourcewindow& w) { w.refresh(); });
}
void colour_pair(int slot) {
  each_window(slot, [](Csourcewindow& w) { w.apply_ui_color(); });
}

void enable_buttons(int slot, bool video, bool on) {
  Csourcewindow* w = video ? static_cast<Csourcewindow*>(g_slot_table[slot].video_wnd)
                           : static_cast<Csourcewindow*>(g_slot_table[slot].audio_wnd);
  if (w != nullptr) w->enable_buttons(on);
}

// False while the windows have no unit playback of their own: the main
// window then plays the unit through its own job.
bool play_unit(int slot) {
  if (g_slot_table[slot].video_wnd == nullptr || g_source_playback.unit_preview == nullptr) return false;
  g_slot_table[slot].video_wnd->play_unit();
  return true;
}

void edit_sound(int slot) {
  if (g_slot_table[slot].video_wnd != nullptr) g_slot_table[slot].video_wnd->change_sound();
}

// The margins of a chosen unit's start: pixels of the video view, entries
// (one pixel each) of the audio view.
constexpr int VIDEO_SELECTION_MARGIN = 96;
constexpr int AUDIO_SELECTION_MARGIN = 20;

void scroll_to_selection(int slot) {
  const editslot_rec& s = g_slot_table[slot];
  if (s.video_wnd != nullptr) s.video_wnd->scroll_to_selection(VIDEO_SELECTION_MARGIN);
  if (s.audio_wnd != nullptr) s.audio_wnd->scroll_to_selection(AUDIO_SELECTION_MARGIN);
}

}  // namespace

source_window_procs g_source_windows{create_pair, destroy_pair, layout_pair, refresh_pair,       enable_buttons,
                                     colour_pair, play_unit,    edit_sound,  scroll_to_selection};
