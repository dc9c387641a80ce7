/*
 * Shows the effects as check boxes and as a list of rows in processing order, and writes changes
 * to both into the engine. Handlers copy or change engine state inside with_engine and touch the
 * controls after the lock is released. A toggle stores the enable value and refreshes its row; a
 * move changes the engine's order first and then mirrors it in the list. The command buttons
 * change caption and visibility with the display mode, and their handlers check that mode again
 * before notifying the host.
 */
#include "fx_ctrl_page.h"

#include "effect_list_model.h"
#include "engine.h"
#include "fx_page_style.h"
#include "fx_resources.h"
#include "fx_window.h"
#include "resource.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

namespace {

using namespace audiofx;

// The captions of the two left command buttons are only starting values; lay_out_commands replaces
// them for the display mode.
const dialog_template_registration CONTROL_PAGE_TEMPLATE{
    {IDD_FX_CONTROL_PAGE, "", WS_CHILD, 0, 0, 272, 180},
    {
        rc::ctext("Quvel音效器音效控制开关", IDC_FX_CONTROL_TITLE, 4, 2, 264, 15, SS_CENTERIMAGE),
        // Controls lie above the frames and bands drawn behind them: the later a row, the lower it lies.
        rc::autocheckbox("图形均衡器", IDC_FX_CHECK_EQUALISER, 6, 24, 51, 13),
        rc::autocheckbox("压缩效果器", IDC_FX_CHECK_COMPRESSOR, 6, 39, 51, 13),
        rc::autocheckbox("音调变化器", IDC_FX_CHECK_PITCH, 6, 54, 51, 13),
        rc::autocheckbox("失真效果器", IDC_FX_CHECK_DISTORTION, 6, 69, 51, 13),
        rc::autocheckbox("过载效果器", IDC_FX_CHECK_OVERDRIVE, 6, 84, 51, 13),
        rc::autocheckbox("调幅效果器", IDC_FX_CHECK_MODULATION, 6, 99, 51, 13),
        rc::autocheckbox("回响效果器", IDC_FX_CHECK_ECHO, 6, 114, 51, 13),
        rc::autocheckbox("飘忽效果器", IDC_FX_CHECK_FLANGER, 6, 129, 51, 13),
        rc::autocheckbox("移相效果器", IDC_FX_CHECK_PHASER, 58, 24, 51, 13),
        rc::autocheckbox("降噪效果器", IDC_FX_CHECK_NOISE_GATE, 58, 39, 51, 13),
        rc::autocheckbox("合唱效果器", IDC_FX_CHECK_CHORUS, 58, 54, 51, 13),
        rc::autocheckbox("混响效果器", IDC_FX_CHECK_REVERB, 58, 69, 51, 13),
        rc::autocheckbox("WaWa效果器", IDC_FX_CHECK_WAH, 58, 84, 51, 13),
        rc::autocheckbox("超重低音器", IDC_FX_CHECK_SUPER_BASS, 58, 99, 51, 13),
        rc::autocheckbox("取反效果器", IDC_FX_CHECK_INVERT, 58, 114, 51, 13),
        rc::autocheckbox("颤音效果器", IDC_FX_CHECK_VIBRATO, 58, 129, 51, 13),
        rc::ltext("", IDC_FX_CONTROL_LABEL, 4, 20, 107, 128),
        rc::ltext("", IDC_FX_CONTROL_CHECK_BAND, 4, 150, 107, 6),
        rc::control("", IDC_FX_CONTROL_LIST, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                    119, 27, 140, 104),
        rc::pushbutton("上移", IDC_FX_CONTROL_MOVE_UP, 130, 137, 55, 15),
        rc::pushbutton("下移", IDC_FX_CONTROL_MOVE_DOWN, 198, 137, 55, 15),
        rc::ltext("", IDC_FX_CONTROL_MOVE_FRAME, 119, 135, 145, 19),
        rc::groupbox("顺序调整", IDC_FX_CONTROL_ORDER_FRAME, 114, 17, 155, 140),
        rc::pushbutton("载入", IDC_FX_CONTROL_FIRST_COMMAND, 6, 161, 60, 16),
        rc::pushbutton("保存", IDC_FX_CONTROL_SECOND_COMMAND, 72, 161, 60, 16),
        rc::pushbutton("播放", IDC_FX_CONTROL_PLAY, 140, 161, 60, 16),
        rc::pushbutton("停止", IDC_FX_CONTROL_STOP, 206, 161, 60, 16),
    }};

// COLORREF keeps red in the lowest byte, so 0x0000CD is a red, while 0x9B0505 below is a blue.
constexpr COLORREF COMMAND_HOT_TEXT = 0x0000CD;
constexpr COLORREF COMMAND_NORMAL_TEXT = 0x050000;
constexpr COLORREF ORDER_FRAME_TEXT = 0x9B0505;

// The effects whose check box the list reset sets, in its order; the last
// four keep their boxes until the page is next shown.
constexpr int RESET_CHECKS[] = {3, 9, 7, 1, 8, 2, 11, 6, 12, 10, 5, 4};
// Effects above this number keep their row colours when toggled.
constexpr int LAST_COLOURED_TOGGLE = 12;

}  // namespace

