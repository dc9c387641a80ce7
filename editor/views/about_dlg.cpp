#include "views/about_dlg.h"

#include "shared/resource.h"
#include "project/settings_file.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration ABOUT_TEMPLATE{
    {IDD_ABOUT, "关于QuvelFLV编辑器", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 229, 101},
    {
        rc::icon(IDI_MAINFRAME, IDC_STATIC, 23, 15, 20, 20),
        rc::ctext("QuvelFLV编辑器 V2.20", IDC_ABOUT_PRODUCT, 52, 17, 151, 20, SS_CENTERIMAGE),
        rc::ltext(ABOUT_NOTICE, IDC_ABOUT_NOTICE, 19, 49, 192, 12),
        rc::ltext("问题反馈", IDC_ABOUT_FEEDBACK, 24, 71, 35, 9),
        rc::ltext("软件升级", IDC_ABOUT_UPGRADE, 161, 71, 34, 10),
    }};

}  // namespace

// No entries of its own: the links and labels handle their own messages.
BEGIN_MESSAGE_MAP(Caboutdlg, Cskindialog)
END_MESSAGE_MAP()

Caboutdlg::Caboutdlg(CWnd* parent) : Cskindialog(IDD_ABOUT, parent) {
  // Minimise and maximise drawn greyed, the close button live: it ends the box.
  buttons_ = skin_button_set::most_dialogs();
  buttons_.on_close = [this] { OnOK(); };
}

// The labels go before the links, then the skinned dialog (members in reverse).
Caboutdlg::~Caboutdlg() = default;

void Caboutdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_ABOUT_UPGRADE, upgrade_link);
  DDX_Control(dx, IDC_ABOUT_FEEDBACK, feedback_link);
  DDX_Control(dx, IDC_ABOUT_NOTICE, notice_label);
  DDX_Control(dx, IDC_ABOUT_PRODUCT, product_label);
}

BOOL Caboutdlg::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);

  upgrade_link.set_colours(0xFF0000, 0xFF00FF, 0x0000FF);
  upgrade_link.set_url(ABOUT_UPGRADE_URL);
  upgrade_link.set_underline(LINK_UNDERLINE_ALWAYS);
  feedback_link.set_url(ABOUT_FEEDBACK_URL);
  feedback_link.set_underline(LINK_UNDERLINE_ALWAYS);

  product_label.set_text_colour(0)
      .set_back_colour(g_ui_color)
      .set_font_name("黑体")
      .set_font_size(16)
      .set_font_3d(TRUE, 0);
  product_label.set_background_bitmap(IDB_SKIN_BACKGROUND);
  product_label.fill_style = 17;

  notice_label.set_text_colour(0).set_font_name("楷体").set_font_size(12).set_font_3d(TRUE, 1).set_transparent(TRUE);
  return TRUE;
}
