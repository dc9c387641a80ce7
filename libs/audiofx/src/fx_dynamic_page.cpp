/*
 * Lays out the page for five effects and adds a switch for the overdrive's tone filter to what
 * Cfxparampage does with sliders and groups. The constructor gives the base class the slider table
 * and GROUPS, whose ids must agree with the template. The switch is bound in DoDataExchange and
 * styled in OnInitDialog. After that it works both ways: a click stores od_tone_on in the engine's
 * params and retunes the overdrive, and refresh_others sets the box from the same field.
 */
#include "fx_dynamic_page.h"

#include "engine.h"
#include "fx_page_style.h"
#include "resource.h"

using namespace audiofx;

namespace {

// Positions are in dialog units, in three columns of groups. A frame is 13 units plus 13 for each
// row: the compressor's four rows give 4 * 13 + 13 = 65, and the overdrive's two sliders and check
// box give 3 * 13 + 13 = 52. Each defaults button starts one unit above its frame and ends two
// units before the frame's right edge, so it sits on the top line. When a group grows, the one
// below it in the column has to move down: the compressor ends at 3 + 65 = 68 and the overdrive
// starts at 72.
const dialog_template_registration DYNAMICS_PAGE_TEMPLATE{
    {IDD_FX_DYNAMICS_PAGE, "", WS_CHILD, 0, 0, 272, 180},
    {
        rc::groupbox("压缩效果器调整", IDC_DYNAMICS_COMPRESSOR_GROUP, 3, 3, 88, 65),
        rc::pushbutton("缺省", IDC_DYNAMICS_COMPRESSOR_DEFAULTS, 61, 2, 28, 10),
        rc::ltext("阀值", IDC_DYNAMICS_COMPRESSOR_TEXTS[0], 6, 15, 18, 9),
        param_slider_control(IDC_DYNAMICS_COMPRESSOR_THRESHOLD, 24, 13, 64),
        rc::ltext("比率", IDC_DYNAMICS_COMPRESSOR_TEXTS[1], 6, 28, 18, 9),
        param_slider_control(IDC_DYNAMICS_COMPRESSOR_RATIO, 24, 26, 64),
        rc::ltext("触发", IDC_DYNAMICS_COMPRESSOR_TEXTS[2], 6, 41, 18, 9),
        param_slider_control(IDC_DYNAMICS_COMPRESSOR_ATTACK, 24, 39, 64),
        rc::ltext("释放", IDC_DYNAMICS_COMPRESSOR_TEXTS[3], 6, 54, 18, 9),
        param_slider_control(IDC_DYNAMICS_COMPRESSOR_RELEASE, 24, 52, 64),

        rc::groupbox("过载效果器调整", IDC_DYNAMICS_OVERDRIVE_GROUP, 3, 72, 88, 52),
        rc::pushbutton("缺省", IDC_DYNAMICS_OVERDRIVE_DEFAULTS, 61, 71, 28, 10),
        rc::ltext("灵敏", IDC_DYNAMICS_OVERDRIVE_TEXTS[0], 6, 84, 32, 9),
        param_slider_control(IDC_DYNAMICS_OVERDRIVE_SENSITIVITY, 38, 82, 50),
        rc::ltext("低通频率", IDC_DYNAMICS_OVERDRIVE_TEXTS[1], 6, 97, 32, 9),
        param_slider_control(IDC_DYNAMICS_OVERDRIVE_LOW_PASS, 38, 95, 50),
        rc::autocheckbox("低通有效", IDC_DYNAMICS_OVERDRIVE_TONE, 6, 108, 50, 13),

        rc::groupbox("混响效果器调整", IDC_DYNAMICS_REVERB_GROUP, 94, 3, 88, 91),
        rc::pushbutton("缺省", IDC_DYNAMICS_REVERB_DEFAULTS, 152, 2, 28, 10),
        rc::ltext("增益", IDC_DYNAMICS_REVERB_TEXTS[0], 97, 15, 32, 9),
        param_slider_control(IDC_DYNAMICS_REVERB_GAIN, 129, 13, 50),
        rc::ltext("反馈", IDC_DYNAMICS_REVERB_TEXTS[1], 97, 28, 32, 9),
        param_slider_control(IDC_DYNAMICS_REVERB_FEEDBACK, 129, 26, 50),
        rc::ltext("深度", IDC_DYNAMICS_REVERB_TEXTS[2], 97, 41, 32, 9),
        param_slider_control(IDC_DYNAMICS_REVERB_DEPTH, 129, 39, 50),
        rc::ltext("预延", IDC_DYNAMICS_REVERB_TEXTS[3], 97, 54, 32, 9),
        param_slider_control(IDC_DYNAMICS_REVERB_PREDELAY, 129, 52, 50),
        rc::ltext("反馈时长", IDC_DYNAMICS_REVERB_TEXTS[4], 97, 67, 32, 9),
        param_slider_control(IDC_DYNAMICS_REVERB_FEEDBACK_TIME, 129, 65, 50),
        rc::ltext("衰减时长", IDC_DYNAMICS_REVERB_TEXTS[5], 97, 80, 32, 9),
        param_slider_control(IDC_DYNAMICS_REVERB_DECAY, 129, 78, 50),

        rc::groupbox("失真效果器调整", IDC_DYNAMICS_DISTORTION_GROUP, 185, 3, 84, 78),
        rc::pushbutton("缺省", IDC_DYNAMICS_DISTORTION_DEFAULTS, 239, 2, 28, 10),
        rc::ltext("灵敏", IDC_DYNAMICS_DISTORTION_TEXTS[0], 188, 15, 32, 9),
        param_slider_control(IDC_DYNAMICS_DISTORTION_SENSITIVITY, 220, 13, 46),
        rc::ltext("强度", IDC_DYNAMICS_DISTORTION_TEXTS[1], 188, 28, 32, 9),
        param_slider_control(IDC_DYNAMICS_DISTORTION_STRENGTH, 220, 26, 46),
        rc::ltext("驱动", IDC_DYNAMICS_DISTORTION_TEXTS[2], 188, 41, 32, 9),
        param_slider_control(IDC_DYNAMICS_DISTORTION_DRIVE, 220, 39, 46),
        rc::ltext("低通频率", IDC_DYNAMICS_DISTORTION_TEXTS[3], 188, 54, 32, 9),
        param_slider_control(IDC_DYNAMICS_DISTORTION_LOW_PASS, 220, 52, 46),
        rc::ltext("噪音频率", IDC_DYNAMICS_DISTORTION_TEXTS[4], 188, 67, 32, 9),
        param_slider_control(IDC_DYNAMICS_DISTORTION_NOISE, 220, 65, 46),

        rc::groupbox("降噪效果器调整", IDC_DYNAMICS_GATE_GROUP, 185, 85, 84, 78),
        rc::pushbutton("缺省", IDC_DYNAMICS_GATE_DEFAULTS, 239, 84, 28, 10),
        rc::ltext("阀值", IDC_DYNAMICS_GATE_TEXTS[0], 188, 97, 32, 9),
        param_slider_control(IDC_DYNAMICS_GATE_THRESHOLD, 220, 95, 46),
        rc::ltext("滞后", IDC_DYNAMICS_GATE_TEXTS[1], 188, 110, 32, 9),
        param_slider_control(IDC_DYNAMICS_GATE_HYSTERESIS, 220, 108, 46),
        rc::ltext("起音时间", IDC_DYNAMICS_GATE_TEXTS[2], 188, 123, 32, 9),
        param_slider_control(IDC_DYNAMICS_GATE_ATTACK, 220, 121, 46),
        rc::ltext("保持时间", IDC_DYNAMICS_GATE_TEXTS[3], 188, 136, 32, 9),
        param_slider_control(IDC_DYNAMICS_GATE_HOLD, 220, 134, 46),
        rc::ltext("释放时间", IDC_DYNAMICS_GATE_TEXTS[4], 188, 149, 32, 9),
        param_slider_control(IDC_DYNAMICS_GATE_RELEASE, 220, 147, 46),
    }};

// Each row joins an effect number to its frame, defaults button, two colours and label ids. The
// order differs from the template's, where the overdrive comes before the reverb; the ids make the
// link. The tone filter's check box has no field here, which is why OnInitDialog styles it
// separately.
const param_group_look GROUPS[] = {
    {ZARVMIX_COMPRESSOR, IDC_DYNAMICS_COMPRESSOR_GROUP, IDC_DYNAMICS_COMPRESSOR_DEFAULTS, 0x05059B, 0x00FF00,
     IDC_DYNAMICS_COMPRESSOR_TEXTS},
    {ZARVMIX_REVERB, IDC_DYNAMICS_REVERB_GROUP, IDC_DYNAMICS_REVERB_DEFAULTS, 0x9B0505, 0xFF0000,
     IDC_DYNAMICS_REVERB_TEXTS},
    {ZARVMIX_OVERDRIVE, IDC_DYNAMICS_OVERDRIVE_GROUP, IDC_DYNAMICS_OVERDRIVE_DEFAULTS, 0x055F05, 0x00FF00,
     IDC_DYNAMICS_OVERDRIVE_TEXTS},
    {ZARVMIX_DISTORTION, IDC_DYNAMICS_DISTORTION_GROUP, IDC_DYNAMICS_DISTORTION_DEFAULTS, 0x9B059B, 0xFF0000,
     IDC_DYNAMICS_DISTORTION_TEXTS},
    {ZARVMIX_NOISE_GATE, IDC_DYNAMICS_GATE_GROUP, IDC_DYNAMICS_GATE_DEFAULTS, 0x9B9B05, 0x00FF00,
     IDC_DYNAMICS_GATE_TEXTS},
};

}  // namespace

