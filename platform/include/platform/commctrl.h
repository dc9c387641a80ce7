// Control messages, styles and notifications of the standard and common
// controls, and the records they exchange with their owners.
#pragma once

#include "platform/wingdi.h"

// ---- notifications ------------------------------------------------------------
struct NMHDR {
  // The larger notification records (NMCUSTOMDRAW, NMHEADERA, NMLISTVIEW, NMITEMACTIVATE) begin
  // with this header, so a handler can take an NMHDR pointer, test code, and then cast to the
  // larger record. The cast is valid because hdr stays their first member.
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using LPNMHDR = NMHDR*;
// Codes count down from an unsigned zero and wrap: NM_CLICK is 0u - 2, that is 0xFFFFFFFE. They
// match NMHDR::code, a UINT; widened to a 64-bit signed type they are large positive numbers, not
// -2. LVN_, HDN_ and TCN_ codes start lower, at -100, -300 and -550, so the blocks do not meet.
#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_RELEASEDCAPTURE (NM_FIRST - 16)

// custom draw
#define CDDS_PREPAINT 0x00000001u
// The low part of a stage is a number, not a set of flags: CDDS_PREERASE (3) has the bits of both
// PREPAINT (1) and POSTPAINT (2). Compare the whole stage with ==.
#define CDDS_POSTPAINT 0x00000002u
#define CDDS_PREERASE 0x00000003u
#define CDDS_POSTERASE 0x00000004u
// Added to a stage to say it concerns one item: CDDS_ITEMPREPAINT is 0x00010001. With CDDS_SUBITEM
// as well, the stage of a single cell becomes 0x00030001, which a test for CDDS_ITEMPREPAINT with
// == does not match.
#define CDDS_ITEM 0x00010000u
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000u
#define CDRF_DODEFAULT 0x00000000u
#define CDRF_NEWFONT 0x00000002u
#define CDRF_SKIPDEFAULT 0x00000004u
#define CDRF_NOTIFYPOSTPAINT 0x00000010u
#define CDRF_NOTIFYITEMDRAW 0x00000020u
// Same value as CDRF_NOTIFYITEMDRAW. The stage being answered decides the meaning: items when
// returned from CDDS_PREPAINT, subitems when returned from CDDS_ITEMPREPAINT.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020u
#define CDRF_NOTIFYPOSTERASE 0x00000040u
// The CDIS_ bits agree with the ODS_ bits of the same meaning (0x01 to 0x10, and 0x40 for hot),
// but ODS_DEFAULT (0x20) has no counterpart here.
#define CDIS_SELECTED 0x0001u
#define CDIS_GRAYED 0x0002u
#define CDIS_DISABLED 0x0004u
#define CDIS_CHECKED 0x0008u
#define CDIS_FOCUS 0x0010u
#define CDIS_HOT 0x0040u
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  HDC hdc = nullptr;
  RECT rc;
  DWORD_PTR dwItemSpec = 0;
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// ---- owner draw ------------------------------------------------------------------
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
// The value just below, 100, belongs to ODT_HEADER, which is defined with the header controls.
#define ODT_TAB 101
#define ODT_LISTVIEW 102
// ODA_ bits tell why the item is drawn, ODS_ bits how it should look; painting from itemState
// gives the right picture whatever the action was.
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_DEFAULT 0x0020u
#define ODS_COMBOBOXEDIT 0x1000u
#define ODS_HOTLIGHT 0x0040u
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  RECT rcItem;
  ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  // itemWidth and itemHeight are the answer: the owner writes them, and the other fields say which
  // item is asked about. Both start at 0, so an item left unanswered keeps whatever the sender put
  // there.
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// ---- buttons ----------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000u
// Button types are numbers in the low four bits, not flags. BS_AUTORADIOBUTTON (9) contains the
// bit of BS_DEFPUSHBUTTON (1), so testing that bit would take a radio button for a default push
// button.
#define BS_DEFPUSHBUTTON 0x00000001u
#define BS_CHECKBOX 0x00000002u
#define BS_AUTOCHECKBOX 0x00000003u
#define BS_RADIOBUTTON 0x00000004u
#define BS_3STATE 0x00000005u
#define BS_AUTO3STATE 0x00000006u
#define BS_GROUPBOX 0x00000007u
#define BS_AUTORADIOBUTTON 0x00000009u
#define BS_OWNERDRAW 0x0000000Bu
// Cuts the type out of a full style before comparing: 0x00001003 & 0x0F is 3, a BS_AUTOCHECKBOX
// that also has BS_PUSHLIKE.
#define BS_TYPEMASK 0x0000000Fu
#define BS_LEFTTEXT 0x00000020u
#define BS_ICON 0x00000040u
#define BS_BITMAP 0x00000080u
#define BS_LEFT 0x00000100u
#define BS_RIGHT 0x00000200u
// Both alignment bits together (0x100 | 0x200), so test for centring before left or right, or
// compare the two bits as a pair.
#define BS_CENTER 0x00000300u
#define BS_PUSHLIKE 0x00001000u
#define BS_MULTILINE 0x00002000u
#define BS_FLAT 0x00008000u
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// From here on the bits are independent of the check value in the low two bits. A BM_GETSTATE
// result of 0x000D is checked (1), pushed (4) and focused (8), so mask with 3 before comparing
// with BST_CHECKED.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
// Codes like these arrive in the high word of WM_COMMAND's wParam and repeat between control
// kinds: 5 is BN_DOUBLECLICKED from a button but CBN_EDITCHANGE from a combo box. Identify the
// control before reading the code.
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
// DLGC_ bits are combined in the answer to WM_GETDLGCODE, by which a control tells the dialog
// which keys it wants for itself and what kind of control it is.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTCHARS 0x0080
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---- statics ----------------------------------------------------------------------
#define SS_LEFT 0x00000000u
#define SS_CENTER 0x00000001u
#define SS_RIGHT 0x00000002u
#define SS_ICON 0x00000003u
#define SS_BLACKRECT 0x00000004u
#define SS_BLACKFRAME 0x00000007u
#define SS_OWNERDRAW 0x0000000Du
#define SS_BITMAP 0x0000000Eu
#define SS_ETCHEDFRAME 0x00000012u
// Static types are numbers too, in the low five bits: SS_ICON (3) equals SS_CENTER | SS_RIGHT, so
// mask with this and compare.
#define SS_TYPEMASK 0x0000001Fu
#define SS_NOPREFIX 0x00000080u
// Without this style a static control does not report clicks, so STN_CLICKED and STN_DBLCLK do not
// reach the parent.
#define SS_NOTIFY 0x00000100u
#define SS_CENTERIMAGE 0x00000200u
#define SS_SUNKEN 0x00001000u
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---- edits ------------------------------------------------------------------------
#define ES_LEFT 0x0000u
// ES_LEFT is 0 and cannot be tested with &; an edit is left aligned when neither the centre nor
// the right bit is set.
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_MULTILINE 0x0004u
#define ES_PASSWORD 0x0020u
#define ES_AUTOVSCROLL 0x0040u
#define ES_AUTOHSCROLL 0x0080u
#define ES_NOHIDESEL 0x0100u
#define ES_READONLY 0x0800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINECOUNT 0x00BA
#define EM_LIMITTEXT 0x00C5
#define EM_SETREADONLY 0x00CF
// A second name for one message number, so a switch cannot have a case for both.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// ---- combo and list boxes ---------------------------------------------------------------
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
// Equals CBS_SIMPLE | CBS_DROPDOWN. Compare style & 3 with the wanted kind, since a test of the
// CBS_DROPDOWN bit also matches a drop-down list.
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_AUTOHSCROLL 0x0040u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u
// Stands for failure as well as for no selection or nothing found. Check for it before using a
// result as an index: an empty selection read with CB_GETCURSEL gives -1.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
// Carries no buffer size. Ask CB_GETLBTEXTLEN first and provide one character more than its result
// for the terminating null: a length of 5 needs 6.
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
// Matches the beginning of an item's text; CB_FINDSTRINGEXACT wants the whole text. Searching for
// "10" can therefore stop at "100" here.
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SETDROPPEDWIDTH 0x0160
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_OWNERDRAWFIXED 0x0010u
#define LBS_HASSTRINGS 0x0040u
#define LBS_NOINTEGRALHEIGHT 0x0100u
#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// ---- scrolling -----------------------------------------------------------------------
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// A value of its own, not a combination: SB_HORZ | SB_VERT is 1, which is just SB_VERT.
#define SB_BOTH 3
#define SB_LINEUP 0
// The horizontal names repeat the vertical values, so one switch can serve WM_HSCROLL and
// WM_VSCROLL, but it may list just one name of each pair. The codes also overlap the bar numbers
// above: 0 is SB_HORZ as well as SB_LINEUP.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// Flat scroll bars: a window's own SB_HORZ / SB_VERT bars drawn flat, without
// raised edges. The FlatSB_ calls work on any window's bars (flat or not), as
// the plain scroll bar calls do; ESB_* of platform/winuser.h.
BOOL InitializeFlatSB(HWND hwnd);
// The bars go back to the plain look, with every arrow enabled again. S_OK;
// E_FAIL for a window that does not exist.
HRESULT UninitializeFlatSB(HWND hwnd);
// bar SB_HORZ, SB_VERT or SB_BOTH; arrows ESB_ENABLE_BOTH, ESB_DISABLE_BOTH
// or one side. TRUE when an arrow changed, FALSE when all were already so
// or the window or bar does not exist. A disabled arrow stays disabled
// whatever range and position the window's bar is given afterwards.
BOOL FlatSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows);
BOOL FlatSB_ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL FlatSB_GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// The result is a scroll position, not a success flag, so 0 is an ordinary answer.
int FlatSB_SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
int FlatSB_GetScrollPos(HWND hwnd, int bar);
// Gives back the position the bar had before the call, where 0 is an ordinary value too.
int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
BOOL FlatSB_GetScrollRange(HWND hwnd, int bar, int* min, int* max);
BOOL FlatSB_SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);

