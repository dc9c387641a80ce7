/*
 * Drives the common controls with messages and simulated input, and checks their state, the
 * notifications their parent gets and the pixels they paint. The fixture makes a parent window
 * whose procedure records commands, scroll messages and notifications in file-level lists; a test
 * creates its controls in it, acts on them and counts the records. Those lists outlive a test, so
 * they are emptied before each use. Tests that need other answers from the parent, for owner
 * drawing or list custom draw, make a second window with its own procedure and destroy it
 * themselves.
 */
#include "platform/commctrl.h"
#include "platform/kernel.h"
#include "zarvtest/ui_test.h"
#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One record for three kinds of message: code is the notification or scroll code, and pos is
// filled only for scroll messages and is 0 otherwise.
struct event {
  UINT msg;
  int id;
  UINT code;
  int pos;
};
std::vector<event> events;
// The custom draw stages in the order they arrive, with the item mixed into the item stages as
// parent_proc describes.
std::vector<DWORD> draw_stages;
// While set, parent_proc paints the trackbar's thumb itself and tells the control not to.
bool skip_thumb = false;

// Records what a control tells its parent and returns 0 for it. For TCN_SELCHANGING this 0 also
// means consent, so tabs switch when clicked.
LRESULT CALLBACK parent_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND: events.push_back({m, LOWORD(w), HIWORD(w), 0}); return 0;
    case WM_HSCROLL:
    // A scroll message carries the control's handle in lParam and no id, so the id is looked up.
    // The low word is the scroll code, the high word the position.
    case WM_VSCROLL: events.push_back({m, GetDlgCtrlID(reinterpret_cast<HWND>(l)), LOWORD(w), HIWORD(w)}); return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(l);
        // The item number is folded into the stage so that one list shows both: the thumb is
        // stored as CDDS_ITEMPREPAINT + 100 * TBCD_THUMB. Other stages are stored unchanged.
        draw_stages.push_back(cd->dwDrawStage == CDDS_ITEMPREPAINT ? CDDS_ITEMPREPAINT + 100 * DWORD(cd->dwItemSpec)
                                                                   : cd->dwDrawStage);
        // This answer asks for the item stages; with CDRF_DODEFAULT here the control would not
        // report its ticks, channel and thumb one by one.
        if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == TBCD_THUMB && skip_thumb) {
          RECT r = cd->rc;
          HBRUSH b = CreateSolidBrush(RGB(255, 0, 255));
          FillRect(cd->hdc, &r, b);
          DeleteObject(reinterpret_cast<HGDIOBJ>(b));
          // Without this answer the control would paint its own thumb over the magenta.
          return CDRF_SKIPDEFAULT;
        }
        return CDRF_DODEFAULT;
      }
      events.push_back({m, int(hdr->idFrom), hdr->code, 0});
      return 0;
    }
    default: return DefWindowProcA(h, m, w, l);
  }
}

// Gives each test a fresh parent of 400 by 300 at the screen's origin, with no frame, so its
// client and screen coordinates agree. Destroying the parent in TearDown destroys the child
// controls with it.
class Controls : public ::testing::Test {
protected:
  HWND parent = nullptr;
  void SetUp() override {
    // The background is the button face colour; several tests take a pixel of another colour as
    // proof that a control has painted there.
    parent = ui_test::make_window("zcontrolparent", parent_proc, WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300},
                                  GetSysColorBrush(COLOR_BTNFACE));
    ASSERT_NE(parent, nullptr);
    // Emptied after the window is made, so nothing noted earlier, by this window or a former test,
    // is counted.
    events.clear();
    draw_stages.clear();
    skip_thumb = false;
  }
  void TearDown() override { DestroyWindow(parent); }
  // For a child window the menu argument carries the control's id, which comes back in WM_COMMAND
  // and in idFrom. The position is in the parent's client area, so a control's point (a, b) is the
  // parent's pixel (x + a, y + b).
  HWND child(const char* cls, const char* text, DWORD style, int id, int x, int y, int cx, int cy) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  // The position of a scroll message is not compared, so a drag that sends several positions
  // counts once for each message.
  int count(UINT msg, int id, UINT code) const {
    int n = 0;
    for (auto& e : events) n += e.msg == msg && e.id == id && e.code == code;
    return n;
  }
};

}  // namespace

