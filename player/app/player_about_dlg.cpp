/*
 * Keeps the About box's template in code: a static object registers it under IDD_PLAYER_ABOUT and
 * the constructor hands that id to CDialog, so both places must name the same id.
 */
#include "app/player_about_dlg.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration PLAYER_ABOUT_TEMPLATE{
    {IDD_PLAYER_ABOUT, "关于 zarvviewer", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 235, 55},
    {
        rc::icon(IDI_MAINFRAME, IDC_STATIC, 11, 17, 20, 20),
        rc::ltext("Quvel多媒体播放器 V3.0", IDC_PLAYER_ABOUT_PRODUCT, 40, 10, 119, 8),
        rc::ltext("Quvel软件工作室 版权所有", IDC_PLAYER_ABOUT_MAKER, 40, 25, 119, 8),
        rc::defpushbutton("确定", IDOK, 178, 7, 50, 14, WS_GROUP),
    }};

}  // namespace

Cplayeraboutdlg::Cplayeraboutdlg(CWnd* parent) : CDialog(IDD_PLAYER_ABOUT, parent) {}
