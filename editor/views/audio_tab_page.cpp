#include "views/audio_tab_page.h"

#include "app/resource.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration AUDIO_TAB_PAGE_TEMPLATE{
    {IDD_AUDIO_TAB_PAGE, "", WS_CHILD, 0, 0, 300, 160}, {rc::ltext("音频源窗口页尚未完成", IDC_STATIC, 8, 8, 200, 12)}};

}  // namespace

BEGIN_MESSAGE_MAP(Caudiotabpage, Cskindialog)
END_MESSAGE_MAP()

Caudiotabpage::Caudiotabpage(CWnd* parent) : Cskindialog(IDD_AUDIO_TAB_PAGE, parent) {}

Caudiotabpage::~Caudiotabpage() = default;

BOOL Caudiotabpage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  return TRUE;
}

void Caudiotabpage::layout(int width, int height) { MoveWindow(0, 36, width - 2, height - 38); }

void Caudiotabpage::reset_scroll() {}

void Caudiotabpage::apply_ui_color() {}