// ---- trackbars ---------------------------------------------------------------------------
#define TRACKBAR_CLASS "msctls_trackbar32"
#define TBS_AUTOTICKS 0x0001u
#define TBS_VERT 0x0002u
#define TBS_HORZ 0x0000u
// TBS_TOP and TBS_LEFT share a value, as do TBS_BOTTOM and TBS_RIGHT; TBS_VERT decides which pair
// applies. The names with value 0 are defaults and cannot be tested with &.
#define TBS_TOP 0x0004u
#define TBS_BOTTOM 0x0000u
#define TBS_LEFT 0x0004u
#define TBS_RIGHT 0x0000u
#define TBS_BOTH 0x0008u
#define TBS_NOTICKS 0x0010u
#define TBS_ENABLESELRANGE 0x0020u
#define TBS_FIXEDLENGTH 0x0040u
#define TBS_NOTHUMB 0x0080u
// Numbers counted from WM_USER belong to one control class. WM_USER + 1 is TBM_GETRANGEMIN,
// PBM_SETRANGE, SB_SETTEXTA, TTM_ACTIVATE or TB_ENABLEBUTTON depending on the receiver, so a
// message sent to the wrong window is taken for another one.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
// Both ends travel in one LPARAM, 16 bits each: 0 to 100 is MAKELONG(0, 100). An end that does not
// fit in 16 bits has to go through TBM_SETRANGEMIN and TBM_SETRANGEMAX.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETSEL (WM_USER + 10)
#define TBM_SETSELSTART (WM_USER + 11)
#define TBM_SETSELEND (WM_USER + 12)
#define TBM_GETSELSTART (WM_USER + 17)
#define TBM_GETSELEND (WM_USER + 18)
#define TBM_CLEARSEL (WM_USER + 19)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
// These nine are the trackbar's scroll codes, equal in value to SB_LINEUP (0) to SB_ENDSCROLL (8).
// The TB_ names in the toolbar section are messages above WM_USER and have nothing to do with
// them.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8
// Tells the parts of a trackbar apart in NMCUSTOMDRAW::dwItemSpec during the item stages. The
// values are numbers: TBCD_CHANNEL (3) is not ticks and thumb together.
#define TBCD_TICS 0x0001
#define TBCD_THUMB 0x0002
#define TBCD_CHANNEL 0x0003

