#include "views/video_tab_page.h"

#include "app/resource.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration VIDEO_TAB_PAGE_TEMPLATE{
    {IDD_VIDEO_TAB_PAGE, "", WS_CHILD, 0, 0, 300, 160}, {rc::ltext("视频源窗口页尚未完成", IDC_STATIC, 8, 8, 200, 12)}};

}  // namespace

BEGIN_MESSAGE_MAP(Cvideotabpage, Cskindialog)
END_MESSAGE_MAP()

Cvideotabpage::Cvideotabpage(CWnd* parent) : Cskindialog(IDD_VIDEO_TAB_PAGE, parent) {}

Cvideotabpage::~Cvideotabpage() = default;

BOOL Cvideotabpage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  return TRUE;
}

void Cvideotabpage::layout(int width, int height) { MoveWindow(0, 36, width - 2, height - 38); }

void Cvideotabpage::reset_scroll() {}

void Cvideotabpage::apply_ui_color() {}
