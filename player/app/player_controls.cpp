// The main window's controls: their look, the sliders, the menus and their
// commands, the 500 ms timer and the notification-area icon.
#include "app/about_hotkey_dialog.h"
#include "shared/command_codes.h"
#include "app/contrast_brightness_dialog.h"
#include "app/hue_saturation_dialog.h"
#include "app/media_properties_dialog.h"
#include "app/rgb_adjust_dialog.h"
#include "app/file_manager_dialog.h"
#include "shared/player_bindings.h"
#include "app/player_dialog.h"
#include "app/player_midi.h"
#include "app/player_endpoints.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "shared/status_texts.h"
#include "playback/engine_frame.h"
#include "playback/engines.h"
#include "playback/pcm_queue.h"

#include "controls/link_static.h"

#include "platform/shell.h"
#include "platform/bcmenu.h"
#include "platform/shellapi.h"

#include <cstdio>

namespace {

// Below 65535, so a slider position fits one 16-bit channel word of the wave volume unchanged.
constexpr int VOLUME_MAX = 65000;

// The low word is the left channel, the high word the right, as waveOutSetVolume takes them: left
// 65000 with right 0 gives 0x0000FDE8, the reverse gives 0xFDE80000.
DWORD volume_words(int left, int right) { return DWORD(WORD(left)) | (DWORD(WORD(right)) << 16); }

// A member pointer names the button, so one loop can set up buttons that are separate members of
// the dialog.
struct icon_button {
  Cskinbutton Cplayerdialog::*button;
  UINT icon;
  const char* tip;
};

}  // namespace

void Cplayerdialog::set_up_controls() {
  const icon_button buttons[] = {
      {&Cplayerdialog::file_manager_button, IDI_ADD, "多媒体文件管理窗口显示及关闭控制开关"},
      {&Cplayerdialog::play_button, IDI_PLAY, "播放选择的多媒体文件"},
      {&Cplayerdialog::pause_button, IDI_PAUSE, "暂停播放多媒体文件"},
      {&Cplayerdialog::stop_button, IDI_STOP, "停止播放多媒体文件"},
      {&Cplayerdialog::exit_button, IDI_EXIT, "退出应用程序"},
      {&Cplayerdialog::help_button, IDI_HELP, "关于及帮助"},
      {&Cplayerdialog::tray_button, IDI_TRAY, "隐藏播放窗口"},
      {&Cplayerdialog::settings_button, IDI_SETTINGS, "音视频调整及抓取保存图片功能"},
  };
  for (const icon_button& b : buttons) {
    Cskinbutton& button = this->*b.button;
    button.set_icon(b.icon, 0);
    button.set_tooltip_text(b.tip, TRUE);
    button.offset_colour(0, 30, TRUE);
  }
  help_button.set_menu(IDR_PLAYER_HELP_MENU, m_hWnd, TRUE, 0, 16, 16, RGB(0, 0, 255), TRUE);
  settings_button.set_menu(IDR_PLAYER_SETTINGS_MENU, m_hWnd, TRUE, 0, 16, 16, RGB(0, 0, 255), TRUE);
  refresh_button.set_tooltip_text("光驱刷新 对更新光盘后选择刷新", TRUE);

  file_combo.set_text_colour(RGB(255, 255, 0));
  file_combo.set_back_colour(RGB(32, 68, 192));
  file_combo.ResetContent();
  file_combo.clear_items();
  tooltip.create(this);
  tooltip.set_icon(icon);
  tooltip.add_tool(&file_combo, "请通过下拉框选择播放的多媒体文件", icon);
  tooltip.add_tool(&seek_slider, "通过滑动条拖动选择多媒体播放开始时间", icon);

  seek_slider.SetPos(0);
  seek_slider.set_thumb_colour(RGB(255, 255, 0));
  seek_slider.set_channel_colour(RGB(64, 164, 255));
  seek_slider.set_selection_colour(RGB(64, 164, 255));
  // The range goes first: a trackbar clips its position to the range in force, so VOLUME_MAX set
  // earlier would be cut down.
  left_volume.SetRange(0, VOLUME_MAX, TRUE);
  left_volume.SetPos(VOLUME_MAX);
  left_volume.set_thumb_colour(RGB(0, 0, 255));
  left_volume.set_channel_colour(RGB(64, 155, 64));
  left_volume.set_selection_colour(RGB(64, 155, 64));
  right_volume.SetRange(0, VOLUME_MAX, TRUE);
  right_volume.SetPos(VOLUME_MAX);
  right_volume.set_thumb_colour(RGB(0, 155, 0));
  right_volume.set_channel_colour(RGB(152, 55, 0));
  right_volume.set_selection_colour(RGB(152, 55, 0));

  left_volume_label.set_text_colour(RGB(0, 155, 0)).set_transparent(TRUE);
  right_volume_label.set_text_colour(RGB(152, 55, 0)).set_transparent(TRUE);
  // A static member, so this one page serves all labels of the class.
  Cskinlabel::product_page = PLAYER_PRODUCT_PAGE;
  link_label.set_text_colour(RGB(0, 0, 255))
      .set_back_colour(RGB(255, 155, 0))
      .set_transparent(TRUE)
      .flash_text(TRUE)
      .set_link(TRUE, TRUE)
      .set_link_cursor(LoadCursorA(nullptr, IDC_HAND));

  status_line.set_background_bitmap(IDB_BACKGROUND);
  status_line.set_back_colour(RGB(16, 64, 238))
      .set_text_colour(RGB(1, 0, 1))
      .set_font_name("楷体")
      .set_font_size(12)
      .set_font_3d(TRUE, 0);
  status_line.SetWindowText(status_first_text().c_str());
}

