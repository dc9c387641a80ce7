/*
 * Connects the equaliser tab's controls to the engine: slider moves and presets end in set_band,
 * which changes the gain in e.eq and the configuration in e.params together. band_count_ decides
 * which sliders are laid out and which presets are listed, so it is set before list_presets and
 * layout_bands run. layout_bands puts the sliders in use back to 0 dB and clears stored_gains_, so
 * gains that are to be shown must be written after it. The arithmetic comes from the page model,
 * and the preset table does the file work.
 */
#include "eq_page.h"

#include "engine.h"
#include "fx_page_style.h"
#include "preset_save_dlg.h"
#include "resource.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace {

using namespace audiofx;

// Band 0 has an id of its own; the others go up from a base in steps of two, so band 1 is base + 2
// and band 30 is base + 60. The template and DoDataExchange both use these functions and so stay
// on one numbering.
constexpr UINT band_slider_id(int band) { return band == 0 ? IDC_EQ_BAND0_SLIDER : IDC_EQ_BAND_SLIDER_BASE + 2 * band; }
constexpr UINT band_label_id(int band) { return band == 0 ? IDC_EQ_BAND0_LABEL : IDC_EQ_BAND_LABEL_BASE + 2 * band; }

// Every band's slider and label lie where band 0's are; the layout places them.
constexpr DWORD BAND_SLIDER_STYLE = TBS_VERT | TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE | WS_DISABLED;
constexpr DIALOG_CONTROL band_slider(int band) {
  return rc::control("", band_slider_id(band), TRACKBAR_CLASS, BAND_SLIDER_STYLE, 14, 10, 10, 46);
}
constexpr DIALOG_CONTROL band_label(int band) {
  return rc::ctext("", band_label_id(band), 10, 56, 16, 9, SS_CENTERIMAGE | WS_DISABLED);
}

// DDX_Control fails on an id that has no entry here, so a control bound in DoDataExchange needs
// its line in this list. The band controls start disabled; layout_bands enables the ones in use.
const dialog_template_registration EQUALISER_PAGE_TEMPLATE{
    {IDD_FX_EQUALISER_PAGE, "", WS_CHILD, 0, 0, 273, 180},
    {
        band_slider(0),
        band_label(0),
        band_slider(1),
        band_label(1),
        band_slider(2),
        band_label(2),
        band_slider(3),
        band_label(3),
        band_slider(4),
        band_label(4),
        band_slider(5),
        band_label(5),
        band_slider(6),
        band_label(6),
        band_slider(7),
        band_label(7),
        band_slider(8),
        band_label(8),
        band_slider(9),
        band_label(9),
        band_slider(10),
        band_label(10),
        band_slider(11),
        band_label(11),
        band_slider(12),
        band_label(12),
        band_slider(13),
        band_label(13),
        band_slider(14),
        band_label(14),
        band_slider(15),
        band_label(15),
        band_slider(16),
        band_label(16),
        band_slider(17),
        band_label(17),
        band_slider(18),
        band_label(18),
        band_slider(19),
        band_label(19),
        band_slider(20),
        band_label(20),
        band_slider(21),
        band_label(21),
        band_slider(22),
        band_label(22),
        band_slider(23),
        band_label(23),
        band_slider(24),
        band_label(24),
        band_slider(25),
        band_label(25),
        band_slider(26),
        band_label(26),
        band_slider(27),
        band_label(27),
        band_slider(28),
        band_label(28),
        band_slider(29),
        band_label(29),
        band_slider(30),
        band_label(30),
        rc::control("", IDC_EQ_SPARE_SLIDER, TRACKBAR_CLASS, BAND_SLIDER_STYLE, 14, 10, 10, 46),
        rc::ctext("", IDC_EQ_SPARE_LABEL, 10, 56, 16, 9, SS_CENTERIMAGE | WS_DISABLED),
        rc::control("", IDC_EQ_UNUSED_SLIDER, TRACKBAR_CLASS, BAND_SLIDER_STYLE, 14, 10, 10, 46),
        rc::rtext("+20", IDC_EQ_SCALE_HIGH_2, 4, 70, 12, 7),
        rc::rtext("00", IDC_EQ_SCALE_MIDDLE_2, 4, 90, 12, 7),
        rc::rtext("-20", IDC_EQ_SCALE_LOW_2, 4, 110, 12, 7),
        rc::rtext("+20", IDC_EQ_SCALE_HIGH, 4, 10, 12, 7),
        rc::rtext("0", IDC_EQ_SCALE_MIDDLE, 4, 30, 12, 7),
        rc::rtext("-20", IDC_EQ_SCALE_LOW, 4, 50, 12, 7),
        rc::autocheckbox("10频段", IDC_EQ_BANDS_10, 4, 137, 42, 15),
        rc::autocheckbox("15频段", IDC_EQ_BANDS_15, 48, 137, 42, 15),
        rc::autocheckbox("25频段", IDC_EQ_BANDS_25, 92, 137, 42, 15),
        rc::autocheckbox("31频段", IDC_EQ_BANDS_31, 136, 137, 42, 15),
        rc::autocheckbox("二级调整", IDC_EQ_SECOND_STAGE, 182, 137, 43, 15),
        rc::autocheckbox("调谐联动", IDC_EQ_LINKED, 226, 137, 43, 15),
        rc::ltext("预增益", IDC_EQ_PREAMP_LABEL, 4, 159, 28, 10, SS_CENTERIMAGE),
        rc::control("", IDC_EQ_PREAMP, TRACKBAR_CLASS, TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP, 32,
                    155, 96, 18),
        rc::combobox(IDC_EQ_PRESETS, 132, 157, 96, 120, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL),
        rc::pushbutton("", IDC_EQ_SAVE, 232, 155, 17, 17),
        rc::pushbutton("", IDC_EQ_DELETE, 251, 155, 17, 17),
        // The frame lies under the band sliders and scale marks it holds.
        rc::ltext("", IDC_EQ_GROUP, 4, 3, 265, 130),
    }};