// The click on the tone filter is the one message this class takes itself; the rest goes on to the
// map of Cfxparampage.
BEGIN_MESSAGE_MAP(Cfxdynamicpage, Cfxparampage)
ON_BN_CLICKED(IDC_DYNAMICS_OVERDRIVE_TONE, on_tone_filter)
END_MESSAGE_MAP()

Cfxdynamicpage::Cfxdynamicpage(CWnd* parent)
    : Cfxparampage(IDD_FX_DYNAMICS_PAGE, dynamic_page_sliders(), GROUPS, parent) {}

Cfxdynamicpage::~Cfxdynamicpage() = default;

void Cfxdynamicpage::DoDataExchange(CDataExchange* dx) {
  // The base class's own exchange has to be kept in the chain; this override only adds the one
  // control that belongs to this page.
  Cfxparampage::DoDataExchange(dx);
  DDX_Control(dx, IDC_DYNAMICS_OVERDRIVE_TONE, tone_filter);
}

BOOL Cfxdynamicpage::OnInitDialog() {
  // Must come before the styling, since the data exchange that attaches tone_filter to its window
  // runs during the base class's initialisation.
  Cfxparampage::OnInitDialog();
  style_fx_button(tone_filter, {IDI_FX_CHECK_IN, IDI_FX_CHECK_OUT, "低通滤波有效"});
  return TRUE;
}

// Only a value above 0 counts as on: 1 checks the box, while 0 or a negative value clears it.
// on_tone_filter writes 1 or 0, so a click reads back as the same state.
void Cfxdynamicpage::refresh_others(const mix_params& p) { tone_filter.set_check(p.od_tone_on > 0, TRUE); }

void Cfxdynamicpage::on_tone_filter() {
  // Taken from the box before the engine is entered, and passed on by value. Anything but TRUE
  // counts as off.
  const bool on = tone_filter.get_check() == TRUE;
  with_engine([on](engine_state& e) {
    e.params.od_tone_on = on ? 1 : 0;
    // Comes after the store and in the same with_engine call, so the overdrive is retuned with the
    // new switch state.
    retune_effect(e, ZARVMIX_OVERDRIVE);
  });
}