// One range entry serves the check boxes and passes the control's id to on_check, so an id in the
// range needs no entry of its own.
BEGIN_MESSAGE_MAP(Cfxctrlpage, Cskindialog)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_FX_CONTROL_MOVE_UP, on_move_up)
ON_BN_CLICKED(IDC_FX_CONTROL_MOVE_DOWN, on_move_down)
ON_BN_CLICKED(IDC_FX_CONTROL_FIRST_COMMAND, on_first_command)
ON_BN_CLICKED(IDC_FX_CONTROL_SECOND_COMMAND, on_second_command)
ON_BN_CLICKED(IDC_FX_CONTROL_PLAY, on_play)
ON_BN_CLICKED(IDC_FX_CONTROL_STOP, on_stop)
ON_CONTROL_RANGE(BN_CLICKED, IDC_FX_CHECK_ECHO, IDC_FX_CHECK_VIBRATO, on_check)
ON_NOTIFY(NM_CLICK, IDC_FX_CONTROL_LIST, on_list_click)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

Cfxctrlpage::Cfxctrlpage(CWnd* parent) : Cskindialog(IDD_FX_CONTROL_PAGE, parent) {}

Cfxctrlpage::~Cfxctrlpage() = default;

void Cfxctrlpage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FX_CONTROL_MOVE_FRAME, move_frame);
  DDX_Control(dx, IDC_FX_CONTROL_CHECK_BAND, check_band);
  DDX_Control(dx, IDC_FX_CONTROL_TITLE, title);
  DDX_Control(dx, IDC_FX_CONTROL_LABEL, check_frame);
  DDX_Control(dx, IDC_FX_CONTROL_STOP, stop_button);
  DDX_Control(dx, IDC_FX_CONTROL_PLAY, play_button);
  DDX_Control(dx, IDC_FX_CONTROL_SECOND_COMMAND, second_command);
  DDX_Control(dx, IDC_FX_CONTROL_FIRST_COMMAND, first_command);
  // Effects are numbered from 1 and the array from 0: effect 1 lives in checks[0]. The control id
  // comes from the effect table, so that table must have an entry for every number in the loop.
  for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect)
    DDX_Control(dx, int(effect_of(effect)->check_id), checks[std::size_t(effect - 1)]);
  DDX_Control(dx, IDC_FX_CONTROL_MOVE_UP, move_up);
  DDX_Control(dx, IDC_FX_CONTROL_MOVE_DOWN, move_down);
  DDX_Control(dx, IDC_FX_CONTROL_LIST, list);
}

// The order matters: the base call binds the controls, make_list creates the columns, and only
// then can rows be filled. The first rows stand in number order and are marked off whatever the
// engine holds; rebuild_list brings in the real order and states.
BOOL Cfxctrlpage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_FX_SKIN_BACKGROUND);
  // Kept as a member because OnCtlColor hands this brush to Windows, which uses it after the
  // handler has returned.
  background_.CreateSysColorBrush(COLOR_BTNFACE);
  style_controls();
  make_list();
  for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect) insert_row(effect - 1, effect, false, true);
  for (int row = 0; row < ZARVMIX_EFFECT_COUNT; ++row) colour_row(row, false);
  return TRUE;
}

