/*
 * Supplies the RGB window's template, its three sliders and the read-only number beside each, on
 * top of Cpictureadjustdialog. New slider positions arrive in shown_positions, become texts, and
 * reach the edit boxes through DoDataExchange.
 */
#include "app/rgb_adjust_dialog.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

#include <cstdio>

namespace {

constexpr DWORD SLIDER = TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP;
constexpr DWORD VALUE = ES_READONLY | WS_BORDER;

const dialog_template_registration RGB_ADJUST_TEMPLATE{
    {IDD_RGB_ADJUST, "图像RGB调整", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 187, 89},
    {
        rc::ltext("R值", IDC_STATIC, 14, 14, 13, 10),
        rc::edittext(IDC_RGB_RED_VALUE, 32, 14, 19, 9, VALUE),
        rc::control("", IDC_RGB_RED, TRACKBAR_CLASS, SLIDER, 57, 13, 112, 13),
        rc::ltext("G值", IDC_STATIC, 13, 27, 13, 10),
        rc::edittext(IDC_RGB_GREEN_VALUE, 31, 27, 19, 9, VALUE),
        rc::control("", IDC_RGB_GREEN, TRACKBAR_CLASS, SLIDER, 57, 27, 112, 13),
        rc::ltext("B值", IDC_STATIC, 14, 40, 13, 10),
        rc::edittext(IDC_RGB_BLUE_VALUE, 32, 40, 19, 9, VALUE),
        rc::control("", IDC_RGB_BLUE, TRACKBAR_CLASS, SLIDER, 57, 39, 112, 13),
        rc::pushbutton("确认", IDC_RGB_CONFIRM, 27, 55, 50, 21),
        rc::pushbutton("放弃", IDC_RGB_GIVE_UP, 96, 55, 50, 20),
    }};

CString number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

}  // namespace

Crgbadjustdialog::Crgbadjustdialog() : Cpictureadjustdialog(IDD_RGB_ADJUST, 1, 255, 128) {}

std::vector<Cpictureadjustdialog::slider_rec> Crgbadjustdialog::sliders() {
  // The first colour of an entry has the slider's own channel low and the others full; the second
  // is the reverse.
  return {{&red_slider, IDC_RGB_RED, RGB(55, 255, 255), RGB(255, 55, 55)},
          {&green_slider, IDC_RGB_GREEN, RGB(255, 55, 255), RGB(55, 255, 55)},
          {&blue_slider, IDC_RGB_BLUE, RGB(255, 255, 55), RGB(55, 55, 255)}};
}

void Crgbadjustdialog::DoDataExchange(CDataExchange* dx) {
  Cpictureadjustdialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_RGB_RED_VALUE, red_text);
  DDX_Text(dx, IDC_RGB_GREEN_VALUE, green_text);
  DDX_Text(dx, IDC_RGB_BLUE_VALUE, blue_text);
}

BOOL Crgbadjustdialog::OnInitDialog() {
  // Set before the base class runs, so that a data exchange during its OnInitDialog already finds
  // the texts. 128 is also the last value the constructor passes on.
  red_text = green_text = blue_text = "128";
  return Cpictureadjustdialog::OnInitDialog();
}

void Crgbadjustdialog::shown_positions(const int* at) {
  // The positions come in the order of sliders(): red, green, blue.
  red_text = number(at[0]);
  green_text = number(at[1]);
  blue_text = number(at[2]);
  // FALSE copies from the members to the controls; without this call the boxes would keep the old
  // numbers.
  UpdateData(FALSE);
}
