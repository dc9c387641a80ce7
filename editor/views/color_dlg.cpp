/*
 * Keeps one global colour, g_ui_color, in step with five check buttons, three trackbars and their
 * number labels. OnShowWindow loads the dialog from the global: it checks the button of a matching
 * preset, or paints the fifth button when none matches, and refresh sets the sliders. A click on a
 * button and the release of a slider both end in apply, which writes the global, redraws and tells
 * the owner. Moving a slider stays inside the dialog until the release. Closing hides the window
 * without destroying it, so its controls survive between uses.
 */
#include "views/color_dlg.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/settings_file.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

#include <cstdio>

namespace {

const dialog_template_registration COLOR_TEMPLATE{
    {IDD_COLOR, "颜色设置", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 184, 113},
    {
        rc::autocheckbox("", IDC_COLOR_PRESET_1, 16, 22, 28, 22),
        rc::autocheckbox("", IDC_COLOR_PRESET_2, 47, 22, 28, 22),
        rc::autocheckbox("", IDC_COLOR_PRESET_3, 78, 22, 28, 22),
        rc::autocheckbox("", IDC_COLOR_PRESET_4, 109, 22, 28, 22),
        rc::autocheckbox("", IDC_COLOR_PRESET_5, 140, 22, 28, 22),
        rc::ltext("R颜色值", IDC_COLOR_RED_LABEL, 22, 55, 30, 9),
        rc::ctext("", IDC_COLOR_RED_VALUE, 60, 53, 30, 13, SS_CENTERIMAGE | WS_BORDER),
        rc::control("", IDC_COLOR_RED, TRACKBAR_CLASS, WS_TABSTOP, 96, 54, 41, 11),
        rc::ltext("G颜色值", IDC_COLOR_GREEN_LABEL, 22, 71, 30, 9),
        rc::ctext("", IDC_COLOR_GREEN_VALUE, 60, 70, 30, 13, SS_CENTERIMAGE | WS_BORDER),
        rc::control("", IDC_COLOR_GREEN, TRACKBAR_CLASS, WS_TABSTOP, 96, 71, 41, 11),
        rc::ltext("B颜色值", IDC_COLOR_BLUE_LABEL, 21, 89, 30, 9),
        rc::ctext("", IDC_COLOR_BLUE_VALUE, 59, 87, 30, 13, SS_CENTERIMAGE | WS_BORDER),
        rc::control("", IDC_COLOR_BLUE, TRACKBAR_CLASS, WS_TABSTOP, 95, 88, 41, 11),
    }};

// The buttons' ids in the order of the preset colours.
constexpr UINT BUTTON_IDS[5] = {IDC_COLOR_PRESET_1, IDC_COLOR_PRESET_2, IDC_COLOR_PRESET_3, IDC_COLOR_PRESET_4,
                                IDC_COLOR_PRESET_5};

// A COLORREF is laid out as 0x00BBGGRR, so shift 0 gives red, 8 green and 16 blue: 0x106074 yields
// 116, 96 and 16.
int channel(COLORREF colour, int shift) { return int((colour >> shift) & 0xFF); }

}  // namespace

// The range entry takes every id from preset 1 to preset 5, so the five ids must stay consecutive;
// button_of and on_colour_button subtract ids on the same condition.
BEGIN_MESSAGE_MAP(Ccolordlg, Cskindialog)
ON_WM_SHOWWINDOW()
ON_WM_HSCROLL()
ON_CONTROL_RANGE(BN_CLICKED, IDC_COLOR_PRESET_1, IDC_COLOR_PRESET_5, on_colour_button)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_COLOR_RED, on_released_capture)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_COLOR_GREEN, on_released_capture)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_COLOR_BLUE, on_released_capture)
END_MESSAGE_MAP()

Ccolordlg::Ccolordlg(CWnd* parent) : Cskindialog(IDD_COLOR, parent) {
  // Minimise and maximise greyed; the close button hides the window.
  caption_buttons_ = skin_button_set::most_dialogs();
  caption_buttons_.on_close = [this] {
    shown = 0;
    ShowWindow(SW_HIDE);
  };
}

