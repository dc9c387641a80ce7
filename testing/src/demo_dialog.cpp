// The demo dialog: a template with one of every control the layer offers,
// filled in its OnInitDialog, for the tests and for a first look.
#include "platform/afxwin.h"
#include "zarvtest/ui_test.h"

namespace {

using namespace ui_test;

constexpr UINT DEMO_TEMPLATE = 30999;

// The initialiser of the local static runs on the first call only, so any number of demo dialogs
// share one registration.
void register_demo_template() {
  static const bool done = [] {
    DIALOG_TEMPLATE t;
    t.id = DEMO_TEMPLATE;
    t.caption = "控件演示";
    t.cx = 300;
    t.cy = 200;
    // Each entry gives the class, text, id and style, then x, y, width and height. The ids are
    // what the tests and OnInitDialog use to reach the controls.
    t.controls = {
        {"Button", "按钮", demo_button, BS_PUSHBUTTON | WS_TABSTOP, 7, 7, 50, 14},
        {"Button", "复选框", demo_check, BS_AUTOCHECKBOX | WS_TABSTOP, 64, 9, 60, 10},
        {"Button", "单选", demo_radio, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 130, 9, 50, 10},
        {"Button", "分组框", demo_group, BS_GROUPBOX, 185, 2, 108, 52},
        {"Static", "中文标签：视频编辑", demo_label, SS_LEFT, 192, 16, 96, 10},
        {"Edit", "可编辑文字", demo_edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 192, 32, 94, 13},
        {"ComboBox", "", demo_combo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 28, 80, 80},
        {"ListBox", "", demo_list, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 94, 28, 80, 40},
        {TRACKBAR_CLASS, "", demo_slider, TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, 7, 72, 120, 18},
        {PROGRESS_CLASS, "", demo_progress, 0, 134, 76, 159, 10},
        {WC_TABCONTROL, "", demo_tabs, WS_TABSTOP, 7, 96, 140, 40},
        {WC_LISTVIEW, "", demo_report, LVS_REPORT | WS_BORDER | WS_TABSTOP, 154, 96, 139, 97},
    };
    platform_register_dialog_template(t);
    return true;
  }();
  (void)done;
}

// A modeless dialog that lives on the heap and owns itself: it is created with new and deletes
// itself once its window is gone, so it must never be placed on the stack.
class CDemoDialog : public CDialog {
public:
  CDemoDialog() : CDialog(DEMO_TEMPLATE) {}

protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CheckDlgButton(demo_check, BST_CHECKED);
    CheckDlgButton(demo_radio, BST_CHECKED);
    for (const char* s : {"FLV 格式", "MP4 格式", "AVI 格式"})
      SendDlgItemMessage(demo_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Selections count from 0: this picks the first format, while the list box below selects its
    // second entry.
    SendDlgItemMessage(demo_combo, CB_SETCURSEL, 0);
    for (const char* s : {"第一项", "第二项", "第三项"})
      SendDlgItemMessage(demo_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(demo_list, LB_SETCURSEL, 1);
    // The range goes first, so that position 4 is set within 0 to 10.
    SendDlgItemMessage(demo_slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendDlgItemMessage(demo_slider, TBM_SETPOS, TRUE, 4);
    // No range is sent to the progress bar, so 60 is measured against the control's default range.
    SendDlgItemMessage(demo_progress, PBM_SETPOS, 60);
    const char* pages[] = {"效果", "均衡器", "关于"};
    for (int i = 0; i < 3; ++i) {
      TCITEMA item;
      // The mask says which fields are filled in; the rest of the structure is left unset and must
      // not be read.
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(pages[i]);
      SendDlgItemMessage(demo_tabs, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
    }
    // A zero wParam in the style message means that no mask is applied: the given extended styles
    // replace the whole set.
    HWND report = ::GetDlgItem(m_hWnd, demo_report);
    ::SendMessageA(report, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const char* headings[] = {"单元", "时长"};
    // The columns are inserted before the rows, since the text of a sub-item needs its column to
    // be shown in.
    for (int c = 0; c < 2; ++c) {
      LVCOLUMNA col;
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = const_cast<char*>(headings[c]);
      col.cx = 100;
      ::SendMessageA(report, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
    }
    // Each row takes two messages: the insertion sets the text of column 0, then LVM_SETITEMTEXT
    // fills column 1, with the row in wParam and the column in iSubItem. `name` must outlive the
    // insertion, which reads its buffer.
    for (int i = 0; i < 3; ++i) {
      CString name;
      name.Format("编辑单元%d", i + 1);
      LVITEMA item;
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = const_cast<char*>(name.c_str());
      ::SendMessageA(report, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
      LVITEMA sub;
      sub.iSubItem = 1;
      sub.pszText = const_cast<char*>("00:00:10");
      ::SendMessageA(report, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&sub));
    }
    // TRUE leaves the initial focus to the dialog's default handling.
    return TRUE;
  }
  // This is the last call the window makes on the object; no member may be touched after it.
  void PostNcDestroy() override { delete this; }
};

}  // namespace

namespace ui_test {

// Shows the dialog without running a modal loop and returns its handle, or null when it could not
// be created. The caller destroys the window and never deletes the object behind it.
HWND create_demo_dialog(HWND parent) {
  register_demo_template();
  auto* dlg = new CDemoDialog;
  if (!dlg->Create(DEMO_TEMPLATE, CWnd::FromHandle(parent))) {
    delete dlg;
    return nullptr;
  }
  dlg->ShowWindow(SW_SHOW);
  return dlg->m_hWnd;
}

}  // namespace ui_test
