/*
 * The strip keeps its controls' condition in state_ and pushes it to the real buttons through
 * show_state. A mode from the owner passes through set_mode and fx_range_apply_mode, a click on a
 * toggle through click_check and fx_range_click, and both end in show_state. Clicks and slider
 * moves then leave as one synchronous WM_EDITCMD to the owner. The public fields for colour, row
 * kind, texts and owner have to be filled in before the window is created, because OnInitDialog
 * reads the first three once; set_mode belongs after creation.
 */
#include "views/fx_range_dlg.h"

#include "shared/command_codes.h"
#include "shared/resource.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

#include "platform/commctrl.h"
#include "platform/dialog_template.h"

#include <initializer_list>

namespace {

// A child strip without caption: the caption line, the three range
// toggles, the three actions and the scrolling slider; the information
// line takes the buttons' place on the picture and sound rows.
const dialog_template_registration FX_RANGE_TEMPLATE{
    {IDD_FX_RANGE, "", WS_CHILD, 0, 0, 110, 50},
    {
        rc::ltext("", IDC_FX_RANGE_CAPTION, 2, 1, 106, 10),
        rc::ltext("", IDC_FX_RANGE_INFO, 2, 13, 106, 22),
        rc::autocheckbox("编辑", IDC_FX_RANGE_EDIT, 2, 12, 34, 12, BS_PUSHLIKE),
        rc::autocheckbox("开始", IDC_FX_RANGE_START, 38, 12, 34, 12, BS_PUSHLIKE),
        rc::autocheckbox("结束", IDC_FX_RANGE_END, 74, 12, 34, 12, BS_PUSHLIKE),
        rc::pushbutton("修改", IDC_FX_RANGE_CHANGE, 2, 25, 34, 12),
        rc::pushbutton("确认", IDC_FX_RANGE_CONFIRM, 38, 25, 34, 12),
        rc::pushbutton("删除", IDC_FX_RANGE_DELETE, 74, 25, 34, 12),
        rc::control("", IDC_FX_RANGE_SLIDER, TRACKBAR_CLASS, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 2, 38, 106, 10),
    }};

const char* pick(bool video, const char* v, const char* a) { return video ? v : a; }

}  // namespace

BEGIN_MESSAGE_MAP(Cfxrangedlg, Cskindialog)
ON_BN_CLICKED(IDC_FX_RANGE_DELETE, on_delete)
ON_BN_CLICKED(IDC_FX_RANGE_CHANGE, on_change)
ON_BN_CLICKED(IDC_FX_RANGE_CONFIRM, on_confirm)
ON_BN_CLICKED(IDC_FX_RANGE_EDIT, on_edit)
ON_BN_CLICKED(IDC_FX_RANGE_START, on_start)
ON_BN_CLICKED(IDC_FX_RANGE_END, on_end)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

Cfxrangedlg::Cfxrangedlg(CWnd* parent) : Cskindialog(IDD_FX_RANGE, parent) {}

Cfxrangedlg::~Cfxrangedlg() = default;

// Attaches the members to the template's child windows. The base OnInitDialog leads here, so the
// members have no window to act on until that call has returned.
void Cfxrangedlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FX_RANGE_SLIDER, slider);
  DDX_Control(dx, IDC_FX_RANGE_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_FX_RANGE_DELETE, delete_button);
  DDX_Control(dx, IDC_FX_RANGE_CHANGE, change_button);
  DDX_Control(dx, IDC_FX_RANGE_INFO, info_label);
  DDX_Control(dx, IDC_FX_RANGE_END, end_button);
  DDX_Control(dx, IDC_FX_RANGE_START, start_button);
  DDX_Control(dx, IDC_FX_RANGE_EDIT, edit_button);
  DDX_Control(dx, IDC_FX_RANGE_CAPTION, caption_label);
}

