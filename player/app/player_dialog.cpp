// The main window: its template, its message map, its start-up and its exit.
#include "app/player_dialog.h"

#include "shared/command_codes.h"
#include "app/file_manager_dialog.h"
#include "app/player_placement.h"
#include "app/player_resources.h"
#include "app/player_about_dlg.h"
#include "shared/player_bindings.h"
#include "app/player_endpoints.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "shared/status_texts.h"
#include "playback/pcm_queue.h"
#include "video/video_output.h"
#include "video/video_window.h"

#include "platform/dialog_template.h"
#include "platform/shellapi.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD BUTTON = BS_PUSHBUTTON | WS_TABSTOP;

// The eight square buttons of the button row.
constexpr DIALOG_CONTROL square_button(UINT id, int x) { return rc::control("", id, "Button", BUTTON, x, 10, 22, 21); }

// Controls listed first lie on top: the button row's frame comes last.
const dialog_template_registration PLAYER_TEMPLATE{
    {IDD_PLAYER_DIALOG, "Quvel多媒体播放器 V3.0", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
     0, 0, 252, 79},
    {
        square_button(IDC_PLAYER_FILE_MANAGER, 9),
        square_button(IDC_PLAYER_PLAY, 31),
        square_button(IDC_PLAYER_PAUSE, 53),
        square_button(IDC_PLAYER_STOP, 75),
        square_button(IDC_PLAYER_SETTINGS, 97),
        square_button(IDC_PLAYER_TRAY, 119),
        square_button(IDC_PLAYER_HELP, 141),
        square_button(IDC_PLAYER_EXIT, 163),
        rc::control("", IDC_PLAYER_SEEK, TRACKBAR_CLASS, TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 8, 33, 182, 13),
        rc::ltext("左音量", IDC_PLAYER_LEFT_VOLUME_LABEL, 190, 10, 24, 9),
        rc::control("", IDC_PLAYER_LEFT_VOLUME, TRACKBAR_CLASS, TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 214, 10, 31, 11),
        rc::ltext("右音量", IDC_PLAYER_RIGHT_VOLUME_LABEL, 190, 20, 24, 9),
        rc::control("", IDC_PLAYER_RIGHT_VOLUME, TRACKBAR_CLASS, TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 214, 20, 31, 11),
        rc::ltext("访问主页", IDC_PLAYER_LINK, 189, 28, 56, 8, SS_NOTIFY),
        rc::ltext("", IDC_PLAYER_STATUS, 7, 47, 184, 11),
        rc::ltext("", IDC_PLAYER_LED, 193, 39, 53, 17),
        rc::combobox(IDC_PLAYER_FILES, 7, 58, 208, 184, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL),
        rc::control("刷新", IDC_PLAYER_REFRESH, "Button", BUTTON, 215, 58, 30, 15),
        rc::ltext("", IDC_PLAYER_BUTTON_BAR, 7, 8, 180, 25),
    }};

// How long the exit waits for the playback thread, twice: before and after
// the sound device is reset under it.
constexpr DWORD EXIT_WAIT_MS = 5000;

constexpr UINT HOT_KEYS[] = {IDH_PLAY, IDH_PAUSE, IDH_STOP, IDH_GRAB_BMP, IDH_GRAB_JPEG, IDH_GRAB_GIF, IDH_GRAB_PNG};

}  // namespace