TEST_F(Controls, ButtonsClickCheckAndGroupRadios) {
  HWND push = child("Button", "确定", BS_PUSHBUTTON, 10, 10, 10, 80, 24);
  HWND check = child("Button", "静音", BS_AUTOCHECKBOX, 11, 10, 40, 80, 16);
  // WS_GROUP starts the radio group here; the second button, made without it, joins the same
  // group.
  HWND r1 = child("Button", "一", BS_AUTORADIOBUTTON | WS_GROUP, 12, 10, 60, 80, 16);
  HWND r2 = child("Button", "二", BS_AUTORADIOBUTTON, 13, 10, 80, 80, 16);
  ui_test::click(push, 5, 5);
  EXPECT_EQ(count(WM_COMMAND, 10, BN_CLICKED), 1);
  // Pressed, then released outside: no click.
  SendMessageA(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // x = 200 is outside the button's width of 80. The move still goes to the button, as it would
  // with the mouse captured.
  SendMessageA(push, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
  SendMessageA(push, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
  EXPECT_EQ(count(WM_COMMAND, 10, BN_CLICKED), 1);
  // The capture must be given up even when the release makes no click, or later mouse input would
  // keep going to this button.
  EXPECT_EQ(GetCapture(), nullptr);
  ui_test::click(check, 3, 3);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  ui_test::click(check, 3, 3);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The second radio is checked first, so that the click on the first has a check to take away.
  ui_test::click(r2, 3, 3);
  ui_test::click(r1, 3, 3);
  EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // BM_CLICK counts as a user's click and notifies the parent, but not once the button is
  // disabled: the count goes from 1 to 2 and stays there.
  SendMessageA(push, BM_CLICK, 0, 0);
  EXPECT_EQ(count(WM_COMMAND, 10, BN_CLICKED), 2);
  EnableWindow(push, FALSE);
  SendMessageA(push, BM_CLICK, 0, 0);
  EXPECT_EQ(count(WM_COMMAND, 10, BN_CLICKED), 2);
}

TEST_F(Controls, StaticsReportClicksOnlyWithNotify) {
  // Both labels are clicked alike, so SS_NOTIFY alone accounts for the difference in the counts.
  HWND plain = child("Static", "标签", SS_LEFT, 20, 10, 10, 80, 16);
  HWND link = child("Static", "链接", SS_NOTIFY, 21, 10, 40, 80, 16);
  ui_test::click(plain, 3, 3);
  ui_test::click(link, 3, 3);
  EXPECT_EQ(count(WM_COMMAND, 20, STN_CLICKED), 0);
  EXPECT_EQ(count(WM_COMMAND, 21, STN_CLICKED), 1);
  // The label's Chinese text is drawn.
  ui_test::picture shown = ui_test::capture(parent);
  int ink = 0;
  // The scan covers the label's 16 rows and its first 50 columns; any pixel that differs from the
  // background counts as ink.
  for (int y = 10; y < 26; ++y)
    for (int x = 10; x < 60; ++x) ink += shown.at(x, y) != GetSysColor(COLOR_BTNFACE);
  EXPECT_GT(ink, 20);
}

TEST_F(Controls, EditsTypeUtf8AndReportChanges) {
  HWND edit = child("Edit", "", ES_AUTOHSCROLL | WS_BORDER, 30, 10, 10, 150, 20);
  SetFocus(edit);
  ui_test::type_text(edit, "片段A");
  EXPECT_EQ(platform_window_text(edit), "片段A");
  // One change for each character and not for each byte: the text is 3 + 3 + 1 = 7 bytes long but
  // was typed as three characters.
  EXPECT_EQ(count(WM_COMMAND, 30, EN_CHANGE), 3);
  // The caret moves from the end to before the A, so the backspace takes the Chinese character and
  // leaves the A.
  ui_test::press_key(edit, VK_LEFT);
  SendMessageA(edit, WM_CHAR, '\b', 1);  // removes the whole character before the caret
  EXPECT_EQ(platform_window_text(edit), "片A");
  // The range 0 to -1 selects the whole text, so the replacement below leaves only the new
  // character.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("新"));
  EXPECT_EQ(platform_window_text(edit), "新");
  // The limit counts bytes. The text already uses 3 of the 4, and another Chinese character would
  // make 6, so typing leaves it as it is.
  SendMessageA(edit, EM_LIMITTEXT, 4, 0);
  ui_test::type_text(edit, "文字");  // the second character no longer fits
  EXPECT_EQ(platform_window_text(edit), "新");
  HWND number = child("Edit", "", ES_NUMBER, 31, 10, 40, 150, 20);
  SetFocus(number);
  ui_test::type_text(number, "1a2");
  EXPECT_EQ(platform_window_text(number), "12");
  SetWindowTextA(number, "99");
  // Two changes from the accepted digits and one from SetWindowTextA; the refused letter reports
  // nothing.
  EXPECT_EQ(count(WM_COMMAND, 31, EN_CHANGE), 3);
}

TEST_F(Controls, TrackbarsScrollNotifyAndReportCustomDrawStages) {
  HWND bar = child(TRACKBAR_CLASS, "", TBS_HORZ | TBS_NOTICKS, 40, 10, 10, 210, 30);
  // The minimum is in the low word and the maximum in the high word.
  SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendMessageA(bar, TBM_SETPOS, TRUE, 150);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 100);  // clamped to the range
  SendMessageA(bar, TBM_SETPOS, TRUE, 50);
  SendMessageA(bar, TBM_SETPAGESIZE, 0, 10);
  RECT thumb;
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // A click left of the thumb pages down by the page size.
  ui_test::click(bar, thumb.left - 20, 15);
  // One page of 10 down from 50.
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 40);
  EXPECT_GE(count(WM_HSCROLL, 40, TB_PAGEUP), 1);
  // As on Windows, the page click ends with the release of the mouse.
  EXPECT_EQ(count(WM_HSCROLL, 40, TB_ENDTRACK), 1);
  EXPECT_EQ(count(WM_NOTIFY, 40, NM_RELEASEDCAPTURE), 1);
  // Dragging the thumb to the right end.
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The thumb moved with the page click, so its rectangle was fetched again; the old middle could
  // now miss it.
  int mid_x = (thumb.left + thumb.right) / 2, mid_y = (thumb.top + thumb.bottom) / 2;
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mid_x, mid_y));
  // x = 300 is past the bar's width of 210; the drag must go on outside the control and stop at
  // the maximum, 100.
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, mid_y));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(300, mid_y));
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 100);
  EXPECT_GE(count(WM_HSCROLL, 40, TB_THUMBTRACK), 1);
  // Tracking may be reported many times in a drag, but the final position only once, on release.
  // The release also brings the second NM_RELEASEDCAPTURE, after the one from the page click.
  EXPECT_EQ(count(WM_HSCROLL, 40, TB_THUMBPOSITION), 1);
  EXPECT_EQ(count(WM_NOTIFY, 40, NM_RELEASEDCAPTURE), 2);
  // The owner paints the thumb itself: the stages come in order and its pixels stay.
  skip_thumb = true;
  // Earlier paints left their stages here; after this only the repaint asked for below is
  // compared.
  draw_stages.clear();
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  InvalidateRect(bar, nullptr, TRUE);
  // The thumb's rectangle is in the bar's coordinates, so the bar's place, 10 and 10, is added.
  // The bar must have been painted before the pixel is read, or the stage list would still be
  // empty.
  COLORREF px = ui_test::pixel_at(parent, 10 + (thumb.left + thumb.right) / 2, 10 + (thumb.top + thumb.bottom) / 2);
  EXPECT_EQ(px, RGB(255, 0, 255));
  // The thumb comes after the ticks and the channel, so it is painted on top of them.
  std::vector<DWORD> expected{CDDS_PREPAINT, CDDS_ITEMPREPAINT + 100 * TBCD_TICS,
                              CDDS_ITEMPREPAINT + 100 * TBCD_CHANNEL, CDDS_ITEMPREPAINT + 100 * TBCD_THUMB,
                              CDDS_POSTPAINT};
  EXPECT_EQ(draw_stages, expected);
  RECT channel;
  SendMessageA(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_GT(channel.right - channel.left, channel.bottom - channel.top);
}

