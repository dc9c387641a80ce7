/*
 * Defines the layout of the about dialog, ties its controls to skinned members and dresses them
 * when the dialog opens. The template is registered by a static object, before any dialog is made.
 * The control ids link the template, DoDataExchange and the message map, so a changed id has to
 * change in all of them. The look is set in OnInitDialog, once the controls exist.
 */
#include "app/about_hotkey_dialog.h"

#include "app/player_endpoints.h"
#include "shared/resource.h"

#include "platform/dialog_template.h"

namespace {

// The hot keys are plain text here, so a key changed elsewhere must be changed in these lines too.
// The two link labels carry SS_NOTIFY because a static control reports clicks only with that
// style.
const dialog_template_registration ABOUT_KEYS_TEMPLATE{
    {IDD_ABOUT_KEYS, "关于及热键说明", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 205, 123},
    {
        rc::icon(IDI_MAINFRAME, IDC_STATIC, 11, 12, 20, 20),
        rc::ctext("Quvel多媒体播放器 V3.0", IDC_ABOUT_KEYS_TITLE, 35, 12, 157, 22, SS_CENTERIMAGE),
        rc::ctext("Quvel软件工作室 版权所有", IDC_ABOUT_KEYS_MAKER, 7, 35, 191, 12, SS_CENTERIMAGE),
        rc::ctext("未经许可 请勿复制传播", IDC_ABOUT_KEYS_NOTICE, 41, 50, 117, 11, SS_CENTERIMAGE),
        rc::ltext("播放热键：播放CTRL+P 暂停CTRL+A 停止CTRL+S", IDC_ABOUT_KEYS_PLAY_KEYS, 14, 61, 170, 8),
        rc::ltext("抓取热键: [ALT B]保存BMP    [ALT J]保存JPG\n          [ALT G]保存GIF    [ALT P]保存PNG",
                  IDC_ABOUT_KEYS_GRAB_KEYS, 13, 75, 179, 15),
        rc::control("返回", IDC_ABOUT_KEYS_BACK, "Button", BS_PUSHBUTTON | WS_TABSTOP, 78, 96, 59, 21),
        rc::ltext("联系我", IDC_ABOUT_KEYS_MAIL, 7, 99, 25, 8, SS_NOTIFY),
        rc::ltext("访问我", IDC_ABOUT_KEYS_HOME_PAGE, 174, 99, 24, 8, SS_NOTIFY),
    }};

}  // namespace

BEGIN_MESSAGE_MAP(Cabouthotkeydialog, Cskindialog)
ON_BN_CLICKED(IDC_ABOUT_KEYS_BACK, OnOK)
END_MESSAGE_MAP()

Cabouthotkeydialog::Cabouthotkeydialog(CWnd* parent) : Cskindialog(IDD_ABOUT_KEYS, parent) {}

Cabouthotkeydialog::~Cabouthotkeydialog() = default;

void Cabouthotkeydialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_ABOUT_KEYS_GRAB_KEYS, grab_keys_label);
  DDX_Control(dx, IDC_ABOUT_KEYS_PLAY_KEYS, play_keys_label);
  DDX_Control(dx, IDC_ABOUT_KEYS_NOTICE, notice_label);
  DDX_Control(dx, IDC_ABOUT_KEYS_BACK, back_button);
  DDX_Control(dx, IDC_ABOUT_KEYS_HOME_PAGE, home_page_link);
  DDX_Control(dx, IDC_ABOUT_KEYS_MAIL, mail_link);
  DDX_Control(dx, IDC_ABOUT_KEYS_MAKER, maker_label);
  DDX_Control(dx, IDC_ABOUT_KEYS_TITLE, title_label);
}

BOOL Cabouthotkeydialog::OnInitDialog() {
  // Must come first: as in MFC, the base call runs DoDataExchange, and the members have no window
  // to style before that.
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_BACKGROUND);

  // Only the home page link is given its own colours; the mail link keeps the ones it was made
  // with.
  home_page_link.set_colours(RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255));
  home_page_link.set_url(PLAYER_HOME_PAGE);
  home_page_link.set_underline(1);
  mail_link.set_url(PLAYER_SUPPORT_MAIL);
  mail_link.set_underline(1);

  // Each setter returns the label, which lets the calls be chained.
  title_label.set_back_colour(RGB(68, 68, 248))
      .set_text_colour(RGB(1, 1, 1))
      .set_font_name("楷体")
      .set_font_3d(TRUE, 1)
      .set_font_size(14);
  // The same bitmap as the dialog's own background.
  title_label.set_background_bitmap(IDB_BACKGROUND);
  title_label.fill_style = 17;
  // Pairs a label with its text colour, the one setting in which the four labels below differ.
  struct plain {
    Cskinlabel* label;
    COLORREF text;
  };
  for (const plain& p : {plain{&maker_label, RGB(0, 0, 152)}, plain{&notice_label, RGB(255, 0, 12)},
                         plain{&play_keys_label, RGB(0, 92, 152)}, plain{&grab_keys_label, RGB(32, 12, 152)}}) {
    p.label->set_back_colour(RGB(68, 168, 148))
        .set_text_colour(p.text)
        .set_font_name("楷体")
        .set_transparent(TRUE)
        .set_font_size(12);
  }

  back_button.set_icon(IDI_EXIT, 0);
  back_button.offset_colour(0, 30, TRUE);
  // All three fill styles get the same value, so they have to be split up before one state can
  // look different.
  back_button.focus_fill_style = back_button.hot_fill_style = back_button.normal_fill_style = 3;
  // TRUE leaves the initial focus to the dialog manager, which picks the first tab stop; in this
  // template that is the back button.
  return TRUE;
}
