/*
 * Lays out the page for six effects and handles the two inputs it treats itself: the choice of
 * modulation waveform, and an echo delay that is taken over when the mouse lets go of its slider.
 * The template, the slider table and GROUPS meet through control ids; the constructor hands the
 * last two to Cfxparampage. Input travels from a control through with_engine into the engine's
 * params, and retune_effect follows for the effect concerned. In the other direction
 * refresh_others shows the stored waveform in the combo box, which OnInitDialog must have filled
 * by then.
 */
#include "fx_delay_page.h"

#include "engine.h"
#include "resource.h"

using namespace audiofx;

namespace {

// Positions are in dialog units. In five of the groups a row takes 13 units and the frame 13 more:
// the flanger has five rows, so 5 * 13 + 13 = 78. The phaser puts each slider under its label
// instead, at 26 units a row. A new row means a taller frame and a shift of the groups below it in
// that column. The sliders get only an id, a place and a width here, no range. The combo box's
// height of 60 includes its dropped list.
const dialog_template_registration DELAY_PAGE_TEMPLATE{
    {IDD_FX_DELAY_PAGE, "", WS_CHILD, 0, 0, 272, 180},
    {
        rc::groupbox("回响效果器调整", IDC_DELAY_ECHO_GROUP, 3, 3, 88, 39),
        rc::pushbutton("缺省", IDC_DELAY_ECHO_DEFAULTS, 61, 2, 28, 10),
        rc::ltext("增益", IDC_DELAY_ECHO_TEXTS[0], 6, 15, 17, 9),
        rc::ltext("小", IDC_DELAY_ECHO_TEXTS[1], 23, 15, 8, 9),
        param_slider_control(IDC_DELAY_ECHO_GAIN, 31, 13, 48),
        rc::ltext("大", IDC_DELAY_ECHO_TEXTS[2], 80, 15, 9, 9),
        rc::ltext("延时", IDC_DELAY_ECHO_TEXTS[3], 6, 28, 17, 9),
        rc::ltext("0秒", IDC_DELAY_ECHO_TEXTS[4], 21, 28, 12, 9),
        param_slider_control(IDC_DELAY_ECHO_DELAY, 33, 26, 44),
        rc::ltext("2秒", IDC_DELAY_ECHO_TEXTS[5], 77, 28, 12, 9),

        rc::groupbox("音调变化器调整", IDC_DELAY_PITCH_GROUP, 3, 46, 88, 39),
        rc::pushbutton("缺省", IDC_DELAY_PITCH_DEFAULTS, 61, 45, 28, 10),
        rc::ltext("频率", IDC_DELAY_PITCH_TEXTS[0], 6, 58, 18, 9),
        param_slider_control(IDC_DELAY_PITCH_FREQUENCY, 24, 56, 64),
        rc::ltext("深度", IDC_DELAY_PITCH_TEXTS[1], 6, 71, 18, 9),
        param_slider_control(IDC_DELAY_PITCH_DEPTH, 24, 69, 64),

        rc::groupbox("调幅效果器调整", IDC_DELAY_MODULATION_GROUP, 3, 89, 88, 65),
        rc::pushbutton("缺省", IDC_DELAY_MODULATION_DEFAULTS, 61, 88, 28, 10),
        rc::ltext("增益", IDC_DELAY_MODULATION_TEXTS[0], 6, 101, 18, 9),
        param_slider_control(IDC_DELAY_MODULATION_GAIN, 24, 99, 64),
        rc::ltext("深度", IDC_DELAY_MODULATION_TEXTS[1], 6, 114, 18, 9),
        param_slider_control(IDC_DELAY_MODULATION_DEPTH, 24, 112, 64),
        rc::ltext("频率", IDC_DELAY_MODULATION_TEXTS[2], 6, 127, 18, 9),
        param_slider_control(IDC_DELAY_MODULATION_RATE, 24, 125, 64),
        rc::ltext("调幅类别", IDC_DELAY_MODULATION_TEXTS[3], 6, 141, 32, 9),
        rc::combobox(IDC_DELAY_MODULATION_WAVE, 38, 139, 50, 60, CBS_DROPDOWNLIST | WS_VSCROLL),

        rc::groupbox("飘忽效果器调整", IDC_DELAY_FLANGER_GROUP, 94, 3, 88, 78),
        rc::pushbutton("缺省", IDC_DELAY_FLANGER_DEFAULTS, 152, 2, 28, 10),
        rc::ltext("再发生", IDC_DELAY_FLANGER_TEXTS[0], 97, 15, 24, 9),
        param_slider_control(IDC_DELAY_FLANGER_FEEDBACK, 121, 13, 58),
        rc::ltext("深度", IDC_DELAY_FLANGER_TEXTS[1], 97, 28, 24, 9),
        param_slider_control(IDC_DELAY_FLANGER_DEPTH, 121, 26, 58),
        rc::ltext("频率", IDC_DELAY_FLANGER_TEXTS[2], 97, 41, 24, 9),
        param_slider_control(IDC_DELAY_FLANGER_RATE, 121, 39, 58),
        rc::ltext("湿声", IDC_DELAY_FLANGER_TEXTS[3], 97, 54, 24, 9),
        param_slider_control(IDC_DELAY_FLANGER_WET, 121, 52, 58),
        rc::ltext("干声", IDC_DELAY_FLANGER_TEXTS[4], 97, 67, 24, 9),
        param_slider_control(IDC_DELAY_FLANGER_DRY, 121, 65, 58),

        rc::groupbox("合唱效果器调整", IDC_DELAY_CHORUS_GROUP, 94, 85, 88, 78),
        rc::pushbutton("缺省", IDC_DELAY_CHORUS_DEFAULTS, 152, 84, 28, 10),
        rc::ltext("再发生", IDC_DELAY_CHORUS_TEXTS[0], 97, 97, 24, 9),
        param_slider_control(IDC_DELAY_CHORUS_FEEDBACK, 121, 95, 58),
        rc::ltext("深度", IDC_DELAY_CHORUS_TEXTS[1], 97, 110, 24, 9),
        param_slider_control(IDC_DELAY_CHORUS_DEPTH, 121, 108, 58),
        rc::ltext("频率", IDC_DELAY_CHORUS_TEXTS[2], 97, 123, 24, 9),
        param_slider_control(IDC_DELAY_CHORUS_RATE, 121, 121, 58),
        rc::ltext("湿声", IDC_DELAY_CHORUS_TEXTS[3], 97, 136, 24, 9),
        param_slider_control(IDC_DELAY_CHORUS_WET, 121, 134, 58),
        rc::ltext("干声", IDC_DELAY_CHORUS_TEXTS[4], 97, 149, 24, 9),
        param_slider_control(IDC_DELAY_CHORUS_DRY, 121, 147, 58),

        rc::groupbox("移相效果器调整", IDC_DELAY_PHASER_GROUP, 185, 3, 84, 140),
        rc::pushbutton("缺省", IDC_DELAY_PHASER_DEFAULTS, 239, 2, 28, 10),
        rc::ltext("最小频率", IDC_DELAY_PHASER_TEXTS[0], 189, 15, 30, 9),
        param_slider_control(IDC_DELAY_PHASER_LOW, 189, 25, 76),
        rc::ltext("最大频率", IDC_DELAY_PHASER_TEXTS[1], 189, 41, 30, 9),
        param_slider_control(IDC_DELAY_PHASER_HIGH, 189, 51, 76),
        rc::ltext("速率", IDC_DELAY_PHASER_TEXTS[2], 189, 67, 18, 9),
        param_slider_control(IDC_DELAY_PHASER_RATE, 189, 77, 76),
        rc::ltext("增益", IDC_DELAY_PHASER_TEXTS[3], 189, 93, 18, 9),
        param_slider_control(IDC_DELAY_PHASER_GAIN, 189, 103, 76),
        rc::ltext("反馈", IDC_DELAY_PHASER_TEXTS[4], 189, 119, 18, 9),
        param_slider_control(IDC_DELAY_PHASER_FEEDBACK, 189, 129, 76),
    }};

// Ties each effect number to its frame, its defaults button, two colours and the ids of its
// labels. The ids make the link, not the position: modulation is last here but third in the
// template. The array is static, so it outlives the page that is given it.
const param_group_look GROUPS[] = {
    {ZARVMIX_ECHO, IDC_DELAY_ECHO_GROUP, IDC_DELAY_ECHO_DEFAULTS, 0x05059B, 0xFF0000, IDC_DELAY_ECHO_TEXTS},
    {ZARVMIX_PITCH_SHIFTER, IDC_DELAY_PITCH_GROUP, IDC_DELAY_PITCH_DEFAULTS, 0x9B0505, 0xFF0000, IDC_DELAY_PITCH_TEXTS},
    {ZARVMIX_FLANGER, IDC_DELAY_FLANGER_GROUP, IDC_DELAY_FLANGER_DEFAULTS, 0x9B059B, 0x00FF00, IDC_DELAY_FLANGER_TEXTS},
    {ZARVMIX_CHORUS, IDC_DELAY_CHORUS_GROUP, IDC_DELAY_CHORUS_DEFAULTS, 0x055555, 0xFF0000, IDC_DELAY_CHORUS_TEXTS},
    {ZARVMIX_PHASER, IDC_DELAY_PHASER_GROUP, IDC_DELAY_PHASER_DEFAULTS, 0x9B9B05, 0x00FF00, IDC_DELAY_PHASER_TEXTS},
    {ZARVMIX_AMPLITUDE_MODULATION, IDC_DELAY_MODULATION_GROUP, IDC_DELAY_MODULATION_DEFAULTS, 0x055505, 0xFF0000,
     IDC_DELAY_MODULATION_TEXTS},
};

}  // namespace