// A COLORREF keeps red in its low byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF BUTTON_HOT_TEXT = 0x0000FF, BUTTON_NORMAL_TEXT = 0xFF0000;
constexpr int LABEL_FONT = 10, SCALE_FONT = 12;
// The faces of the 10- and 15-band buttons.
constexpr face_style BAND_BUTTON_FACE{FACE_PATTERN_BEVEL, 30, 60, 20, 0xC49B05};

// Tells set_band to change the gain and leave the slider's thumb alone.
constexpr int KEEP_POSITION = -1;

const char* const SAVE_CAPTION = "音效保存";
const char* const DELETE_CAPTION = "音效删除";

}  // namespace

BEGIN_MESSAGE_MAP(Ceqpage, Cskindialog)
ON_WM_VSCROLL()
ON_BN_CLICKED(IDC_EQ_BANDS_10, on_bands_10)
ON_BN_CLICKED(IDC_EQ_BANDS_15, on_bands_15)
ON_BN_CLICKED(IDC_EQ_BANDS_25, on_bands_25)
ON_BN_CLICKED(IDC_EQ_BANDS_31, on_bands_31)
ON_BN_CLICKED(IDC_EQ_SECOND_STAGE, on_second_stage)
ON_CBN_SELCHANGE(IDC_EQ_PRESETS, on_preset_selected)
ON_BN_CLICKED(IDC_EQ_SAVE, on_save_preset)
ON_BN_CLICKED(IDC_EQ_DELETE, on_delete_preset)
ON_WM_HSCROLL()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

Ceqpage::Ceqpage(CWnd* parent) : Cskindialog(IDD_FX_EQUALISER_PAGE, parent) {}

Ceqpage::~Ceqpage() {
  if (tooltip_icon_ != nullptr) DestroyIcon(tooltip_icon_);
}

