#include "views/unit_list_panel.h"

#include "app/resource.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration UNIT_LIST_PANEL_TEMPLATE{
    {IDD_UNIT_LIST_PANEL, "", WS_CHILD, 0, 0, 300, 120},
    {rc::ltext("编辑单元列表尚未完成", IDC_STATIC, 8, 8, 200, 12)}};

}  // namespace

BEGIN_MESSAGE_MAP(Cunitlistpanel, Cskindialog)
END_MESSAGE_MAP()

Cunitlistpanel::Cunitlistpanel(CWnd* parent) : Cskindialog(IDD_UNIT_LIST_PANEL, parent) {}

Cunitlistpanel::~Cunitlistpanel() = default;

void Cunitlistpanel::DoDataExchange(CDataExchange*) {}

BOOL Cunitlistpanel::OnInitDialog() {
  Cskindialog::OnInitDialog();
  return TRUE;
}

void Cunitlistpanel::apply_ui_color() {}

int Cunitlistpanel::get_checked_unit() { return -1; }
