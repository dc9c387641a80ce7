/*
 * Supplies the template and the two sliders of the contrast and brightness dialog, and leaves
 * their handling to Cpictureadjustdialog.
 */
#include "app/contrast_brightness_dialog.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

namespace {

// Shared by both sliders; WS_TABSTOP lets the Tab key reach them.
constexpr DWORD SLIDER = TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP;

const dialog_template_registration CONTRAST_BRIGHTNESS_TEMPLATE{
    {IDD_CONTRAST_BRIGHTNESS, "图像对比度亮度调整", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 187, 87},
    {
        rc::ltext("图像对比度", IDC_STATIC, 14, 19, 43, 10),
        rc::ltext("图像亮度", IDC_STATIC, 14, 36, 47, 10),
        rc::control("", IDC_CONTRAST_CONTRAST, TRACKBAR_CLASS, SLIDER, 68, 15, 101, 14),
        rc::control("", IDC_CONTRAST_BRIGHTNESS, TRACKBAR_CLASS, SLIDER, 68, 33, 101, 14),
        rc::pushbutton("确认", IDC_CONTRAST_CONFIRM, 31, 53, 52, 21),
        rc::pushbutton("放弃", IDC_CONTRAST_GIVE_UP, 97, 54, 52, 21),
    }};

}  // namespace

// 3 is the code sent with a move, 200 the top of the range and 100 the starting value.
Ccontrastbrightnessdialog::Ccontrastbrightnessdialog() : Cpictureadjustdialog(IDD_CONTRAST_BRIGHTNESS, 3, 200, 100) {}

std::vector<Cpictureadjustdialog::slider_rec> Ccontrastbrightnessdialog::sliders() {
  // Contrast comes first, in the order in which the values are sent, although the members are
  // declared the other way round.
  return {{&contrast_slider, IDC_CONTRAST_CONTRAST, RGB(55, 255, 255), RGB(255, 55, 55)},
          {&brightness_slider, IDC_CONTRAST_BRIGHTNESS, RGB(255, 55, 255), RGB(55, 255, 55)}};
}