BEGIN_MESSAGE_MAP(Cplayerdialog, Cskindialog)
ON_WM_SYSCOMMAND()
ON_WM_QUERYDRAGICON()
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_HSCROLL()
ON_WM_HOTKEY()
ON_MESSAGE(WM_PLAYERCMD, on_player_cmd)
ON_MESSAGE(WM_TRAYNOTIFY, on_tray_notify)
ON_REGISTERED_MESSAGE(rwm_positionchanged, on_position_changed)
ON_REGISTERED_MESSAGE(rwm_playedoff, on_played_off)
ON_BN_CLICKED(IDC_PLAYER_FILE_MANAGER, on_file_manager)
ON_BN_CLICKED(IDC_PLAYER_PLAY, on_play)
ON_BN_CLICKED(IDC_PLAYER_PAUSE, on_pause)
ON_BN_CLICKED(IDC_PLAYER_STOP, on_stop)
ON_BN_CLICKED(IDC_PLAYER_EXIT, on_exit)
ON_BN_CLICKED(IDC_PLAYER_TRAY, on_tray)
ON_BN_CLICKED(IDC_PLAYER_REFRESH, on_refresh)
ON_CBN_SELCHANGE(IDC_PLAYER_FILES, on_files_selchange)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_PLAYER_SEEK, on_seek_released)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_PLAYER_LEFT_VOLUME, on_volume_released)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_PLAYER_RIGHT_VOLUME, on_volume_released)
ON_COMMAND(ID_PLAYER_TRAY_PLAY, on_play)
ON_COMMAND(ID_PLAYER_TRAY_PAUSE, on_pause)
ON_COMMAND(ID_PLAYER_TRAY_STOP, on_stop)
ON_COMMAND(ID_PLAYER_TRAY_EXIT, on_exit)
ON_COMMAND(ID_PLAYER_ABOUT_KEYS, on_about_keys)
ON_COMMAND(ID_PLAYER_MEDIA_PROPERTIES, on_media_properties)
ON_COMMAND(ID_PLAYER_HELP, on_help)
ON_COMMAND(ID_PLAYER_HOME_PAGE, on_home_page)
ON_COMMAND(ID_PLAYER_SUPPORT, on_support)
ON_COMMAND(ID_PLAYER_NEXT_SKIN, on_next_skin)
ON_COMMAND(ID_PLAYER_SOUND_EFFECTS, on_sound_effects)
ON_COMMAND_RANGE(ID_PLAYER_PICTURE_RESET, ID_PLAYER_PICTURE_EFFECT_LAST, on_picture_command)
ON_COMMAND_RANGE(ID_PLAYER_SIZE_PICTURE, ID_PLAYER_SIZE_FULL_SCREEN, on_video_size)
ON_COMMAND_RANGE(ID_PLAYER_STYLE_CAPTION, ID_PLAYER_STYLE_PLAIN, on_video_style)
ON_COMMAND_RANGE(ID_PLAYER_LEFT_CHANNEL, ID_PLAYER_STEREO, on_channel)
ON_COMMAND(ID_PLAYER_MUTE, on_mute)
ON_COMMAND_RANGE(ID_PLAYER_PLAY_ALL, ID_PLAYER_PLAY_B, on_play_mode)
ON_COMMAND(ID_PLAYER_PLAY_SOUND_ONLY, on_sound_only)
ON_COMMAND_RANGE(ID_PLAYER_GRAB_BMP, ID_PLAYER_GRAB_PNG, on_grab)
ON_COMMAND_RANGE(ID_PLAYER_MENU_GRAB_JPEG, ID_PLAYER_MENU_GRAB_BMP, on_grab)
END_MESSAGE_MAP()

Cplayerdialog::Cplayerdialog(CWnd* parent) : Cskindialog(IDD_PLAYER_DIALOG, parent) {
  icon = LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_MAINFRAME));
}

Cplayerdialog::~Cplayerdialog() {
  // A window closed without the exit operation (its owner went first)
  // still waits for its playback thread.
  g_play_running = 0;
  join_engine();
}

void Cplayerdialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_PLAYER_LED, led_display);
  DDX_Control(dx, IDC_PLAYER_RIGHT_VOLUME_LABEL, right_volume_label);
  DDX_Control(dx, IDC_PLAYER_LEFT_VOLUME_LABEL, left_volume_label);
  DDX_Control(dx, IDC_PLAYER_LINK, link_label);
  DDX_Control(dx, IDC_PLAYER_BUTTON_BAR, button_bar);
  DDX_Control(dx, IDC_PLAYER_REFRESH, refresh_button);
  DDX_Control(dx, IDC_PLAYER_FILES, file_combo);
  DDX_Control(dx, IDC_PLAYER_SETTINGS, settings_button);
  DDX_Control(dx, IDC_PLAYER_TRAY, tray_button);
  DDX_Control(dx, IDC_PLAYER_HELP, help_button);
  DDX_Control(dx, IDC_PLAYER_STATUS, status_line);
  DDX_Control(dx, IDC_PLAYER_RIGHT_VOLUME, right_volume);
  DDX_Control(dx, IDC_PLAYER_LEFT_VOLUME, left_volume);
  DDX_Control(dx, IDC_PLAYER_SEEK, seek_slider);
  DDX_Control(dx, IDC_PLAYER_EXIT, exit_button);
  DDX_Control(dx, IDC_PLAYER_STOP, stop_button);
  DDX_Control(dx, IDC_PLAYER_PAUSE, pause_button);
  DDX_Control(dx, IDC_PLAYER_PLAY, play_button);
  DDX_Control(dx, IDC_PLAYER_FILE_MANAGER, file_manager_button);
}

