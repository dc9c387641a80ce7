/*
 * Turns clicks on the unit list and its buttons into commands for the main window. A click on a
 * row makes it the checked one; the buttons then look up the checked row, read the unit number
 * from its column 0 and pass it to send. While g_playing is 1 the handlers that act on a row do
 * nothing, but stop and the menu commands still go out. OnInitDialog sets up the look, the columns
 * and the layout; apply_ui_color later repeats just the parts that follow g_ui_color.
 */
#include "views/unit_list_panel.h"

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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The template, in dialog units of 宋体 9. The buttons lie above the two
// coloured strips behind them.
const dialog_template_registration UNIT_LIST_PANEL_TEMPLATE{
    {IDD_UNIT_LIST_PANEL, "", WS_CHILD, 0, 0, 332, 86},
    {
        rc::control("", IDC_UNIT_LIST_LIST, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 3, 1,
                    223, 74),
        rc::pushbutton("播放", IDC_UNIT_LIST_PLAY, 239, 1, 46, 20),
        rc::pushbutton("停止", IDC_UNIT_LIST_STOP, 285, 1, 44, 20),
        rc::pushbutton("删除", IDC_UNIT_LIST_DELETE, 285, 32, 40, 20),
        rc::pushbutton("上移", IDC_UNIT_LIST_UP, 244, 32, 40, 20),
        rc::autocheckbox("修改", IDC_UNIT_LIST_MODIFY, 285, 53, 40, 20, BS_PUSHLIKE),
        rc::pushbutton("下移", IDC_UNIT_LIST_DOWN, 244, 53, 40, 20),
        rc::ltext("", IDC_UNIT_LIST_MOVE_GROUP, 238, 22, 93, 62),
        rc::ltext("", IDC_UNIT_LIST_PLAY_GROUP, 238, 0, 92, 21),
    }};

// The controls that move with the right edge.
constexpr UINT RIGHT_COLUMN[] = {IDC_UNIT_LIST_PLAY,       IDC_UNIT_LIST_STOP,      IDC_UNIT_LIST_DELETE,
                                 IDC_UNIT_LIST_UP,         IDC_UNIT_LIST_MODIFY,    IDC_UNIT_LIST_DOWN,
                                 IDC_UNIT_LIST_MOVE_GROUP, IDC_UNIT_LIST_PLAY_GROUP};

// The order is relied on by index: unit_number reads column 0, and on_delete reads columns 2, 3
// and 4 for the file, start and end. Moving a column means changing those reads, and whatever
// fills the rows, as well.
constexpr list_column COLUMNS[] = {
    {"单元号", 40},    {"音频来源", 60},     {"视频文件", 200},    {"视频开始", 60}, {"视频结束", 60},
    {"音频文件", 200}, {"音频开始时间", 60}, {"音频结束时间", 60}, {"视频调整", 40}, {"音频调整", 40},
    {"宽度", 60},      {"高度", 40},         {"帧速率", 60},       {"其它", 60},
};

}  // namespace

// The command range takes every id from ID_UNIT_MOVE_FORWARD to ID_UNIT_MODIFY_AUDIO, so an id
// given a value between them also ends up in on_unit_menu_command.
BEGIN_MESSAGE_MAP(Cunitlistpanel, Cskindialog)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_UNIT_LIST_PLAY, on_play)
ON_NOTIFY(NM_CLICK, IDC_UNIT_LIST_LIST, on_list_click)
ON_BN_CLICKED(IDC_UNIT_LIST_STOP, on_stop)
ON_BN_CLICKED(IDC_UNIT_LIST_DELETE, on_delete)
ON_BN_CLICKED(IDC_UNIT_LIST_MODIFY, on_modify)
ON_BN_CLICKED(IDC_UNIT_LIST_UP, on_up)
ON_BN_CLICKED(IDC_UNIT_LIST_DOWN, on_down)
ON_NOTIFY(NM_RCLICK, IDC_UNIT_LIST_LIST, on_list_right_click)
ON_COMMAND_RANGE(ID_UNIT_MOVE_FORWARD, ID_UNIT_MODIFY_AUDIO, on_unit_menu_command)
END_MESSAGE_MAP()

Cunitlistpanel::Cunitlistpanel(CWnd* parent) : Cskindialog(IDD_UNIT_LIST_PANEL, parent) {}

Cunitlistpanel::~Cunitlistpanel() = default;

void Cunitlistpanel::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_UNIT_LIST_MOVE_GROUP, move_group);
  DDX_Control(dx, IDC_UNIT_LIST_PLAY_GROUP, play_group);
  DDX_Control(dx, IDC_UNIT_LIST_MODIFY, modify_button);
  DDX_Control(dx, IDC_UNIT_LIST_UP, up_button);
  DDX_Control(dx, IDC_UNIT_LIST_DOWN, down_button);
  DDX_Control(dx, IDC_UNIT_LIST_DELETE, delete_button);
  DDX_Control(dx, IDC_UNIT_LIST_STOP, stop_button);
  DDX_Control(dx, IDC_UNIT_LIST_PLAY, play_button);
  DDX_Control(dx, IDC_UNIT_LIST_LIST, unit_list);
}