void Cplayerdialog::on_file_manager() {
  auto* manager = dynamic_cast<Cfilemanagerdialog*>(g_file_manager);
  if (manager == nullptr) return;
  // The new state comes from the window's real visibility, not from the old flag: on_tray hides
  // the manager without touching shown, and the next click must still bring it back.
  manager->shown = manager->IsWindowVisible() ? 0 : 1;
  manager->ShowWindow(manager->shown ? SW_SHOW : SW_HIDE);
}

// Takes the same way as other play requests. While a file plays, play_item starts nothing and only
// sets the play mode back to 0.
void Cplayerdialog::on_files_selchange() { SendMessage(WM_PLAYERCMD, PLAYER_CMD_PLAY, file_combo.GetCurSel()); }

// ---- sliders --------------------------------------------------------------------------------------
void Cplayerdialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The seek slider's moves arrive here as well, so both volumes are read again whichever slider
  // moved. With the queue closed the stored volumes keep their last values.
  if (pcm_queue_is_open()) {
    g_volume_left = left_volume.GetPos();
    g_volume_right = right_volume.GetPos();
    waveOutSetVolume(pcm_queue_device(), volume_words(g_volume_left, g_volume_right));
  }
  // Returns by itself unless a MIDI song plays; the song's volume does not go through the wave
  // queue.
  set_midi_volume();
  // A trackbar is passed in as a CScrollBar pointer although it is none, so only the window
  // handle, a member of the common base CWnd, is compared.
  const bool seek = bar != nullptr && reinterpret_cast<CWnd*>(bar)->m_hWnd == seek_slider.m_hWnd;
  if (g_play_running == 1 && seek) {
    // While this is 1 the timer leaves the thumb where the user holds it; otherwise each tick
    // would pull it back to the playing position.
    g_seek_dragging = 1;
    player_status(seek_choice_text(g_play_path, seek_slider.GetPos(), g_play_length, g_play_seconds).c_str());
  }
  // A move by the keys ends without a mouse release: its end seeks as the
  // release of a drag does, and the thumb then follows the playback again.
  if (seek && code == TB_ENDTRACK && ::GetCapture() != seek_slider.m_hWnd) {
    // The release handler writes a notification result, and there is no notification here to
    // receive it.
    LRESULT unused = 0;
    on_seek_released(nullptr, &unused);
  }
  Cskindialog::OnHScroll(code, pos, bar);
}

