/*
 * Runs the window in which a band-pass, low-pass, high-pass or band-stop filter is set up, with a
 * response graph and a waveform of the filtered sound. Kind, mode, parameters and sample rate have
 * to be set before the window is shown, because OnShowWindow loads the controls from them. From
 * then on the sliders and the tap list are the source: redesign turns them into taps and a curve,
 * and apply_to_view turns them into an effect record for the waveform. The buttons change no
 * effect list; they send an action to the owner window, which also decides when to close.
 */
#include "audioedit/audio_filter_dlg.h"

#include "shared/command_codes.h"
#include "audioedit/audio_controls.h"
#include "shared/resource.h"
#include "audioedit/fir_design.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/my_edit_view.h"

#include "controls/resources.h"

#include "platform/commctrl.h"
#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <string>

namespace {

// The title and the 600 are only starting texts; OnInitDialog and OnShowWindow replace them.
const dialog_template_registration AUDIO_FILTER_TEMPLATE{
    {IDD_AUDIO_FILTER, "增加带通滤波器设置", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 330, 206},
    {
        rc::ltext("", IDC_AUDIO_FILTER_GRAPH_AREA, 8, 8, 162, 98, WS_BORDER),
        rc::ltext("低频", IDC_AUDIO_FILTER_LOW_LABEL, 184, 10, 30, 10),
        rc::ctext("600", IDC_AUDIO_FILTER_LOW_VALUE, 216, 9, 50, 12, SS_CENTERIMAGE),
        rc::control("", IDC_AUDIO_FILTER_LOW, TRACKBAR_CLASS, WS_TABSTOP, 182, 24, 140, 14),
        rc::ltext("高频", IDC_AUDIO_FILTER_HIGH_LABEL, 184, 44, 30, 10),
        rc::ctext("", IDC_AUDIO_FILTER_HIGH_VALUE, 216, 43, 50, 12, SS_CENTERIMAGE),
        rc::control("", IDC_AUDIO_FILTER_HIGH, TRACKBAR_CLASS, WS_TABSTOP, 182, 58, 140, 14),
        rc::ltext("处理长度", IDC_AUDIO_FILTER_TAPS_LABEL, 184, 84, 40, 10),
        rc::combobox(IDC_AUDIO_FILTER_TAPS, 228, 82, 60, 120,
                     CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP),
        rc::ltext("", IDC_AUDIO_FILTER_VIEW_FRAME, 4, 114, 322, 62),
        rc::pushbutton("播放试听", IDC_AUDIO_FILTER_PLAY, 20, 182, 64, 18),
        rc::pushbutton("停止", IDC_AUDIO_FILTER_STOP, 94, 182, 56, 18),
        rc::pushbutton("确定", IDC_AUDIO_FILTER_CONFIRM, 178, 182, 56, 18),
        rc::pushbutton("放弃", IDC_AUDIO_FILTER_CANCEL, 246, 182, 56, 18),
        // The frames lie behind the controls.
        rc::ltext("", IDC_AUDIO_FILTER_GROUP2, 4, 4, 170, 106),
        rc::ltext("", IDC_AUDIO_FILTER_GROUP, 178, 4, 148, 106),
    }};

// The position in this list is what param3 stores and what fir_nominal_taps receives, so
// reordering the items would change the meaning of existing effects.
constexpr const char* TAP_ITEMS[] = {"4", "8", "16", "32", "64", "128", "256"};
// Tap-count indexes up to this one (64 taps) refresh the waveform as the
// user changes the design; longer filters only redraw the graph.
constexpr int LIVE_VIEW_INDEX = 4;

}  // namespace

BEGIN_MESSAGE_MAP(Caudiofilterdlg, Cskindialog)
ON_WM_SHOWWINDOW()
ON_WM_HSCROLL()
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_AUDIO_FILTER_LOW, on_released_capture)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_AUDIO_FILTER_HIGH, on_released_capture)
ON_CBN_SELCHANGE(IDC_AUDIO_FILTER_TAPS, on_taps_changed)
ON_BN_CLICKED(IDC_AUDIO_FILTER_PLAY, on_play)
ON_BN_CLICKED(IDC_AUDIO_FILTER_STOP, on_stop)
ON_BN_CLICKED(IDC_AUDIO_FILTER_CONFIRM, on_confirm)
ON_BN_CLICKED(IDC_AUDIO_FILTER_CANCEL, on_cancel)
ON_MESSAGE(WM_EDITCMD, on_editcmd)
END_MESSAGE_MAP()

Caudiofilterdlg::Caudiofilterdlg(CWnd* parent) : Cskindialog(IDD_AUDIO_FILTER, parent) {
  caption_buttons_ = skin_button_set::most_dialogs();
  // The caption's close button takes the same path as the cancel button, so the owner is told in
  // both cases.
  caption_buttons_.on_close = [this] { on_cancel(); };
}