void Ceqpage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_EQ_PREAMP_LABEL, preamp_label);
  DDX_Control(dx, IDC_EQ_PREAMP, preamp);
  DDX_Control(dx, IDC_EQ_LINKED, linked);
  DDX_Control(dx, IDC_EQ_PRESETS, preset_list);
  DDX_Control(dx, IDC_EQ_DELETE, delete_button);
  DDX_Control(dx, IDC_EQ_SAVE, save_button);
  // The order fixes the indexes used elsewhere: 0 to 2 are the +20, 0 and -20 marks of the second
  // row, 3 to 5 the same marks of the first row. layout_bands and the colours in style_controls
  // rely on it.
  const UINT scales[] = {IDC_EQ_SCALE_HIGH_2, IDC_EQ_SCALE_MIDDLE_2, IDC_EQ_SCALE_LOW_2,
                         IDC_EQ_SCALE_HIGH,   IDC_EQ_SCALE_MIDDLE,   IDC_EQ_SCALE_LOW};
  for (std::size_t i = 0; i < scale_labels.size(); ++i) DDX_Control(dx, int(scales[i]), scale_labels[i]);
  DDX_Control(dx, IDC_EQ_SECOND_STAGE, second_stage);
  DDX_Control(dx, IDC_EQ_BANDS_31, bands_31);
  DDX_Control(dx, IDC_EQ_BANDS_25, bands_25);
  DDX_Control(dx, IDC_EQ_BANDS_15, bands_15);
  DDX_Control(dx, IDC_EQ_BANDS_10, bands_10);
  // Indexes 0 to 30 are the bands, and 31 is the spare pair with ids of its own. Binding the spare
  // too gives every element of both arrays a window, so loops over the whole arrays can call
  // ShowWindow or SetPos.
  for (int b = 0; b < EQ_SLIDERS; ++b) {
    const bool spare = b == EQ_SLIDERS - 1;
    DDX_Control(dx, int(spare ? IDC_EQ_SPARE_SLIDER : band_slider_id(b)), band_sliders[std::size_t(b)]);
    DDX_Control(dx, int(spare ? IDC_EQ_SPARE_LABEL : band_label_id(b)), band_labels[std::size_t(b)]);
  }
  DDX_Control(dx, IDC_EQ_GROUP, group);
}

BOOL Ceqpage::PreTranslateMessage(MSG* msg) {
  // The tooltip gets the message before the base class, which may consume it.
  tooltip.relay_event(msg);
  return Cskindialog::PreTranslateMessage(msg);
}

BOOL Ceqpage::OnInitDialog() {
  // The base call comes first: the controls need their windows attached before the code below can
  // measure and style them.
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_FX_SKIN_BACKGROUND);
  group.set_back_colour(0x082008);
  group.fill_style = 6;
  // The template size of slider 0 is taken once, before any layout. layout_bands resizes the
  // sliders, adding 26 pixels of height for 10 bands, so measuring again on each layout would make
  // them grow every time.
  RECT slider;
  band_sliders[0].GetWindowRect(&slider);
  band_slider_width_ = slider.right - slider.left + 4;
  band_slider_height_ = slider.bottom - slider.top;
  // list_presets and layout_bands below both work from this count, so it is read before them.
  band_count_ = with_engine([](engine_state& e) { return e.eq.band_count(); });
  style_controls();

  presets_.load(with_engine([](engine_state& e) { return e.eq_preset_path; }));
  preset_list.text_style = 1;
  preset_list.fill_style = 7;
  preset_list.select_colour = 0xFF69FF;
  preset_list.set_text_colour(0x00FFFF);
  preset_list.set_back_colour(0xC0A820);
  list_presets();
  stored_gains_.fill(0);
  // Item 0 is the flat default preset of the band count, which agrees with the 0 dB that
  // layout_bands gives the sliders.
  preset_list.SetCurSel(0);
  layout_bands();

  tooltip_icon_ = LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_FX_LIBRARY));
  tooltip.create(this);
  tooltip.add_tool(&preset_list, "从列表中选择一种均衡器音效模式", tooltip_icon_);
  tooltip.body_colour = 0x845C02;
  tooltip.text_colour = 0x840101;
  return TRUE;
}

BOOL Ceqpage::OnEraseBkgnd(CDC* dc) {
  // The base class paints first, or it would cover what underlay_labels draws. Returning TRUE
  // tells Windows that the background needs no further erasing.
  Cskindialog::OnEraseBkgnd(dc);
  underlay_labels(*this, dc, {&group});
  return TRUE;
}