// Turns the thumb's position into a seek request: 12345 becomes 12344 on a slider that does not
// count seconds, while second 61 stays 61 on one that does. Position 0, or one at or past
// g_play_length, asks for nothing. When a request is made g_seek_dragging stays 1 here, so the
// timer still keeps off the thumb.
void Cplayerdialog::on_seek_released(NMHDR*, LRESULT* result) {
  const int p = seek_slider.GetPos();
  // Requests are even; a slider that counts seconds keeps the second
  // chosen (cleared, an odd one would land a second early).
  const bool in_seconds = seek_slider.GetRangeMax() == g_play_seconds;
  if (g_play_running == 1 && p > 0 && unsigned(p) < g_play_length)
    g_seek_request = in_seconds ? unsigned(p) : unsigned(p) & ~1u;
  else
    // No seek follows: the slider is the engine's to move again.
    g_seek_dragging = 0;
  *result = 0;
}

// The volume itself was already set during OnHScroll; the release only lets the timer move the
// seek thumb again.
void Cplayerdialog::on_volume_released(NMHDR*, LRESULT* result) {
  g_seek_dragging = 0;
  *result = 0;
}

// Moving the thumbs by SetPos raises no scroll message, so neither the stored volumes nor the
// device change; callers set the device themselves.
void Cplayerdialog::set_volume_sliders(int left, int right) {
  left_volume.SetPos(left);
  right_volume.SetPos(right);
}

// ---- the timer --------------------------------------------------------------------------------------
void Cplayerdialog::OnTimer(UINT_PTR id) {
  if (id == IDT_PLAYER_STATUS) timer_tick();
  Cskindialog::OnTimer(id);
}

// The song's elapsed time on the time display, and the thumb at its share
// of the song's length.
void Cplayerdialog::show_midi_position() {
  if (midi_player == nullptr || !midi_player->playing) return;
  midi_player->refresh_position();
  // Read only after refresh_position, which brings the elapsed time up to date.
  const int s = int(midi_player->elapsed_seconds.load());
  SendMessage(WM_PLAYERCMD, PLAYER_CMD_POSITION, s);
  // At 30 of 120 seconds on a range up to 64000 the thumb goes to 16000. The smaller of the two
  // times holds it at the end when the song runs past its computed length, and a length of 0 is
  // ruled out before the division.
  if (g_seek_dragging == 0 && g_play_seconds > 0)
    seek_slider.SetPos(int(double(std::min(s, g_play_seconds.load())) / g_play_seconds * seek_slider.GetRangeMax()));
}

// The caller must have checked that midi_player is not null, as timer_tick does.
void Cplayerdialog::show_midi_progress() {
  if (!midi_player->playing) return;
  show_midi_position();
  const int s = int(midi_player->elapsed_seconds.load());
  // A pause is shown first. Otherwise seconds 0, 5, 10 and so on give the line to the credit text,
  // for about two ticks each time, and the seconds between show the song.
  if (midi_player->paused)
    player_status_format("暂停播放%s [%d]秒", g_play_path, s);
  else if (s % 5 != 0)
    player_status_format("播放%s [%d]秒", g_play_path, s);
  else
    player_status(STATUS_CREDIT_TEXT);
}