Caudiofilterdlg::~Caudiofilterdlg() { waveform.destroy(); }

BOOL Caudiofilterdlg::create() { return Create(IDD_AUDIO_FILTER, nullptr); }

BOOL Caudiofilterdlg::DestroyWindow() {
  // The waveform goes while its parent window still exists. The destructor calls destroy again, so
  // it has to tolerate a repeated call.
  waveform.destroy();
  taps.clear();
  designed_count = 0;
  return Cskindialog::DestroyWindow();
}

void Caudiofilterdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_AUDIO_FILTER_GROUP, group_label);
  DDX_Control(dx, IDC_AUDIO_FILTER_GROUP2, group2_label);
  DDX_Control(dx, IDC_AUDIO_FILTER_LOW_LABEL, low_label);
  DDX_Control(dx, IDC_AUDIO_FILTER_LOW_VALUE, low_value);
  DDX_Control(dx, IDC_AUDIO_FILTER_HIGH_LABEL, high_label);
  DDX_Control(dx, IDC_AUDIO_FILTER_HIGH_VALUE, high_value);
  DDX_Control(dx, IDC_AUDIO_FILTER_TAPS_LABEL, taps_label);
  DDX_Control(dx, IDC_AUDIO_FILTER_LOW, low_slider);
  DDX_Control(dx, IDC_AUDIO_FILTER_HIGH, high_slider);
  DDX_Control(dx, IDC_AUDIO_FILTER_TAPS, taps_combo);
  DDX_Control(dx, IDC_AUDIO_FILTER_PLAY, play_button);
  DDX_Control(dx, IDC_AUDIO_FILTER_STOP, stop_button);
  DDX_Control(dx, IDC_AUDIO_FILTER_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_AUDIO_FILTER_CANCEL, cancel_button);
}

BOOL Caudiofilterdlg::OnInitDialog() {
  // The base call attaches the controls through DoDataExchange, so it must come before any of them
  // is used.
  Cskindialog::OnInitDialog();
  taps.clear();
  designed_count = 0;
  ready = 0;
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  set_drag_by_client(FALSE);

  // The area is measured in screen coordinates, but a child window is placed in its parent's
  // client coordinates, hence the conversion of both corners.
  RECT area{};
  HWND area_wnd = ::GetDlgItem(m_hWnd, int(IDC_AUDIO_FILTER_GRAPH_AREA));
  ::GetWindowRect(area_wnd, &area);
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&area.left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&area.right));
  // The graph takes the area's place (the area would cover it).
  ::ShowWindow(area_wnd, SW_HIDE);
  graph.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1},
               this, 0);
  ::SetWindowPos(graph.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  taps_combo.set_text_colour(0xFFFFFF);
  taps_combo.set_back_colour(g_ui_color);
  taps_combo.select_colour = 0xFA60FA;
  taps_combo.fill_style = 7;
  taps_combo.text_style = 1;
  taps_combo.SendMessage(CB_RESETCONTENT, 0, 0);
  taps_combo.clear_items();
  for (const char* item : TAP_ITEMS) taps_combo.add_item(item);
  // Index 1 is the item "8", the same default that OnShowWindow selects for a new effect.
  taps_combo.SetCurSel(1);

  slider_set_range(low_slider, 30, 8000);
  slider_set_position(low_slider, 300);
  slider_set_range(high_slider, 8001, 22000);
  // A third of the rate is the usual start, 14700 at 44100 Hz. At 24000 Hz it would be 8000, below
  // the range's lower end of 8001, so rates up to there start at 8010.
  slider_set_position(high_slider, sample_rate > 24000 ? sample_rate / 3 : 8010);
  for (Cskinslider* s : {&low_slider, &high_slider}) {
    s->set_thumb_colour(0x00FFFF);
    s->set_selection_colour(0xFF40FF);
    s->set_channel_colour(0xFF40FF);
  }

  for (Cskinlabel* l : {&group_label, &group2_label}) l->set_back_colour(g_ui_color);
  group_label.set_background_bitmap(IDB_SKIN_BACKGROUND);
  for (Cskinlabel* l : {&low_label, &high_label, &taps_label})
    l->set_transparent(TRUE).set_text_colour(0x05FFFF).set_font_name("宋体").set_font_size(12);
  low_value.set_back_colour(0x3036FE).set_text_colour(0x001919).set_font_name("宋体").set_font_size(12).set_font_3d(
      TRUE, 0);
  high_value.set_back_colour(0xF81719).set_text_colour(0x001919).set_font_name("宋体").set_font_size(12).set_font_3d(
      TRUE, 0);
  // These numbers last only until the window is first shown, when OnShowWindow writes the ones for
  // the kind.
  show_values(600, sample_rate / 2);

  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  for (const face& f :
       {face{&play_button, IDI_PLAY, "试听选择滤波功能的音频效果"}, face{&stop_button, IDI_STOP, "停止播放"},
        face{&confirm_button, IDI_CONFIRM, "添加FLV编辑单元音频滤波功能"},
        face{&cancel_button, IDI_CANCEL, "关闭窗口"}})
    audio_button_face(*f.button, f.icon, f.tooltip, 0x000000, 21, 22, 21);
  // The view is only created here; it is filled when the window is shown, because that needs the
  // unit and slot.
  waveform.create(*this, IDC_AUDIO_FILTER_VIEW_FRAME);
  return TRUE;
}