// Messages not listed here go on to the map of Cfxparampage. CBN_SELCHANGE comes from the user's
// choice and not from SetCurSel, so refresh_others does not set off on_waveform.
BEGIN_MESSAGE_MAP(Cfxdelaypage, Cfxparampage)
ON_CBN_SELCHANGE(IDC_DELAY_MODULATION_WAVE, on_waveform)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_DELAY_ECHO_DELAY, on_echo_delay_released)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_DELAY_PITCH_FREQUENCY, on_pitch_released)
END_MESSAGE_MAP()

Cfxdelaypage::Cfxdelaypage(CWnd* parent) : Cfxparampage(IDD_FX_DELAY_PAGE, delay_page_sliders(), GROUPS, parent) {
  // Set while the page object is built, thus before the main window adds the page to its tabs and
  // a window exists for it.
  brush_for_dialog = true;
}

Cfxdelaypage::~Cfxdelaypage() = default;

void Cfxdelaypage::DoDataExchange(CDataExchange* dx) {
  Cfxparampage::DoDataExchange(dx);
  // Binds the member to the control of the template; without this the calls on waveform would have
  // no window to reach.
  DDX_Control(dx, IDC_DELAY_MODULATION_WAVE, waveform);
}

BOOL Cfxdelaypage::OnInitDialog() {
  // The base class goes first, because the data exchange that attaches the combo box runs during
  // its initialisation.
  Cfxparampage::OnInitDialog();
  // The order fixes the entry numbers, 0 and then 1, which refresh_others and on_waveform rely on.
  // The template asks for no sorting, so AddString appends.
  waveform.AddString("正旋波调制");
  waveform.AddString("三角波调制");
  return TRUE;
}