// The order of the tests decides who owns the displays: the wall clock while idle, then a MIDI
// song, whose time comes from its own player and not from g_play_pos, then an engine with its own
// video window, which gets nothing here. The remaining engines are shown from the shared position
// and length.
void Cplayerdialog::timer_tick() {
  if (g_play_running != 1) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char clock[24];  // room for any WORD the clock holds
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
    led_display.set_text(clock);
    return;
  }
  if (midi_player != nullptr) {
    show_midi_progress();
    return;
  }
  // An engine with a video window of its own shows the state there.
  if (g_video_hwnd.load() != nullptr) return;
  play_progress p;
  p.path = g_play_path;
  p.second = play_position_seconds(g_play_pos, g_play_length, g_play_seconds);
  p.seconds = g_play_seconds;
  p.paused = g_play_paused == 1;
  p.play_mode = g_play_mode;
  p.main_stream = g_main_stream;
  p.video_bit_rate = g_video_desc.bit_rate;
  // In a pause the picture count is not noted, so pictures held back by the pause are not taken
  // for a stall, and time display and thumb stay put. The status text below is still renewed.
  if (!p.paused) {
    // Pictures that stopped coming: the MPEG engine resets its video.
    note_picture_count(zarvpsvideo_picture_count());
    SendMessage(WM_PLAYERCMD, PLAYER_CMD_POSITION, p.second);
    // The thumb takes the raw position, in the slider's own units; only the time display needs it
    // converted to seconds.
    if (g_seek_dragging == 0) seek_slider.SetPos(g_play_pos);
  }
  const std::string text = progress_text(p);
  // An empty text leaves the status line as it stands.
  if (!text.empty()) player_status(text.c_str());
}

// ---- the settings menu ------------------------------------------------------------------------------
void Cplayerdialog::on_channel(UINT id) {
  if (!pcm_queue_is_open()) return;
  // The stored volumes stay; only the device and the sliders change.
  const int left = id == ID_PLAYER_RIGHT_CHANNEL ? 0 : g_volume_left.load();
  // With 40000 and 50000 stored, the left-channel command gives 40000 and 0, the right-channel
  // command 0 and 50000, and another id brings both back.
  const int right = id == ID_PLAYER_LEFT_CHANNEL ? 0 : g_volume_right.load();
  set_volume_sliders(left, right);
  waveOutSetVolume(pcm_queue_device(), volume_words(left, right));
}

// The stored volumes are kept, so on_channel can restore them. A slider moved after muting stores
// what both sliders then show.
void Cplayerdialog::on_mute() {
  if (!pcm_queue_is_open()) return;
  set_volume_sliders(0, 0);
  waveOutSetVolume(pcm_queue_device(), 0);
}

void Cplayerdialog::on_video_size(UINT id) {
  // The MPEG library and the video window number the same choices differently: full screen is 3
  // for the one and 0 for the other, so both tables must keep the menu's order.
  static constexpr int PSVIDEO_SIZE[] = {2, 1, 3};  // picture, half, full screen
  static constexpr int WINDOW_SIZE[] = {1, 2, 0};
  // The index is not checked: the three ids must be consecutive, and no other id may be routed
  // here.
  const std::size_t i = id - ID_PLAYER_SIZE_PICTURE;
  if (g_zarvpsvideo.module != nullptr) {
    g_video_win_size = PSVIDEO_SIZE[i];
    // The library takes style and size in one call, so the stored style goes along unchanged and
    // choosing a size does not lose it.
    g_zarvpsvideo.mpeg_setwindispmode(g_video_win_style, g_video_win_size);
  }
  // The handle is loaded once, so the test and the message use the same value even if a playback
  // thread changes it in between.
  if (HWND video = g_video_hwnd.load()) ::SendMessage(video, WM_PLAYERCMD, VIDEO_WINDOW_SIZE, WINDOW_SIZE[i]);
}

void Cplayerdialog::on_video_style(UINT id) {
  static constexpr int PSVIDEO_STYLE[] = {2, 0, 1};  // captioned, resizable, plain
  static constexpr int WINDOW_STYLE[] = {1, 2, 0};
  // As with the sizes, the id's distance from the first one picks the entry: the captioned style
  // is index 0, sent as 2 to the library and as 1 to the video window.
  const std::size_t i = id - ID_PLAYER_STYLE_CAPTION;
  if (g_zarvpsvideo.module != nullptr) {
    g_video_win_style = PSVIDEO_STYLE[i];
    g_zarvpsvideo.mpeg_setwindispmode(g_video_win_style, g_video_win_size);
  }
  if (HWND video = g_video_hwnd.load()) ::SendMessage(video, WM_PLAYERCMD, VIDEO_WINDOW_STYLE, WINDOW_STYLE[i]);
}

