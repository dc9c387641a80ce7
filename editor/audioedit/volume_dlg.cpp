/*
 * Serves a whole family of audio effects with one pair of sliders, which OnShowWindow hides,
 * shows, ranges and labels anew for the current kind. The opener therefore has to fill kind,
 * change_mode, the parameters, range_length and the sound format before it shows the window. While
 * a slider moves, OnHScroll updates its label; when it is let go, refresh_waveform copies both
 * positions into param1 and param2 and asks the waveform for a new picture. The buttons store
 * their results in the public fields first and then call report, which sends the action to
 * owner_window.
 */
#include "audioedit/volume_dlg.h"

#include "audioedit/audio_controls.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/my_edit_view.h"

#include "controls/resources.h"

#include "platform/commctrl.h"
#include "platform/dialog_template.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The captions and value labels start empty because OnShowWindow writes the text that suits the
// kind. IDC_VOLUME_VIEW_FRAME is a placeholder whose id is handed to waveform.create.
const dialog_template_registration VOLUME_TEMPLATE{
    {IDD_VOLUME, "音量调整", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 330, 156},
    {
        rc::ltext("", IDC_VOLUME_FIRST_CAPTION, 10, 10, 90, 10),
        rc::ctext("", IDC_VOLUME_FIRST_VALUE, 100, 9, 70, 12, SS_CENTERIMAGE),
        rc::control("", IDC_VOLUME_FIRST, TRACKBAR_CLASS, WS_TABSTOP | TBS_ENABLESELRANGE, 176, 8, 144, 14),
        rc::ltext("", IDC_VOLUME_SECOND_CAPTION, 10, 38, 90, 10),
        rc::ctext("", IDC_VOLUME_SECOND_VALUE, 100, 37, 70, 12, SS_CENTERIMAGE),
        rc::control("", IDC_VOLUME_SECOND, TRACKBAR_CLASS, WS_TABSTOP | TBS_ENABLESELRANGE, 176, 36, 144, 14),
        rc::ltext("", IDC_VOLUME_VIEW_FRAME, 4, 70, 322, 56),
        rc::pushbutton("播放试听", IDC_VOLUME_PLAY, 20, 132, 64, 18),
        rc::pushbutton("停止", IDC_VOLUME_STOP, 94, 132, 56, 18),
        rc::pushbutton("添加", IDC_VOLUME_CONFIRM, 178, 132, 56, 18),
        rc::pushbutton("放弃", IDC_VOLUME_CANCEL, 246, 132, 56, 18),
        // The frame lies behind the sliders.
        rc::ltext("", IDC_VOLUME_GROUP, 4, 4, 322, 62),
    }};

// Level sliders run from 0 to 40 and the labels show the position minus 20, so 0 reads as -20 and
// 40 as 20. aeffect_apply takes the same difference as decibels.
constexpr int SLIDER_LEVELS = 40;
constexpr int LEVEL_UNCHANGED = 20;

std::string number(int v) { return std::to_string(v); }

// The first message passes FALSE for redraw and the second TRUE, so the slider repaints once, with
// both ends in place.
void set_selection(Cskinslider& s, int from, int to) {
  s.SendMessage(TBM_SETSELSTART, FALSE, from);
  s.SendMessage(TBM_SETSELEND, TRUE, to);
}

}  // namespace

// NM_RELEASEDCAPTURE arrives when the user lets go of a thumb, so the waveform is refreshed at the
// end of a drag and not on each WM_HSCROLL.
BEGIN_MESSAGE_MAP(Cvolumedlg, Cskindialog)
ON_WM_SHOWWINDOW()
ON_WM_HSCROLL()
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_VOLUME_FIRST, on_released_capture)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_VOLUME_SECOND, on_released_capture)
ON_BN_CLICKED(IDC_VOLUME_PLAY, on_play)
ON_BN_CLICKED(IDC_VOLUME_STOP, on_stop)
ON_BN_CLICKED(IDC_VOLUME_CONFIRM, on_confirm)
ON_BN_CLICKED(IDC_VOLUME_CANCEL, on_cancel)
ON_MESSAGE(WM_EDITCMD, on_editcmd)
END_MESSAGE_MAP()