// Any stored value other than 0 selects the second entry: 0 gives entry 0, while 1 or 5 gives
// entry 1. The list therefore never ends up without a selection.
void Cfxdelaypage::refresh_others(const mix_params& p) { waveform.SetCurSel(p.am_waveform == 0 ? 0 : 1); }

void Cfxdelaypage::on_waveform() {
  // Read before with_engine is entered, so that the work on the engine needs just a number and no
  // message to a control.
  const int entry = waveform.GetCurSel();
  with_engine([entry](engine_state& e) {
    set_modulation_waveform(e.params, entry);
    // Follows the store within the same with_engine call, so the effect is retuned from the new
    // waveform.
    retune_effect(e, ZARVMIX_AMPLITUDE_MODULATION);
  });
}

void Cfxdelaypage::on_echo_delay_released(NMHDR*, LRESULT* result) {
  // The notification carries no position, so the slider is asked for it. This happens once at the
  // end of a drag, not at each step on the way.
  const int at = int(SendDlgItemMessage(IDC_DELAY_ECHO_DELAY, TBM_GETPOS));
  with_engine([at](engine_state& e) {
    // The effect is retuned only when take_echo_delay reports true; otherwise the release ends
    // here.
    if (take_echo_delay(e.params, at)) retune_effect(e, ZARVMIX_ECHO);
  });
  *result = 0;
}

void Cfxdelaypage::on_pitch_released(NMHDR*, LRESULT* result) { *result = 0; }
