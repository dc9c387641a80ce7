/*
 * Exercises the MFC-style classes (strings, message maps, dialogs, controls, common dialogs, GDI
 * wrappers) on real windows that the tests click, type into and read pixels from. A test of a
 * modal dialog cannot act after DoModal, which blocks until the dialog closes, so it stores a
 * lambda in the dialog's `script`. OnInitDialog posts WM_DRIVE, the modal loop delivers it, and
 * OnDrive runs the script, which must end in something that closes the dialog. Handlers leave
 * traces in vectors and counters that the test compares afterwards. Dialog tests call
 * register_templates first, and tests that inspect message boxes first clear the shared record.
 */
#include "platform/afxwin.h"
#include "platform/commdlg.h"
#include "platform/kernel.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

TEST(CStringTest, EditsUtf8TextByBytes) {
  CString s("编辑单元 12");
  EXPECT_EQ(s.GetLength(), 15);  // four CJK characters of 3 bytes, a blank, two digits
  EXPECT_EQ(s.Find(' '), 12);
  EXPECT_EQ(s.Mid(13), "12");
  EXPECT_EQ(s.Left(6), "编辑");
  EXPECT_EQ(s.Right(2), "12");
  EXPECT_EQ(s.Mid(40), "");
  // A negative start is moved to 0 without shortening the count: six bytes still come back, two
  // characters. Taking 3 off the count would leave just one.
  EXPECT_EQ(s.Mid(-3, 6), "编辑");
  CString f;
  f.Format("%s%d", "单元", 7);
  EXPECT_EQ(f, "单元7");
  f.AppendFormat("-%03d", 5);
  EXPECT_EQ(f, "单元7-005");
  CString r("a.b.c");
  EXPECT_EQ(r.Replace(".", "::"), 2);
  EXPECT_EQ(r, "a::b::c");
  // The text is now a::b::c, with colons at 1, 2, 4 and 5; the search from the end gives 5.
  EXPECT_EQ(r.ReverseFind(':'), 5);
  CString t("  x y \t");
  EXPECT_EQ(t.Trim(), "x y");
  CString b;
  std::snprintf(b.GetBuffer(16), 16, "%d", 1234);
  // snprintf wrote behind the string's back, so the length must be taken again from the
  // terminating zero: "1234" gives 4.
  b.ReleaseBuffer();
  EXPECT_EQ(b.GetLength(), 4);
  EXPECT_EQ(CString("Flv").CompareNoCase("FLV"), 0);
  EXPECT_EQ(CString("abc").MakeUpper(), "ABC");
}

