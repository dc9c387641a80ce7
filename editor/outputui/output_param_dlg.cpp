/*
 * Runs the output parameter dialog around one working copy, params, to which all four pages hold a
 * reference. Opening loads the copy from the settings, and the pages and the type list then change
 * only that copy. Confirming first asks params for a refusal and commits only when there is none;
 * giving up ends the dialog without a commit. After the dialog closes, confirmed and summary tell
 * the caller what happened.
 */
#include "outputui/output_param_dlg.h"

#include "shared/resource.h"
#include "engine/output_types.h"
#include "engine/output_writer.h"

#include "project/settings_file.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>

namespace {

const dialog_template_registration OUTPUT_PARAM_TEMPLATE{
    {IDD_OUTPUT_PARAM, "编码输出参数设置", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, 0, 0, 320,
     214},
    {
        rc::ltext("输出文件格式", IDC_OUTPUT_PARAM_TYPE_LABEL, 8, 8, 56, 12),
        rc::combobox(IDC_OUTPUT_PARAM_TYPE, 66, 6, 120, 160, CBS_DROPDOWNLIST),
        rc::control("", IDC_OUTPUT_PARAM_TABS, WC_TABCONTROL, WS_TABSTOP | TCS_FIXEDWIDTH, 6, 24, 308, 164),
        rc::pushbutton("确认", IDC_OUTPUT_PARAM_CONFIRM, 196, 192, 56, 18),
        rc::pushbutton("放弃", IDC_OUTPUT_PARAM_GIVE_UP, 258, 192, 56, 18),
    }};

// Index of the MPEG page, which follows from the order of the add_page calls in OnInitDialog.
constexpr int MPEG_PAGE = 3;

}  // namespace

BEGIN_MESSAGE_MAP(Coutputparamdialog, Cskindialog)
ON_CBN_SELCHANGE(IDC_OUTPUT_PARAM_TYPE, on_type_change)
ON_BN_CLICKED(IDC_OUTPUT_PARAM_CONFIRM, on_confirm)
ON_BN_CLICKED(IDC_OUTPUT_PARAM_GIVE_UP, on_give_up)
END_MESSAGE_MAP()

Coutputparamdialog::Coutputparamdialog(CWnd* parent)
    : Cskindialog(IDD_OUTPUT_PARAM, parent),
      params(output_params::from_settings()),
      video_page(params),
      mp3_page(params),
      aac_page(params),
      mpeg_page(params) {}

// The windows go while the objects that wrap them still exist, since members are destroyed only
// after this body. IsWindow skips those that closing the dialog has already destroyed or that were
// never created.
Coutputparamdialog::~Coutputparamdialog() {
  for (CWnd* w : {static_cast<CWnd*>(&video_page), static_cast<CWnd*>(&mp3_page), static_cast<CWnd*>(&aac_page),
                  static_cast<CWnd*>(&mpeg_page), static_cast<CWnd*>(&type_label), static_cast<CWnd*>(&confirm_button),
                  static_cast<CWnd*>(&give_up_button), static_cast<CWnd*>(&tabs)})
    if (::IsWindow(w->m_hWnd)) w->DestroyWindow();
}

void Coutputparamdialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_OUTPUT_PARAM_TYPE_LABEL, type_label);
  DDX_Control(dx, IDC_OUTPUT_PARAM_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_OUTPUT_PARAM_GIVE_UP, give_up_button);
  DDX_Control(dx, IDC_OUTPUT_PARAM_TABS, tabs);
}

BOOL Coutputparamdialog::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  // Loaded again because the settings may have changed since construction. The assignment keeps
  // the same object, so the pages' references stay valid, and it comes before the pages are added
  // because their OnInitDialog shows these values.
  params = output_params::from_settings();
  for (int row = 0; row < output_type_count(); ++row)
    ::SendDlgItemMessageA(m_hWnd, IDC_OUTPUT_PARAM_TYPE, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(output_type_text(row)));
  ::SendDlgItemMessageA(m_hWnd, IDC_OUTPUT_PARAM_TYPE, CB_SETCURSEL, static_cast<WPARAM>(params.type_row), 0);
  choose_type_row(params, params.type_row);
  // One width for every tab, room for the longest title as the tabs draw it.
  tabs.SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(96, 20));
  tabs.set_background_bitmap(IDB_SKIN_BACKGROUND);
  tabs.back_colour = g_ui_color;
  tabs.text_colour = colour_invert(g_ui_color);
  tabs.add_page(" 视频编码 ", &video_page, IDD_VIDEO_PARAM_PAGE, -1, 0, 0);
  tabs.add_page(" MP3音频编码 ", &mp3_page, IDD_MP3_PARAM_PAGE, -1, 0, 0);
  tabs.add_page(" AAC音频编码 ", &aac_page, IDD_AAC_PARAM_PAGE, -1, 0, 0);
  tabs.add_page(" MPEG2编码 ", &mpeg_page, IDD_MPEG_PARAM_PAGE, -1, 0, 0);
  // Rows 6 to 10 are VCD, SVCD, DVD, MPEG-1 and MPEG-2, which open on the MPEG page.
  tabs.set_active_page(params.type_row > 5 ? MPEG_PAGE : 0);
  confirm_button.set_tooltip_text("确认修改并返回", TRUE);
  give_up_button.set_tooltip_text("不修改返回", TRUE);
  return TRUE;
}

void Coutputparamdialog::on_type_change() {
  const int row = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_OUTPUT_PARAM_TYPE, CB_GETCURSEL, 0, 0));
  if (row < 0) return;
  choose_type_row(params, row);
  if (row > 5) {
    tabs.set_active_page(MPEG_PAGE);
    mpeg_page.show_type_size(row);
    return;
  }
  // The type can change the codec and the sizes on offer: row 5, 3GP, resets the codec, for
  // example.
  video_page.refresh();
}

void Coutputparamdialog::on_confirm() {
  // A page that refuses its values keeps the dialog open: nothing changes.
  if (const std::string why = params.refusal(); !why.empty()) {
    MessageBoxA(m_hWnd, why.c_str(), EDITOR_CAPTION, MB_OK | MB_ICONWARNING);
    // Page 1 is the MP3 page.
    tabs.set_active_page(1);
    return;
  }
  // commit runs only after the refusal check. A summary longer than 511 bytes is cut, still with
  // its terminating zero.
  std::snprintf(summary, sizeof summary, "%s", params.commit(true).c_str());
  confirmed = 1;
  EndDialog(IDOK);
}

void Coutputparamdialog::on_give_up() {
  confirmed = 0;
  EndDialog(IDCANCEL);
}

// Enter is not "确认": only the button commits.
void Coutputparamdialog::OnOK() {}

// The caption's close button and Escape arrive here and so also leave confirmed at 0.
void Coutputparamdialog::OnCancel() { on_give_up(); }
