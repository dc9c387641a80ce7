// The MFC control bars and their common-control wrappers: the status bar
// control (parts and texts along a window's bottom), the tool bar control
// and the tool bar control bar, which loads its buttons from a tool bar
// resource (platform_register_toolbar) and is placed along the top of its
// parent by the parent's control-bar layout (CWnd::RepositionBars).
#pragma once

#include "platform/afxwin.h"
#include "platform/commctrl.h"

// Ids of the control bars that the control-bar layout places.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800u
#define AFX_IDW_CONTROLBAR_LAST 0xE8FFu
#define AFX_IDW_TOOLBAR 0xE800u

// Control-bar styles (the high word of a bar's style).
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_TOP (CBRS_ALIGN_TOP | 0x0400u)
#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_SIZE_DYNAMIC 0x0040u
#define CBRS_GRIPPER 0x00400000u

// Tool bar button styles of CToolBar::SetButtonStyle.
#define TBBS_BUTTON TBSTYLE_BUTTON
#define TBBS_SEPARATOR TBSTYLE_SEP
#define TBBS_CHECKBOX TBSTYLE_CHECK
#define TBBS_GROUP TBSTYLE_GROUP
#define TBBS_CHECKGROUP TBSTYLE_CHECKGROUP

class ZARV_CLASS_EXPORT CStatusBarCtrl : public CWnd {
public:
  // A status bar child of parent along its bottom edge (the rectangle is ignored, as the control places itself).
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Right edges of the parts in client pixels; -1 runs a part to the end.
  BOOL SetParts(int count, const int* right_edges);
  int GetParts(int count, int* right_edges) const;
  BOOL SetText(LPCSTR text, int part, int type);
  CString GetText(int part) const;
  // CLR_DEFAULT gives the button face back; returns the previous colour.
  COLORREF SetBkColor(COLORREF colour);
  BOOL GetRect(int part, LPRECT rect) const;
};

class ZARV_CLASS_EXPORT CToolBarCtrl : public CWnd {
public:
  BOOL CheckButton(int command, BOOL check = TRUE);
  BOOL EnableButton(int command, BOOL enable = TRUE);
  BOOL IsButtonChecked(int command) const;
  BOOL IsButtonEnabled(int command) const;
  int GetButtonCount() const;
  BOOL GetButton(int index, TBBUTTON* button) const;
  BOOL GetItemRect(int index, LPRECT rect) const;
};

// The base of the bars the control-bar layout places: the borders it keeps
// free around the bar's contents.
class ZARV_CLASS_EXPORT CControlBar : public CWnd {
public:
  void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0);
  void SetBorders(const RECT& borders) { SetBorders(borders.left, borders.top, borders.right, borders.bottom); }
  RECT borders() const { return borders_; }
  DWORD GetBarStyle() const { return bar_style_; }
  void SetBarStyle(DWORD style) { bar_style_ = style; }
  // The height the bar takes along its parent's top, borders included.
  virtual int bar_height() const = 0;
  // Places the bar inside `area` (parent client coordinates) and takes its band off the area's top.
  virtual void place_in(RECT& area);

protected:
  RECT borders_{0, 0, 0, 0};
  DWORD bar_style_ = 0;
};

class ZARV_CLASS_EXPORT CToolBar : public CControlBar {
public:
  CToolBar();
  ~CToolBar() override;
  // ctrl_style: TBSTYLE_* of the tool bar control (TBSTYLE_FLAT, TBSTYLE_TRANSPARENT);
  // style: window and CBRS_* styles; borders as SetBorders.
  BOOL CreateEx(CWnd* parent, DWORD ctrl_style = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                RECT borders = RECT{0, 0, 0, 0}, UINT id = AFX_IDW_TOOLBAR);
  // The buttons of tool bar resource `id`: one per command (0 a separator),
  // pictures cut from its bitmap in cells of the registered picture size
  // (SetSizes; 16 x 15 by default). FALSE when the resource or its bitmap is missing.
  BOOL LoadToolBar(UINT id);
  // Button size (picture plus 7 x 6 pixels of frame) and picture size.
  void SetSizes(SIZE button, SIZE image);
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  int CommandToIndex(UINT command) const;
  UINT GetItemID(int index) const;
  CToolBarCtrl& GetToolBarCtrl() { return ctrl_; }
  int bar_height() const override;
  void place_in(RECT& area) override;

private:
  CToolBarCtrl ctrl_;
  SIZE button_{23, 22}, image_{16, 15};
  HIMAGELIST images_ = nullptr;
};