BOOL Cunitlistpanel::OnInitDialog() {
  // The base call attaches the members to their controls through DoDataExchange, so all the
  // styling has to follow it.
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);

  for (Cskinlabel* label : {&move_group, &play_group}) label->set_back_colour(g_ui_color);
  play_group.fill_style = 3;
  move_group.fill_style = 9;

  // One row per button; focus, hot and normal are the fill styles for the three states, and an
  // out_icon of 0 stands for no second icon. Only the modify button, which works as a check box,
  // has one.
  struct face {
    Cskinbutton* button;
    UINT icon, out_icon;
    const char* tooltip;
    COLORREF text;
    int focus, hot, normal;
    int shadow;
  };
  const face faces[] = {
      {&play_button, IDI_PLAY, 0, "播放[选择的FLV编辑单元]", 0, 7, 8, 7, 1},
      {&stop_button, IDI_STOP, 0, "停止[选择的FLV编辑单元]播放", 0, 7, 8, 7, 1},
      {&delete_button, IDI_DELETE, 0, "删除[选择的FLV编辑单元]", 0x200000, 19, 20, 19, 1},
      {&up_button, IDI_MOVE_UP, 0, "[选择的FLV编辑单元]向上调整位置", 0x200000, 20, 19, 20, 0},
      {&down_button, IDI_MOVE_DOWN, 0, "[选择的FLV编辑单元]向下调整位置", 0x200000, 20, 19, 20, 0},
      {&modify_button, IDI_MODIFY, IDI_EDIT, "修改并编辑[选择的FLV编辑单元]开始结束位置及大小", 0x200000, 19, 20, 19,
       1},
  };
  for (const face& f : faces) {
    Cskinbutton& b = *f.button;
    b.set_icon(f.icon, f.out_icon);
    b.set_tooltip_text(f.tooltip, TRUE);
    b.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
    // In COLORREF order this is blue 255, green 55, red 15: a strong blue.
    b.set_colour(SKINBTN_COLOUR_HOT_BACK, 0xFF370F, FALSE);
    b.set_colour(SKINBTN_COLOUR_FOCUS_BACK, 0xFF370F, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_BACK, g_ui_color, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, f.text, FALSE);
    b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = g_ui_color;
    b.focus_fill_style = f.focus;
    b.hot_fill_style = f.hot;
    b.normal_fill_style = f.normal;
    b.fill_shadow = f.shadow;
    b.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  }

  unit_list.fill_style = 7;
  // Keep the 32 equal to the one in apply_ui_color, or the list changes shade the first time the
  // colour is applied again.
  unit_list.fill_colour = colour_lighten(g_ui_color, 32);
  unit_list.tall_rows = TRUE;
  unit_list.header.bitmap_set = 1;
  setup_report_list(unit_list, COLUMNS);

  // Comes last, when the controls exist; OnSize then only has to pass the new client size to
  // layout_.
  layout_.take(m_hWnd, RIGHT_COLUMN, unit_list);
  return TRUE;
}

// The tab control gives the page its room: the buttons keep their distance
// from the right edge, the list fills the rest.
void Cunitlistpanel::OnSize(UINT, int cx, int cy) { layout_.place(cx, cy); }

// g_ui_color must already hold the new colour, and the page must have been created, since
// Invalidate needs a window. Fill styles, icons and tooltips are not touched.
void Cunitlistpanel::apply_ui_color() {
  for (Cskinlabel* label : {&move_group, &play_group}) {
    label->set_back_colour(g_ui_color);
    label->Invalidate();
  }
  Invalidate();
  for (Cskinbutton* b : {&modify_button, &up_button, &down_button, &delete_button, &stop_button, &play_button}) {
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->Invalidate();
  }
  unit_list.fill_colour = colour_lighten(g_ui_color, 32);
  unit_list.Invalidate();
}

// The modify button is left out on purpose of the list, so that modify mode can still be left. The
// window test lets this be called before the page is created.
void Cunitlistpanel::enable_unit_buttons(BOOL on) {
  for (Cskinbutton* b : {&play_button, &stop_button, &delete_button, &up_button, &down_button})
    if (::IsWindow(b->m_hWnd)) b->EnableWindow(on);
}

int Cunitlistpanel::unit_number(int row) const { return row_number(unit_list, row); }

int Cunitlistpanel::checked_row() const { return last_checked_row(unit_list); }

int Cunitlistpanel::get_checked_unit() {
  // The window test stands before GetSelectedCount, which sends a message to the list. A checked
  // row alone is not enough: with no row selected the result is -1 too.
  if (g_playing == 1 || !::IsWindow(unit_list.m_hWnd) || unit_list.GetSelectedCount() < 1) return -1;
  const int row = checked_row();
  return row < 0 ? -1 : unit_number(row);
}