// ---- progress bars -----------------------------------------------------------------------
#define PROGRESS_CLASS "msctls_progress32"
#define PBS_SMOOTH 0x01u
#define PBS_VERTICAL 0x04u
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
// Takes the two ends in wParam and lParam, so they may exceed the 16 bits that PBM_SETRANGE leaves
// for each.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
// The same number as CCM_SETBKCOLOR, defined with the status bars; it lies outside the WM_USER run
// of the other progress bar messages.
#define PBM_SETBKCOLOR 0x2001

// ---- image lists ---------------------------------------------------------------------------
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;
#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
// The depth constants equal their bit count: 0x18 is 24 and 0x20 is 32. ILC_COLOR24 contains the
// bits of COLOR8 and COLOR16, so compare the depth as a number after removing ILC_MASK.
#define ILC_COLOR8 0x0008u
#define ILC_COLOR16 0x0010u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u
#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u
// CLR_NONE and CLR_DEFAULT have a non-zero top byte, which RGB colours leave at 0, so neither can
// be mistaken for a real colour; white is 0x00FFFFFF.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// A strip of images of the list's width; with a mask, its set pixels are transparent. -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP images, HBITMAP mask);
// Takes transparency from a colour instead of a second bitmap, so a pixel of the picture that
// happens to have the key colour disappears too. A 64-pixel strip in a list of 16-pixel images
// adds four, and the result is the index of the first.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP images, COLORREF key);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);  // index -1 adds
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Later images move down by one, so indexes held elsewhere (in items or buttons) then point at a
// different picture. When removing several, go from the highest index to the lowest.
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1 removes all
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