namespace {

// The number is handed out at run time, so it cannot be a compile-time constant like WM_USER + 30
// and needs its own kind of map entry.
const UINT MSG_REGISTERED = RegisterWindowMessageA("rwm_positionchanged");

// Each handler adds a word to `seen`, so the test can tell which map entries were reached.
class CTestWnd : public CWnd {
public:
  std::vector<std::string> seen;

protected:
  void OnPaint() {
    // The paint DC also marks the window as painted; without it WM_PAINT would keep coming back.
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
    seen.push_back("paint");
  }
  LRESULT OnCall(WPARAM w, LPARAM) {
    seen.push_back("call");
    // Returning the argument plus one shows that WPARAM arrives and the result travels back: 41
    // gives 42.
    return LRESULT(w) + 1;
  }
  LRESULT OnRegistered(WPARAM, LPARAM l) {
    seen.push_back("registered");
    return l;
  }
  void OnTimer(UINT_PTR id) {
    seen.push_back("timer");
    // One tick is enough for the test; the timer would otherwise repeat every 10 ms.
    KillTimer(id);
  }
  void OnLButtonDown(UINT, CPoint p) { seen.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_USER + 30, OnCall)
ON_REGISTERED_MESSAGE(MSG_REGISTERED, OnRegistered)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

}  // namespace

TEST(MessageMaps, EntriesCallTheirHandlersAndTheRestGoesToTheDefault) {
  CTestWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "测试", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
  // The very object must come back, not a temporary wrapper of the same handle.
  EXPECT_EQ(CWnd::FromHandle(w.m_hWnd), &w);
  EXPECT_EQ(w.SendMessage(WM_USER + 30, 41), 42);
  EXPECT_EQ(w.SendMessage(MSG_REGISTERED, 0, 7), 7);
  w.SetWindowText("标题");  // not in the map: the default procedure keeps the text
  CString text;
  w.GetWindowText(text);
  EXPECT_EQ(text, "标题");
  w.SetTimer(3, 10);
  ui_test::click(w.m_hWnd, 5, 6);
  DWORD start = GetTickCount();
  // Timer and paint messages arrive only while messages are pumped. The loop ends at the first
  // tick or after ten seconds, so a lost timer fails the test rather than hanging it.
  while (std::find(w.seen.begin(), w.seen.end(), "timer") == w.seen.end() && GetTickCount() - start < 10000) {
    ui_test::pump();
    Sleep(2);
  }
  EXPECT_EQ(ui_test::pixel_at(w.m_hWnd, 2, 2), RGB(1, 2, 3));
  // Checks presence, not order: when the paint and the timer come relative to the click is left
  // open.
  for (const char* expected : {"call", "registered", "timer", "paint", "down 5,6"})
    EXPECT_NE(std::find(w.seen.begin(), w.seen.end(), expected), w.seen.end()) << expected;
  // Destroying the window clears m_hWnd, so the handle is copied first to ask whether the window
  // itself is gone.
  HWND h = w.m_hWnd;
  w.DestroyWindow();
  EXPECT_EQ(w.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(h));
}

namespace {

constexpr UINT IDD_TEST = 9001, IDD_INNER = 9002;
constexpr UINT IDC_VALUE = 1001, IDC_FLAG = 1002, IDC_OWNER = 1003, IDC_OPEN = 1004, IDC_LABEL = 1005;
constexpr UINT WM_DRIVE = WM_APP + 1;

// Several tests call this in one process; the static flag keeps the templates from being
// registered twice.
void register_templates() {
  static bool done = false;
  if (done) return;
  done = true;
  DIALOG_TEMPLATE t;
  t.id = IDD_TEST;
  t.caption = "参数设置";
  t.cx = 200;
  t.cy = 100;
  t.controls = {
      {"Static", "音量（1-100）：", IDC_LABEL, SS_LEFT, 7, 7, 80, 10},
      {"Edit", "", IDC_VALUE, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 90, 7, 60, 12},
      {"Button", "静音", IDC_FLAG, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 25, 60, 10},
      {"Button", "", IDC_OWNER, BS_PUSHBUTTON | WS_TABSTOP, 7, 40, 50, 14},
      {"Button", "打开", IDC_OPEN, BS_PUSHBUTTON | WS_TABSTOP, 60, 40, 50, 14},
      {"Button", "确定", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 80, 50, 14},
      {"Button", "取消", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 80, 50, 14},
  };
  platform_register_dialog_template(t);
  DIALOG_TEMPLATE inner;
  inner.id = IDD_INNER;
  inner.caption = "内层";
  inner.cx = 100;
  inner.cy = 50;
  inner.controls = {{"Button", "确定", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 25, 30, 50, 14}};
  platform_register_dialog_template(inner);
}

// An owner-drawn button that handles its own clicks (reflection) and draws itself.
class COwnButton : public CButton {
public:
  int clicks = 0;
  int draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    ++draws;
    CDC* dc = CDC::FromHandle(d->hDC);
    dc->FillSolidRect(&d->rcItem, (d->itemState & ODS_SELECTED) != 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  }

protected:
  // The template creates a plain push button. Its type is changed here, as DDX_Control attaches
  // this object to it, so that drawing is asked of DrawItem.
  void PreSubclassWindow() override { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }
  void OnClicked() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};

// The parent sends BN_CLICKED back to the button, whose own handler then takes it.
BEGIN_MESSAGE_MAP(COwnButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class CInnerDialog : public CDialog {
public:
  CInnerDialog(CWnd* parent) : CDialog(IDD_INNER, parent) {}
  std::function<void(CInnerDialog&)> script;

protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Posted, not sent: the script must wait until OnInitDialog has returned and the modal loop is
    // running, or it would act on a half-opened dialog.
    PostMessage(WM_DRIVE);
    return TRUE;
  }
  LRESULT OnDrive(WPARAM, LPARAM) {
    if (script) script(*this);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInnerDialog, CDialog)
ON_MESSAGE(WM_DRIVE, OnDrive)
END_MESSAGE_MAP()

class CTestDialog : public CDialog {
public:
  CTestDialog() : CDialog(IDD_TEST) {}
  int m_value = 10;
  int m_flag = 0;
  COwnButton m_owner;
  std::function<void(CTestDialog&)> script;
  std::vector<std::string> trace;

protected:
  // Runs in both directions: members to controls at the start, controls to members on OK. The
  // range check must directly follow the DDX_Text of its value, since a failure returns the focus
  // to the control exchanged last.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_OWNER, m_owner);
    DDX_Text(dx, IDC_VALUE, m_value);
    DDV_MinMaxInt(dx, m_value, 1, 100);
    DDX_Check(dx, IDC_FLAG, m_flag);
  }
  BOOL OnInitDialog() override {
    // The base class does the first data exchange, which attaches m_owner and puts 10 into the
    // edit field; the script relies on both.
    CDialog::OnInitDialog();
    trace.push_back("init");
    PostMessage(WM_DRIVE);
    return TRUE;
  }
  LRESULT OnDrive(WPARAM, LPARAM) {
    // The rendering test creates this dialog without a script, and calling an empty std::function
    // would throw.
    if (script) script(*this);
    return 0;
  }
  void OnOwnerClicked() { trace.push_back("parent saw the owner-drawn click"); }
  // Runs a second modal loop inside the click handler, so "inner closed" is recorded only after
  // the inner dialog has ended.
  void OnOpen() {
    trace.push_back("open inner");
    CInnerDialog inner(this);
    inner.script = [this](CInnerDialog& d) {
      // IsWindowEnabled is asked of the outer dialog, captured as `this`, while the inner one is
      // open.
      trace.push_back(IsWindowEnabled() ? "outer enabled" : "outer disabled");
      ui_test::press_key(d.m_hWnd, VK_RETURN);  // the default button closes it
    };
    INT_PTR r = inner.DoModal();
    trace.push_back("inner closed " + std::to_string(r));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_MESSAGE(WM_DRIVE, OnDrive)
ON_BN_CLICKED(IDC_OWNER, OnOwnerClicked)
ON_BN_CLICKED(IDC_OPEN, OnOpen)
END_MESSAGE_MAP()

}  // namespace

TEST(Dialogs, ModalDialogExchangesDataAndRefusesOutOfRangeValues) {
  register_templates();
  msgbox_record::clear();
  CTestDialog dlg;
  bool refused_box_seen = false;
  dlg.script = [&](CTestDialog& d) {
    HWND edit = ::GetDlgItem(d.m_hWnd, IDC_VALUE);
    EXPECT_EQ(platform_window_text(edit), "10");  // UpdateData(FALSE) in OnInitDialog
    ::SetWindowTextA(edit, "");
    ::SetFocus(edit);
    // 500 lies outside 1 to 100, so the first OK must be refused. The check box is ticked before
    // that and must still count when the second OK succeeds with 42.
    ui_test::type_text(edit, "500");
    ui_test::click_control(d.m_hWnd, IDC_FLAG);
    ui_test::click_control(d.m_hWnd, IDOK);
    // Still open: the range check showed its box and kept the old value.
    EXPECT_TRUE(::IsWindow(d.m_hWnd));
    auto boxes = msgbox_record::shown();
    refused_box_seen = !boxes.empty() && boxes.back().text == "请输入一个在 1 和 100 之间的整数。";
    // The refusal puts the focus back on the field at fault.
    EXPECT_EQ(::GetFocus(), edit);
    ::SetWindowTextA(edit, "42");
    ui_test::click_control(d.m_hWnd, IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(refused_box_seen);
  EXPECT_EQ(dlg.m_value, 42);
  EXPECT_EQ(dlg.m_flag, 1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.trace.front(), "init");
}

TEST(Dialogs, OwnerDrawnControlsDrawAndHandleTheirOwnClicks) {
  register_templates();
  CTestDialog dlg;
  dlg.script = [&](CTestDialog& d) {
    EXPECT_EQ(d.m_owner.GetButtonStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW));
    RECT r;
    ::GetWindowRect(d.m_owner.m_hWnd, &r);
    POINT p{r.left + 2, r.top + 2};
    ::ScreenToClient(d.m_hWnd, &p);
    RECT c;
    ::GetClientRect(d.m_hWnd, &c);
    RECT w;
    ::GetWindowRect(d.m_hWnd, &w);
    POINT origin{0, 0};
    ::ClientToScreen(d.m_hWnd, &origin);
    // The button's position is relative to the client area, but the picture starts at the window's
    // outer corner. The offset between the two corners is added: with a client area 3 right and 20
    // down, (10, 50) would become (13, 70).
    int x = p.x + (origin.x - w.left), y = p.y + (origin.y - w.top);
    EXPECT_EQ(ui_test::pixel_at(d.m_hWnd, x, y), RGB(0, 0, 255));
    ui_test::click_control(d.m_hWnd, IDC_OWNER);
    ui_test::click_control(d.m_hWnd, IDC_OWNER);
    // More than one draw shows that the clicks made the button redraw itself.
    EXPECT_GT(d.m_owner.draws, 1);
    d.EndDialog(IDCANCEL);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_owner.clicks, 2);
  // The reflected handler took the notification: the parent's entry did not run.
  EXPECT_EQ(std::count(dlg.trace.begin(), dlg.trace.end(), "parent saw the owner-drawn click"), 0);
}

TEST(Dialogs, ModalDialogsNestAndDisableTheirOwner) {
  register_templates();
  CTestDialog dlg;
  dlg.script = [](CTestDialog& d) {
    ui_test::click_control(d.m_hWnd, IDC_OPEN);
    ui_test::press_key(d.m_hWnd, VK_ESCAPE);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The order matters: the owner is already disabled when the inner script runs, and the final 1
  // is IDOK, from the Return key. Escape then ends the outer dialog with IDCANCEL.
  std::vector<std::string> expected{"init", "open inner", "outer disabled", "inner closed 1"};
  EXPECT_EQ(dlg.trace, expected);
}

TEST(Dialogs, RendersWithReadableChineseText) {
  register_templates();
  CTestDialog dlg;
  // Created modeless, so no loop closes it and the test destroys the window itself.
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  std::string png = zarvtest::artefact_folder() + "zdialog.png";
  EXPECT_TRUE(ui_test::render_to_png(dlg.m_hWnd, png));
  // Ink inside the label: its Chinese text is drawn, not boxes of nothing.
  HWND label = ::GetDlgItem(dlg.m_hWnd, IDC_LABEL);
  RECT lr, wr;
  ::GetWindowRect(label, &lr);
  ::GetWindowRect(dlg.m_hWnd, &wr);
  ui_test::picture shown = ui_test::capture(dlg.m_hWnd);
  int ink = 0;
  // The label's rectangle is in screen coordinates; subtracting the window's corner turns them
  // into picture coordinates. Only pure black pixels count, not the grey edges of smoothed
  // letters.
  for (int y = lr.top; y < lr.bottom; ++y)
    for (int x = lr.left; x < lr.right; ++x) ink += shown.at(x - wr.left, y - wr.top) == RGB(0, 0, 0);
  EXPECT_GT(ink, 40);
  dlg.DestroyWindow();
}

TEST(AfxClasses, FileFindWalksEveryMatchIncludingTheLast) {
  std::string dir = testing::TempDir() + "zfind";
  CreateDirectoryA(dir.c_str(), nullptr);
  for (const char* name : {"a.dat", "b.dat", "c.txt"}) {
    HANDLE f = CreateFileA((dir + "/" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    CloseHandle(f);
  }
  CFileFind finder;
  std::vector<std::string> found;
  BOOL more = finder.FindFile((dir + "/*.dat").c_str());
  while (more) {
    // FindNextFile must run before the name is read, and it returns FALSE while delivering the
    // last match. The name is therefore stored before `more` is tested; testing first would lose
    // b.dat or a.dat.
    more = finder.FindNextFile();
    found.push_back(finder.GetFileName().str());
    EXPECT_EQ(finder.GetFilePath(), CString((dir + "/").c_str()) + finder.GetFileName());
  }
  // The order in which a folder lists its files is not fixed.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"a.dat", "b.dat"}));
  EXPECT_FALSE(finder.FindFile((dir + "/*.none").c_str()));
  for (const char* name : {"a.dat", "b.dat", "c.txt"}) DeleteFileA((dir + "/" + name).c_str());
}

TEST(AfxClasses, ListAndMenuWrappersReachTheirWindows) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  CListCtrl list;
  ASSERT_TRUE(list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 5));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  EXPECT_EQ(list.InsertColumn(0, "名称", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(list.InsertItem(0, "片段"), 0);
  // Long enough that a small fixed buffer in GetItemText would cut it.
  std::string long_text(1000, 'x');
  list.SetItemText(0, 0, long_text.c_str());
  EXPECT_EQ(list.GetItemText(0, 0).GetLength(), 1000);
  list.SetItemData(0, 77);
  EXPECT_EQ(list.GetItemData(0), 77u);
  EXPECT_FALSE(list.GetCheck(0));
  list.SetCheck(0, TRUE);
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 1);
  CMenu* system = parent.GetSystemMenu(FALSE);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->GetMenuItemID(0), UINT(SC_CLOSE));
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, 9, "关于(&A)");
  EXPECT_EQ(popup.GetMenuItemCount(), 1);
  parent.DestroyWindow();
}

// Volume and position sliders run beyond what a 16-bit half of one message
// word holds (0..65000, file lengths in bytes); the range must keep them.
TEST(AfxClasses, SlidersKeepRangesBeyondSixteenBits) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(TBS_HORZ | WS_VISIBLE, CRect(0, 0, 200, 30), &parent, 6));
  for (int max : {100, 65000, 3000000}) {
    // The range is set before the position, because positions are held within it: 65000 set under
    // the old range would stop at 100. Cut to 16 bits, 3000000 would come back as 50880.
    slider.SetRange(0, max, TRUE);
    slider.SetPos(max);
    EXPECT_EQ(slider.GetPos(), max);
    EXPECT_EQ(slider.GetRangeMax(), max);
  }
  slider.SetRange(-50, 50);
  slider.SetPos(-60);
  EXPECT_EQ(slider.GetPos(), -50);
  parent.DestroyWindow();
}

namespace {

// Counts constructed minus destroyed views, so the test can see a deletion it does not make
// itself.
int views_alive = 0;
class CMarkView : public CScrollView {
public:
  CMarkView() { ++views_alive; }
  ~CMarkView() override { --views_alive; }
  int scrolls = 0;
  // Draws in content coordinates; the scroll view shifts the DC, so nothing is subtracted here.
  void OnDraw(CDC* dc) override { dc->FillSolidRect(150, 10, 5, 5, RGB(255, 0, 0)); }
  BOOL OnScroll(UINT code, UINT pos, BOOL do_scroll) override {
    ++scrolls;
    return CScrollView::OnScroll(code, pos, do_scroll);
  }
};

}  // namespace

TEST(AfxClasses, ScrollViewsDrawTheirContentAtTheScrollPosition) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  // Allocated with new and not deleted here: the view deletes itself when its window goes, and a
  // delete in the test would free it twice.
  auto* view = new CMarkView;
  ASSERT_TRUE(
      view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(10, 10, 110, 90), &parent, 7));
  // The view is 100 by 80. Content 400 wide needs the horizontal bar; its height of 40 still fits
  // in the 64 pixels left above that bar.
  view->SetScrollSizes(MM_TEXT, CSize(400, 40));
  RECT client;
  view->GetClientRect(&client);
  EXPECT_EQ(client.bottom, 80 - 16);  // the horizontal bar is shown, the vertical one is not needed
  EXPECT_EQ(client.right, 100);
  view->ScrollToPosition(CPoint(100, 0));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(100, 0));
  // Content x 150 is at client x 50 now.
  EXPECT_EQ(ui_test::pixel_at(view->m_hWnd, 52, 12), RGB(255, 0, 0));
  // The bar's right arrow scrolls by a line.
  ui_test::click(view->m_hWnd, client.right - 4, client.bottom + 8);
  EXPECT_GT(view->GetScrollPosition().x, 100);
  EXPECT_GE(view->scrolls, 1);
  view->ScrollToPosition(CPoint(1000, 0));
  // The furthest position is content width less view width: 400 - 100 = 300.
  EXPECT_EQ(view->GetScrollPosition().x, 300);  // no further than the content's end
  parent.DestroyWindow();
  EXPECT_EQ(views_alive, 0);  // the view deleted itself with its window
}