void Caudiofilterdlg::show_values(int low, int high) {
  low_value.SetWindowText(std::to_string(low).c_str());
  high_value.SetWindowText(std::to_string(high).c_str());
  low_value.Invalidate();
  high_value.Invalidate();
}

int Caudiofilterdlg::low_position() const { return slider_position(low_slider); }
int Caudiofilterdlg::high_position() const { return slider_position(high_slider); }
// This is a list index, not a tap count: 3 stands for 32 taps.
int Caudiofilterdlg::taps_index() const { return int(::SendMessageA(taps_combo.m_hWnd, CB_GETCURSEL, 0, 0)); }

void Caudiofilterdlg::OnShowWindow(BOOL show, UINT status) {
  Cskindialog::OnShowWindow(show, status);
  // The message also arrives when the window is hidden, and then nothing must be reloaded.
  if (!show) return;
  // The same window serves several kinds, so the controls left visible by the previous one are
  // hidden before the switch picks those that this kind needs.
  for (CWnd* w :
       std::initializer_list<CWnd*>{&low_label, &high_label, &low_value, &high_value, &low_slider, &high_slider})
    w->ShowWindow(SW_HIDE);
  const bool change = mode != 0;
  const int r = sample_rate;
  // At 44100 Hz a new filter's upper edge starts at 14700; rates up to 15000 Hz start at 6000.
  const int high_default = r <= 15000 ? 6000 : r / 3;
  int low = change ? param1 : 300, high = change ? param2 : high_default;
  bool show_low = true, show_high = true;
  switch (kind) {
    case AEFFECT_BAND_STOP:
      SetWindowText(change ? "修改带止滤波器设置" : "增加带止滤波器设置");
      // The two ranges meet without overlapping, here at 8000 and 8001 and for band pass at 3000
      // and 3001, so the low slider cannot reach the high one.
      slider_set_range(low_slider, 30, 8000);
      slider_set_range(high_slider, 8001, 22000);
      break;
    case AEFFECT_BAND_PASS:
      SetWindowText(change ? "修改带通滤波器设置" : "增加带通滤波器设置");
      slider_set_range(low_slider, 30, 3000);
      slider_set_range(high_slider, 3001, 22000);
      break;
    case AEFFECT_LOW_PASS:
      SetWindowText(change ? "修改低通滤波器设置" : "增加低通滤波器设置");
      slider_set_range(high_slider, 2000, 22000);
      show_low = false;
      // The low slider is hidden for this kind but still read into param1, so a new effect leaves
      // it where it stands.
      if (!change) low = low_position();
      break;
    case AEFFECT_HIGH_PASS:
      SetWindowText(change ? "修改高通滤波器设置" : "增加高通滤波器设置");
      // The top of the range follows the rate, 14700 at 44100 Hz. The minimum of 31 keeps the
      // range from being empty when the rate is very low or zero.
      slider_set_range(low_slider, 30, std::max(31, r / 3));
      show_high = false;
      // The comma puts both assignments under the if. A new high pass at 44100 Hz starts at 7350.
      if (!change) low = r <= 15000 ? 3000 : r / 6, high = r;
      break;
    default: break;
  }
  if (show_low) low_label.ShowWindow(SW_SHOW), low_value.ShowWindow(SW_SHOW), low_slider.ShowWindow(SW_SHOW);
  if (show_high) high_label.ShowWindow(SW_SHOW), high_value.ShowWindow(SW_SHOW), high_slider.ShowWindow(SW_SHOW);
  // The labels show the numbers as given; a slider keeps its position within its range.
  show_values(low, high);
  // Positions are set after the switch has set the ranges, because a trackbar clips a position to
  // the range it has at that moment.
  slider_set_position(low_slider, low);
  slider_set_position(high_slider, high);
  taps_combo.SetCurSel(change ? param3 : 1);
  confirm_button.set_tooltip_text(change ? "确认修改FLV编辑单元音频滤波功能" : "添加FLV编辑单元音频滤波功能", TRUE);
  // redesign reads the sliders and the list rather than low, high or param3, so all three controls
  // must be set by now.
  redesign();
  // Without a unit and slot only the graph is shown. The waveform has to be filled before the
  // effect is applied to it, and here that happens for long filters too, whatever LIVE_VIEW_INDEX
  // says.
  if (unit >= 0 && slot >= 0) {
    waveform.fill(unit, slot, sample_rate, channels, range_length);
    apply_to_view();
  }
}