// ---- tab controls ----------------------------------------------------------------------------
#define WC_TABCONTROL "SysTabControl32"
// Shares its value with TCS_RIGHT; whether it means bottom or right depends on TCS_VERTICAL.
#define TCS_BOTTOM 0x0002u
#define TCS_RIGHT 0x0002u
#define TCS_MULTILINE 0x0200u
#define TCS_VERTICAL 0x0080u
#define TCS_BUTTONS 0x0100u
#define TCS_FIXEDWIDTH 0x0400u
#define TCS_FOCUSNEVER 0x8000u
#define TCS_OWNERDRAWFIXED 0x2000u
#define TCS_TOOLTIPS 0x4000u
#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u
struct TCITEMA {
  // TCIF_ bits choose which of the fields below count. A text set in pszText without TCIF_TEXT in
  // the mask is ignored.
  UINT mask = 0;
  DWORD dwState = 0, dwStateMask = 0;
  LPSTR pszText = nullptr;
  // Matters when reading: pszText is then the caller's buffer and this its capacity in characters,
  // terminator included. When setting, pszText is a null-terminated text and the count is not
  // needed.
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;
};
using TCITEM = TCITEMA;
using TC_ITEM = TCITEMA;
struct TCHITTESTINFO {
  // The caller fills in the point, in the tab control's client coordinates; flags is filled by the
  // control, and the tab's index comes back as the result of TCM_HITTEST.
  POINT pt;
  UINT flags = 0;
};
// List view, header and tab messages have blocks of their own at 0x1000, 0x1200 and 0x1300. The
// highest list view message here, LVM_FIRST + 57, is 0x1039, well short of the header block.
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEM (TCM_FIRST + 5)
#define TCM_SETITEM (TCM_FIRST + 6)
#define TCM_INSERTITEM (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
// Converts in two directions: wParam TRUE turns a wanted page area into the control's rectangle,
// FALSE turns the control's rectangle into the page area left beside the tabs.
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Comes before the change, while TCM_GETCURSEL still gives the old tab, and a TRUE answer refuses
// the switch. TCN_SELCHANGE follows once the new tab is current.
#define TCN_SELCHANGING (TCN_FIRST - 2)

