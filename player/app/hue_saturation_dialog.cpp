/*
 * Supplies the window template and the two sliders for the hue and saturation dialog, and leaves
 * the handling of them to the base class Cpictureadjustdialog.
 */
#include "app/hue_saturation_dialog.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

namespace {

constexpr DWORD SLIDER = TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP;

const dialog_template_registration HUE_SATURATION_TEMPLATE{
    {IDD_HUE_SATURATION, "图像色调饱和度调整", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 176, 83},
    {
        rc::ltext("图像色调", IDC_STATIC, 14, 15, 33, 10),
        rc::ltext("图像饱和度", IDC_STATIC, 14, 31, 41, 9),
        rc::control("", IDC_HUE_HUE, TRACKBAR_CLASS, SLIDER, 69, 13, 92, 14),
        rc::control("", IDC_HUE_SATURATION, TRACKBAR_CLASS, SLIDER, 69, 30, 92, 14),
        rc::pushbutton("确认", IDC_HUE_CONFIRM, 36, 47, 49, 20),
        rc::pushbutton("放弃", IDC_HUE_GIVE_UP, 100, 47, 49, 20),
    }};

}  // namespace

Chuesaturationdialog::Chuesaturationdialog() : Cpictureadjustdialog(IDD_HUE_SATURATION, 2, 200, 100) {}

// Hue comes first, matching the order of the values a move sends, although the members are
// declared the other way round. The entries point to members of this dialog, so they are valid
// only while it exists.
std::vector<Cpictureadjustdialog::slider_rec> Chuesaturationdialog::sliders() {
  return {{&hue_slider, IDC_HUE_HUE, RGB(55, 255, 255), RGB(255, 55, 55)},
          {&saturation_slider, IDC_HUE_SATURATION, RGB(255, 55, 255), RGB(55, 255, 55)}};
}