int Caudiofilterdlg::design_fir(int nominal, double fl, double fh) {
  // The leading colons reach the free function, which this method's name hides. It writes the taps
  // member; a negative result means failure and is passed on, while designed_count becomes 0.
  const int m = ::design_fir(taps, nominal, fl, fh, kind);
  designed_count = m < 0 ? 0 : m;
  return m;
}

void Caudiofilterdlg::redesign() {
  // This is the requested length. Later steps use designed_count, the number that the design
  // returned.
  nominal_taps = fir_nominal_taps(taps_index());
  const fir_edges e = fir_edges_of(kind, low_position(), high_position(), sample_rate);
  // On failure the graph is left alone and keeps its previous curve.
  if (design_fir(nominal_taps, e.fl, e.fh) < 0) {
    MessageBoxA(m_hWnd, "Calculating FIR coefficients failed!", "Error", MB_ICONHAND | MB_OK);
    return;
  }
  if (graph.compute_response(taps.data(), designed_count) < 0) {
    MessageBoxA(m_hWnd, "Calculating magnitude failed!", "Error", MB_ICONHAND | MB_OK);
    return;
  }
  graph.Invalidate();
  // This paints the new curve at once, before the caller goes on to refresh the waveform.
  graph.UpdateWindow();
}

void Caudiofilterdlg::apply_to_view() {
  param1 = low_position();
  param2 = high_position();
  param3 = taps_index();
  aeffect_rec e{};
  e.kind = kind;
  e.p1 = param1;
  e.p2 = param2;
  e.p3 = param3;
  e.fx_index = designed_count;
  // The record borrows the vector's storage, unlike the malloc'ed blocks in a unit's list. It must
  // not be freed, and it is valid only until the next design changes taps.
  e.extra = taps.empty() ? nullptr : taps.data();
  e.extra_len = int(taps.size() * sizeof(double));
  // A true result from refresh switches the controls off; the progress command handled in
  // on_editcmd is given enable_controls to switch them back.
  enable_controls(waveform.refresh(e) ? FALSE : TRUE);
}

void Caudiofilterdlg::enable_controls(BOOL on) {
  for (CWnd* w : std::initializer_list<CWnd*>{&low_slider, &high_slider, &play_button, &stop_button, &confirm_button,
                                              &cancel_button})
    w->EnableWindow(on);
}

LRESULT Caudiofilterdlg::on_editcmd(WPARAM code, LPARAM argument) {
  static constexpr command_row<Caudiofilterdlg> COMMANDS[] = {
      {CMD_EDIT_RENDER_PROGRESS, effect_waveform_reported<Caudiofilterdlg, &Caudiofilterdlg::enable_controls>},
  };
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

void Caudiofilterdlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // While a slider is dragged only the numbers follow it; the design waits for
  // on_released_capture, so it is not recomputed at each step.
  show_values(low_position(), high_position());
  Cskindialog::OnHScroll(code, pos, bar);
}

void Caudiofilterdlg::on_released_capture(NMHDR*, LRESULT* result) {
  *result = 0;
  // The design comes first because apply_to_view sends the taps and count that it leaves behind.
  redesign();
  if (taps_index() <= LIVE_VIEW_INDEX) apply_to_view();
}

void Caudiofilterdlg::on_taps_changed() {
  redesign();
  if (taps_index() <= LIVE_VIEW_INDEX) apply_to_view();
}

void Caudiofilterdlg::report(LPARAM action) {
  // SendMessage returns only after the owner has handled the action, so callers set ready and
  // g_playing before they report.
  if (owner_window != nullptr) ::SendMessageA(owner_window, WM_EDITCMD, CMD_EDIT_EFFECT_DIALOG, action);
}

void Caudiofilterdlg::on_play() {
  // g_playing is shared with the other previews, so a request is dropped while any of them has it
  // raised.
  if (g_playing == 1) return;
  report(EDITACT_PLAY);
}

void Caudiofilterdlg::on_stop() {
  g_playing = 0;
  report(EDITACT_STOP);
}

void Caudiofilterdlg::on_confirm() {
  ready = 1;
  // A nonzero mode means that an existing effect is being changed, so the owner is asked to modify
  // it rather than to add one.
  report(mode ? EDITACT_MODIFY : EDITACT_ADD);
}

void Caudiofilterdlg::on_cancel() {
  // Leaving ready at 0 tells this apart from a confirmed dialog, and clearing g_playing ends a
  // preview along with it.
  ready = 0;
  g_playing = 0;
  report(EDITACT_CLOSE);
}