TEST_F(Controls, TrackbarTicksDenserThanItsPixelsDrawOneAPixel) {
  // The same bar twice: ticks one a pixel, and two million positions with a tick every two.
  HWND sparse = child(TRACKBAR_CLASS, "", TBS_HORZ | TBS_AUTOTICKS, 41, 10, 10, 210, 30);
  // Same size and same x as the first bar but 50 lower, so a column in one has its counterpart at
  // the same x in the other.
  HWND dense = child(TRACKBAR_CLASS, "", TBS_HORZ | TBS_AUTOTICKS, 42, 10, 60, 210, 30);
  RECT channel;
  SendMessageA(sparse, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int length = channel.right - channel.left;
  // With the maximum equal to the channel's length in pixels and a tick at each position,
  // neighbouring ticks are one pixel apart.
  SendMessageA(sparse, TBM_SETRANGEMAX, TRUE, length);
  SendMessageA(sparse, TBM_SETTICFREQ, 1, 0);
  SendMessageA(dense, TBM_SETRANGEMAX, TRUE, 2000000);
  // A tick every 2 of 2000000 positions makes about a million ticks, far more than the channel has
  // pixels. Many share a column, and the picture must still equal the sparse one.
  SendMessageA(dense, TBM_SETTICFREQ, 2, 0);
  ui_test::pump();
  // The tick row below the channel: black at every pixel from the first tick to the last, in both.
  const int row = 30 - 3;
  int black = 0;
  // Both ends are included, so length + 1 columns are looked at.
  for (int x = channel.left; x <= channel.right; ++x) {
    // Both bars start at x = 10; their tops are at 10 and 60.
    const COLORREF a = ui_test::pixel_at(parent, 10 + x, 10 + row), b = ui_test::pixel_at(parent, 10 + x, 60 + row);
    EXPECT_EQ(a, b) << x;
    black += b == RGB(0, 0, 0);
  }
  EXPECT_GE(black, length) << "no pixel of the channel without its tick";
  ui_test::render_to_png(parent, "trackbar_dense_ticks.png");
}

TEST_F(Controls, ProgressBarsKeepTheirPositionInRange) {
  HWND bar = child(PROGRESS_CLASS, "", 0, 50, 10, 10, 100, 12);
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 200));
  SendMessageA(bar, PBM_SETSTEP, 30, 0);
  EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 100, 0), 0);  // the old position
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
  SendMessageA(bar, PBM_SETPOS, 500, 0);
  // A position past the end is cut to the maximum, unlike a step past the end, which wraps.
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 200);
  SendMessageA(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 30);  // past the end it starts again
  SendMessageA(bar, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
  SendMessageA(bar, PBM_SETPOS, 100, 0);
  // Position 100 of 200 fills half of a bar that reaches from x = 10 to 110: x = 12 is in the
  // filled half and x = 100 in the empty one.
  EXPECT_EQ(ui_test::pixel_at(parent, 12, 15), RGB(255, 0, 0));
  EXPECT_EQ(ui_test::pixel_at(parent, 100, 15), GetSysColor(COLOR_BTNFACE));
  SendMessageA(bar, PBM_SETRANGE32, 0, 0);  // an empty range draws no bar and divides by nothing
  EXPECT_EQ(ui_test::pixel_at(parent, 12, 15), GetSysColor(COLOR_BTNFACE));
  // The control has its sunken edge, with or without WS_BORDER: the bar lies inside it.
  EXPECT_NE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_STATICEDGE, 0);
  RECT client;
  GetClientRect(bar, &client);
  // The edge takes one pixel on each side, leaving 98 of the 100.
  EXPECT_EQ(client.right, 100 - 2);
  // x = 10 is the edge's own column, in the shadow colour; the bar's pixels tested above lie
  // further in.
  EXPECT_EQ(ui_test::pixel_at(parent, 10, 15), GetSysColor(COLOR_BTNSHADOW));
}

