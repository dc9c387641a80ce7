/*
 * Builds the progress window and styles its two bars, status label and cancel button. create makes
 * it hidden and top-most; OnInitDialog then attaches the controls, applies the shared look and
 * empties the job record. Cancelling only passes the request on through progress_cancel and leaves
 * the window as it is. The window owns the job entries, which are freed at initialisation and in
 * the destructor.
 */
#include "outputui/progress_dlg.h"

#include "shared/resource.h"
#include "project/project_tables.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration PROGRESS_TEMPLATE{
    {IDD_PROGRESS, "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 256, 59},
    {
        rc::ctext("", IDC_PROGRESS_STATUS, 7, 17, 241, 12, SS_CENTERIMAGE),
        rc::control("", IDC_PROGRESS_DETAIL, PROGRESS_CLASS, WS_BORDER, 39, 35, 153, 6),
        rc::control("", IDC_PROGRESS_OVERALL, PROGRESS_CLASS, WS_BORDER, 39, 43, 153, 6),
        // Created hidden: the render threads show it.
        rc::control("取消", IDC_PROGRESS_CANCEL, "Button", BS_PUSHBUTTON | WS_TABSTOP, 203, 32, 45, 20),
    }};

}  // namespace

// The messages go to the bars' windows, so the controls must already be attached to their objects.
// In a COLORREF the low byte is red, so 0x0000FF is red and 0xFF0000 is blue.
void progress_window_style(Cskinlabel& label, Cskinprogress& overall, Cskinprogress& detail) {
  const std::pair<Cskinprogress*, COLORREF> bars[] = {{&overall, 0x0000FF}, {&detail, 0xFF0000}};
  for (auto [bar, colour] : bars) {
    bar->set_bar_colour(colour);
    bar->SendMessage(PBM_SETSTEP, 1);
    bar->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  }
  label.set_back_colour(0xF28420).set_text_colour(0x080808).set_font_size(12).set_font_3d(TRUE, 0);
  label.fill_style = 7;
  label.set_text("欢迎使用QuvelFLV编辑器");
}

BEGIN_MESSAGE_MAP(Cprogressdialog, Cskindialog)
ON_BN_CLICKED(IDC_PROGRESS_CANCEL, on_cancel_clicked)
END_MESSAGE_MAP()

Cprogressdialog::Cprogressdialog(CWnd* parent) : Cskindialog(IDD_PROGRESS, parent) {
  caption_buttons_ = skin_button_set::dimmed_close();
  // Goes with the dimmed look: the close button is not only drawn grey, its hit flag is off too.
  // skin_buttons hands this set to the base class.
  caption_buttons_.hit_close = false;
}

// The bars, the status line and the button go before the dialog.
Cprogressdialog::~Cprogressdialog() {
  free_job_entries();
  for (CWnd* w : {static_cast<CWnd*>(&detail_bar), static_cast<CWnd*>(&overall_bar), static_cast<CWnd*>(&status_line),
                  static_cast<CWnd*>(&cancel_button)})
    if (::IsWindow(w->m_hWnd)) w->DestroyWindow();
}

BOOL Cprogressdialog::create() {
  if (!Create(IDD_PROGRESS, nullptr)) return FALSE;
  // NOMOVE and NOSIZE make the four zeros meaningless, so the template's size and place stay.
  // NOACTIVATE leaves the focus with the window that has it.
  SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  return TRUE;
}

void Cprogressdialog::free_job_entries() {
  // The thumbnails go before the array that holds their pointers. Resetting pointer and count
  // afterwards makes a second call harmless, which matters because both OnInitDialog and the
  // destructor call this.
  for (int i = 0; i < job_entry_count && job_entries != nullptr; ++i) delete[] job_entries[i].thumb;
  delete[] job_entries;
  job_entries = nullptr;
  job_entry_count = 0;
}

void Cprogressdialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_PROGRESS_CANCEL, cancel_button);
  DDX_Control(dx, IDC_PROGRESS_STATUS, status_line);
  DDX_Control(dx, IDC_PROGRESS_OVERALL, overall_bar);
  DDX_Control(dx, IDC_PROGRESS_DETAIL, detail_bar);
}

BOOL Cprogressdialog::OnInitDialog() {
  // The base call comes first: the controls have to be attached before the styling below can send
  // them messages.
  Cskindialog::OnInitDialog();
  // A press anywhere in the window drags it (the base posts the caption press).
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);

  progress_window_style(status_line, overall_bar, detail_bar);

  free_job_entries();
  job_config_len = 0;

  cancel_button.set_icon(IDI_STOP, 0);
  cancel_button.set_tooltip_text("取消并停止输出文件", TRUE);
  cancel_button.offset_colour(SKINBTN_COLOUR_HOT_BACK, 10, TRUE);
  cancel_button.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
  cancel_button.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0xFF0000, FALSE);
  cancel_button.hot_fill_style = 22;
  cancel_button.focus_fill_style = cancel_button.normal_fill_style = 21;
  cancel_button.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  // Stays hidden until a job shows it.
  cancel_button.ShowWindow(SW_HIDE);
  return TRUE;
}

void Cprogressdialog::on_cancel_clicked() { progress_cancel(); }