BOOL Cfxrangedlg::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  // Overwrites the owner's colour with the darkened one, and the label and buttons below take this
  // result. Opening the same object again without setting row_colour anew would darken it a second
  // time.
  row_colour = colour_darken_keep(row_colour, 47);
  set_background_bitmap(row_kind == FXRANGE_ROW_VIDEO   ? IDB_FX_RANGE_PICTURE_ROW
                        : row_kind == FXRANGE_ROW_SOUND ? IDB_FX_RANGE_SOUND_ROW
                                                        : IDB_SKIN_BACKGROUND);
  caption_label.set_back_colour(0x0840C0).set_text_colour(0).set_font_size(12).set_font_3d(TRUE, 0);
  info_label.set_back_colour(row_colour)
      .set_text_colour(0)
      .set_font_size(12)
      .set_font_3d(TRUE, 0)
      .set_transparent(TRUE);

  // The information label and the buttons share the same place in the template, so just one group
  // may be visible. Kinds of 2 and above count as effect rows and get the buttons.
  const bool effect_row = row_kind >= FXRANGE_ROW_EFFECT;
  for (CWnd* w : std::initializer_list<CWnd*>{&slider, &confirm_button, &delete_button, &change_button, &end_button,
                                              &start_button, &edit_button})
    w->ShowWindow(effect_row ? SW_SHOW : SW_HIDE);
  info_label.ShowWindow(effect_row ? SW_HIDE : SW_SHOW);

  const bool video = video_texts == 1;
  start_button.set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  end_button.set_icon(IDI_POSITION_IN, IDI_POSITION_OUT);
  start_button.set_tooltip_text(pick(video, "选择FLV单元视频效果的开始位置", "选择FLV单元音频效果的开始位置"), TRUE);
  end_button.set_tooltip_text(pick(video, "选择FLV单元视频效果的结束位置", "选择FLV单元音频效果的结束位置"), TRUE);
  for (Cskinbutton* b : {&start_button, &end_button}) {
    b->set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
    b->set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0xFF0000, FALSE);
    for (BYTE slot : {SKINBTN_COLOUR_HOT_BACK, SKINBTN_COLOUR_NORMAL_BACK, SKINBTN_COLOUR_FOCUS_BACK})
      b->set_colour(slot, 0xF22020, FALSE);
  }
  edit_button.set_icon(IDI_RANGE_EDIT_IN, IDI_RANGE_EDIT_OUT);
  edit_button.set_tooltip_text(
      pick(video, "选择FLV单元视频效果的开始结束位置编辑", "选择FLV单元音频效果的开始结束位置编辑"), TRUE);
  edit_button.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
  edit_button.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0x000000, FALSE);
  // The toggles wear the row's colour.
  for (Cskinbutton* b : {&start_button, &end_button, &edit_button}) {
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = row_colour;
    b->set_colour(SKINBTN_COLOUR_NORMAL_BACK, row_colour, FALSE);
  }

  // The thumb starts in the middle of 0 to 40. The first valid mode moves it to slider_pos, which
  // the model sets to 0.
  slider.SetRange(0, 40, TRUE);
  slider.SetPos(20);
  slider.SendMessage(TBM_SETSEL, FALSE, MAKELPARAM(10, 30));
  slider.SendMessage(TBM_SETTICFREQ, 2, 0);
  slider.set_thumb_colour(0x0000FF);
  slider.set_selection_colour(0xFF3737);
  slider.set_channel_colour(0x00FF00);

  confirm_button.set_tooltip_text(
      pick(video, "确认编辑的FLV单元视频效果开始结束位置", "确认编辑的FLV单元音频效果开始结束位置"), TRUE);
  change_button.set_tooltip_text(pick(video, "修改FLV单元视频效果的属性", "修改FLV单元音频效果的属性"), TRUE);
  delete_button.set_tooltip_text(pick(video, "删除选择的FLV单元视频效果", "删除选择的FLV单元音频效果"), TRUE);
  for (Cskinbutton* b : {&confirm_button, &change_button, &delete_button}) {
    b->offset_colour(SKINBTN_COLOUR_HOT_BACK, 10, FALSE);
    b->set_colour(SKINBTN_COLOUR_NORMAL_BACK, row_colour, FALSE);
  }
  // Has to follow the loop, which gives all three action buttons the row's colour and would
  // otherwise paint over this one.
  delete_button.set_colour(SKINBTN_COLOUR_NORMAL_BACK, 0xE837E8, FALSE);

  // The toggles start disabled until the owner gives a mode.
  state_ = fx_range_controls{};
  // The default state enables edit, change, delete and confirm; start and end stay disabled and
  // unchecked. A mode given before this point is lost, since state_ has just been reset.
  show_state();
  return TRUE;
}