void Cplayerdialog::on_picture_command(UINT id) {
  // The picture requests go to the MPEG library: without it nothing happens.
  if (g_zarvpsvideo.module == nullptr) return;
  switch (id) {
    // The same request that the adjustment windows send when the user gives up.
    case ID_PLAYER_PICTURE_RESET: send_picture_request(0, 0, 0, 0); return;
    case ID_PLAYER_PICTURE_RGB: {
      Crgbadjustdialog dialog;
      dialog.DoModal();
      return;
    }
    case ID_PLAYER_PICTURE_HUE: {
      Chuesaturationdialog dialog;
      dialog.DoModal();
      return;
    }
    case ID_PLAYER_PICTURE_CONTRAST: {
      Ccontrastbrightnessdialog dialog;
      dialog.DoModal();
      return;
    }
    default: {
      // The effect commands 32827 .. 32834 are the types 4, 5, 6 and 16 .. 20.
      static constexpr int TYPES[] = {4, 5, 6, 16, 17, 18, 19, 20};
      // Ids not handled above end here, so only the eight effect commands may be routed to this
      // handler: 32830 is index 3 and sends type 16.
      send_picture_request(TYPES[id - ID_PLAYER_PICTURE_EFFECT_FIRST], 0, 0, 0);
    }
  }
}

// Opens nothing unless the effects are active and their library is loaded, since the call goes
// through that library's pointer.
void Cplayerdialog::on_sound_effects() {
  if (g_effects_active == 1 && g_zarvaudiofx.module != nullptr) g_zarvaudiofx.zarvmix_setdisp(1);
}

// ---- the play menu (no control opens it; its commands still work) --------------------------------------
void Cplayerdialog::on_play_mode(UINT id) { set_play_mode(int(id - ID_PLAYER_PLAY_ALL), false); }

// The number is passed on like another play mode; it is the flag that lets an idle AVI start with
// its sound alone.
void Cplayerdialog::on_sound_only() { set_play_mode(-99, true); }

// During playback the mode goes straight to the MPEG library and nothing is started. While idle it
// also starts the selected file.
void Cplayerdialog::set_play_mode(int mode, bool sound_only) {
  g_play_mode = mode;
  if (g_zarvpsvideo.module != nullptr) g_zarvpsvideo.mpeg_setplaymode(mode);
  if (playing()) return;
  // While idle the selected item starts with that filter; an AVI plays its
  // sound alone.
  const int index = file_combo.GetCurSel();
  // The index is tested before the table is read, because the combo box gives -1 when nothing is
  // selected.
  if (sound_only && index >= 0 && index < g_file_count && g_file_table[index].type == PLAYER_TYPE_MPEG4_AVI) {
    // This start bypasses play_item, so the path and the index it would have set are filled in
    // here before the thread runs.
    std::snprintf(g_play_path, sizeof g_play_path, "%s", g_file_table[index].path);
    g_play_index = index;
    start_thread(avi_sound_thread, nullptr, THREAD_PRIORITY_NORMAL);
    return;
  }
  // on_play uses SendMessage, so the start has run its course before the next line. On the way
  // start_by_stream_probe copies this mode for MP3 and MPEG files. Clearing it afterwards keeps a
  // start that never used it from handing it to a later file.
  start_play_mode_ = mode;
  on_play();
  start_play_mode_ = 0;
}

// ---- the help menu --------------------------------------------------------------------------------------
void Cplayerdialog::on_about_keys() {
  Cabouthotkeydialog dialog(nullptr);
  dialog.DoModal();
}

