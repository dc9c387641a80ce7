// The typed message-map entries the programs' windows use: each one reaches
// its MFC-named handler with the message's parts decoded into the handler's
// arguments, and hands the handler's result back where it has one.
#include "platform/afxwin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr UINT IDC_PLAY = 1002, IDC_KIND = 1015, IDC_NAME = 1029, IDC_SIGN = 1007, IDC_LIST = 1004, IDC_SLIDER = 1008,
               IDC_TABS = 1018;
// The colour range is inclusive and spans sixteen ids. They lie above 32767, so they must be read
// as unsigned words: 32858 taken as a signed 16-bit value would be -32678.
constexpr UINT ID_COLOUR_FIRST = 32858, ID_COLOUR_LAST = 32873, ID_SAVE = 32840;
constexpr UINT WM_EDITCMD = WM_USER + 30;
// The number is assigned at run time, so it cannot be constexpr, and the map uses
// ON_REGISTERED_MESSAGE for it instead of ON_MESSAGE.
const UINT RWM_PLAYEDOFF = RegisterWindowMessageA("rwm_playedoff");

// Joins the name and the values with single spaces: "OnSize" with 2, 640, 480 becomes "OnSize 2
// 640 480", and an empty list leaves the bare name. The expected strings in the test rows depend
// on this exact format.
std::string text_of(const char* name, std::initializer_list<long long> values) {
  std::string s = name;
  for (long long v : values) s += " " + std::to_string(v);
  return s;
}

// A window that writes down each handler call as one line of text. The handlers do not call their
// CWnd base versions, so default processing does not follow from them, and the values they return
// are picked so the tests can recognise them in the answer.
class CMapWnd : public CWnd {
public:
  // One entry per handler call, in order. The tests clear it before each message and compare the
  // whole vector, so an additional handler call fails as surely as a missing one.
  std::vector<std::string> seen;
  // A stock object, so nobody has to delete it.
  HBRUSH colour_brush = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // A made-up handle value. It is only passed back and compared, not drawn or destroyed.
  HICON drag_icon = reinterpret_cast<HICON>(std::uintptr_t(0x5150));
  // Set by the test to the menu it sends, so that handlers can tell whether the CMenu they get
  // wraps that same handle.
  HMENU last_menu = nullptr;