namespace {
// The itemState of each WM_DRAWITEM in order of arrival, which tells the drawing of the closed
// field from that of a list row.
std::vector<UINT> drawn_states;
int measured = 0;
// Answers the two owner-draw messages with TRUE and leaves the rest to parent_proc, so
// notifications still reach the shared list.
LRESULT CALLBACK owner_parent_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MEASUREITEM) {
    ++measured;
    // The height set here is what the combo box must use and report back through CB_GETITEMHEIGHT.
    reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 20;
    return TRUE;
  }
  if (m == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    drawn_states.push_back(d->itemState);
    // The item's data is taken as a colour and fills the whole item, so one pixel shows whether
    // the right item was drawn.
    HBRUSH b = CreateSolidBrush(COLORREF(d->itemData));
    FillRect(d->hDC, &d->rcItem, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
    return TRUE;
  }
  return parent_proc(h, m, w, l);
}
}  // namespace

TEST_F(Controls, ComboBoxesSelectFromTheirDropDownList) {
  // The 150 includes the room for the dropped list, so the closed window is much lower. CBS_SORT
  // turns the added order MP4, FLV, AVI into AVI, FLV, MP4, and the indices below rely on it.
  HWND combo = child("ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 60, 10, 10, 120, 150);
  for (const char* s : {"MP4", "FLV", "AVI"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, 22);  // the field only; the list drops below it
  char text[8];
  SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "AVI");
  // A start of -1 searches from the first entry; the lower-case text finds FLV, so case does not
  // matter.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("flv")), 1);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(count(WM_COMMAND, 60, CBN_SELCHANGE), 0);  // the program's choice is not notified
  EXPECT_EQ(platform_window_text(combo), "MP4");
  // The user opens the list and picks its first entry.
  ui_test::click(combo, 5, 5);
  ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(count(WM_COMMAND, 60, CBN_DROPDOWN), 1);
  // The open list is a window of its own that holds the mouse capture, and that is how the test
  // gets its handle.
  HWND popup = GetCapture();
  ASSERT_NE(popup, nullptr);
  // The position is in the list's own coordinates and falls on its first row, AVI. The release
  // chooses the row and closes the list.
  SendMessageA(popup, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageA(popup, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(count(WM_COMMAND, 60, CBN_SELCHANGE), 1);
  EXPECT_EQ(count(WM_COMMAND, 60, CBN_CLOSEUP), 1);
  SetFocus(combo);
  // An arrow key on the closed box moves from entry 0 to 1 and counts as the user's choice, so it
  // notifies.
  ui_test::press_key(combo, VK_DOWN);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(count(WM_COMMAND, 60, CBN_SELCHANGE), 2);
  // The return value is the number of entries left. The deleted entry was the selected one, and no
  // neighbour takes its place.
  EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Controls, OwnerDrawnComboBoxesAskTheirParentToMeasureAndDraw) {
  HWND owner = ui_test::make_window("zownerparent", owner_parent_proc, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100},
                                    GetSysColorBrush(COLOR_BTNFACE));
  ASSERT_NE(owner, nullptr);
  // Reset before the control is made, because the parent is asked for the height while the control
  // is being created.
  measured = 0;
  drawn_states.clear();
  HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 10,
                               120, 150, owner, reinterpret_cast<HMENU>(61), nullptr, nullptr);
  EXPECT_GE(measured, 1);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0), 20);
  // Without CBS_HASSTRINGS an item is its data: here the colour it is drawn in.
  SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(RGB(0, 0, 255)));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 0, 0), LRESULT(RGB(0, 0, 255)));
  // The field starts at (10, 10), so (20, 20) is inside it and shows the colour kept as the item's
  // data.
  EXPECT_EQ(ui_test::pixel_at(owner, 20, 20), RGB(0, 0, 255));
  ASSERT_FALSE(drawn_states.empty());
  // The last drawing must be that of the closed field, which is marked with ODS_COMBOBOXEDIT.
  EXPECT_NE(drawn_states.back() & ODS_COMBOBOXEDIT, 0u);
  // The fixture only destroys its own parent; the combo box goes with this window.
  DestroyWindow(owner);
}