void Cfxctrlpage::style_controls() {
  check_frame.fill_style = 21;
  check_frame.set_back_colour(0xD75C08);
  title.set_background_bitmap(IDB_FX_SKIN_BACKGROUND);
  title.fill_style = 18;
  title.set_back_colour(0x9B4408).set_text_colour(0x010101).set_font_size(12).set_font_3d(TRUE, 0);
  check_band.fill_style = 8;
  check_band.set_back_colour(0x9B4408);

  // Each box gets separate icons for its checked and unchecked look, and its tooltip from the
  // effect table.
  for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect) {
    Cskinbutton& box = checks[std::size_t(effect - 1)];
    style_fx_button(box, {IDI_FX_CHECK_IN, IDI_FX_CHECK_OUT, effect_of(effect)->check_tooltip, 0x0000CD, 0x000000});
    box.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  }

  move_frame.fill_style = 3;
  move_frame.set_back_colour(0xA86010);
  style_fx_button(move_up, {IDI_FX_MOVE_UP, 0, "音效向上移", COMMAND_HOT_TEXT, COMMAND_NORMAL_TEXT, false});
  style_fx_button(move_down, {IDI_FX_MOVE_DOWN, 0, "音效向下移", COMMAND_HOT_TEXT, COMMAND_NORMAL_TEXT, false});
  for (Cskinbutton* b : {&move_up, &move_down}) style_fx_faces(*b, 7, 0xC4A820, 8, 0x20A820);

  // Pairs each button with its look so that one loop can style them all alike.
  const std::pair<Cskinbutton*, fx_button_look> commands[] = {
      {&first_command,
       {IDI_FX_LOAD_SETUP, 0, "载入新的Quvel效果器配置文件", COMMAND_HOT_TEXT, COMMAND_NORMAL_TEXT, false}},
      {&second_command,
       {IDI_FX_SAVE_SETUP, 0, "保存Quvel效果器配置文件", COMMAND_HOT_TEXT, COMMAND_NORMAL_TEXT, false}},
      {&play_button, {IDI_FX_PLAY, 0, "播放选择音效的声音文件", COMMAND_HOT_TEXT, COMMAND_NORMAL_TEXT, false}},
      {&stop_button, {IDI_FX_STOP, 0, "停止播放", COMMAND_HOT_TEXT, COMMAND_NORMAL_TEXT, false}},
  };
  for (const auto& [button, look] : commands) {
    style_fx_button(*button, look);
    style_fx_faces(*button, 21, 0xE22020, 7, 0x20A820);
    // Until the window lays them out for a display mode.
    button->ShowWindow(SW_HIDE);
  }
}

void Cfxctrlpage::make_list() {
  list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list.bar_offset = TRUE;
  list.attach_skin_scrollbars();
  list.set_grid_lines(TRUE);
  list.set_editable(FALSE);
  list.set_check_boxes(SKINLIST_CHECK_NONE);
  // Starts from an empty list before columns and rows go in.
  list.delete_items(SKINLIST_ITEM_ALL);
  list.SetBkColor(0x8B3E94);
  list.SetTextBkColor(0x8B3E30);
  list.SetTextColor(0x00FFFF);
  // Each column goes in first place, so they end up in the table's order.
  for (int c = LIST_COLUMNS - 1; c >= 0; --c)
    list.insert_column(0, EFFECT_LIST_COLUMNS[c].heading, LVCFMT_LEFT, EFFECT_LIST_COLUMNS[c].width, c);
  // Pictures are 16 by 16 with a mask; there is room for two at first, growing by four.
  images_.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 4);
  // The image list copies the pixels on Add, so the bitmap may go at the end of this method, while
  // images_ must live on as a member for the list to draw from.
  CBitmap strip;
  strip.Attach(reinterpret_cast<HGDIOBJ>(LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDB_FX_LIST_IMAGES))));
  images_.Add(&strip, FX_LIST_IMAGES_KEY);
  list.SetImageList(images_, LVSIL_SMALL);
}

// Adds one row: the effect's number, its name and its on or off text. The number comes from the
// effect and not from the row, so it still identifies the effect after the order has changed. An
// effect without a table entry gets an empty name.
void Cfxctrlpage::insert_row(int row, int effect, bool on, bool with_image) {
  const std::string number = row_number_text(effect);
  LVITEMA item;
  // iImage is filled in either way; this flag decides whether it counts.
  item.mask = LVIF_TEXT | (with_image ? LVIF_IMAGE : 0u);
  item.iItem = row;
  item.pszText = const_cast<LPSTR>(number.c_str());
  item.iImage = row_image(on);
  // The list returns the index where the row landed, and the remaining cells are written there.
  const int at = list.insert_item(&item);
  const effect_entry* e = effect_of(effect);
  list.set_item_text(at, 1, e != nullptr ? e->row_name : "");
  list.set_item_text(at, 2, row_validity_text(on));
}