  void note(const char* name, std::initializer_list<long long> values = {}) { seen.push_back(text_of(name, values)); }

protected:
  void OnPaint() {
    // Constructing CPaintDC calls BeginPaint, which validates the update region. Without that,
    // WM_PAINT would keep being generated.
    CPaintDC dc(this);
    note("OnPaint");
  }
  BOOL OnEraseBkgnd(CDC* dc) {
    note("OnEraseBkgnd", {dc != nullptr});
    // Neither TRUE nor FALSE, so the test notices if the handler's value is reduced to a plain
    // truth value on its way back.
    return 7;
  }
  void OnSize(UINT type, int cx, int cy) { note("OnSize", {type, cx, cy}); }
  void OnMove(int x, int y) { note("OnMove", {x, y}); }
  // The cast is required: inside braces, converting a 64-bit unsigned value to long long counts as
  // narrowing and does not compile. The UINT arguments of other handlers widen without loss and
  // need none.
  void OnTimer(UINT_PTR id) { note("OnTimer", {(long long)id}); }
  void OnLButtonDown(UINT flags, CPoint p) { note("OnLButtonDown", {flags, p.x, p.y}); }
  void OnLButtonUp(UINT flags, CPoint p) { note("OnLButtonUp", {flags, p.x, p.y}); }
  void OnLButtonDblClk(UINT flags, CPoint p) { note("OnLButtonDblClk", {flags, p.x, p.y}); }
  void OnRButtonDown(UINT flags, CPoint p) { note("OnRButtonDown", {flags, p.x, p.y}); }
  void OnRButtonUp(UINT flags, CPoint p) { note("OnRButtonUp", {flags, p.x, p.y}); }
  void OnRButtonDblClk(UINT flags, CPoint p) { note("OnRButtonDblClk", {flags, p.x, p.y}); }
  void OnMButtonDown(UINT flags, CPoint p) { note("OnMButtonDown", {flags, p.x, p.y}); }
  void OnMButtonDblClk(UINT flags, CPoint p) { note("OnMButtonDblClk", {flags, p.x, p.y}); }
  void OnMouseMove(UINT flags, CPoint p) { note("OnMouseMove", {flags, p.x, p.y}); }
  void OnMouseLeave() { note("OnMouseLeave"); }
  // The message carries a window handle, and the comparison with this demands that it be turned
  // back into the very C++ object attached to that handle, not a temporary wrapper.
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
    note("OnSetCursor", {wnd == this, hit, message});
    return TRUE;
  }
  void OnKillFocus(CWnd* next) { note("OnKillFocus", {next == nullptr}); }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) { note("OnKeyDown", {key, repeat, flags}); }
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) { note("OnHScroll", {code, pos, bar != nullptr}); }
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) { note("OnVScroll", {code, pos, bar != nullptr}); }
  // One handler serves the whole WM_CTLCOLOR family, and kind tells the members apart by their
  // distance from WM_CTLCOLORMSGBOX: the dialog message gives 4, the static one 6.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    note("OnCtlColor", {dc != nullptr, wnd == this, kind});
    return colour_brush;
  }
  void OnNcPaint() { note("OnNcPaint"); }
  BOOL OnNcActivate(BOOL active) {
    note("OnNcActivate", {active});
    // DefWindowProc answers TRUE to this message, so FALSE shows that the handler's own result was
    // returned.
    return FALSE;
  }
  LRESULT OnNcHitTest(CPoint p) {
    note("OnNcHitTest", {p.x, p.y});
    return HTCAPTION;
  }
  void OnNcLButtonDown(UINT hit, CPoint p) { note("OnNcLButtonDown", {hit, p.x, p.y}); }
  void OnNcLButtonUp(UINT hit, CPoint p) { note("OnNcLButtonUp", {hit, p.x, p.y}); }
  void OnNcLButtonDblClk(UINT hit, CPoint p) { note("OnNcLButtonDblClk", {hit, p.x, p.y}); }
  void OnSysCommand(UINT id, LPARAM l) { note("OnSysCommand", {id, l}); }
  void OnShowWindow(BOOL show, UINT status) { note("OnShowWindow", {show, status}); }
  void OnEnable(BOOL enable) { note("OnEnable", {enable}); }
  void OnActivate(UINT state, CWnd* other, BOOL minimised) { note("OnActivate", {state, other == this, minimised}); }
  void OnCancelMode() { note("OnCancelMode"); }
  UINT OnGetDlgCode() {
    note("OnGetDlgCode");
    return DLGC_WANTALLKEYS;
  }
  void OnSysColorChange() { note("OnSysColorChange"); }
  HCURSOR OnQueryDragIcon() {
    note("OnQueryDragIcon");
    return drag_icon;
  }
  void OnHotKey(UINT id, UINT modifiers, UINT key) { note("OnHotKey", {id, modifiers, key}); }
  // Reads through the sender's pointer, which is valid only while the message is being handled;
  // hence the fields are copied into the text at once.
  void OnWindowPosChanged(WINDOWPOS* pos) { note("OnWindowPosChanged", {pos->x, pos->cx}); }
  LRESULT OnMenuChar(UINT chr, UINT flags, CMenu* menu) {
    note("OnMenuChar", {chr, flags, menu != nullptr && menu->m_hMenu == last_menu});
    // The low word holds the item position and the high word the action, so the packed result is 2
    // + (2 << 16) = 131074. The test expects it back whole, with neither half cut off.
    return MAKELRESULT(2, MNC_EXECUTE);
  }
  void OnInitMenuPopup(CMenu* menu, UINT index, BOOL system) {
    note("OnInitMenuPopup", {menu != nullptr && menu->m_hMenu == last_menu, index, system});
  }
  // The handler itself returns nothing, yet the message must still be answered TRUE as processed;
  // the rows for this and for OnMeasureItem check that.
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) { note("OnDrawItem", {id, item->itemID}); }
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
    note("OnMeasureItem", {id});
    // Written into the sender's structure, where the test looks for it after the loop.
    item->itemHeight = 17;
  }
  void OnDestroy() { note("OnDestroy"); }
  // Does not pass the message on, so WM_CLOSE leaves the window alive. The rows after it in the
  // table still need that window.
  void OnClose() { note("OnClose"); }

  // Commands and notifications.
  void OnPlay() { note("OnPlay"); }
  void OnKindChanged() { note("OnKindChanged"); }
  void OnNameChanged() { note("OnNameChanged"); }
  void OnSignClicked() { note("OnSignClicked"); }
  void OnSave() { note("OnSave"); }
  // A range entry sends many commands to one handler, so the id is passed in to tell them apart.
  void OnColour(UINT id) { note("OnColour", {id}); }
  void OnListClick(NMHDR* hdr, LRESULT* result) {
    note("OnListClick", {(long long)hdr->idFrom});
    *result = 0;
  }
  // Sets 1 where the other notification handlers set 0, which lets the last check of the file
  // recognise this result as the message's answer.
  void OnListRightClick(NMHDR* hdr, LRESULT* result) {
    note("OnListRightClick", {(long long)hdr->idFrom});
    *result = 1;
  }
  void OnSliderReleased(NMHDR* hdr, LRESULT* result) {
    note("OnSliderReleased", {(long long)hdr->idFrom});
    *result = 0;
  }
  void OnTabChanged(NMHDR* hdr, LRESULT* result) {
    note("OnTabChanged", {(long long)hdr->idFrom});
    *result = 0;
  }
  // ON_MESSAGE handlers get both parameters undecoded, and what they return becomes the answer.
  LRESULT OnEditCmd(WPARAM code, LPARAM argument) {
    note("OnEditCmd", {(long long)code, argument});
    return 0;
  }
  LRESULT OnPlayedOff(WPARAM w, LPARAM l) {
    note("OnPlayedOff", {(long long)w, l});
    return 5;
  }
  DECLARE_MESSAGE_MAP()
};