// SendMessage returns only after the main window has handled the command, and the list may have
// been refilled by then. Callers therefore read the unit number before the call and use no row
// index from before it afterwards.
void Cunitlistpanel::send(UINT code, int argument) { ::SendMessageA(g_main_hwnd, WM_EDITCMD, code, argument); }

// Moves the check to the selection, so that the buttons, which look for the checked row, act on
// the row the user just clicked.
int Cunitlistpanel::check_selected_row() {
  if (unit_list.GetSelectedCount() < 1) return -1;
  const int row = check_last_selected_row(unit_list);
  return row < 0 ? -1 : unit_number(row);
}

void Cunitlistpanel::on_play() {
  if (g_playing == 1) return;
  // Goes from the last row to the first and does not stop at the first hit. With rows 1 and 3
  // checked, row 3 is sent first, and row 1 follows if it is still checked when the loop reaches
  // it.
  for (int row = unit_list.GetItemCount() - 1; row >= 0; --row) {
    if (!unit_list.GetCheck(row)) continue;
    unit_list.set_check(row, TRUE);
    send(CMD_MAIN_UNIT_PLAY, unit_number(row));
  }
}

// The stop button's whole action: a request to the running job to end. It
// goes through the main window's job, which keeps the request until the next
// start, so that a stop pressed before the thread is under way still counts.
void Cunitlistpanel::on_stop() { send(CMD_MAIN_FILE_ACTION, FILEACT_STOP); }

void Cunitlistpanel::on_delete() {
  if (g_playing == 1) return;
  const int row = checked_row();
  if (row < 0) return;
  // The cuts to 512, 16 and 16 leave room for the fixed words and the number within the 700 bytes
  // of text, and snprintf ends the string in any case.
  const CString path = unit_list.GetItemText(row, 2).Left(512);
  const CString start = unit_list.GetItemText(row, 3).Left(16), end = unit_list.GetItemText(row, 4).Left(16);
  char text[700];
  std::snprintf(text, sizeof text, "确认删除FLV单元[%d] 文件%s 时间[%s到%s秒]的FLV单元记录(Y/N)", unit_number(row),
                path.c_str(), start.c_str(), end.c_str());
  // Any answer but Yes, closing the box included, leaves the unit alone.
  if (MessageBoxA(m_hWnd, text, "删除FLV编辑单元记录", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  send(CMD_MAIN_UNIT_DELETE, unit_number(row));
}

// Every click enters or leaves modify mode; with nothing to modify the box
// does not stay down.
void Cunitlistpanel::on_modify() {
  const int row = checked_row();
  // The automatic check box has already flipped when this handler runs, so refusing the click
  // means setting it back.
  if (g_playing == 1 || row < 0) {
    modify_button.set_check(FALSE, TRUE);
    return;
  }
  send(CMD_MAIN_UNIT_MODIFY, unit_number(row));
}

// Up sends the forward command, towards the start of the project. It is refused while the modify
// box is down, so a unit keeps its place during an edit. The first row is not treated specially
// here: the command goes out for it too.
void Cunitlistpanel::on_up() {
  const int row = checked_row();
  if (g_playing == 1 || row < 0 || modify_button.get_check()) return;
  send(CMD_MAIN_UNIT_MOVE_FORWARD, unit_number(row));
}

// The counterpart of on_up under the same conditions: down is the back command, towards the end of
// the project.
void Cunitlistpanel::on_down() {
  const int row = checked_row();
  if (g_playing == 1 || row < 0 || modify_button.get_check()) return;
  send(CMD_MAIN_UNIT_MOVE_BACK, unit_number(row));
}

void Cunitlistpanel::on_list_click(NMHDR*, LRESULT* result) {
  *result = 0;
  if (g_playing == 1) return;
  // A click beside the rows also arrives here; when it leaves nothing selected the result is -1
  // and no command is sent.
  const int unit = check_selected_row();
  if (unit >= 0) send(CMD_MAIN_UNIT_SELECT, unit);
}

void Cunitlistpanel::on_list_right_click(NMHDR*, LRESULT* result) {
  *result = 0;
  if (g_playing == 1) return;
  const int unit = check_selected_row();
  if (unit < 0) return;
  // Must precede the menu: the main window has bound the unit by the time send returns, and the
  // menu commands that follow carry only their id, not a unit number.
  send(CMD_MAIN_UNIT_SELECT, unit);
  // The panel is passed as the owner, so that the chosen command comes back to its own message
  // map.
  track_context_menu(IDR_UNIT_MENU, this);
}

// Each menu command goes to the main dialog as it is: it acts on its context unit.
void Cunitlistpanel::on_unit_menu_command(UINT id) { send_unit_menu_command(id); }