// Colours depend on the column as well as the state, so each cell is set separately and the row is
// redrawn once at the end.
void Cfxctrlpage::colour_row(int row, bool on) {
  for (int c = 0; c < LIST_COLUMNS; ++c) {
    const cell_colours colours = row_colours(on, c);
    list.set_item_text_colour(row, c, colours.text, FALSE);
    list.set_item_back_colour(row, c, colours.back, FALSE);
  }
  list.RedrawItems(row, row);
}

void Cfxctrlpage::reset_list() {
  // Takes a copy under the lock, so the controls below are updated without holding up the audio
  // thread.
  const mix_params params = with_engine([](engine_state& e) { return e.params; });
  for (int effect : RESET_CHECKS) checks[std::size_t(effect - 1)].set_check(effect_on(enable_of(params, effect)), TRUE);
  list.delete_items(SKINLIST_ITEM_ALL);
  // The rows return to number order and are marked off, even for effects whose boxes were just
  // set.
  for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect) insert_row(effect - 1, effect, false, true);
  for (int row = 0; row < ZARVMIX_EFFECT_COUNT; ++row) colour_row(row, false);
}

void Cfxctrlpage::rebuild_list() {
  // Both copies come from one locked call, so the states and the order belong to the same moment.
  const auto [params, order] = with_engine([](engine_state& e) { return std::pair(e.params, e.order); });
  // Rebuilt rows keep the list's plain colours until a toggle colours them.
  list.delete_items(SKINLIST_ITEM_ALL);
  for (int row = 0; row < order.count; ++row) {
    // Maps a list position to an effect: if rows[0] is 3, the first row shows effect 3 with effect
    // 3's state.
    const int effect = order.rows[std::size_t(row)];
    insert_row(row, effect, effect_on(enable_of(params, effect)), true);
  }
}

// Sets every box from the engine's parameters. The equaliser's box is also disabled at a rate the
// equaliser cannot work at, though it still shows the stored state.
void Cfxctrlpage::show_checks() {
  const auto [params, rate] = with_engine([](engine_state& e) { return std::pair(e.params, e.rate); });
  for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect)
    checks[std::size_t(effect - 1)].set_check(effect_on(enable_of(params, effect)), TRUE);
  checks[ZARVMIX_EQUALISER - 1].EnableWindow(equaliser_rate(rate));
}

// Changes the box alone; the parameter and the list row are left as they are. Numbers outside 1 to
// ZARVMIX_EFFECT_COUNT are ignored, which keeps the array index in range.
void Cfxctrlpage::set_check(int effect, BOOL on) {
  if (effect >= 1 && effect <= ZARVMIX_EFFECT_COUNT) checks[std::size_t(effect - 1)].set_check(on, TRUE);
}

// Three layouts: mode 0 or less leaves a single close button; mode 1 offers discard, confirm, play
// and stop; a higher mode offers load and save without the playback buttons.
void Cfxctrlpage::lay_out_commands(int mode) {
  if (mode <= 0) {
    first_command.ShowWindow(SW_HIDE);
    second_command.SetWindowText("关闭");
    second_command.set_icon(IDI_FX_CLOSE, 0);
    second_command.set_tooltip_text("关闭Quvel效果器窗口", TRUE);
  } else {
    first_command.SetWindowText(mode == 1 ? "放弃" : "载入");
    second_command.SetWindowText(mode == 1 ? "确认" : "保存");
    // Icon and tooltip are set again because the close layout replaces them on this same button.
    second_command.set_icon(IDI_FX_SAVE_SETUP, 0);
    second_command.set_tooltip_text("保存Quvel效果器配置文件", TRUE);
    first_command.ShowWindow(SW_SHOW);
  }
  second_command.ShowWindow(SW_SHOW);
  play_button.ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
  stop_button.ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
  first_command.Invalidate();
  second_command.Invalidate();
}

// Runs on hiding as well as on showing. After the default handling the boxes are read afresh from
// the engine, which also updates those that reset_list skipped.
void Cfxctrlpage::OnShowWindow(BOOL show, UINT status) {
  Default();
  (void)show;
  (void)status;
  show_checks();
}

// Refreshes a row in place after a toggle: number, picture and on or off text. Effect 14, for
// example, gets a new picture and text but keeps its colours, being above the limit of 12.
void Cfxctrlpage::show_row_state(int row, int effect, bool on) {
  const std::string number = row_number_text(effect);
  list.set_item(row, 0, LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, number.c_str(), row_image(on), 0, 0, 2);
  list.set_item_text(row, 2, row_validity_text(on));
  if (effect <= LAST_COLOURED_TOGGLE) colour_row(row, on);
}