// ---- header controls ------------------------------------------------------------------------
#define WC_HEADER "SysHeader32"
#define HDS_BUTTONS 0x0002u
#define HDI_WIDTH 0x0001u
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u
#define HDI_LPARAM 0x0008u
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_OWNERDRAW 0x8000
// A flag beside the alignment number in fmt: a centred text column is 0x4000 | 0x0002, or 0x4002.
// Mask the alignment out before comparing it.
#define HDF_STRING 0x4000
#define ODT_HEADER 100
struct HDITEMA {
  UINT mask = 0;
  int cxy = 0;
  LPSTR pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
};
using HDITEM = HDITEMA;
using HD_ITEM = HDITEMA;
struct NMHEADERA {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  // Null by default, so a handler has to test it before reading a width or text through it.
  HDITEMA* pitem = nullptr;
};
using NMHEADER = NMHEADERA;
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEM (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEM (HDM_FIRST + 3)
#define HDM_SETITEM (HDM_FIRST + 4)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDN_FIRST (0u - 300u)
#define HDN_ITEMCHANGED (HDN_FIRST - 1)
#define HDN_ITEMCLICK (HDN_FIRST - 2)
#define HDN_ENDTRACK (HDN_FIRST - 7)

// ---- list views (report view) ---------------------------------------------------------------
#define WC_LISTVIEW "SysListView32"
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
// The view is a number in the low two bits. LVS_LIST (3) contains the bit of LVS_REPORT (1), so
// mask with this and compare.
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_OWNERDRAWFIXED 0x0400u
#define LVS_EDITLABELS 0x0200u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u
// Extended styles are set with LVM_SETEXTENDEDLISTVIEWSTYLE, not with the window style, where the
// same bits mean something else: 0x4 is LVS_EX_CHECKBOXES here but LVS_SINGLESEL there.
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_SUBITEMIMAGES 0x00000002u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_TRACKSELECT 0x00000008u
#define LVS_EX_HEADERDRAGDROP 0x00000010u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_FLATSB 0x00000100u
#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_STATEIMAGEMASK 0xF000u
// Moves a state image number into bits 12 to 15, the bits of LVIS_STATEIMAGEMASK: 2 becomes
// 0x2000. Numbers 0 to 15 fit; 16 gives 0x10000, outside the mask. Numbering starts at 1, with 0
// for no image; check boxes use 1 for unchecked and 2 for checked.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
// Three bits, 0x000E, to be tested with &: a hit sets the bit of the part that was struck, so ==
// against this value would fail.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
struct LVCOLUMNA {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};
using LVCOLUMN = LVCOLUMNA;
using LV_COLUMN = LVCOLUMNA;
struct LVITEMA {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  // Selects the bits of state that are written; the others stay. With state LVIS_SELECTED and
  // stateMask LVIS_SELECTED | LVIS_FOCUSED the item is selected and loses the focus mark.
  UINT stateMask = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  // Starts at 0, a real image index, whereas TCITEMA starts at -1; it counts only with LVIF_IMAGE
  // in the mask.
  int iImage = 0;
  LPARAM lParam = 0;
};
using LVITEM = LVITEMA;
using LV_ITEM = LVITEMA;
struct LVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  // Stays -1 when no item is under the point, so check it before using iSubItem.
  int iItem = -1;
  int iSubItem = 0;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  // Compare new with old to find what changed: an item has just been selected when LVIS_SELECTED
  // is set in uNewState and clear in uOldState. Testing the new state alone also reacts to a focus
  // change on a selected item.
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
};
using NM_LISTVIEW = NMLISTVIEW;
struct NMITEMACTIVATE {
  // The fields down to lParam repeat NMLISTVIEW in the same order, and uKeyFlags follows; keep the
  // two records in step.
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};
struct NMLVCUSTOMDRAW {
  // First, so that one pointer can be read as NMHDR, then NMCUSTOMDRAW, then this record. The
  // handler writes the two colours below before it returns from a prepaint stage.
  NMCUSTOMDRAW nmcd;
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
  int iSubItem = 0;
};
using PFNLVCOMPARE = int (*)(LPARAM a, LPARAM b, LPARAM sort);
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEM (LVM_FIRST + 5)
#define LVM_SETITEM (LVM_FIRST + 6)
#define LVM_INSERTITEM (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
// The search begins after the index given, so -1 starts at the top and each result is passed back
// in. With items 2 and 5 selected, LVNI_SELECTED yields 2, 5 and then -1. Deleting items during
// such a loop shifts the indexes after them.
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETCOLUMN (LVM_FIRST + 25)
#define LVM_SETCOLUMN (LVM_FIRST + 26)
#define LVM_INSERTCOLUMN (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXT (LVM_FIRST + 45)
#define LVM_SETITEMTEXT (LVM_FIRST + 46)
// The PFNLVCOMPARE callback receives the two items' lParam values, not their indexes, plus the
// caller's own value as its third argument. Items that are to be told apart need distinct lParam
// values.
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
// wParam is a mask of the styles to change, with 0 meaning the whole set is replaced; pass the bit
// itself as the mask to leave the others alone.
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVN_FIRST (0u - 100u)
// Sent before the change, which a TRUE answer prevents; LVN_ITEMCHANGED reports it afterwards.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)

// ---- status bars ------------------------------------------------------------------------------
#define STATUSCLASSNAME "msctls_statusbar32"
#define SBARS_SIZEGRIP 0x0100u
// Status bar messages share the SB_ prefix with the scroll codes, but start above WM_USER.
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
// Takes the right edges of the parts, not their widths: parts 100 and 50 wide followed by one that
// fills the rest are 100, 150, -1.
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define CCM_SETBKCOLOR 0x2001u
#define SB_SETBKCOLOR CCM_SETBKCOLOR  // lparam a COLORREF, CLR_DEFAULT for the button face; the old one back
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA
// The border styles lie above the low byte so that they can be combined with the part number in
// SB_SETTEXT's wParam: part 2 with SBT_POPOUT is 0x0202.
#define SBT_NOBORDERS 0x0100u
#define SBT_POPOUT 0x0200u