// The ON_WM entries take no arguments because each is tied to a fixed handler name and signature;
// renaming such a handler in the class breaks its entry. The command, notification and
// custom-message entries name their handler explicitly.
BEGIN_MESSAGE_MAP(CMapWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_CTLCOLOR()
ON_WM_NCPAINT()
ON_WM_NCACTIVATE()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_SYSCOMMAND()
ON_WM_SHOWWINDOW()
ON_WM_ENABLE()
ON_WM_ACTIVATE()
ON_WM_CANCELMODE()
ON_WM_GETDLGCODE()
ON_WM_SYSCOLORCHANGE()
ON_WM_QUERYDRAGICON()
ON_WM_HOTKEY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MENUCHAR()
ON_WM_INITMENUPOPUP()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_PLAY, OnPlay)
ON_CBN_SELCHANGE(IDC_KIND, OnKindChanged)
ON_EN_CHANGE(IDC_NAME, OnNameChanged)
ON_STN_CLICKED(IDC_SIGN, OnSignClicked)
ON_COMMAND(ID_SAVE, OnSave)
ON_COMMAND_RANGE(ID_COLOUR_FIRST, ID_COLOUR_LAST, OnColour)
ON_NOTIFY(NM_CLICK, IDC_LIST, OnListClick)
ON_NOTIFY(NM_RCLICK, IDC_LIST, OnListRightClick)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_SLIDER, OnSliderReleased)
ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, OnTabChanged)
ON_MESSAGE(WM_EDITCMD, OnEditCmd)
ON_REGISTERED_MESSAGE(RWM_PLAYEDOFF, OnPlayedOff)
END_MESSAGE_MAP()

struct case_row {
  UINT msg;
  WPARAM w;
  LPARAM l;
  std::string handled;  // what the handler saw
  LRESULT result;       // what the window answered (checked when the handler has a result)
  bool has_result;
};

}  // namespace

