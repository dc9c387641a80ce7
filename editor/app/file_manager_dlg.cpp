/*
 * Builds the window that lists the project's input files and turns its buttons, menu items and
 * list clicks into WM_EDITCMD messages for the main window. No file is opened, played or removed
 * here. The row's check mark, not its highlight, is the shared state: clicks move it, and the main
 * dialog's play and convert handlers look for the checked row and its path in column 1. Most
 * commands pass through send(), which drops them while g_playing is 1 unless told otherwise.
 * Creation has to come first, since OnInitDialog measures the window and styles the controls that
 * later calls rely on.
 */
#include "app/file_manager_dlg.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/project_tables.h"
#include "views/context_menu.h"
#include "views/list_rows.h"
#include "project/settings_file.h"
#include "project/window_globals.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The list over a strip of the five buttons (in dialog units of 宋体 9).
const dialog_template_registration FILE_MANAGER_TEMPLATE{
    {IDD_FILE_MANAGER, "FLV及MP3文件管理", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 340, 150},
    {
        rc::control("", IDC_FILES_LIST, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 4, 332,
                    114),
        rc::pushbutton("增加", IDC_FILES_ADD, 8, 124, 58, 20),
        rc::pushbutton("删除", IDC_FILES_DELETE, 74, 124, 58, 20),
        rc::pushbutton("编辑", IDC_FILES_EDIT, 140, 124, 58, 20),
        rc::pushbutton("播放", IDC_FILES_PLAY, 206, 124, 58, 20),
        rc::pushbutton("转换", IDC_FILES_CONVERT, 272, 124, 58, 20),
        rc::ltext("", IDC_FILES_LABEL, 0, 121, 340, 29),
    }};

// The order is relied on elsewhere: on_delete and the main dialog's checked_file read the path as
// the text of column 1, so a column inserted before it would break both.
constexpr list_column COLUMNS[] = {{"序号", 36},   {"文件名称", 200}, {"大小", 60}, {"类型", 60},
                                   {"时间", 40},   {"宽度", 60},      {"高度", 40}, {"帧速率", 60},
                                   {"采样率", 60}, {"通道", 40},      {"其它", 40}};

}  // namespace

// Buttons and menu items with the same task share one handler. Play has no button-click entry; it
// arrives only as a menu command or a double click.
BEGIN_MESSAGE_MAP(Cfilemanagerdlg, Cskindialog)
ON_BN_CLICKED(IDC_FILES_ADD, on_add)
ON_COMMAND(ID_FILES_ADD, on_add)
ON_BN_CLICKED(IDC_FILES_DELETE, on_delete)
ON_COMMAND(ID_FILES_DELETE, on_delete)
ON_BN_CLICKED(IDC_FILES_EDIT, on_edit)
ON_COMMAND(ID_FILES_EDIT, on_edit)
ON_BN_CLICKED(IDC_FILES_CONVERT, on_convert)
ON_COMMAND(ID_FILES_CONVERT, on_convert)
ON_COMMAND(ID_FILES_PLAY, on_play)
ON_COMMAND(ID_FILES_PAUSE, on_pause)
ON_COMMAND(ID_FILES_STOP, on_stop)
ON_COMMAND(ID_FILES_SAVE, on_save)
ON_COMMAND(ID_FILES_HIDE, hide)
ON_NOTIFY(NM_CLICK, IDC_FILES_LIST, on_list_click)
ON_NOTIFY(NM_DBLCLK, IDC_FILES_LIST, on_list_double_click)
ON_NOTIFY(NM_RCLICK, IDC_FILES_LIST, on_list_right_click)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

Cfilemanagerdlg::Cfilemanagerdlg(CWnd* parent) : Cskindialog(IDD_FILE_MANAGER, parent) {
  // Minimise and maximise drawn greyed; the close button hides the window.
  caption_buttons_ = skin_button_set::most_dialogs();
  // Closing only hides, so the list and its check mark survive until the window is shown again.
  caption_buttons_.on_close = [this] { hide(); };
}