Cvolumedlg::Cvolumedlg(CWnd* parent) : Cskindialog(IDD_VOLUME, parent) {
  caption_buttons_ = skin_button_set::most_dialogs();
  // The caption's close button takes the same path as the cancel button, so ready and g_playing
  // are cleared and the opener gets EDITACT_CLOSE.
  caption_buttons_.on_close = [this] { on_cancel(); };
}

// DestroyWindow also destroys the waveform, so waveform.destroy has to tolerate a second call.
Cvolumedlg::~Cvolumedlg() { waveform.destroy(); }

BOOL Cvolumedlg::create() { return Create(IDD_VOLUME, nullptr); }

BOOL Cvolumedlg::DestroyWindow() {
  // The waveform was created on this dialog, so it goes while the dialog's window still exists.
  waveform.destroy();
  return Cskindialog::DestroyWindow();
}

// Only binds members to controls. No parameter travels through the exchange; the handlers read the
// sliders with slider_position instead.
void Cvolumedlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_VOLUME_GROUP, frame_label);
  DDX_Control(dx, IDC_VOLUME_CANCEL, cancel_button);
  DDX_Control(dx, IDC_VOLUME_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_VOLUME_STOP, stop_button);
  DDX_Control(dx, IDC_VOLUME_PLAY, play_button);
  DDX_Control(dx, IDC_VOLUME_SECOND, second_slider);
  DDX_Control(dx, IDC_VOLUME_FIRST, first_slider);
  DDX_Control(dx, IDC_VOLUME_SECOND_VALUE, second_value);
  DDX_Control(dx, IDC_VOLUME_SECOND_CAPTION, second_caption);
  DDX_Control(dx, IDC_VOLUME_FIRST_VALUE, first_value);
  DDX_Control(dx, IDC_VOLUME_FIRST_CAPTION, first_caption);
}

BOOL Cvolumedlg::OnInitDialog() {
  // Has to come first: MFC's OnInitDialog runs DoDataExchange, and the sliders, labels and buttons
  // used below are unbound until then.
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  // Neutral starting state for both sliders. OnShowWindow sets range and position again for the
  // kinds that use them.
  for (Cskinslider* s : {&first_slider, &second_slider}) {
    slider_set_range(*s, 0, SLIDER_LEVELS);
    slider_set_position(*s, LEVEL_UNCHANGED);
    set_selection(*s, 10, 30);
    s->SendMessage(TBM_SETTICFREQ, 2, 0);
    s->set_thumb_colour(0x0000FF);
  }
  first_slider.set_selection_colour(0xFF3737);
  first_slider.set_channel_colour(0x00FF00);
  second_slider.set_selection_colour(0x37FF37);
  second_slider.set_channel_colour(0xFF0000);

  first_caption.set_transparent(TRUE).set_font_name("宋体").set_font_size(12).set_text_colour(0x3019FF);
  second_caption.set_transparent(TRUE).set_font_name("宋体").set_font_size(12).set_text_colour(0xF81919);
  first_value.set_back_colour(0x309A40).set_text_colour(0xFFFFFF);
  second_value.set_back_colour(0xF81719).set_text_colour(0xFFFFFF);
  frame_label.set_back_colour(g_ui_color);
  frame_label.set_background_bitmap(IDB_SKIN_BACKGROUND);

  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  // The confirm tooltip given here is the one for adding; OnShowWindow replaces it according to
  // change_mode.
  for (const face& f :
       {face{&play_button, IDI_PLAY, "试听选择音量调节功能的音频效果"}, face{&stop_button, IDI_STOP, "停止播放"},
        face{&confirm_button, IDI_CONFIRM, "添加FLV编辑单元音量调节功能"},
        face{&cancel_button, IDI_CANCEL, "放弃音量调节 关闭窗口"}})
    audio_button_face(*f.button, f.icon, f.tooltip, 0x000000, 21, 22, 21);
  waveform.create(*this, IDC_VOLUME_VIEW_FRAME);
  return TRUE;
}