TEST(CommonDialogs, FileDialogsTakeQueuedAnswersAndAskBeforeOverwriting) {
  msgbox_record::clear();
  std::string existing = testing::TempDir() + "zexisting.flv";
  // An empty file is enough: its existence is what triggers the overwrite question.
  FILE* f = std::fopen(existing.c_str(), "wb");
  std::fclose(f);
  {
    CFileDialog save(FALSE, "flv", nullptr, OFN_OVERWRITEPROMPT, "FLV文件(*.flv)|*.flv|所有文件(*.*)|*.*||");
    ui_test::queue_file_answer(testing::TempDir() + "znew");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetFileName(), "znew.flv");  // the default extension is added
    EXPECT_EQ(save.GetFileExt(), "flv");
    // Label and pattern pairs become entries joined by ";;", and the pattern *.* turns into a
    // plain *.
    EXPECT_EQ(ui_test::file_dialogs_shown().back().filter, "FLV文件(*.flv) (*.flv);;所有文件(*.*) (*)");
  }
  {
    CFileDialog save(FALSE, "flv", nullptr, OFN_OVERWRITEPROMPT, nullptr);
    ui_test::queue_file_answer(existing);
    msgbox_record::queue_answer(IDNO);
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    // Exactly one box: the record was cleared at the start, and saving under the new name asked
    // nothing.
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    EXPECT_EQ(msgbox_record::shown()[0].text, "zexisting.flv 已存在。\n要替换它吗?");
  }
  {
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, nullptr);
    EXPECT_EQ(open.DoModal(), IDCANCEL);  // offscreen, nothing queued
    ui_test::queue_file_answer(existing);
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), existing.c_str());
    EXPECT_EQ(open.GetFileTitle(), "zexisting");
  }
  CColorDialog colour(RGB(1, 2, 3));
  ui_test::queue_colour_answer(RGB(8, 92, 92));
  EXPECT_EQ(colour.DoModal(), IDOK);
  EXPECT_EQ(colour.GetColor(), RGB(8, 92, 92));
  CFontDialog font;
  ui_test::queue_font_answer("楷体", 120);
  EXPECT_EQ(font.DoModal(), IDOK);
  EXPECT_EQ(font.GetFaceName(), "楷体");
  // The size is in tenths of a point, so 120 means 12 points.
  EXPECT_EQ(font.GetSize(), 120);
  std::remove(existing.c_str());
}