void Ceqpage::style_controls() {
  style_fx_button(save_button, {IDI_FX_SAVE, 0, "保存"});
  style_fx_button(delete_button, {IDI_FX_DELETE, 0, "删除选中的音效模式"});
  style_fx_button(second_stage, {IDI_FX_CHECK_IN, IDI_FX_CHECK_OUT, "对均衡结果再做一级调整"});
  style_fx_button(linked, {IDI_FX_CHECK_IN, IDI_FX_CHECK_OUT, "调整一个频段时相邻频段随之变化"});
  second_stage.set_check(FALSE, FALSE);
  linked.set_check(FALSE, FALSE);

  preamp.SetRange(0, EQ_PREAMP_POSITIONS);
  preamp.SetTicFreq(1);
  preamp.SetPos(EQ_PREAMP_ZERO);
  // Positions 6 and 18 mark the stretch from -9 to +9 dB: (6 - 12) * 1.5 = -9.
  preamp.SetSelection(6, 18);
  preamp.set_thumb_colour(0x18E8E8);
  preamp.set_selection_colour(0xF22017);
  preamp.set_channel_colour(0x18E820);

  // The 10- and 15-band buttons paint their own faces.
  const std::tuple<Cskinbutton*, const char*, bool> band_buttons[] = {
      {&bands_10, "10", false}, {&bands_15, "15", false}, {&bands_25, "25个频段", true}, {&bands_31, "31个频段", true}};
  for (const auto& [button, tip, see_through] : band_buttons)
    style_fx_button(*button, {IDI_FX_BAND_IN, IDI_FX_BAND_OUT, tip, BUTTON_HOT_TEXT, BUTTON_NORMAL_TEXT, see_through});
  tick_band_button(10);
  bands_10.build_faces(BAND_BUTTON_FACE);
  bands_15.build_faces(BAND_BUTTON_FACE);

  for (int b = 0; b < EQ_MAX_BANDS; ++b)
    band_labels[std::size_t(b)].set_font_name("楷体").set_transparent(TRUE).set_font_size(LABEL_FONT);
  // Follows the order of scale_labels: red for +20, blue for 0 and green for -20, once for each
  // row.
  const COLORREF scale_colours[] = {0x0000FF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x00FF00};
  for (std::size_t i = 0; i < scale_labels.size(); ++i)
    scale_labels[i]
        .set_font_name("楷体")
        .set_transparent(TRUE)
        .set_font_size(SCALE_FONT)
        .set_text_colour(scale_colours[i]);
  preamp_label.set_text_colour(0xC02020).set_transparent(TRUE);
  // All pairs still lie on top of each other at the template's position. They stay hidden until
  // layout_bands places and shows the ones in use.
  for (Cskinslider& s : band_sliders) s.ShowWindow(SW_HIDE);
  for (Cskinlabel& l : band_labels) l.ShowWindow(SW_HIDE);
  // This slider has no member bound to it, so it is fetched by its id.
  if (CWnd* unused = GetDlgItem(int(IDC_EQ_UNUSED_SLIDER))) unused->ShowWindow(SW_HIDE);
}

// The four buttons are check boxes, not a radio group, so the page itself keeps one of them
// ticked. A click on the button that is already ticked also ends up here and ticks it again.
void Ceqpage::tick_band_button(int bands) {
  bands_10.set_check(bands == 10, TRUE);
  bands_15.set_check(bands == 15, TRUE);
  bands_25.set_check(bands == 25, TRUE);
  bands_31.set_check(bands == 31, TRUE);
}

// Items are added in the order of of_band_count, so item n of the list is the preset that
// index_of_item(band_count_, n) finds. Filtering or sorting here alone would make the page apply
// or delete the wrong preset. The selection is left to the caller.
void Ceqpage::list_presets() {
  preset_list.ResetContent();
  preset_list.clear_items();
  for (int index : presets_.of_band_count(band_count_)) preset_list.add_item(presets_.name(index).c_str());
}