TEST_F(Controls, ListBoxesSelectScrollAndNotify) {
  HWND list = child("ListBox", "", LBS_NOTIFY | WS_BORDER, 70, 10, 10, 100, 50);  // three rows fit
  for (int i = 0; i < 10; ++i) {
    std::string s = "文件" + std::to_string(i);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 10);
  ui_test::click(list, 5, 20);  // the second row
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(count(WM_COMMAND, 70, LBN_SELCHANGE), 1);
  SetFocus(list);
  ui_test::press_key(list, VK_END);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 9);
  // With three rows in view and the last item, 9, among them, the list must have scrolled to about
  // item 7.
  EXPECT_GT(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 5);  // scrolled to show it
  SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(count(WM_COMMAND, 70, LBN_DBLCLK), 1);
  char text[16];
  SendMessageA(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "文件9");
  // Valid indices end at 9, so 10 must fail and not return a text.
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 10, reinterpret_cast<LPARAM>(text)), LB_ERR);
}

TEST_F(Controls, TabsSwitchOnClickAndLetTheOwnerRefuse) {
  HWND tab = child(WC_TABCONTROL, "", 0, 80, 10, 10, 300, 120);
  // The mask is needed for the key colour: pixels in that colour become transparent.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1);
  // 32 by 16 pixels make two pictures of 16 by 16, added in one call.
  HBITMAP strip = CreateCompatibleBitmap(nullptr, 32, 16);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(strip));
  RECT all{0, 0, 32, 16};
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  FillRect(dc, &all, green);
  // The only pixel in the key colour is the corner of the first picture; the second stays fully
  // green.
  SetPixel(dc, 0, 0, RGB(255, 0, 255));
  // Deleting the DC lets go of the strip, so it is no longer selected when the image list reads
  // it.
  DeleteDC(dc);
  // The result is the index of the first picture added, not the number of pictures.
  EXPECT_EQ(ImageList_AddMasked(images, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(images), 2);
  SendMessageA(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  const char* names[] = {"效果", "均衡器", "关于"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item;
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = const_cast<char*>(names[i]);
    // The first tab uses the second picture, index 1; -1 leaves the other tabs without one.
    item.iImage = i == 0 ? 1 : -1;
    item.lParam = 100 + i;
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item)), i);
  }
  EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  // The first tab is selected as soon as it exists, without a TCM_SETCURSEL.
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
  RECT second;
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  ui_test::click(tab, second.left + 4, second.top + 4);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  // The parent is asked before the switch and told after it, once each for a click.
  EXPECT_EQ(count(WM_NOTIFY, 80, TCN_SELCHANGING), 1);
  EXPECT_EQ(count(WM_NOTIFY, 80, TCN_SELCHANGE), 1);
  SendMessageA(tab, TCM_SETCURSEL, 2, 0);  // the program's choice is not notified
  EXPECT_EQ(count(WM_NOTIFY, 80, TCN_SELCHANGE), 1);
  char text[16];
  TCITEMA got;
  got.mask = TCIF_TEXT | TCIF_PARAM;
  got.pszText = text;
  got.cchTextMax = sizeof text;
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_STREQ(text, "均衡器");
  EXPECT_EQ(got.lParam, 101);
  // The first tab shows its image (green, the keyed corner left out).
  RECT first;
  SendMessageA(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  ui_test::picture shown = ui_test::capture(parent);
  int green_px = 0;
  for (int y = first.top; y < first.bottom; ++y)
    for (int x = first.left; x < first.right; ++x) green_px += shown.at(10 + x, 10 + y) == RGB(0, 160, 0);
  // 16 * 16 = 256: the second picture has no pixel in the key colour, so none is missing.
  EXPECT_EQ(green_px, 256);
  DeleteObject(reinterpret_cast<HGDIOBJ>(green));
  DeleteObject(reinterpret_cast<HGDIOBJ>(strip));
  ImageList_Destroy(images);
}

