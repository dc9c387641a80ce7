#include "app/file_manager_dlg.h"

#include "app/resource.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration FILE_MANAGER_TEMPLATE{
    {IDD_FILE_MANAGER, "FLV及MP3文件管理", WS_POPUP | WS_CAPTION, 0, 0, 300, 120},
    {rc::ltext("文件管理窗口尚未完成", IDC_FILES_LABEL, 8, 8, 200, 12)}};

}  // namespace

BEGIN_MESSAGE_MAP(Cfilemanagerdlg, Cskindialog)
END_MESSAGE_MAP()

Cfilemanagerdlg::Cfilemanagerdlg(CWnd* parent) : Cskindialog(IDD_FILE_MANAGER, parent) {}

Cfilemanagerdlg::~Cfilemanagerdlg() = default;

BOOL Cfilemanagerdlg::create() { return Create(IDD_FILE_MANAGER, nullptr); }

void Cfilemanagerdlg::DoDataExchange(CDataExchange*) {}

BOOL Cfilemanagerdlg::OnInitDialog() {
  Cskindialog::OnInitDialog();
  RECT r;
  GetWindowRect(&r);
  window_width = r.right - r.left;
  window_height = r.bottom - r.top;
  return TRUE;
}

void Cfilemanagerdlg::apply_ui_color() {}