// The factor 2.0 is the two bytes of a 16-bit sample: 44100 Hz stereo gives 176400. Raising rate
// and channels to at least 1 keeps the divisor in show_fade_value above zero while the format is
// still unset.
double Cvolumedlg::bytes_per_second() const { return double(std::max(sample_rate, 1)) * std::max(channels, 1) * 2.0; }

// Turns a byte offset into seconds: 882000 at 176400 bytes per second shows as 5.00. For a fade-in
// the text reads from the start to that time, otherwise from that time to the end.
void Cvolumedlg::show_fade_value(int p) {
  char text[64];
  std::snprintf(text, sizeof text, kind == AEFFECT_FADE_IN ? "开始到%.2f秒" : "%.2f秒到结束", p / bytes_per_second());
  first_value.SetWindowText(text);
  first_value.Invalidate();
}

void Cvolumedlg::OnShowWindow(BOOL show, UINT status) {
  Cskindialog::OnShowWindow(show, status);
  // Hiding must leave the fields alone, since the opener may still read them.
  if (!show) return;
  const bool change = change_mode != 0;
  confirm_button.set_tooltip_text(change ? "修改FLV编辑单元音量调节功能" : "添加FLV编辑单元音量调节功能", TRUE);
  // Everything that depends on the kind is hidden first and each case shows what it needs, so
  // controls from an earlier kind do not linger when the window is shown again.
  for (CWnd* w : std::initializer_list<CWnd*>{&first_slider, &second_slider, &first_value, &second_value,
                                              &first_caption, &second_caption})
    w->ShowWindow(SW_HIDE);
  auto show_first = [&](const char* caption) {
    first_slider.ShowWindow(SW_SHOW);
    first_caption.ShowWindow(SW_SHOW);
    first_value.ShowWindow(SW_SHOW);
    first_caption.SetWindowText(caption);
  };
  // The default fade is 5 seconds of 16-bit sound.
  const int five_seconds = sample_rate * channels * 10;
  switch (kind) {
    case AEFFECT_VOICE_FILTER: {
      SetWindowText(change ? "修改人声过滤功能" : "添加人声过滤功能");
      show_first("人声过滤范围调节");
      second_slider.ShowWindow(SW_SHOW), second_caption.ShowWindow(SW_SHOW), second_value.ShowWindow(SW_SHOW);
      second_caption.SetWindowText("人声过滤强度调节");
      // The first slider is the corner frequency in Hz and the second the strength in dB, as
      // voice_filter_design takes them. A new effect starts at 200 Hz and 6 dB.
      slider_set_range(first_slider, 2, 800);
      slider_set_position(first_slider, change ? param1 : 200);
      first_value.SetWindowText(change ? number(param1).c_str() : "200");
      slider_set_range(second_slider, 1, 20);
      slider_set_position(second_slider, change ? param2 : 6);
      second_value.SetWindowText(change ? number(param2).c_str() : "6");
      second_slider.SendMessage(TBM_SETTICFREQ, 1, 0);
      break;
    }
    case AEFFECT_VOLUME: {
      SetWindowText(change ? "修改声音大小调整功能" : "添加声音大小调整功能");
      show_first("左声道声音大小调节");
      second_slider.ShowWindow(SW_SHOW), second_caption.ShowWindow(SW_SHOW), second_value.ShowWindow(SW_SHOW);
      second_caption.SetWindowText("右声道声音大小调节");
      // Ranges go before positions because a trackbar limits a position to its current range: with
      // 1 to 20 left from the voice filter, a stored level of 30 would end up at 20.
      slider_set_range(first_slider, 0, SLIDER_LEVELS);
      slider_set_range(second_slider, 0, SLIDER_LEVELS);
      slider_set_position(first_slider, change ? param1 : LEVEL_UNCHANGED);
      slider_set_position(second_slider, change ? param2 : LEVEL_UNCHANGED);
      first_value.SetWindowText(change ? number(param1 - 20).c_str() : "00");
      second_value.SetWindowText(change ? number(param2 - 20).c_str() : "00");
      break;
    }
    // These two kinds have no parameter, so no slider appears and the second caption just names
    // the effect. refresh_waveform still stores the hidden sliders' positions, which aeffect_apply
    // ignores here.
    case AEFFECT_INVERT:
    case AEFFECT_SWAP: {
      const bool invert = kind == AEFFECT_INVERT;
      SetWindowText(invert ? (change ? "修改声音取反调整功能" : "添加声音取反调整功能")
                           : (change ? "修改左右声道互换调整功能" : "添加左右声道互换调整功能"));
      second_caption.ShowWindow(SW_SHOW);
      second_caption.SetWindowText(invert ? "声音取反调整功能" : "左右声道互换功能");
      break;
    }
    case AEFFECT_FADE_IN:
    case AEFFECT_FADE_OUT: {
      const bool in = kind == AEFFECT_FADE_IN;
      SetWindowText(in ? (change ? "修改声音渐入调整功能" : "添加声音渐入调整功能")
                       : (change ? "修改声音淡出调整功能" : "添加声音淡出调整功能"));
      show_first(in ? "声音渐入范围调节" : "声音淡出范围调节");
      // Fade positions are byte offsets into the effect's range, so the slider's maximum is the
      // range length itself; a negative length counts as empty.
      const int length = std::max(range_length, 0);
      slider_set_range(first_slider, 0, length);
      // A fade-in is stored as its end and a fade-out as its start. With 1000000 bytes of 44100 Hz
      // stereo, five seconds are 882000 bytes, so the defaults are 882000 and 118000. A range
      // shorter than five seconds is faded over its whole length.
      const int p = change ? param1 : in ? std::min(length, five_seconds) : std::max(0, length - five_seconds);
      slider_set_position(first_slider, p);
      if (in)
        set_selection(first_slider, 0, p);
      else
        set_selection(first_slider, p, length);
      show_fade_value(p);
      break;
    }
    case AEFFECT_MIX: {
      SetWindowText(change ? "修改左右声道混音功能" : "添加左右声道混音功能");
      show_first("左右声道混音幅度调节");
      slider_set_range(first_slider, 0, SLIDER_LEVELS);
      slider_set_position(first_slider, LEVEL_UNCHANGED);
      first_value.SetWindowText("00");
      break;
    }
    // One level steers both channels in opposite directions: 26 raises the left by 6 dB and lowers
    // the right by 6 dB.
    case AEFFECT_BALANCE: {
      SetWindowText(change ? "修改左右声道均衡功能" : "添加左右声道均衡功能");
      show_first("左右声道均衡调节");
      slider_set_range(first_slider, 0, SLIDER_LEVELS);
      slider_set_position(first_slider, change ? param1 : LEVEL_UNCHANGED);
      first_value.SetWindowText(change ? number(param1 - 20).c_str() : "00");
      break;
    }
    default: break;
  }
  confirm_button.SetWindowText(change ? "修改" : "添加");
  // Both indices start at -1, and without them there is no unit to draw. The sliders must be set
  // by now, because refresh_waveform overwrites param1 and param2 with their positions.
  if (unit >= 0 && slot >= 0) {
    waveform.fill(unit, slot, sample_rate, channels, range_length);
    refresh_waveform();
  }
}