TEST_F(Controls, TabsAreTallEnoughForTheirImageList) {
  HWND tab = child(WC_TABCONTROL, "", 0, 81, 10, 10, 300, 120);
  HIMAGELIST images = ImageList_Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1);
  // Solid blue without the key colour, so each of its 32 * 32 pixels must show up in the tab.
  HBITMAP picture = ui_test::make_bitmap(32, 32, RGB(0, 0, 200), {});
  ImageList_AddMasked(images, picture, RGB(255, 0, 255));
  SendMessageA(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  TCITEMA item;
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = const_cast<char*>("视频编辑");
  item.iImage = 0;
  SendMessageA(tab, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  RECT r;
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_GE(r.bottom - r.top, 32 + 6);
  // The whole picture shows inside the tab, and the display area starts below it.
  ui_test::picture shown = ui_test::capture(parent);
  int blue_px = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) blue_px += shown.at(10 + x, 10 + y) == RGB(0, 0, 200);
  EXPECT_EQ(blue_px, 32 * 32);
  // FALSE turns the control's rectangle into the area left for the page. It is in the same
  // coordinates as the tab's rectangle, so the two can be compared.
  RECT display{0, 0, 300, 120};
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  EXPECT_GE(display.top, r.bottom);
  DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
  ImageList_Destroy(images);
}

namespace {
// Pairs, because at the sub-item stage the stage alone does not tell which column is being drawn.
std::vector<std::pair<DWORD, int>> lv_stages;  // stage, sub-item
struct lv_event {
  UINT code;
  int item, sub;
};
std::vector<lv_event> lv_events;
// Leads the list's custom draw down to the cells: the answer to one stage asks for the next finer
// one. Other notifications are recorded with their item and column.
LRESULT CALLBACK list_parent_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr->code == NM_CUSTOMDRAW) {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
      lv_stages.emplace_back(cd->nmcd.dwDrawStage, cd->iSubItem);
      // Both requests are needed: this one brings a stage for each row, and the next brings one
      // for each cell in it. Without either, the colour below would not be set.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
      if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 1) {
        // The procedure draws nothing; the list reads the colour back from the structure and
        // paints the cell with it.
        cd->clrTextBk = RGB(0, 0, 200);  // the second column's cells in blue
      }
      return CDRF_DODEFAULT;
    }
    // The structure sent with NM_CLICK also has its item and column right after the header, so one
    // cast serves clicks, item changes and column clicks.
    auto* n = reinterpret_cast<NMLISTVIEW*>(l);
    lv_events.push_back({hdr->code, n->iItem, n->iSubItem});
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}
// A positive result puts b first, so larger values lead. The difference fits an int because the
// values sorted here are only 10 to 12.
int by_param_descending(LPARAM a, LPARAM b, LPARAM) { return int(b - a); }
}  // namespace