// ---- scroll bar controls ----------------------------------------------------------------------
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// ---- tooltips ---------------------------------------------------------------------------------
#define TOOLTIPS_CLASS "tooltips_class32"
#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u
#define TTS_BALLOON 0x40u
#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
// Lets the tooltip watch the tool's window itself; without it the owner has to pass mouse messages
// on with TTM_RELAYEVENT.
#define TTF_SUBCLASS 0x0010u
// The tip is shown and placed by the program through TTM_TRACKACTIVATE and TTM_TRACKPOSITION
// instead of by the mouse resting on the tool.
#define TTF_TRACK 0x0020u
#define TTF_ABSOLUTE 0x0080u
#define TTF_TRANSPARENT 0x0100u
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
struct TOOLINFOA {
  // Filled in by the initialiser; clearing the record with memset would set it back to 0.
  UINT cbSize = sizeof(TOOLINFOA);
  UINT uFlags = 0;
  HWND hwnd = nullptr;  // the window the tool is in (or its parent with TTF_IDISHWND)
  UINT_PTR uId = 0;     // the tool's id, or its window with TTF_IDISHWND
  RECT rect;            // the tool's area in hwnd's client coordinates (without TTF_IDISHWND)
  HINSTANCE hinst = nullptr;
  LPSTR lpszText = nullptr;
  LPARAM lParam = 0;
};
using TOOLINFO = TOOLINFOA;
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
// The tool is found by hwnd and uId together, so both must be the values it was added with.
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
// Setting a width also makes the tip break long text into several lines.
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_POP (WM_USER + 28)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA

// ---- toolbars ---------------------------------------------------------------------------------
#define TOOLBARCLASSNAME "ToolbarWindow32"
#define TBSTYLE_BUTTON 0x00u
#define TBSTYLE_SEP 0x01u
#define TBSTYLE_CHECK 0x02u
#define TBSTYLE_GROUP 0x04u
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
// From here on the styles belong to the toolbar window. They do not fit TBBUTTON::fsStyle, a BYTE,
// where 0x0800 would be cut to 0; the values up to TBSTYLE_CHECKGROUP (6) are for buttons.
#define TBSTYLE_FLAT 0x0800u
#define TBSTYLE_TOOLTIPS 0x0100u
#define TBSTYLE_TRANSPARENT 0x8000u  // the parent's background shows between the buttons
#define TBSTATE_CHECKED 0x01u
#define TBSTATE_PRESSED 0x02u
// Being enabled is a bit that must be kept when the state is written whole: a checked, usable
// button is 0x05, while TBSTATE_CHECKED alone leaves it disabled.
#define TBSTATE_ENABLED 0x04u
#define TBSTATE_HIDDEN 0x08u
struct TBBUTTON {
  int iBitmap = 0;
  int idCommand = 0;
  BYTE fsState = TBSTATE_ENABLED;
  BYTE fsStyle = TBSTYLE_BUTTON;
  // Fills the record up to 16 bytes (4 + 4 + 1 + 1 + 6), so that the pointer-sized fields after it
  // are aligned on a 64-bit build.
  BYTE bReserved[6] = {};
  DWORD_PTR dwData = 0;
  INT_PTR iString = -1;  // a text pointer, or -1 for none
};
using LPTBBUTTON = TBBUTTON*;
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETRECT (WM_USER + 51)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_ADDBUTTONS TB_ADDBUTTONSA
// Changing one button: its style and state, by command or (TBIF_BYINDEX) by index.
#define TBIF_STATE 0x0004u
#define TBIF_STYLE 0x0008u
// Makes the message's wParam a button position instead of a command; useful for separators, which
// need not have a distinct command.
#define TBIF_BYINDEX 0x80000000u
struct TBBUTTONINFOA {
  UINT cbSize = sizeof(TBBUTTONINFOA);
  DWORD dwMask = 0;
  int idCommand = 0;
  int iImage = 0;
  // Starts at 0, not enabled as in TBBUTTON. With TBIF_STATE set it replaces the whole state, so
  // include TBSTATE_ENABLED for a button that is to stay usable.
  BYTE fsState = 0;
  BYTE fsStyle = 0;
};
#define TB_SETBUTTONINFOA (WM_USER + 66)
#define TB_SETBUTTONINFO TB_SETBUTTONINFOA