BOOL Cplayerdialog::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_BACKGROUND);
  midi_player = nullptr;

  char about[128] = {};
  if (LoadStringA(nullptr, IDS_ABOUTBOX, about, sizeof about) > 0) {
    HMENU system = ::GetSystemMenu(m_hWnd, FALSE);
    AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(system, MF_STRING, IDM_ABOUTBOX, about);
  }
  SetIcon(icon, TRUE);
  SetIcon(icon, FALSE);
  g_skin_index = 0;
  player_skin_begin(platform_program_dir(), player_builtin_skin());

  g_picnum_now = 0;
  g_picnum_last = 0;
  g_video_reset_request = 0;
  g_player_hwnd = m_hWnd;

  if (!bind_start_libraries()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  led_display.set_back_colour(RGB(0, 0, 0));
  led_display.set_digit_colour(RGB(32, 255, 32));
  g_grab_by_hotkey = 0;
  g_zarvaudiofx.zarvmix_begin();
  button_bar.set_back_colour(RGB(16, 32, 112));

  create_windows();
  set_up_controls();
  if (g_cmdline_file == 1) {
    make_picture_folder();
    file_combo.add_item(g_cmdline_path);
    file_combo.SetCurSel(0);
    file_combo.EnableWindow(FALSE);
    file_manager_button.EnableWindow(FALSE);
    refresh_button.SetWindowText("删除");
    refresh_button.set_tooltip_text("删除播放文件", TRUE);
  } else {
    build_file_list();
  }

  g_play_length = 0;
  g_play_seconds = 0;
  g_seek_request = 0;
  g_volume_left = 32000;
  g_volume_right = 32000;
  g_play_running = 0;

  SetTimer(IDT_PLAYER_STATUS, 500, nullptr);
  register_hot_keys();
  g_player_hwnd = m_hWnd;
  // Posted, not sent: the window shows before the file is probed, and a
  // file the probe refuses closes a window that is fully made.
  if (g_cmdline_file == 1) PostMessage(WM_PLAYERCMD, PLAYER_CMD_PLAY_CMDLINE, 0);
  return TRUE;
}

bool Cplayerdialog::bind_start_libraries() {
  return bind_zarvsplitter() == 0 && bind_zarvaudiofx() == 0 && bind_zarvx264decode() == 0;
}

void Cplayerdialog::create_windows() {
  // With a file on the command line there is no list to manage (a window
  // already given, a test's own, is kept).
  if (g_cmdline_file != 1 && g_file_manager == nullptr) {
    auto* manager = new Cfilemanagerdialog(nullptr);
    if (manager->create(this)) {
      manager->shown = 1;
      manager->ShowWindow(SW_SHOW);
      g_file_manager = manager;
    } else {
      delete manager;
    }
  }
  auto* video = new Cvideowindow(nullptr);
  if (video->Create(IDD_VIDEO_WINDOW, nullptr)) {
    video->ShowWindow(SW_HIDE);
    video->ModifyStyle(WS_POPUP, WS_CAPTION | WS_THICKFRAME);
    g_video_dialog = video;
    video_output_attach(video->m_hWnd, &video->shown);
  } else {
    delete video;
  }
}

namespace {
std::string& picture_folder_override() {
  static std::string path;
  return path;
}
}  // namespace

void player_set_picture_folder(const std::string& path) { picture_folder_override() = path; }

void Cplayerdialog::make_picture_folder() {
  const std::string& set = picture_folder_override();
  const std::string folder = set.empty() ? platform_program_dir() + "/picture" : set;
  std::snprintf(picture_folder, sizeof picture_folder, "%s", folder.c_str());
  grab_counter = 0;
  if (GetFileAttributesA(picture_folder) == INVALID_FILE_ATTRIBUTES) CreateDirectoryA(picture_folder, nullptr);
}