TEST_F(Controls, ReportListsKeepItemsChecksAndNotifyTheirOwner) {
  HWND owner = ui_test::make_window("zlistparent", list_parent_proc, WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 200});
  ASSERT_NE(owner, nullptr);
  HWND list = CreateWindowExA(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 150, owner,
                              reinterpret_cast<HMENU>(90), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  // A mask of 0 in wParam means that all the styles given are applied.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  const char* headings[] = {"文件名", "时长"};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNA col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<char*>(headings[c]);
    col.cx = 100;
    EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col)), c);
  }
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
  for (int i = 0; i < 3; ++i) {
    std::string name = "片段" + std::to_string(i);
    LVITEMA item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(name.c_str());
    item.lParam = 10 + i;
    // The row comes from iItem, not from wParam; each item goes to the end, so the returned index
    // equals i.
    EXPECT_EQ(SendMessageA(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), i);
    LVITEMA sub;
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>("00:10");
    SendMessageA(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&sub));
  }
  char text[32];
  // Used again after the sort for column 0; it still points to the same buffer.
  LVITEMA get;
  get.iSubItem = 1;
  get.pszText = text;
  get.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXT, 2, reinterpret_cast<LPARAM>(&get));
  EXPECT_STREQ(text, "00:10");
  // A click on the second row selects it; a click on its check box checks it.
  RECT row;
  SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  // x = 150 is in the second column, so the click selects the row only because of
  // LVS_EX_FULLROWSELECT.
  ui_test::click(list, 150, (row.top + row.bottom) / 2);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  ui_test::click(list, 6, (row.top + row.bottom) / 2);
  // The check box is kept as a state picture number from bit 12 up, 1 for unchecked and 2 for
  // checked. Checked gives 2 after the shift and 1 after the subtraction.
  EXPECT_EQ((SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK) >> 12) - 1, 1);
  bool clicked_row = false, changed = false;
  // One click may send several notifications, so the list is searched and no fixed order is
  // assumed.
  for (auto& e : lv_events) {
    clicked_row |= e.code == NM_CLICK && e.item == 1;
    changed |= e.code == LVN_ITEMCHANGED && e.item == 1;
  }
  EXPECT_TRUE(clicked_row);
  EXPECT_TRUE(changed);
  // A click on the second heading is a column click.
  RECT heading;
  SendMessageA(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&heading));
  ui_test::click(header, heading.left + 5, 5);
  ASSERT_FALSE(lv_events.empty());
  // The click lands in the header, a window of its own, but the owner hears of it from the list as
  // a column click, and as the last event.
  EXPECT_EQ(lv_events.back().code, LVN_COLUMNCLICK);
  EXPECT_EQ(lv_events.back().sub, 1);
  // Custom draw: every stage down to the sub-items, and the owner's colours are used.
  lv_stages.clear();
  SendMessageA(list, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&get));  // no state bits: nothing changes
  InvalidateRect(list, nullptr, TRUE);
  // x = 150 is in the second column. Going 17 down from the middle of row 1 reaches row 2, which
  // is not selected, so no selection colour can hide the blue.
  EXPECT_EQ(ui_test::pixel_at(owner, 150, (row.top + row.bottom) / 2 + 17), RGB(0, 0, 200));
  // One stage for the whole list, then for each of the three rows one for the row and two for its
  // cells: 1 + 3 * 3 = 10.
  ASSERT_GE(lv_stages.size(), 1u + 3 * 3);
  EXPECT_EQ(lv_stages[0].first, CDDS_PREPAINT);
  EXPECT_EQ(lv_stages[1].first, CDDS_ITEMPREPAINT);
  EXPECT_EQ(lv_stages[2], std::make_pair(DWORD(CDDS_ITEMPREPAINT | CDDS_SUBITEM), 0));
  EXPECT_EQ(lv_stages[3], std::make_pair(DWORD(CDDS_ITEMPREPAINT | CDDS_SUBITEM), 1));
  // Sorting by item data, then deleting.
  SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(by_param_descending));
  get.iSubItem = 0;
  SendMessageA(list, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&get));
  // The rows carry 10, 11 and 12, so descending order puts the last one added on top.
  EXPECT_STREQ(text, "片段2");
  EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_FALSE(SendMessageA(list, LVM_DELETEITEM, 5, 0));
  DestroyWindow(owner);
}

TEST_F(Controls, StatusBarsSitAtTheBottomWithTheirParts) {
  // Made with no size at all: the bar takes the parent's full width and its bottom edge by itself.
  HWND status = child(STATUSCLASSNAME, "", 0, 95, 0, 0, 0, 0);
  RECT r;
  GetWindowRect(status, &r);
  EXPECT_EQ(r.bottom, 300);  // the parent's bottom edge
  EXPECT_EQ(r.right - r.left, 400);
  int edges[] = {150, -1};
  EXPECT_TRUE(SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges)));
  SendMessageA(status, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("播放 00:01:05"));
  char text[32];
  // The length is in bytes: 6 for the two Chinese characters, 1 for the space and 8 for the time
  // make 15.
  EXPECT_EQ(SendMessageA(status, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 15);
  EXPECT_STREQ(text, "播放 00:01:05");
  // There are only two parts, so part 5 is refused.
  EXPECT_FALSE(SendMessageA(status, SB_SETTEXT, 5, reinterpret_cast<LPARAM>("x")));
}

