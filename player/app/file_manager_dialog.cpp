/*
 * Builds the file manager window and turns its buttons and list clicks into commands for the main
 * window. The message map leads each click to a handler, which looks up the topmost selected row
 * and passes its number on through send. Adding needs more than a number, so on_add leaves the
 * chosen path in the shared g_add_path before it sends. While g_play_running is 1, the play,
 * delete and select commands are held back, but adding and closing still work.
 */
#include "app/file_manager_dialog.h"

#include "shared/command_codes.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "shared/playback_state.h"

#include "platform/commdlg.h"
#include "platform/dialog_template.h"
#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <cstdio>
#include <string>

namespace {

// The list over a strip of the four buttons.
const dialog_template_registration FILE_MANAGER_TEMPLATE{
    {IDD_FILE_MANAGER, "多媒体文件管理", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 360, 160},
    {
        rc::control("", IDC_FILES_LIST, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 4, 352,
                    126),
        rc::pushbutton("增加", IDC_FILES_ADD, 20, 136, 60, 18),
        rc::pushbutton("删除", IDC_FILES_DELETE, 106, 136, 60, 18),
        rc::pushbutton("播放", IDC_FILES_PLAY, 192, 136, 60, 18),
        rc::pushbutton("关闭", IDC_FILES_CLOSE, 278, 136, 60, 18),
        rc::ltext("", IDC_FILES_FRAME, 0, 132, 360, 28),
    }};

// What the file dialog offers; the first entry is chosen.
const char* const ADD_FILTER =
    "MPG|*.MPG;*.M1V;*.mpg;*.m1v|VCD|*.DAT;*.dat|DVD|*.VOB;*.vob|MPEG4|*.AVI;*.avi|FLASH|*.FLV;*.SWF;*.flv;*.swf|"
    "MICROSOFT|*.ASF;*.WMV;*.asf;*.wmv|RM|*.RM;*.RMVB;*.rm;*.rmvb|MOV|*.MOV;*.QT;*.mov;*.qt|"
    "MP4|*.MP4;*.MTV;*.AMV;*.3GP;*.mp4;*.mtv;*.amv;*.3gp|音频|*.MP3;*.AC3;*.WAV;*.MID;*.mp3;*.ac3;*.wav;*.mid|"
    "All|*.*||";
// Goes to CFileDialog as the initial file name, not as a filter, so the name box starts out with
// these patterns.
const char* const ADD_PATTERNS =
    "*.MPG;*.DAT;*.VOB;*.MP3;*.M1V;*.AC3;*.AVI;*.WAV;*.MID;*.MP4;*.AVI;*.RM;*.RMVB;*.ASF;*.WMV;*.3GP;*.MOV;*.FLV;"
    "*.SWF;*.MTV;*.AMV";

constexpr const char* NOTHING_TO_PLAY = "没有选择播放的多媒体文件";

}  // namespace

// A heading's position here is its column number in the list, so moving an entry also moves the
// column that the row texts must go to. The loop in OnInitDialog has the count 14 written out and
// must change together with this array.
const file_manager_column FILE_MANAGER_COLUMNS[14] = {
    {"序号", 40},   {"文件名称", 180}, {"文件大小", 80}, {"类型", 60},     {"播放时间", 80}, {"宽度", 36}, {"高度", 36},
    {"帧速率", 56}, {"视频速率", 66},  {"视频类别", 66}, {"音频速率", 80}, {"采样率", 80},   {"通道", 38}, {"其他", 50},
};

BEGIN_MESSAGE_MAP(Cfilemanagerdialog, Cskindialog)
ON_BN_CLICKED(IDC_FILES_ADD, on_add)
ON_BN_CLICKED(IDC_FILES_DELETE, on_delete)
ON_BN_CLICKED(IDC_FILES_PLAY, on_play)
ON_BN_CLICKED(IDC_FILES_CLOSE, on_close)
ON_NOTIFY(NM_CLICK, IDC_FILES_LIST, on_list_click)
ON_NOTIFY(NM_DBLCLK, IDC_FILES_LIST, on_list_double_click)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

Cfilemanagerdialog::Cfilemanagerdialog(CWnd* parent) : Cskindialog(IDD_FILE_MANAGER, parent) {}

Cfilemanagerdialog::~Cfilemanagerdialog() = default;

BOOL Cfilemanagerdialog::create(CWnd* parent) { return Create(IDD_FILE_MANAGER, parent); }

void Cfilemanagerdialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FILES_FRAME, frame_label);
  DDX_Control(dx, IDC_FILES_CLOSE, close_button);
  DDX_Control(dx, IDC_FILES_PLAY, play_button);
  DDX_Control(dx, IDC_FILES_DELETE, delete_button);
  DDX_Control(dx, IDC_FILES_ADD, add_button);
  DDX_Control(dx, IDC_FILES_LIST, list);
}