void Ceqpage::layout_bands() {
  // The band table is kept by reference and read after with_engine has returned, so eq_band_table
  // must hand out a table that lives on.
  const auto [rate, table] =
      with_engine([&](engine_state& e) { return std::pair(e.rate, std::cref(eq_band_table(e.rate, band_count_))); });
  for (int ids : {2, 1, 0}) scale_labels[std::size_t(ids)].ShowWindow(SW_HIDE);
  // The smallest layout has 10 bands, so bands 0 to 8 are in use at every count and need no
  // hiding. Whatever the new count uses from band 9 up is shown and enabled again below.
  for (int b = 9; b < EQ_SLIDERS; ++b) {
    band_sliders[std::size_t(b)].ShowWindow(SW_HIDE);
    band_sliders[std::size_t(b)].EnableWindow(FALSE);
    band_labels[std::size_t(b)].ShowWindow(SW_HIDE);
    band_labels[std::size_t(b)].EnableWindow(FALSE);
  }
  bands_10.EnableWindow(TRUE);
  // Below 44100 Hz only the 10-band button can be clicked. This changes the buttons alone, not
  // band_count_.
  const BOOL wide = rate >= 44100;
  bands_15.EnableWindow(wide);
  bands_25.EnableWindow(wide);
  bands_31.EnableWindow(wide);

  // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
  // client coordinates, hence the conversion.
  auto client_box = [this](CWnd& w) {
    RECT r;
    w.GetWindowRect(&r);
    ScreenToClient(&r);
    return eq_box{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  // Label 0 can be measured on each call because the layout moves labels without resizing them,
  // and only its width and height are used. The slider size comes from the members, since sliders
  // do get resized.
  eq_layout_input in{
      client_box(group), client_box(band_labels[0]), band_slider_width_, band_slider_height_, band_count_, {}};
  for (const eq_band_rec& band : table.get()) in.centres.push_back(band.centre);
  const eq_layout layout = eq_layout_bands(in);

  auto place = [](CWnd& w, const eq_box& b) {
    w.MoveWindow(b.left, b.top, b.width, b.height, TRUE);
    w.ShowWindow(SW_SHOW);
  };
  // The layout lists the marks from low to high and scale_labels from high to low, so the index
  // runs backwards: i = 0 is -20 and goes to label 5.
  for (int i = 0; i < 3; ++i) place(scale_labels[std::size_t(5 - i)], layout.first_row_scale[std::size_t(i)]);
  if (layout.second_row)
    for (int i = 0; i < 3; ++i) place(scale_labels[std::size_t(2 - i)], layout.second_row_scale[std::size_t(i)]);

  // Sets up each band in use from scratch, because colours, caption and place all depend on the
  // band count. The range is set before the position, as a trackbar holds its position within its
  // range.
  for (int i = 0; i < band_count_ && i < EQ_MAX_BANDS; ++i) {
    const eq_band_place& p = layout.bands[std::size_t(i)];
    Cskinslider& s = band_sliders[std::size_t(i)];
    s.SetRange(0, EQ_BAND_POSITIONS);
    s.SetTicFreq(10);
    // The slider goes to 0 dB whatever the engine holds. follow_engine therefore writes the real
    // positions after this method.
    s.SetPos(EQ_BAND_ZERO);
    // Positions 15 and 35 mark the stretch from +8 to -8 dB: 20 - 0.8 * 15 = 8.
    s.SetSelection(15, 35);
    s.set_thumb_colour(0x00FFFF);
    s.set_selection_colour(p.selection_colour);
    s.set_channel_colour(p.channel_colour);
    Cskinlabel& l = band_labels[std::size_t(i)];
    l.set_text_colour(p.label_colour);
    l.SetWindowText(i < int(table.get().size()) ? table.get()[std::size_t(i)].label : "");
    place(s, p.slider);
    place(l, p.label);
    s.EnableWindow(TRUE);
    l.EnableWindow(TRUE);
  }
  // Must agree with the sliders, now at 0 dB, or the next linked move would start from a wrong
  // base.
  stored_gains_.fill(0);
  Invalidate(TRUE);
}

// Changes only the engine's side; the callers bring the preamp slider, the list and the band
// sliders into line. Going from 31 to 10 bands clears the configured gains of bands 0 to 9 and
// leaves those of 10 to 30.
void Ceqpage::set_band_count_in_engine(int bands) {
  with_engine([bands](engine_state& e) {
    e.eq.set_band_count(bands, e.rate);
    e.params.eq_bands.band_count = bands;
    e.params.eq_preamp_position = EQ_PREAMP_ZERO;
    // The shown bands stand at 0 dB; the others keep what they had.
    std::fill(e.params.eq_bands.gain, e.params.eq_bands.gain + std::min(bands, EQ_MAX_BANDS), 0);
  });
}

// Order matters here: list_presets and layout_bands read band_count_, and SetCurSel needs the new
// list. The sliders come out at 0 dB, matching the gains just cleared in the configuration.
void Ceqpage::on_band_count(int bands) {
  band_count_ = bands;
  set_band_count_in_engine(bands);
  preamp.SetPos(EQ_PREAMP_ZERO);
  tick_band_button(bands);
  list_presets();
  preset_list.SetCurSel(0);
  layout_bands();
}

void Ceqpage::reset() {
  second_stage.set_check(FALSE, TRUE);
  linked.set_check(FALSE, TRUE);
  tick_band_button(10);
  preamp.SetPos(EQ_PREAMP_ZERO);
  stored_gains_.fill(0);
  band_count_ = 10;
  set_band_count_in_engine(10);
  list_presets();
  preset_list.SetCurSel(0);
  layout_bands();
  // layout_bands has reset the 10 sliders in use; this loop also takes back the hidden ones and
  // the spare.
  for (Cskinslider& s : band_sliders) s.SetPos(EQ_BAND_ZERO);
  // set_band_count_in_engine(10) cleared the first 10 gains only, so the rest of the configuration
  // is cleared here.
  with_engine(
      [](engine_state& e) { std::fill(std::begin(e.params.eq_bands.gain), std::end(e.params.eq_bands.gain), 0); });
}

// Works from one copy of the parameters and writes nothing back to the engine. The linked button
// keeps its state, as it is not among the parameters read here.
void Ceqpage::follow_engine() {
  const mix_params p = with_engine([](engine_state& e) { return e.params; });
  band_count_ = p.eq_bands.band_count;
  tick_band_button(band_count_);
  list_presets();
  preset_list.SetCurSel(0);
  layout_bands();
  // Has to follow layout_bands, which zeroes both the sliders and stored_gains_. A gain of 8 dB
  // puts its slider at 25 - 1.25 * 8 = 15. Hidden bands are filled in as well.
  for (int b = 0; b < EQ_MAX_BANDS; ++b) {
    band_sliders[std::size_t(b)].SetPos(eq_position_of_gain(p.eq_bands.gain[b]));
    stored_gains_[std::size_t(b)] = p.eq_bands.gain[b];
  }
  preamp.SetPos(p.eq_preamp_position);
  second_stage.set_check(p.eq_second_stage != 0, TRUE);
}

// The engine gets the exact gain on both channels, while the configuration gets whole dB within
// -20 to 20. A linked neighbour at 4.5 dB thus plays at 4.5 and is recorded as 4.
void Ceqpage::set_band(int band, float gain, int whole_db, int position) {
  if (position != KEEP_POSITION) band_sliders[std::size_t(band)].SetPos(position);
  with_engine([&](engine_state& e) {
    for (int c = 0; c < 2; ++c) e.eq.set_band_gain(band, c, gain);
    // The configuration holds what a slider can show.
    if (band < EQ_MAX_BANDS) e.params.eq_bands.gain[band] = std::clamp(whole_db, -20, 20);
  });
}

// The spare slider is left out of the search, so it gives -1 like any foreign window.
int Ceqpage::band_of_slider(HWND slider) const {
  for (int b = 0; b < EQ_MAX_BANDS; ++b)
    if (band_sliders[std::size_t(b)].m_hWnd == slider) return b;
  return -1;
}

void Ceqpage::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  const int band = bar != nullptr ? band_of_slider(bar->m_hWnd) : -1;
  if (band >= 0) {
    // The position is read from the slider because the message carries one only for thumb
    // tracking, not for keys or clicks in the channel.
    const int at = band_sliders[std::size_t(band)].GetPos();
    // eq_move_band has finished before the first pass, so stored_gains_ already holds the new
    // whole-dB value of each changed band.
    for (const eq_band_change& c : eq_move_band(band, at, linked.get_check() == TRUE, band_count_, stored_gains_)) {
      // The dragged slider stays where the user holds it.
      set_band(c.band, c.gain, stored_gains_[std::size_t(c.band)], c.band == band ? KEEP_POSITION : c.position);
    }
  }
  Cskindialog::OnVScroll(code, position, bar);
}

// The preamp is recorded as a slider position, not in dB, so follow_engine can hand it straight
// back to SetPos. Other horizontal bars go to the base class only.
void Ceqpage::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  if (bar != nullptr && bar->m_hWnd == preamp.m_hWnd) {
    const int at = preamp.GetPos();
    with_engine([at](engine_state& e) {
      for (int c = 0; c < 2; ++c) e.eq.set_preamp(c, eq_preamp_of_position(at));
      e.params.eq_preamp_position = at;
    });
  }
  Cskindialog::OnHScroll(code, position, bar);
}