TEST_F(Controls, ScrollBarControlsReportTheirClicksToTheParent) {
  HWND bar = child("ScrollBar", "", SBS_HORZ, 96, 10, 10, 200, 16);
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 10;
  info.nPos = 500;
  // The last position still shows a full page: 99 - 10 + 1 = 90.
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 90);  // clamped to max - page + 1
  ui_test::click(bar, 195, 8);                             // the right arrow
  EXPECT_EQ(count(WM_HSCROLL, 96, SB_LINEDOWN), 1);
  EXPECT_EQ(count(WM_HSCROLL, 96, SB_ENDSCROLL), 1);
  ui_test::click(bar, 20, 8);  // the track left of the thumb
  // At position 90 the thumb is at the far right, so x = 20 falls on the track between the left
  // arrow and the thumb.
  EXPECT_EQ(count(WM_HSCROLL, 96, SB_PAGEUP), 1);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90);  // the parent moves the position, not the control
}

TEST_F(Controls, TooltipsPopUpOverTheirToolAfterTheDelay) {
  HWND button = child("Button", "播放", BS_PUSHBUTTON, 97, 10, 10, 80, 24);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_BALLOON, 0, 0, 0, 0, parent, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  TOOLINFOA info;
  // With this flag uId is the handle of the tool's window, so the whole button is the tool and no
  // rectangle is needed.
  info.uFlags = TTF_IDISHWND;
  info.hwnd = parent;
  info.uId = reinterpret_cast<UINT_PTR>(button);
  info.lpszText = const_cast<char*>("播放选中的单元");
  EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 20);
  // The tooltip learns of the mouse only through relayed messages, so a move over the button is
  // made up and passed on.
  MSG move;
  move.hwnd = button;
  move.message = WM_MOUSEMOVE;
  move.lParam = MAKELPARAM(5, 5);
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  // Must come before any pumping, which could let the delay of 20 ms run out.
  EXPECT_FALSE(IsWindowVisible(tip));  // not before the delay
  DWORD start = GetTickCount();
  // The delay runs on while messages are pumped. The limit of 10 seconds turns a tooltip that
  // never shows into a failure instead of a hang, and the unsigned difference stays right when the
  // tick count wraps.
  while (!IsWindowVisible(tip) && GetTickCount() - start < 10000) {
    ui_test::pump();
    Sleep(2);
  }
  EXPECT_TRUE(IsWindowVisible(tip));
  ui_test::picture shown = ui_test::capture(tip);
  int ink = 0;
  for (COLORREF c : shown.pixels) ink += c == RGB(0, 0, 0);
  EXPECT_GT(ink, 40);  // the text and the balloon's outline
  // The same message turned into a button press; relaying it must hide the tooltip at once.
  MSG press = move;
  press.message = WM_LBUTTONDOWN;
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&press));
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

TEST_F(Controls, ToolbarCheckGroupsKeepOneButtonChecked) {
  HWND bar = child(TOOLBARCLASSNAME, "", 0, 98, 0, 0, 0, 0);
  TBBUTTON buttons[4];
  const char* names[] = {"全", "I", "P", "B"};
  for (int i = 0; i < 4; ++i) {
    buttons[i].idCommand = 200 + i;
    // Neighbouring buttons with this style form one group, in which checking one releases the
    // others.
    buttons[i].fsStyle = TBSTYLE_CHECKGROUP;
    buttons[i].iString = reinterpret_cast<INT_PTR>(names[i]);
  }
  TBBUTTON sep;
  sep.fsStyle = TBSTYLE_SEP;
  TBBUTTON plain;
  plain.idCommand = 300;
  plain.iString = reinterpret_cast<INT_PTR>("停");
  SendMessageA(bar, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(buttons));
  SendMessageA(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&sep));
  SendMessageA(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&plain));
  // The separator counts as a button: 4 + 1 + 1 = 6.
  EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 6);
  // The first button is checked beforehand, so the click on the third has one to release.
  SendMessageA(bar, TB_CHECKBUTTON, 200, TRUE);
  RECT r;
  ASSERT_TRUE(SendMessageA(bar, TB_GETRECT, 202, reinterpret_cast<LPARAM>(&r)));
  ui_test::click(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONCHECKED, 202, 0));
  EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONCHECKED, 200, 0));
  // The bar sends its command with a high word of 0, which equals BN_CLICKED, so count can look
  // for it like a push button's click.
  EXPECT_EQ(count(WM_COMMAND, 202, BN_CLICKED), 1);
  SendMessageA(bar, TB_ENABLEBUTTON, 300, FALSE);
  ASSERT_TRUE(SendMessageA(bar, TB_GETRECT, 300, reinterpret_cast<LPARAM>(&r)));
  ui_test::click(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(count(WM_COMMAND, 300, BN_CLICKED), 0);  // disabled
  RECT bar_rect;
  GetWindowRect(bar, &bar_rect);
  // Created with no size, the bar stretches itself to the parent's width of 400.
  EXPECT_EQ(bar_rect.right - bar_rect.left, 400);  // across the parent's top
}