void Cplayerdialog::register_hot_keys() {
  RegisterHotKey(m_hWnd, IDH_PLAY, MOD_CONTROL, 'P');
  RegisterHotKey(m_hWnd, IDH_PAUSE, MOD_CONTROL, 'A');
  RegisterHotKey(m_hWnd, IDH_STOP, MOD_CONTROL, 'S');
  RegisterHotKey(m_hWnd, IDH_GRAB_BMP, MOD_ALT, 'B');
  RegisterHotKey(m_hWnd, IDH_GRAB_JPEG, MOD_ALT, 'J');
  RegisterHotKey(m_hWnd, IDH_GRAB_GIF, MOD_ALT, 'G');
  RegisterHotKey(m_hWnd, IDH_GRAB_PNG, MOD_ALT, 'P');
}

void Cplayerdialog::on_exit() {
  if (exiting_) return;
  exiting_ = true;
  // The playback ends and its thread is waited for before anything it
  // uses goes.
  on_stop();
  if (!join_engine(EXIT_WAIT_MS)) {
    // A writer waiting on the device is let go: what was queued comes back.
    pcm_queue_abort();
    if (!join_engine(EXIT_WAIT_MS)) {
      // A sound device that never answers must not keep the program: it
      // ends without the thread, which may still use what exit would free.
      std::fprintf(stderr, "zarvviewer: the playback thread did not end within %d s; exiting without it\n",
                   int(2 * EXIT_WAIT_MS / 1000));
      std::fflush(stderr);
      std::_Exit(0);
    }
  }
  KillTimer(IDT_PLAYER_STATUS);
  end_midi();
  g_midi_data.clear();
  g_midi_data.shrink_to_fit();
  for (UINT id : HOT_KEYS) UnregisterHotKey(m_hWnd, int(id));
  NOTIFYICONDATAA tray;
  tray.hWnd = m_hWnd;
  tray.uID = ID_PLAYER_TRAY_ICON;
  Shell_NotifyIconA(NIM_DELETE, &tray);
  if (g_file_manager != nullptr) {
    g_file_manager->DestroyWindow();
    delete g_file_manager;
    g_file_manager = nullptr;
  }
  if (g_video_dialog != nullptr) {
    video_output_attach(nullptr, nullptr);
    g_video_dialog->DestroyWindow();
    delete g_video_dialog;
    g_video_dialog = nullptr;
  }
  if (g_zarvaudiofx.module != nullptr) g_zarvaudiofx.zarvmix_close();
  unbind_zarvaudiofx();
  if (g_grab_by_hotkey == 1) ShellExecuteA(m_hWnd, "open", PLAYER_PRODUCT_PAGE, nullptr, nullptr, SW_SHOW);
  g_player_hwnd = nullptr;
  Cskindialog::OnOK();
}

// Enter and Escape, and the system menu's close, end the program as the
// exit button does; Escape while the MPEG picture covers the screen only
// brings it back to its own size.
void Cplayerdialog::OnOK() { on_exit(); }
void Cplayerdialog::OnCancel() {
  if (g_zarvpsvideo.module != nullptr && g_play_running == 1 && g_video_win_size == 3) {
    on_video_size(ID_PLAYER_SIZE_PICTURE);
    return;
  }
  on_exit();
}

void Cplayerdialog::OnSysCommand(UINT id, LPARAM l) {
  if ((id & 0xFFF0) == SC_CLOSE) {
    on_exit();
    return;
  }
  if (id >= 16 && id <= 31) {
    Cplayeraboutdlg about(this);
    about.DoModal();
    return;
  }
  CWnd::OnSysCommand(id, l);
}

HCURSOR Cplayerdialog::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(icon); }

// Showing and hiding alike: the window keeps its size, goes to its place
// above the screen's bottom and comes to the front.
void Cplayerdialog::OnShowWindow(BOOL, UINT) {
  Default();
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  const POINT at = player_show_position(window, SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  MoveWindow(at.x, at.y, window.right - window.left, window.bottom - window.top, TRUE);
  ::SetForegroundWindow(m_hWnd);
}

BOOL Cplayerdialog::PreTranslateMessage(MSG* msg) {
  if (g_play_running == 0) tooltip.relay_event(msg);
  // Enter in the file drop-down plays the chosen file, as a click on it
  // does; it is not the dialog's OK, which would end the program.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && file_combo.m_hWnd != nullptr &&
      (msg->hwnd == file_combo.m_hWnd || ::IsChild(file_combo.m_hWnd, msg->hwnd))) {
    if (file_combo.SendMessage(CB_GETDROPPEDSTATE, 0, 0)) file_combo.SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
    if (file_combo.GetCurSel() >= 0) on_files_selchange();
    return TRUE;
  }
  return Cskindialog::PreTranslateMessage(msg);
}