// Sends each message straight to the window and compares two things: the text its handler recorded
// and, where it means something, the returned value.
TEST(MessageMaps, TypedEntriesDecodeTheirMessagesForTheMfcHandlers) {
  CMapWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "映射", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr));
  HMENU menu = CreatePopupMenu();
  w.last_menu = menu;
  const LPARAM at = MAKELPARAM(12, 34);
  // Screen positions can be negative on a desktop with several monitors. The low word for -5 is
  // 0xFFFB, and the handler must see -5 after sign extension, not 65531.
  const LPARAM screen_at = MAKELPARAM(-5, 300);
  const LPARAM self = reinterpret_cast<LPARAM>(w.m_hWnd);
  HDC dc = GetDC(w.m_hWnd);
  // The fields after the two handles are x, y, width, height and flags, so the handler's x and cx
  // read 3 and 50.
  WINDOWPOS pos{w.m_hWnd, nullptr, 3, 4, 50, 60, 0};
  DRAWITEMSTRUCT draw{};
  draw.itemID = 6;
  MEASUREITEMSTRUCT measure{};
  // The expected texts hold plain numbers. MK_LBUTTON | MK_CONTROL is 1 + 8 = 9. For WM_KEYDOWN
  // the low word 3 is the repeat count and the high word 0x1C prints as 28. WM_HOTKEY carries the
  // modifiers in the low word and the key in the high word, so Ctrl with 'P' gives "3 2 80" after
  // the hot key's own id.
  const std::vector<case_row> rows = {
      {WM_ERASEBKGND, WPARAM(dc), 0, "OnEraseBkgnd 1", 7, true},
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), "OnSize 2 640 480", 0, false},
      {WM_MOVE, 0, MAKELPARAM(-20, 15), "OnMove -20 15", 0, false},
      {WM_TIMER, 100, 0, "OnTimer 100", 0, false},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at, "OnLButtonDown 9 12 34", 0, false},
      {WM_LBUTTONUP, MK_SHIFT, at, "OnLButtonUp 4 12 34", 0, false},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, at, "OnLButtonDblClk 1 12 34", 0, false},
      {WM_RBUTTONDOWN, MK_RBUTTON, at, "OnRButtonDown 2 12 34", 0, false},
      {WM_RBUTTONUP, 0, MAKELPARAM(-3, -4), "OnRButtonUp 0 -3 -4", 0, false},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, at, "OnRButtonDblClk 2 12 34", 0, false},
      {WM_MBUTTONDOWN, MK_MBUTTON, at, "OnMButtonDown 16 12 34", 0, false},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, at, "OnMButtonDblClk 16 12 34", 0, false},
      {WM_MOUSEMOVE, 0, at, "OnMouseMove 0 12 34", 0, false},
      {WM_MOUSELEAVE, 0, 0, "OnMouseLeave", 0, false},
      {WM_SETCURSOR, WPARAM(w.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "OnSetCursor 1 1 512", TRUE, true},
      {WM_KILLFOCUS, 0, 0, "OnKillFocus 1", 0, false},
      {WM_KEYDOWN, VK_RETURN, MAKELPARAM(3, 0x1C), "OnKeyDown 13 3 28", 0, false},
      {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), 0, "OnHScroll 5 77 0", 0, false},
      {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, "OnVScroll 1 0 0", 0, false},
      {WM_CTLCOLORSTATIC, WPARAM(dc), self, "OnCtlColor 1 1 6", LRESULT(w.colour_brush), true},
      {WM_CTLCOLORDLG, WPARAM(dc), self, "OnCtlColor 1 1 4", LRESULT(w.colour_brush), true},
      {WM_NCPAINT, 1, 0, "OnNcPaint", 0, false},
      {WM_NCACTIVATE, TRUE, 0, "OnNcActivate 1", FALSE, true},
      {WM_NCHITTEST, 0, screen_at, "OnNcHitTest -5 300", HTCAPTION, true},
      {WM_NCLBUTTONDOWN, HTCLOSE, screen_at, "OnNcLButtonDown 20 -5 300", 0, false},
      {WM_NCLBUTTONUP, HTMAXBUTTON, screen_at, "OnNcLButtonUp 9 -5 300", 0, false},
      {WM_NCLBUTTONDBLCLK, HTCAPTION, screen_at, "OnNcLButtonDblClk 2 -5 300", 0, false},
      {WM_SYSCOMMAND, 16, 99, "OnSysCommand 16 99", 0, false},
      {WM_SHOWWINDOW, TRUE, 0, "OnShowWindow 1 0", 0, false},
      {WM_ENABLE, FALSE, 0, "OnEnable 0", 0, false},
      {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), self, "OnActivate 2 1 1", 0, false},
      {WM_CANCELMODE, 0, 0, "OnCancelMode", 0, false},
      {WM_GETDLGCODE, 0, 0, "OnGetDlgCode", DLGC_WANTALLKEYS, true},
      {WM_SYSCOLORCHANGE, 0, 0, "OnSysColorChange", 0, false},
      {WM_QUERYDRAGICON, 0, 0, "OnQueryDragIcon", LRESULT(w.drag_icon), true},
      {WM_HOTKEY, 3, MAKELPARAM(MOD_CONTROL, 'P'), "OnHotKey 3 2 80", 0, false},
      {WM_WINDOWPOSCHANGED, 0, LPARAM(&pos), "OnWindowPosChanged 3 50", 0, false},
      {WM_MENUCHAR, MAKEWPARAM('s', MF_POPUP), LPARAM(menu), "OnMenuChar 115 16 1", MAKELRESULT(2, MNC_EXECUTE), true},
      {WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(4, 0), "OnInitMenuPopup 1 4 0", 0, false},
      {WM_DRAWITEM, 1002, LPARAM(&draw), "OnDrawItem 1002 6", TRUE, true},
      {WM_MEASUREITEM, 1015, LPARAM(&measure), "OnMeasureItem 1015", TRUE, true},
      {WM_CLOSE, 0, 0, "OnClose", 0, false},
      {WM_EDITCMD, 888, 11, "OnEditCmd 888 11", 0, false},
      {RWM_PLAYEDOFF, 1, 2, "OnPlayedOff 1 2", 5, true},
  };
  for (const case_row& row : rows) {
    // Puts the row's expected text into any failure message, since all rows share the same
    // assertions.
    SCOPED_TRACE(row.handled);
    w.seen.clear();
    // SendMessage returns after the handler has run, so seen is complete by the next line without
    // pumping a queue.
    LRESULT r = w.SendMessage(row.msg, row.w, row.l);
    EXPECT_EQ(w.seen, std::vector<std::string>{row.handled});
    if (row.has_result) {
      EXPECT_EQ(r, row.result);
    }
  }
  // The structure started zeroed, so 17 proves that the handler worked on the sender's own
  // structure and not on a copy.
  EXPECT_EQ(measure.itemHeight, 17u);
  ReleaseDC(w.m_hWnd, dc);
  DestroyMenu(menu);
  w.DestroyWindow();
}