void Cvolumedlg::refresh_waveform() {
  param1 = slider_position(first_slider);
  param2 = slider_position(second_slider);
  aeffect_rec e{};
  e.kind = kind;
  e.p1 = param1;
  e.p2 = param2;
  e.p3 = param3;
  // A true result locks the sliders and buttons; enable_controls is also handed to the progress
  // handler in on_editcmd, so the lock can be changed from there.
  if (waveform.refresh(e))
    enable_controls(FALSE);
  else
    enable_controls(TRUE);
}

// on_editcmd passes this method as a template argument, so its signature must keep matching what
// effect_waveform_reported expects.
void Cvolumedlg::enable_controls(BOOL on) {
  for (CWnd* w : std::initializer_list<CWnd*>{&first_slider, &second_slider, &play_button, &stop_button,
                                              &confirm_button, &cancel_button})
    w->EnableWindow(on);
}

LRESULT Cvolumedlg::on_editcmd(WPARAM code, LPARAM argument) {
  static constexpr command_row<Cvolumedlg> COMMANDS[] = {
      {CMD_EDIT_RENDER_PROGRESS, effect_waveform_reported<Cvolumedlg, &Cvolumedlg::enable_controls>},
  };
  // The reply is 0 whether or not a row matched; another command needs only another row.
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

void Cvolumedlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // Both sliders report through the same message, so the sender's window handle tells them apart.
  // The position is read from the slider because pos is meaningful only for the thumb codes.
  const HWND from = bar != nullptr ? bar->m_hWnd : nullptr;
  if (from == first_slider.m_hWnd) {
    const int p = slider_position(first_slider);
    switch (kind) {
      case AEFFECT_VOICE_FILTER:
        param1 = p;
        param2 = slider_position(second_slider);
        first_value.SetWindowText(number(param1).c_str());
        second_value.SetWindowText(number(param2).c_str());
        break;
      case AEFFECT_VOLUME:
      case AEFFECT_MIX:
      case AEFFECT_BALANCE:
        param1 = p;
        first_value.SetWindowText(number(p - 20).c_str());
        break;
      // Fades move just the highlighted part and the label here. param1 follows later, in
      // refresh_waveform, on_play or on_confirm.
      case AEFFECT_FADE_IN:
        set_selection(first_slider, 0, p);
        show_fade_value(p);
        break;
      case AEFFECT_FADE_OUT:
        set_selection(first_slider, p, std::max(range_length, 0));
        show_fade_value(p);
        break;
      default: break;
    }
    first_value.Invalidate();
  } else if (from == second_slider.m_hWnd) {
    param2 = slider_position(second_slider);
    // Only the volume kind shows a signed level: position 6 reads as -14 there, but as 6 for the
    // voice filter's strength.
    second_value.SetWindowText(number(kind == AEFFECT_VOLUME ? param2 - 20 : param2).c_str());
    second_value.Invalidate();
  }
  Cskindialog::OnHScroll(code, pos, bar);
}