BOOL Cfilemanagerdialog::OnInitDialog() {
  // Has to come first: the base's initialisation runs DoDataExchange, and until then the button,
  // label and list members have no window to act on.
  Cskindialog::OnInitDialog();
  RECT r;
  GetWindowRect(&r);
  // OnShowWindow places the window with this size. Both values are 0 until this point, so the
  // measuring must be done before the window is first shown.
  width = r.right - r.left;
  height = r.bottom - r.top;
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_BACKGROUND);
  frame_label.set_back_colour(RGB(16, 48, 162));
  frame_label.fill_style = 3;

  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  // Only the icon and the tooltip differ from button to button; the loop below gives all four the
  // same colours and fill styles.
  const face faces[] = {
      {&add_button, IDI_ADD, "增加多媒体文件"},
      {&close_button, IDI_EXIT, "关闭"},
      {&delete_button, IDI_DELETE, "删除列表中的多媒体文件记录"},
      {&play_button, IDI_PLAY, "选择列表中的多媒体文件进行播放"},
  };
  for (const face& f : faces) {
    Cskinbutton& b = *f.button;
    b.set_icon(f.icon, 0);
    b.offset_colour(0, 30, FALSE);
    b.set_tooltip_text(f.tooltip, TRUE);
    b.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
    b.set_colour(SKINBTN_COLOUR_HOT_TEXT, RGB(255, 0, 0), FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, RGB(0, 0, 0), FALSE);
    b.focus_fill_colour = RGB(16, 64, 224);
    b.hot_fill_colour = RGB(1, 155, 1);
    b.normal_fill_colour = RGB(16, 64, 224);
    b.focus_fill_style = 7;
    b.hot_fill_style = 8;
    b.normal_fill_style = 7;
  }

  list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list.fill_style = 22;
  list.fill_colour = RGB(32, 152, 192);
  list.attach_skin_scrollbars();
  list.set_extended_style(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
  // Reads the styles back and adds one flag, so that the bits already set survive the call.
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list.set_grid_lines(TRUE);
  list.set_editable(FALSE);
  list.sort_column(0, TRUE);
  for (int c = 0; c < 14; ++c)
    list.insert_column(c, FILE_MANAGER_COLUMNS[c].heading, LVCFMT_LEFT, FILE_MANAGER_COLUMNS[c].width, -1);
  list.delete_items(SKINLIST_ITEM_ALL);
  list.SetBkColor(RGB(30, 96, 246));
  list.SetTextBkColor(RGB(92, 32, 20));
  list.SetTextColor(RGB(255, 255, 0));
  return TRUE;
}

// Wherever it was, the window shows at the screen's lower right corner.
void Cfilemanagerdialog::OnShowWindow(BOOL, UINT) {
  // The message's default handling runs before the window is moved.
  Default();
  const int x = GetSystemMetrics(SM_CXSCREEN) - width;
  // Leaves 25 pixels free below the window. On a 1024 x 768 screen a window of 540 x 300 goes to x
  // = 484, y = 443.
  const int y = GetSystemMetrics(SM_CYSCREEN) - height - 25;
  MoveWindow(x, y, width, height, TRUE);
}

// SendMessageA returns only when the main window's procedure has handled the command, so the
// calling handler waits here until then.
void Cfilemanagerdialog::send(UINT code, LPARAM argument) {
  ::SendMessageA(g_player_hwnd, WM_PLAYERCMD, code, argument);
}

// The list allows several selected rows, but a command carries one number. With rows 2 and 5
// selected this gives 2, and row 5 is left alone.
int Cfilemanagerdialog::first_selected() const {
  for (int row = 0; row < list.GetItemCount(); ++row)
    if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0) return row;
  return -1;
}

// Hides the window instead of destroying it, so the list keeps its rows for the next showing.
// Clearing shown keeps the main window's toggle in step.
void Cfilemanagerdialog::on_close() {
  shown = 0;
  ShowWindow(SW_HIDE);
}

void Cfilemanagerdialog::on_add() {
  CFileDialog dialog(TRUE, nullptr, ADD_PATTERNS, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, ADD_FILTER, this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName().c_str();
  const std::size_t slash = path.rfind('/');
  // The folder keeps its trailing slash: "/media/disc/a.dat" gives "/media/disc/". A bare file
  // name stands for the current folder, ".".
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  // Files on an optical drive are turned away here, before g_add_path is touched, so a refused
  // choice leaves the earlier path in place.
  if (GetDriveTypeA(folder.c_str()) == DRIVE_CDROM) {
    MessageBoxA(m_hWnd, "请不要选择光驱文件", "", MB_OK);
    return;
  }
  // The path must be in place before the command goes out, because the command's argument says
  // nothing about the file. A path longer than the buffer is cut, but still ends in a zero byte.
  std::snprintf(g_add_path, sizeof g_add_path, "%s", path.c_str());
  send(PLAYER_CMD_ADD, PLAYER_CMD_ADD);
}

void Cfilemanagerdialog::on_play() {
  // Comes before the look at the selection, so a press during playback does nothing and shows no
  // message.
  if (g_play_running == 1) return;
  const int row = first_selected();
  if (row < 0) {
    MessageBoxA(m_hWnd, NOTHING_TO_PLAY, "多媒体播放", MB_OK);
    return;
  }
  send(PLAYER_CMD_PLAY, row);
}

void Cfilemanagerdialog::on_delete() {
  if (g_play_running == 1) return;
  const int row = first_selected();
  if (row < 0) {
    MessageBoxA(m_hWnd, "没有选择删除的MPG文件", "MPG文件删除", MB_OK);
    return;
  }
  // Passes the row number without asking the user to confirm, and does not touch the list here.
  send(PLAYER_CMD_DELETE, row);
}

void Cfilemanagerdialog::on_list_click(NMHDR*, LRESULT* result) {
  *result = 0;
  if (g_play_running == 1) return;
  const int row = first_selected();
  // A click that leaves no row selected is ignored without a message, unlike the buttons, since
  // clicking beside the rows is ordinary use.
  if (row >= 0) send(PLAYER_CMD_SELECT, row);
}

void Cfilemanagerdialog::on_list_double_click(NMHDR*, LRESULT* result) {
  *result = 0;
  // The selection is checked before the playing state, the reverse of on_play: a double click with
  // nothing selected shows the message even during playback.
  const int row = first_selected();
  if (row < 0) {
    MessageBoxA(m_hWnd, NOTHING_TO_PLAY, "多媒体播放", MB_OK);
    return;
  }
  if (g_play_running != 1) send(PLAYER_CMD_PLAY, row);
}