void Ceqpage::on_second_stage() {
  const bool on = second_stage.get_check() == TRUE;
  with_engine([on](engine_state& e) { e.params.eq_second_stage = on ? 1 : 0; });
  Invalidate(TRUE);
}

// Sets each band directly, without eq_move_band, so the linked button has no effect on a preset.
// stored_gains_ is updated too, and later linked moves start from the preset's values.
void Ceqpage::apply_preset(int index) {
  const eq_preset_rec& r = presets_.record(index);
  // The count may come from a file, so it is limited before it serves as an index.
  for (int i = 0; i < std::clamp<int>(r.band_count, 0, EQ_MAX_BANDS); ++i) {
    const int g = eq_preset_table::gain(r, i);
    stored_gains_[std::size_t(i)] = g;
    set_band(i, float(g), g, eq_position_of_gain(g));
  }
  Invalidate(TRUE);
}

void Ceqpage::on_preset_selected() {
  // The list shows the presets of one band count, so its items are not table indexes. With 10
  // bands, item 1 is table index 4, because indexes 1 to 3 belong to 15, 25 and 31 bands.
  int index = presets_.index_of_item(band_count_, preset_list.GetCurSel());
  if (index < 0) {
    preset_list.SetCurSel(0);
    index = 0;
  }
  apply_preset(index);
}