void Cplayerdialog::on_media_properties() {
  // The figures are the MPEG engine's stream descriptions: with no MPEG
  // stream playing they would be another file's or none at all.
  if (g_play_running != 1 || engine_ != player_engine::mpeg) return;
  Cmediapropertiesdialog dialog(this);
  dialog.DoModal();
}

void Cplayerdialog::on_help() {
  // HTML Help says so when the file is not there.
  const std::string help = platform_program_dir() + "/velmora.chm";
  // No owner window is passed, so the help window is not held in front of the player.
  HtmlHelpA(nullptr, help.c_str(), HH_DISPLAY_TOPIC, 0);
}

void Cplayerdialog::on_home_page() { Clinkstatic::shell_execute(PLAYER_HOME_PAGE, SW_SHOW); }

void Cplayerdialog::on_support() { Clinkstatic::shell_execute(PLAYER_SUPPORT_MAIL, SW_SHOW); }

void Cplayerdialog::on_next_skin() {
  // Steps 0, 1, 2 and back to 0. The skin must be loaded before the repaint, or the windows would
  // be drawn with the previous one.
  g_skin_index = (g_skin_index + 1) % 3;
  player_skin_load(g_skin_index);
  player_skin_repaint_windows();
}

void Cplayerdialog::OnHotKey(UINT id, UINT, UINT) {
  switch (id) {
    case IDH_PLAY: on_play(); break;
    case IDH_PAUSE: on_pause(); break;
    case IDH_STOP: on_stop(); break;
    // Ids other than the three above count as grab keys, and on_grab gets the id to tell them
    // apart.
    default: on_grab(id); break;
  }
}

// ---- the notification-area icon ------------------------------------------------------------------------
void Cplayerdialog::on_tray() {
  NOTIFYICONDATAA data;
  data.hWnd = m_hWnd;
  data.uID = ID_PLAYER_TRAY_ICON;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  // Mouse events on the icon come back to this window under this message, with the mouse message
  // as the LPARAM that on_tray_notify tests.
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = icon;
  std::snprintf(data.szTip, sizeof data.szTip, "%s", PLAYER_CAPTION);
  // Added on every hide; while it is there already the call changes nothing.
  Shell_NotifyIconA(NIM_ADD, &data);
  // Hidden along with the main window, or it would stay on the screen alone. A double click on the
  // icon brings back only the main window.
  if (g_file_manager != nullptr) g_file_manager->ShowWindow(SW_HIDE);
  ShowWindow(SW_HIDE);
  g_main_shown = 0;
}

// The icon stays when the window is shown again, so a double click works in both directions, with
// g_main_shown telling which. Hiding this way leaves the file manager as it is, unlike on_tray.
LRESULT Cplayerdialog::on_tray_notify(WPARAM, LPARAM mouse) {
  if (mouse == WM_LBUTTONDBLCLK) {
    if (g_main_shown == 1) {
      ShowWindow(SW_HIDE);
      g_main_shown = 0;
    } else {
      ShowWindow(SW_SHOW);
      BringWindowToTop();
      g_main_shown = 1;
    }
  } else if (mouse == WM_RBUTTONDOWN) {
    BCMenu menu;
    menu.SetBitmapBackground(RGB(0, 0, 255));
    menu.SetIconSize(16, 16);
    if (!menu.LoadMenu(IDR_PLAYER_TRAY_MENU)) return 0;
    menu.LoadToolbar(IDR_PLAYER_TRAY_MENU);
    BCMenu::SetMenuDrawMode(TRUE);
    POINT at;
    GetCursorPos(&at);
    // Without the foreground, Windows would not close the popup menu when the user clicks
    // elsewhere.
    SetForegroundWindow();
    // The call returns only when the menu has closed, so the local menu outlives its popup; the
    // chosen command reaches this window as a message of its own.
    if (BCMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
  }
  return 0;
}