Ccolordlg::~Ccolordlg() = default;

BOOL Ccolordlg::create() {
  if (!Create(IDD_COLOR, nullptr)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

void Ccolordlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_COLOR_GREEN_LABEL, green_name_label);
  DDX_Control(dx, IDC_COLOR_BLUE_VALUE, blue_value_label);
  DDX_Control(dx, IDC_COLOR_BLUE_LABEL, blue_name_label);
  DDX_Control(dx, IDC_COLOR_BLUE, blue_slider);
  DDX_Control(dx, IDC_COLOR_GREEN, green_slider);
  DDX_Control(dx, IDC_COLOR_RED, red_slider);
  DDX_Control(dx, IDC_COLOR_GREEN_VALUE, green_value_label);
  DDX_Control(dx, IDC_COLOR_RED_VALUE, red_value_label);
  DDX_Control(dx, IDC_COLOR_RED_LABEL, red_name_label);
  // The array runs backwards against the ids: element 0 is bound to preset 5 and element 4 to
  // preset 1. button_of does the matching subtraction, so the two must change together.
  for (int k = 0; k < 5; ++k) DDX_Control(dx, int(BUTTON_IDS[4 - k]), colour_buttons[std::size_t(k)]);
}

// Preset 1 gives index 4, preset 3 index 2 and preset 5 index 0. The id is not checked, so it must
// be one of the five preset ids.
Cskinbutton& Ccolordlg::button_of(UINT id) { return colour_buttons[std::size_t(IDC_COLOR_PRESET_5 - id)]; }

BOOL Ccolordlg::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);

  const std::pair<Cskinslider*, COLORREF> sliders[] = {
      {&red_slider, 0x0000FF}, {&green_slider, 0x00FF00}, {&blue_slider, 0xFF0000}};
  for (auto [slider, channel_colour] : sliders) {
    // The range comes before the position because a trackbar keeps its position within its range.
    // The 20 only lasts until refresh sets the real channel value.
    slider->SendMessage(TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    slider->SendMessage(TBM_SETPOS, TRUE, 20);
    slider->set_thumb_colour(0x00FFFF);
    slider->set_selection_colour(0xFF3737);
    slider->set_channel_colour(channel_colour);
  }

  for (std::size_t k = 0; k < COLOR_PRESETS.size(); ++k) preset_colours[k] = COLOR_PRESETS[k];
  // The fifth entry has no constant behind it and must be filled before the loop below paints the
  // buttons.
  preset_colours[4] = g_ui_color;
  for (int k = 0; k < 5; ++k) {
    Cskinbutton& b = button_of(BUTTON_IDS[k]);
    b.set_tooltip_text("选择颜色效果", TRUE);
    b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = preset_colours[std::size_t(k)];
    b.focus_fill_style = 21;
    b.hot_fill_style = 22;
    b.normal_fill_style = 21;
    b.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  }

  red_name_label.set_text_colour(0x000080).set_transparent(TRUE);
  green_name_label.set_text_colour(0x008000).set_transparent(TRUE);
  blue_name_label.set_text_colour(0xC00000).set_transparent(TRUE);
  const std::pair<Cskinlabel*, COLORREF> values[] = {
      {&red_value_label, 0x0000FF}, {&green_value_label, 0x00FF00}, {&blue_value_label, 0xFF0000}};
  for (auto [label, back] : values)
    label->set_font_name("楷体").set_back_colour(back).set_text_colour(0).set_font_size(12).set_font_3d(TRUE, 0);
  return TRUE;
}

// The template's check boxes do not exclude one another, so all five are written on each call.
// This also checks a button again if its own click toggled it off.
void Ccolordlg::check_only(UINT id) {
  for (UINT b : BUTTON_IDS) button_of(b).set_check(b == id ? TRUE : FALSE, TRUE);
}