Cfilemanagerdlg::~Cfilemanagerdlg() = default;

BOOL Cfilemanagerdlg::create() { return Create(IDD_FILE_MANAGER, nullptr); }

void Cfilemanagerdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FILES_PLAY, play_button);
  DDX_Control(dx, IDC_FILES_CONVERT, convert_button);
  DDX_Control(dx, IDC_FILES_DELETE, delete_button);
  DDX_Control(dx, IDC_FILES_EDIT, edit_button);
  DDX_Control(dx, IDC_FILES_ADD, add_button);
  DDX_Control(dx, IDC_FILES_LABEL, label);
  DDX_Control(dx, IDC_FILES_LIST, file_list);
}

BOOL Cfilemanagerdlg::OnInitDialog() {
  // The base call comes first because it attaches the control members through DoDataExchange; the
  // styling below needs their windows to exist.
  Cskindialog::OnInitDialog();
  RECT r;
  GetWindowRect(&r);
  // Kept for OnShowWindow, which places the window by this size.
  window_width = r.right - r.left;
  window_height = r.bottom - r.top;
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);

  label.set_back_colour(g_ui_color);
  label.fill_style = 20;

  // Text colours are COLORREF values, 0x00BBGGRR: 0x00FFFF is yellow, and the hot text colour
  // 0x0000FF set in the loop is red.
  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
    COLORREF text;
    int text_effect;
    BYTE fill_shadow;
  };
  const face faces[] = {
      {&add_button, IDI_ADD_FILE, "增加并导入FLV及MP3文件到文件列表中", 0x000000, SKINBTN_TEXT_LIGHT_OUTLINE, 1},
      {&delete_button, IDI_DELETE, "删除列表中选择的FLV/MP3文件记录", 0x000000, SKINBTN_TEXT_LIGHT_OUTLINE, 1},
      {&edit_button, IDI_EDIT, "选择列表中的FLV文件进行编辑", 0x00FFFF, SKINBTN_TEXT_DARK_OUTLINE, 1},
      {&play_button, IDI_PLAY, "选择列表中的FLV文件进行播放/暂停/停止", 0x00FFFF, SKINBTN_TEXT_DARK_OUTLINE, 1},
      {&convert_button, IDI_RENDER, "FLV文件转换成其它多媒体文件", 0x00FFFF, SKINBTN_TEXT_DARK_OUTLINE, 0},
  };
  for (const face& f : faces) {
    Cskinbutton& b = *f.button;
    b.set_icon(f.icon, 0);
    b.set_tooltip_text(f.tooltip, TRUE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, f.text, FALSE);
    b.text_effect = f.text_effect;
    b.fill_shadow = f.fill_shadow;
    b.offset_colour(0, 30, TRUE);
    b.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
    b.focus_fill_style = 19;
    b.hot_fill_style = 20;
    b.normal_fill_style = 19;
    b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = g_ui_color;
  }
  play_button.set_menu(IDR_FILES_PLAY_MENU, m_hWnd, TRUE, 0, 16, 16, 0xFF00FF, TRUE);

  file_list.tall_rows = TRUE;
  file_list.fill_style = 21;
  file_list.fill_colour = colour_lighten(g_ui_color, 52);
  setup_report_list(file_list, COLUMNS);
  return TRUE;
}

// Repeats the colour assignments of OnInitDialog for controls that already exist, so a change to
// either, such as the lightening by 52, belongs in both.
void Cfilemanagerdlg::apply_ui_color() {
  label.set_back_colour(g_ui_color);
  label.Invalidate();
  for (Cskinbutton* b : {&play_button, &convert_button, &delete_button, &edit_button, &add_button}) {
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->Invalidate();
  }
  file_list.fill_colour = colour_lighten(g_ui_color, 52);
  file_list.Invalidate();
}

