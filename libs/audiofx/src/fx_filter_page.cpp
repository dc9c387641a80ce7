/*
 * Supplies the layout and the tables for a page of three effects and leaves all behaviour to
 * Cfxparampage, as there is no control here beyond sliders, labels and defaults buttons. The
 * constructor passes the base class the template's id, the slider table and GROUPS, which refer to
 * the same controls by id. The main window refreshes this page in follow_engine but not in
 * reset_pages.
 */
#include "fx_filter_page.h"

#include "resource.h"

using namespace audiofx;

namespace {

// Positions are in dialog units, with the groups stacked over the full width. A frame takes 13
// units plus 13 for each row, so four rows make 65 and two rows make 39. Six units separate the
// groups: the first ends at 3 + 65 = 68 and the next starts at 74.
const dialog_template_registration FILTER_PAGE_TEMPLATE{
    {IDD_FX_FILTER_PAGE, "", WS_CHILD, 0, 0, 272, 187},
    {
        rc::groupbox("WaWa效果音调整", IDC_FILTER_WAH_GROUP, 4, 3, 264, 65),
        rc::pushbutton("缺省", IDC_FILTER_WAH_DEFAULTS, 236, 2, 30, 10),
        rc::ltext("频率", IDC_FILTER_WAH_TEXTS[0], 8, 15, 20, 9),
        param_slider_control(IDC_FILTER_WAH_RATE, 28, 13, 236),
        rc::ltext("偏移", IDC_FILTER_WAH_TEXTS[1], 8, 28, 20, 9),
        param_slider_control(IDC_FILTER_WAH_OFFSET, 28, 26, 236),
        rc::ltext("深度", IDC_FILTER_WAH_TEXTS[2], 8, 41, 20, 9),
        param_slider_control(IDC_FILTER_WAH_DEPTH, 28, 39, 236),
        rc::ltext("反馈", IDC_FILTER_WAH_TEXTS[3], 8, 54, 20, 9),
        param_slider_control(IDC_FILTER_WAH_FEEDBACK, 28, 52, 236),

        rc::groupbox("超重音调整", IDC_FILTER_BASS_GROUP, 4, 74, 264, 39),
        rc::pushbutton("缺省", IDC_FILTER_BASS_DEFAULTS, 236, 73, 30, 10),
        rc::ltext("频率", IDC_FILTER_BASS_TEXTS[0], 8, 86, 20, 9),
        param_slider_control(IDC_FILTER_BASS_FREQUENCY, 28, 84, 236),
        rc::ltext("增益", IDC_FILTER_BASS_TEXTS[1], 8, 99, 20, 9),
        param_slider_control(IDC_FILTER_BASS_GAIN, 28, 97, 236),

        rc::groupbox("颤音调整", IDC_FILTER_VIBRATO_GROUP, 4, 119, 264, 39),
        rc::pushbutton("缺省", IDC_FILTER_VIBRATO_DEFAULTS, 236, 118, 30, 10),
        rc::ltext("频率", IDC_FILTER_VIBRATO_TEXTS[0], 8, 131, 20, 9),
        param_slider_control(IDC_FILTER_VIBRATO_RATE, 28, 129, 236),
        rc::ltext("增益", IDC_FILTER_VIBRATO_TEXTS[1], 8, 144, 20, 9),
        param_slider_control(IDC_FILTER_VIBRATO_GAIN, 28, 142, 236),
    }};

// Joins each effect number to the ids of its frame, defaults button and labels, along with two
// colours. An id changed in the template's rows has to change here too.
const param_group_look GROUPS[] = {
    {ZARVMIX_WAH_WAH, IDC_FILTER_WAH_GROUP, IDC_FILTER_WAH_DEFAULTS, 0x05059B, 0xFF0000, IDC_FILTER_WAH_TEXTS},
    {ZARVMIX_SUPER_BASS, IDC_FILTER_BASS_GROUP, IDC_FILTER_BASS_DEFAULTS, 0x9B0505, 0x00FF00, IDC_FILTER_BASS_TEXTS},
    {ZARVMIX_VIBRATO, IDC_FILTER_VIBRATO_GROUP, IDC_FILTER_VIBRATO_DEFAULTS, 0x055F05, 0xFF0000,
     IDC_FILTER_VIBRATO_TEXTS},
};

}  // namespace

// The page keeps the values of its three effects across new streams; they
// live in the engine's configuration, which a new stream leaves alone.
Cfxfilterpage::Cfxfilterpage(CWnd* parent) : Cfxparampage(IDD_FX_FILTER_PAGE, filter_page_sliders(), GROUPS, parent) {}

Cfxfilterpage::~Cfxfilterpage() = default;