void Ceqpage::on_save_preset() {
  // Checked before the dialog opens, so the user does not type a name that add would have to
  // refuse.
  if (presets_.full()) {
    MessageBoxA(m_hWnd, "音效模式已满，请先删除不用的音效模式", SAVE_CAPTION, MB_OK);
    return;
  }
  Cpresetsavedlg dialog(presets_, this);
  // Cleared beforehand so that only a dialog that sets the flag to 1 leads to a save.
  dialog.result_flag = 0;
  dialog.DoModal();
  if (dialog.result_flag != 1) return;
  // The gains come from the engine's configuration, already in whole dB, and not from the slider
  // positions, which would need converting back.
  const mix_params p = with_engine([](engine_state& e) { return e.params; });
  const preset_change saved = presets_.add(dialog.result_name, band_count_, p.eq_bands.gain);
  // With not_written the preset is in the table though not in the file, so the list still has to
  // be refreshed. The other results left the table unchanged.
  if (saved != preset_change::done && saved != preset_change::not_written) return;
  list_presets();
  // add appends to the table and the list keeps table order, so the new preset is the last item.
  preset_list.SetCurSel(preset_list.GetCount() - 1);
  if (saved == preset_change::not_written)
    MessageBoxA(m_hWnd, "音效模式文件写入失败，原来的文件没有改变", SAVE_CAPTION, MB_OK);
}

void Ceqpage::on_delete_preset() {
  const int item = preset_list.GetCurSel();
  const int index = presets_.index_of_item(band_count_, item);
  if (index < 0) return;
  const eq_preset_rec& r = presets_.record(index);
  // The same condition as in remove, tested here so the user gets a reason before being asked to
  // confirm.
  if (index < EQ_BUILTIN_PRESETS || r.builtin == 1) {
    MessageBoxA(m_hWnd, "内置音效，无法删除", DELETE_CAPTION, MB_OK);
    return;
  }
  const std::string question = "确认删除音效" + presets_.name(index) + " 吗";
  if (MessageBoxA(m_hWnd, question.c_str(), DELETE_CAPTION, MB_YESNO) != IDYES) return;
  // Erasing the record shifts the later indexes and ends the use of r, so the list is rebuilt and
  // the index looked up again below.
  const preset_change removed = presets_.remove(index);
  list_presets();
  preset_list.SetCurSel(0);
  const int first = presets_.index_of_item(band_count_, 0);
  // The sliders and the engine still hold the deleted preset's gains; applying item 0 brings them
  // into line with the selection.
  if (first >= 0) apply_preset(first);
  if (removed == preset_change::not_written)
    MessageBoxA(m_hWnd, "音效模式文件写入失败，原来的文件没有改变", DELETE_CAPTION, MB_OK);
}