// The edit check is read back from the button first because the model's answer depends on it. With
// edit checked, mode 2 enables start and end, checks start and disables change and delete; with
// edit unchecked the same mode gives the result of mode 0.
void Cfxrangedlg::set_mode(int mode) {
  state_.edit_checked = edit_button.get_check() != 0;
  state_ = fx_range_apply_mode(state_, mode);
  // A mode outside 0 to 2 leaves the state alone, so the thumb must stay too. Scrolling doesn't
  // update slider_pos, and setting it here would throw the user's position away.
  if (mode >= FXRANGE_MODE_FIXED && mode <= FXRANGE_MODE_EDIT) slider.SetPos(state_.slider_pos);
  show_state();
}

void Cfxrangedlg::show_state() {
  if (m_hWnd == nullptr) return;
  edit_button.EnableWindow(state_.edit_enabled);
  start_button.EnableWindow(state_.start_enabled);
  end_button.EnableWindow(state_.end_enabled);
  change_button.EnableWindow(state_.change_enabled);
  delete_button.EnableWindow(state_.delete_enabled);
  confirm_button.EnableWindow(state_.confirm_enabled);
  edit_button.set_check(state_.edit_checked, TRUE);
  start_button.set_check(state_.start_checked, TRUE);
  end_button.set_check(state_.end_checked, TRUE);
}

// SendMessage returns only after the owner has handled the code, so the owner may call set_mode on
// this strip before report comes back. Without an owner the report is dropped.
void Cfxrangedlg::report(UINT code, LPARAM argument) {
  if (owner != nullptr) ::SendMessageA(owner, WM_EDITCMD, code, argument);
}

void Cfxrangedlg::click_check(FXRANGE_BUTTON button) {
  // The button has turned its check over already: the state before the click.
  Cskinbutton& b = button == FXRANGE_EDIT ? edit_button : button == FXRANGE_START ? start_button : end_button;
  bool& checked = button == FXRANGE_EDIT    ? state_.edit_checked
                  : button == FXRANGE_START ? state_.start_checked
                                            : state_.end_checked;
  // fx_range_click does the toggling itself, so it needs the value from before the click. Clicking
  // an unchecked edit button makes get_check 1, so false is stored here; the model turns it to
  // true and returns CMD_EDIT_RANGE_EDIT_ON.
  checked = b.get_check() == 0;
  const int code = fx_range_click(state_, button);
  show_state();
  // Sent last, so that a set_mode made by the owner inside this call starts from the finished
  // click.
  report(UINT(code), row_index);
}

// The three action buttons leave state_ untouched; the strip changes only if the owner answers
// with a mode.
void Cfxrangedlg::on_delete() { report(CMD_EDIT_DELETE, row_index); }
void Cfxrangedlg::on_change() { report(CMD_EDIT_MODIFY, row_index); }
void Cfxrangedlg::on_confirm() { report(CMD_EDIT_RANGE_CONFIRM, row_index); }
void Cfxrangedlg::on_edit() { click_check(FXRANGE_EDIT); }
void Cfxrangedlg::on_start() { click_check(FXRANGE_START); }
void Cfxrangedlg::on_end() { click_check(FXRANGE_END); }

void Cfxrangedlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The argument is the slider position here, not the row index the buttons send. It is read from
  // the control because a trackbar fills pos only for its thumb codes.
  report(CMD_EDIT_RANGE_SLIDER, slider.GetPos());
  Cskindialog::OnHScroll(code, pos, bar);
}