void Cvolumedlg::on_released_capture(NMHDR*, LRESULT* result) {
  *result = 0;
  refresh_waveform();
}

void Cvolumedlg::report(LPARAM action) {
  // SendMessage returns after the opener has handled the action, so callers must set the fields
  // beforehand, and they do nothing afterwards.
  if (owner_window != nullptr) ::SendMessageA(owner_window, WM_EDITCMD, CMD_EDIT_SHAPE_DIALOG, action);
}

void Cvolumedlg::on_play() {
  // A further click during playback is ignored; on_stop and on_cancel clear the flag.
  if (g_playing == 1) return;
  param1 = slider_position(first_slider);
  param2 = slider_position(second_slider);
  first_slider.EnableWindow(FALSE);
  second_slider.EnableWindow(FALSE);
  // The level kinds and the voice filter keep their sliders usable during playback, while a fade's
  // slider stays locked.
  if (kind == AEFFECT_VOLUME || kind == AEFFECT_MIX || kind == AEFFECT_BALANCE || kind == AEFFECT_VOICE_FILTER) {
    first_slider.EnableWindow(TRUE);
    second_slider.EnableWindow(TRUE);
  }
  report(EDITACT_PLAY);
}

void Cvolumedlg::on_stop() {
  // Cleared before the report, so the opener already sees playback as ended while it handles the
  // stop.
  g_playing = 0;
  report(EDITACT_STOP);
}

void Cvolumedlg::on_confirm() {
  // Reads the sliders once more, so the opener gets the positions as they stand at the click, even
  // if no refresh followed the last move.
  param1 = slider_position(first_slider);
  param2 = slider_position(second_slider);
  ready = 1;
  report(change_mode ? EDITACT_MODIFY : EDITACT_ADD);
}

void Cvolumedlg::on_cancel() {
  // param1 and param2 keep their last values on cancel; ready is what tells the opener not to use
  // them.
  ready = 0;
  g_playing = 0;
  report(EDITACT_CLOSE);
}
