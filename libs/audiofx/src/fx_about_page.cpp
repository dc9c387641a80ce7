/*
 * Builds a mostly static dialog page from a registered template and gives its links, labels and
 * button their looks when the dialog starts. DoDataExchange ties the members to the template's
 * controls, and OnInitDialog relies on that binding for everything it styles. The close button is
 * the one command here, and its visibility follows the display mode.
 */
#include "fx_about_page.h"

#include "fx_page_style.h"
#include "fx_window.h"
#include "resource.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration ABOUT_PAGE_TEMPLATE{
    {IDD_FX_ABOUT_PAGE, "", WS_CHILD, 0, 0, 271, 176},
    {
        rc::ctext("Quvel音效器    V4.10", IDC_FX_ABOUT_TITLE, 50, 30, 198, 20, SS_CENTERIMAGE),
        rc::icon(IDI_FX_LIBRARY, IDC_STATIC, 27, 29, 20, 20),
        rc::ctext(FX_ABOUT_MAKER, IDC_FX_ABOUT_MAKER, 27, 65, 224, 16, SS_CENTERIMAGE),
        rc::ctext(FX_ABOUT_NOTICE, IDC_FX_ABOUT_NOTICE, 83, 83, 92, 9, SS_CENTERIMAGE),
        rc::pushbutton("关闭", IDC_FX_ABOUT_CLOSE, 109, 123, 50, 20),
        rc::ltext("联系我", IDC_FX_ABOUT_MAIL, 194, 129, 26, 10),
        rc::ltext("访问我", IDC_FX_ABOUT_WEB_SITE, 56, 128, 26, 10),
    }};

}  // namespace

BEGIN_MESSAGE_MAP(Cfxaboutpage, Cskindialog)
ON_BN_CLICKED(IDC_FX_ABOUT_CLOSE, on_close)
ON_WM_PAINT()
END_MESSAGE_MAP()

Cfxaboutpage::Cfxaboutpage(CWnd* parent) : Cskindialog(IDD_FX_ABOUT_PAGE, parent) {}

Cfxaboutpage::~Cfxaboutpage() = default;

void Cfxaboutpage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FX_ABOUT_WEB_SITE, web_link);
  DDX_Control(dx, IDC_FX_ABOUT_MAIL, mail_link);
  DDX_Control(dx, IDC_FX_ABOUT_NOTICE, notice);
  DDX_Control(dx, IDC_FX_ABOUT_TITLE, title);
  DDX_Control(dx, IDC_FX_ABOUT_MAKER, maker);
  DDX_Control(dx, IDC_FX_ABOUT_CLOSE, close_button);
}

BOOL Cfxaboutpage::OnInitDialog() {
  // The base call comes first because, in the MFC manner, it runs DoDataExchange; before that the
  // members have no windows to style.
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_FX_SKIN_BACKGROUND);
  for (Clinkstatic* link : {&web_link, &mail_link}) {
    // Read as COLORREF, blue is the high byte: 0xFF0000 is blue and 0x0000FF red.
    link->set_colours(0xFF0000, 0x0000FF, 0x0000FF);
    link->set_underline(LINK_UNDERLINE_ALWAYS);
  }
  web_link.set_url(FX_ABOUT_WEB_SITE);
  mail_link.set_url(FX_ABOUT_MAIL);

  title.set_back_colour(0xF84444).set_text_colour(0x010101).set_font_size(16).set_font_3d(TRUE, 0);
  title.set_background_bitmap(IDB_FX_SKIN_BACKGROUND);
  title.fill_style = 17;
  maker.set_back_colour(0x94A844).set_text_colour(0x980000).set_font_name("楷体").set_transparent(TRUE).set_font_size(
      12);
  notice.set_back_colour(0x1010FF).set_text_colour(0x1010FF).set_font_name("楷体").set_transparent(TRUE).set_font_size(
      12);

  style_fx_button(close_button, {IDI_FX_CLOSE, 0, "关闭Quvel音效器窗口"});
  // Applies the mode already in force, since the page may be made after the mode was set.
  lay_out_close(fx_display_mode());
  return TRUE;
}

void Cfxaboutpage::lay_out_close(int mode) { close_button.ShowWindow(mode <= 0 ? SW_SHOW : SW_HIDE); }

// Hides the window and leaves the page alive, so it can be shown again.
void Cfxaboutpage::on_close() { fx_window_hide(); }

// Constructing CPaintDC validates the update region; without it Windows would keep sending
// WM_PAINT.
void Cfxaboutpage::OnPaint() { CPaintDC dc(this); }