// Checks that an entry fires only when both the id and the notification code fit, using near
// misses whose expected list is empty.
TEST(MessageMaps, CommandAndNotificationEntriesMatchTheirControlAndCode) {
  CMapWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "映射", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr));
  // Notifications come with the control's window; menu commands without one.
  std::map<UINT, HWND> controls;
  // For a child window the menu argument of CreateWindowExA carries the control id, which is why
  // the id is cast to HMENU.
  for (auto [id, class_name] : {std::pair{IDC_PLAY, "Button"}, std::pair{IDC_KIND, "ComboBox"},
                                std::pair{IDC_NAME, "Edit"}, std::pair{IDC_SIGN, "Static"}})
    controls[id] = CreateWindowExA(0, class_name, "", WS_CHILD, 0, 0, 20, 10, w.m_hWnd,
                                   reinterpret_cast<HMENU>(std::uintptr_t(id)), nullptr, nullptr);
  // Packs the id into the low word and the code into the high word. An id found in controls also
  // sends that control's handle; any other id sends 0, the form of a menu command.
  auto command = [&](UINT id, UINT code) {
    auto it = controls.find(id);
    LPARAM from = it == controls.end() ? 0 : reinterpret_cast<LPARAM>(it->second);
    return w.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), from);
  };
  auto notify = [&](UINT id, UINT code) {
    // A local header is enough because SendMessage finishes before it goes out of scope. The
    // sender handle stays null, so these entries have to match on id and code alone.
    NMHDR hdr{nullptr, id, code};
    return w.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
  };
  struct row {
    // Kept as a callable so that the message goes out inside the loop, after seen has been
    // cleared, and not while the table is being built.
    std::function<LRESULT()> send;
    std::vector<std::string> handled;
  };
  // BN_CLICKED and STN_CLICKED are 0, the same code a menu command carries, so those rows are told
  // apart by id. The colour rows probe both ends of the range and 32874, one past its end.
  const std::vector<row> rows = {
      {[&] { return command(IDC_PLAY, BN_CLICKED); }, {"OnPlay"}},
      {[&] { return command(IDC_PLAY, BN_DOUBLECLICKED); }, {}},  // another code of the same control
      {[&] { return command(IDC_KIND, CBN_SELCHANGE); }, {"OnKindChanged"}},
      {[&] { return command(IDC_KIND, CBN_DROPDOWN); }, {}},
      {[&] { return command(IDC_NAME, EN_CHANGE); }, {"OnNameChanged"}},
      {[&] { return command(IDC_SIGN, STN_CLICKED); }, {"OnSignClicked"}},
      {[&] { return command(ID_SAVE, 0); }, {"OnSave"}},  // a menu command
      {[&] { return command(ID_COLOUR_FIRST, 0); }, {"OnColour 32858"}},
      {[&] { return command(ID_COLOUR_LAST, 0); }, {"OnColour 32873"}},
      {[&] { return command(ID_COLOUR_LAST + 1, 0); }, {}},
      {[&] { return notify(IDC_LIST, NM_CLICK); }, {"OnListClick 1004"}},
      {[&] { return notify(IDC_LIST, NM_RCLICK); }, {"OnListRightClick 1004"}},
      {[&] { return notify(IDC_PLAY, NM_CLICK); }, {}},  // the code of another control
      {[&] { return notify(IDC_SLIDER, NM_RELEASEDCAPTURE); }, {"OnSliderReleased 1008"}},
      {[&] { return notify(IDC_TABS, TCN_SELCHANGE); }, {"OnTabChanged 1018"}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The index identifies the row, as several rows expect the same empty list and text could not
    // tell them apart.
    SCOPED_TRACE(i);
    w.seen.clear();
    rows[i].send();
    EXPECT_EQ(w.seen, rows[i].handled);
  }
  // A notification handler's result is the message's result.
  EXPECT_EQ(notify(IDC_LIST, NM_RCLICK), 1);
  w.DestroyWindow();
}