void Cfilemanagerdlg::hide() {
  shown = 0;
  ShowWindow(SW_HIDE);
}

// Wherever it was, the window shows at the bottom right corner of the screen.
void Cfilemanagerdlg::OnShowWindow(BOOL, UINT) {
  Default();
  // On a 1920 x 1080 screen a 500 x 300 window lands at x = 1420, y = 755; the 25 pixels stay free
  // below it.
  const int x = GetSystemMetrics(SM_CXSCREEN) - window_width;
  const int y = GetSystemMetrics(SM_CYSCREEN) - window_height - 25;
  SetWindowPos(nullptr, x, y, window_width, window_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// SendMessage is synchronous: the main window has finished handling the command when this returns.
void Cfilemanagerdlg::send(UINT code, LPARAM argument, bool always) {
  if (g_playing == 1 && !always) return;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, code, argument);
}

void Cfilemanagerdlg::on_add() { send(CMD_MAIN_FILE, FILELIST_ADD); }
void Cfilemanagerdlg::on_edit() { send(CMD_MAIN_FILE_ACTION, FILEACT_OPEN); }
void Cfilemanagerdlg::on_convert() { send(CMD_MAIN_FILE_ACTION, FILEACT_CONVERT); }
void Cfilemanagerdlg::on_play() { send(CMD_MAIN_FILE_ACTION, FILEACT_PLAY); }
// Pause, stop and saving the list work while a job runs.
void Cfilemanagerdlg::on_pause() { send(CMD_MAIN_FILE_ACTION, FILEACT_PAUSE, true); }
void Cfilemanagerdlg::on_stop() { send(CMD_MAIN_FILE_ACTION, FILEACT_STOP, true); }
void Cfilemanagerdlg::on_save() { send(CMD_MAIN_FILE, FILELIST_SAVE, true); }

void Cfilemanagerdlg::on_delete() {
  if (g_playing == 1) return;
  // The checked row nearest the top is the one asked about.
  CString path;
  bool found = false;
  // Runs from the bottom up without stopping, so the topmost checked row is written last: with
  // rows 5 and 2 checked, path ends as row 2's.
  for (int row = file_list.GetItemCount() - 1; row >= 0; --row) {
    if (!file_list.GetCheck(row)) continue;
    // The cut to 512 leaves room in the 700-byte text for the question around the path.
    path = file_list.GetItemText(row, 1).Left(512);
    found = true;
  }
  if (!found) return;
  char text[700];
  std::snprintf(text, sizeof text, "确认删除文件%s的记录(Y/N)", path.c_str());
  if (MessageBoxA(m_hWnd, text, "多媒体文件记录删除", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_FILE, FILELIST_DELETE);
}

// Selecting alone is not enough, because the commands look for a check mark.
void Cfilemanagerdlg::check_selected_row() { check_last_selected_row(file_list); }

void Cfilemanagerdlg::on_list_click(NMHDR*, LRESULT* result) {
  *result = 0;
  // A click that leaves nothing selected keeps the existing mark, and so does any click during
  // playback.
  if (g_playing == 1 || file_list.GetSelectedCount() < 1) return;
  check_selected_row();
}

void Cfilemanagerdlg::on_list_double_click(NMHDR*, LRESULT* result) {
  *result = 0;
  // The first click of the pair has already arrived as NM_CLICK and marked the row, so the play
  // command finds it.
  send(CMD_MAIN_FILE_ACTION, FILEACT_PLAY);
}

// A right click picks the row and opens the file menu, also while a job runs.
void Cfilemanagerdlg::on_list_right_click(NMHDR*, LRESULT* result) {
  *result = 0;
  // Marked before the menu opens, so that a command chosen there acts on the row under the
  // pointer.
  check_selected_row();
  track_context_menu(IDR_FILES_CONTEXT_MENU, this);
}