// Wrappers of handles that no object owns are of the handle's own kind, so
// the typed FromHandle and SelectObject results may be used as that kind.
TEST(AfxGdi, TemporaryWrappersAreOfTheirHandlesKind) {
  HFONT font = platform_create_point_font(90, "宋体", nullptr);
  CGdiObject* any = CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(font));
  EXPECT_NE(dynamic_cast<CFont*>(any), nullptr);
  EXPECT_EQ(CFont::FromHandle(font)->m_hObject, reinterpret_cast<HGDIOBJ>(font));

  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap first, second;
  ASSERT_TRUE(first.CreateBitmap(4, 4, 1, 32, nullptr));
  ASSERT_TRUE(second.CreateBitmap(4, 4, 1, 32, nullptr));
  dc.SelectObject(&first);
  CBitmap* previous = dc.SelectObject(&second);
  ASSERT_NE(previous, nullptr);
  // The pointer is widened to CGdiObject first, so that the cast tests the object's real type;
  // from CBitmap to CBitmap it would succeed without looking.
  EXPECT_NE(dynamic_cast<CBitmap*>(static_cast<CGdiObject*>(previous)), nullptr);
  EXPECT_EQ(previous->m_hObject, first.m_hObject);
  // Takes `second` out of the DC before its destructor deletes the bitmap.
  dc.SelectObject(previous);
  ::DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}