// Reads only g_ui_color, so the global must be set before the call; the buttons stay as they are.
// For 0x108010 the labels and sliders get 16, 128 and 16.
void Ccolordlg::refresh() {
  const int rgb[3] = {channel(g_ui_color, 0), channel(g_ui_color, 8), channel(g_ui_color, 16)};
  Cskinlabel* labels[3] = {&red_value_label, &green_value_label, &blue_value_label};
  Cskinslider* sliders[3] = {&red_slider, &green_slider, &blue_slider};
  for (int k = 0; k < 3; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", rgb[k]);
    labels[k]->SetWindowText(text);
    sliders[k]->SendMessage(TBM_SETPOS, TRUE, rgb[k]);
    labels[k]->Invalidate();
  }
}

void Ccolordlg::apply(COLORREF colour) {
  // Written first, because refresh reads it and the owner may do so while handling the message.
  // The send is synchronous: apply returns after the owner has finished.
  g_ui_color = colour;
  refresh();
  if (owner_window != nullptr) ::SendMessageA(owner_window, WM_EDITCMD, CMD_MAIN_COLOR_CHANGED, 1);
}

// The show flag is ignored, so hiding the window runs the same update as showing it.
void Ccolordlg::OnShowWindow(BOOL, UINT) {
  Default();
  UINT chosen = 0;
  // Only the four fixed presets are compared; the first match ends the loop because chosen is then
  // no longer 0.
  for (std::size_t k = 0; k < COLOR_PRESETS.size() && chosen == 0; ++k)
    if (preset_colours[k] == g_ui_color) chosen = BUTTON_IDS[k];
  if (chosen == 0) {
    Cskinbutton& custom = button_of(IDC_COLOR_PRESET_5);
    custom.focus_fill_colour = custom.hot_fill_colour = custom.normal_fill_colour = g_ui_color;
    chosen = IDC_COLOR_PRESET_5;
  }
  check_only(chosen);
  preset_colours[4] = g_ui_color;
  refresh();
}

void Ccolordlg::on_colour_button(UINT id) {
  check_only(id);
  // preset_colours follows the ids upwards, unlike colour_buttons: the third button gives index 2,
  // which is 0x106074.
  apply(preset_colours[std::size_t(id - IDC_COLOR_PRESET_1)]);
}

// A drag (or a keyboard step) only previews the colour in the custom button.
void Ccolordlg::OnHScroll(UINT, UINT, CScrollBar* bar) {
  // The bar is null for a scroll bar of the window itself; no slider row matches then and only
  // Default runs.
  const HWND from = bar != nullptr ? bar->m_hWnd : nullptr;
  const std::pair<Cskinslider*, std::pair<Cskinlabel*, int>> rows[] = {{&red_slider, {&red_value_label, 0}},
                                                                       {&green_slider, {&green_value_label, 8}},
                                                                       {&blue_slider, {&blue_value_label, 16}}};
  for (auto [slider, value] : rows) {
    if (slider->m_hWnd != from) continue;
    check_only(IDC_COLOR_PRESET_5);
    // The position is asked from the slider because the message's own pos is filled only for the
    // thumb codes, not for keyboard or page steps.
    const int pos = int(slider->SendMessage(TBM_GETPOS));
    const int shift = value.second;
    // Clears one channel of the applied colour and puts the slider's value there. With 0x108010
    // and green at 200 (0xC8), the mask leaves 0x100010 and the result is 0x10C810.
    const COLORREF preview = (g_ui_color & ~(COLORREF(0xFF) << shift)) | (COLORREF(pos & 0xFF) << shift);
    Cskinbutton& custom = button_of(IDC_COLOR_PRESET_5);
    custom.focus_fill_colour = custom.hot_fill_colour = custom.normal_fill_colour = preview;
    custom.Invalidate();
    char text[16];
    std::snprintf(text, sizeof text, "%d", pos);
    value.first->SetWindowText(text);
    value.first->Invalidate();
  }
  Default();
}

// Releasing a slider applies the three channels.
void Ccolordlg::on_released_capture(NMHDR*, LRESULT* result) {
  const auto pos = [](Cskinslider& s) { return COLORREF(s.SendMessage(TBM_GETPOS) & 0xFF); };
  // All three sliders are read, so the result does not depend on the old g_ui_color: 16, 200 and
  // 16 give 0x10C810.
  apply(pos(red_slider) | (pos(green_slider) << 8) | (pos(blue_slider) << 16));
  *result = 0;
}