void Cfxctrlpage::on_check(UINT id) {
  // An id that belongs to no effect yields 0 and is dropped before it could index checks[-1].
  const int effect = effect_of_check(id);
  if (effect == 0) return;
  const bool on = checks[std::size_t(effect - 1)].get_check() == TRUE;
  // Storing the value and finding the row share one lock, so the order cannot change between them.
  // An effect absent from the order gives a negative row: its setting is still stored, but no row
  // is refreshed.
  const int row = with_engine([&](engine_state& e) {
    enable_of(e.params, effect) = on ? 1 : 0;
    return row_of_effect(e.order, effect);
  });
  if (row >= 0) show_row_state(row, effect, on);
  if (effect == ZARVMIX_EQUALISER) Invalidate(TRUE);
}

void Cfxctrlpage::on_list_click(NMHDR*, LRESULT* result) {
  // Gives -1 when no row is selected, for instance after a click on empty space.
  selected_row = list.GetNextItem(-1, LVNI_SELECTED);
  *result = 0;
}

void Cfxctrlpage::on_move_up() { move_selected(true); }
void Cfxctrlpage::on_move_down() { move_selected(false); }

// Moves the selected row one way in the engine's order and then in the list. Fewer than three
// rows, or a move that move_row refuses, leaves both as they were.
void Cfxctrlpage::move_selected(bool up) {
  if (list.GetItemCount() < 3) return;
  list.SetFocus();
  // Enters move_row as the selected row and serves afterwards as the row's new place.
  int to = selected_row;
  const bool moved =
      with_engine([&](engine_state& e) { return move_row(e.order, to, up ? row_move::up : row_move::down); });
  if (!moved) return;
  // The row goes in again at its new place with its texts only: a new row
  // record in the list's plain colours, no picture.
  const CString number = list.GetItemText(selected_row, 0);
  const CString name = list.GetItemText(selected_row, 1);
  const CString validity = list.GetItemText(selected_row, 2);
  // The texts had to be read before this. Deleting first makes `to` count without the old row:
  // when row 1 moves to 2, the former row 2 slides up to 1 and the insertion lands after it.
  list.delete_item(selected_row, FALSE);
  const int at = list.insert_item(to, number.str().c_str());
  list.set_item_text(at, 1, name.str().c_str());
  list.set_item_text(at, 2, validity.str().c_str());
  // Follows the row, so repeated presses keep moving the same effect.
  selected_row = at;
  list.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Acts in display mode 1 only, hiding the window before the host is told.
void Cfxctrlpage::on_first_command() {
  if (fx_display_mode() != 1) return;
  fx_window_hide();
  fx_notify_host(ZARVMIX_NOTIFY_LOAD);
}

// Hides the window in every mode, which is all the close layout needs; the save notice goes out in
// mode 1 only.
void Cfxctrlpage::on_second_command() {
  fx_window_hide();
  if (fx_display_mode() == 1) fx_notify_host(ZARVMIX_NOTIFY_SAVE);
}

// Leaves the window open, so settings can be changed while the host plays.
void Cfxctrlpage::on_play() {
  if (fx_display_mode() == 1) fx_notify_host(ZARVMIX_NOTIFY_PLAY);
}

void Cfxctrlpage::on_stop() {
  if (fx_display_mode() == 1) fx_notify_host(ZARVMIX_NOTIFY_STOP);
}

HBRUSH Cfxctrlpage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  HBRUSH brush = Cskindialog::OnCtlColor(dc, control, kind);
  // A group box asks for its colours as a static control, so the id singles out the order frame;
  // other controls keep the base class's brush.
  if (kind == CTLCOLOR_STATIC && control != nullptr && control->GetDlgCtrlID() == int(IDC_FX_CONTROL_ORDER_FRAME)) {
    dc->SetTextColor(ORDER_FRAME_TEXT);
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    return static_cast<HBRUSH>(background_);
  }
  return brush;
}

BOOL Cfxctrlpage::OnEraseBkgnd(CDC* dc) {
  Cskindialog::OnEraseBkgnd(dc);
  // Must follow the base erase, which would otherwise paint the background over what is drawn
  // here.
  underlay_labels(*this, dc, {&check_frame, &check_band, &move_frame});
  return TRUE;
}

// The CPaintDC marks the page as painted; nothing else is drawn at this point.
void Cfxctrlpage::OnPaint() { CPaintDC dc(this); }
