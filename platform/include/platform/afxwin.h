// The MFC-shaped classes over the window layer: GDI wrappers (CDC and the
// GDI objects), CWnd with message maps and reflection, CDialog with dialog
// templates and data exchange, the control classes and CWinApp.
#pragma once

#include "platform/afx.h"
#include "platform/kernel.h"
#include "platform/afxstr.h"
#include "platform/commctrl.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <string>
#include <utility>
#include <vector>

// The GDI and device-context classes below take pointers to these types before the definitions
// appear, so a declaration is enough here.
class CWnd;
class CDC;
class CDataExchange;

// ---- GDI objects ---------------------------------------------------------------
class ZARV_CLASS_EXPORT CGdiObject : public CObject {
public:
  // The wrapped handle, null while there is none. The derived classes keep no handle of their own:
  // they cast theirs to HGDIOBJ for storage here and cast it back in their conversion operators.
  HGDIOBJ m_hObject = nullptr;
  ~CGdiObject() override;
  // The inline Create functions below pass the raw result of the GDI call straight in, so a failed
  // creation arrives as a null handle and Attach's return value is what their caller sees.
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // size bounds what the call may write to out, so it has to match the buffer's type: GetLogFont
  // passes sizeof(LOGFONTA) and GetBitmap sizeof(BITMAP).
  int GetObject(int size, void* out) const { return ::GetObjectA(m_hObject, size, out); }
  // A wrapper of a handle that no C++ object owns; it lives as long as the handle.
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class ZARV_CLASS_EXPORT CPen : public CGdiObject {
public:
  CPen() = default;
  // A constructor cannot return the BOOL of CreatePen, so the result is dropped. Code that must
  // know whether the pen was made should default-construct and call CreatePen itself.
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  BOOL CreatePen(int style, int width, COLORREF colour) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePen(style, width, colour)));
  }
  operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
  // The cast changes just the static type of the shared wrapper. CPen adds no data members to
  // CGdiObject, and the other GDI classes with such a function do not either; a field added to one
  // of them would not be backed by what FromHandle returns.
  static CPen* FromHandle(HPEN pen) {
    return static_cast<CPen*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(pen)));
  }
};

class ZARV_CLASS_EXPORT CBrush : public CGdiObject {
public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  BOOL CreateSolidBrush(COLORREF colour) { return Attach(reinterpret_cast<HGDIOBJ>(::CreateSolidBrush(colour))); }
  // Takes the system colour's value at this moment and makes an ordinary solid brush of it, so the
  // brush does not follow a later change of the system colours.
  BOOL CreateSysColorBrush(int index) { return CreateSolidBrush(::GetSysColor(index)); }
  BOOL CreatePatternBrush(class CBitmap* bitmap);
  BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
  operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
  static CBrush* FromHandle(HBRUSH brush) {
    return static_cast<CBrush*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(brush)));
  }
};

class ZARV_CLASS_EXPORT CFont : public CGdiObject {
public:
  BOOL CreateFontIndirect(const LOGFONTA* font) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateFontIndirectA(font)));
  }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strike, BYTE charset, BYTE out_precision, BYTE clip_precision, BYTE quality, BYTE pitch,
                  LPCSTR face) {
    return Attach(
        reinterpret_cast<HGDIOBJ>(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                                                strike, charset, out_precision, clip_precision, quality, pitch, face)));
  }
  // The size is in tenths of a point, so 90 asks for 9 points.
  BOOL CreatePointFont(int tenths_of_point, LPCSTR face, CDC* dc = nullptr);
  BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
  int GetLogFont(LOGFONTA* out) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), out); }
  operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT font) {
    return static_cast<CFont*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(font)));
  }
};

class ZARV_CLASS_EXPORT CBitmap : public CGdiObject {
public:
  BOOL CreateCompatibleBitmap(CDC* dc, int cx, int cy);
  BOOL CreateBitmap(int cx, int cy, UINT planes, UINT bits, const void* data) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateBitmap(cx, cy, planes, bits, data)));
  }
  int GetBitmap(BITMAP* out) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), out); }
  // The resource is chosen by number: MAKEINTRESOURCEA carries the id in the name pointer, and no
  // module is named.
  BOOL LoadBitmap(UINT id) { return Attach(reinterpret_cast<HGDIOBJ>(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(id)))); }
  operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
  static CBitmap* FromHandle(HBITMAP b) {
    return static_cast<CBitmap*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(b)));
  }
};

class ZARV_CLASS_EXPORT CRgn : public CGdiObject {
public:
  BOOL CreateRectRgn(int l, int t, int r, int b) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateRectRgn(l, t, r, b)));
  }
  BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(reinterpret_cast<HGDIOBJ>(::CreateRectRgnIndirect(r))); }
  BOOL CreateEllipticRgn(int l, int t, int r, int b) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateEllipticRgn(l, t, r, b)));
  }
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int cx, int cy) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateRoundRectRgn(l, t, r, b, cx, cy)));
  }
  BOOL CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePolygonRgn(points, count, fill_mode)));
  }
  // The combination is written into this region's own handle; a and b are just read. By GDI's rule
  // the destination must already be a region, so create this one first, for instance as an empty
  // rectangle. b may be null for a mode that uses one source.
  int CombineRgn(CRgn* a, CRgn* b, int mode) {
    return ::CombineRgn(*this, a == nullptr ? nullptr : static_cast<HRGN>(*a),
                        b == nullptr ? nullptr : static_cast<HRGN>(*b), mode);
  }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  int GetRgnBox(LPRECT r) const { return ::GetRgnBox(*this, r); }
  operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
  static CRgn* FromHandle(HRGN r) { return static_cast<CRgn*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(r))); }
};

// ---- device contexts -------------------------------------------------------------
class ZARV_CLASS_EXPORT CDC : public CObject {
public:
  // Null until a DC is attached. The inline methods pass it on without a test, so attach or create
  // a DC before drawing.
  HDC m_hDC = nullptr;
  CDC() = default;
  ~CDC() override;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL Attach(HDC dc);
  HDC Detach();
  // A null dc is passed on as a null handle, which in GDI asks for a memory DC compatible with the
  // screen.
  BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc == nullptr ? nullptr : dc->m_hDC)); }
  BOOL DeleteDC();
  static CDC* FromHandle(HDC dc);  // a wrapper that lives as long as the DC

  // Returns the object that was selected before. Keep it and select it back before the new object
  // is destroyed: GDI does not allow a selected object to be deleted.
  CGdiObject* SelectObject(CGdiObject* object);
  // The cast to CGdiObject* picks the base overload, which does the work; without it this overload
  // would call itself. The result is cast back because a DC holds one object of each kind, so the
  // one replaced by a pen is a pen.
  CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }
  CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush))); }
  CFont* SelectObject(CFont* font) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font))); }
  CBitmap* SelectObject(CBitmap* bitmap) {
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(bitmap)));
  }
  // Unlike the overloads above, a region becomes the clip area. The result is therefore the int of
  // SelectClipRgn, not the earlier object, and a null region is passed on as a null handle, GDI's
  // way to drop the clipping.
  int SelectObject(CRgn* region) {
    return ::SelectClipRgn(m_hDC, region == nullptr ? nullptr : static_cast<HRGN>(*region));
  }
  // The earlier object comes back as a wrapper from FromHandle, so it can be passed to
  // SelectObject to restore it without the caller keeping the raw handle.
  CGdiObject* SelectStockObject(int index) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
  }
  int SelectClipRgn(CRgn* region) {
    return ::SelectClipRgn(m_hDC, region == nullptr ? nullptr : static_cast<HRGN>(*region));
  }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
  // Pairs with RestoreDC, which takes the number returned here. By GDI's rule -1 names the most
  // recently saved state, and the clip area, origin, colours and selected objects come back
  // together.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  // Returns the earlier origin, so a caller can shift the DC for one drawing step and set the
  // returned point afterwards. POINT converts to CPoint through its implicit constructor.
  CPoint SetViewportOrg(int x, int y) {
    POINT old;
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint GetViewportOrg() const {
    POINT p;
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
  }
  // Adds to the current origin instead of replacing it, so nested drawing code can shift further
  // without knowing what its caller set: origin (10, 5) offset by (3, 4) becomes (13, 9).
  CPoint OffsetViewportOrg(int dx, int dy) {
    POINT old;
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
  }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  // Sets the current position from which LineTo draws, and returns the position it replaces.
  CPoint MoveTo(int x, int y) {
    POINT old;
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  BOOL Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
  BOOL Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int cx, int cy) { return ::RoundRect(m_hDC, l, t, r, b, cx, cy); }
  BOOL RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  // A null brush pointer is passed on as a null handle; without the test the conversion operator
  // would run on a null object. FrameRect makes the same test.
  void FillRect(LPCRECT r, CBrush* brush) {
    ::FillRect(m_hDC, r, brush == nullptr ? nullptr : static_cast<HBRUSH>(*brush));
  }
  void FillSolidRect(LPCRECT r, COLORREF c);
  // Takes a position and a size, whereas the rectangle stores edges: x 10, y 20, cx 30, cy 40
  // fills from (10, 20) to right 40 and bottom 60.
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
    CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, c);
  }
  void FrameRect(LPCRECT r, CBrush* brush) {
    ::FrameRect(m_hDC, r, brush == nullptr ? nullptr : static_cast<HBRUSH>(*brush));
  }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  void Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right);
  // As with FillSolidRect, cx and cy are sizes that are turned into right and bottom edges for the
  // overload that draws.
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right) {
    CRect r(x, y, x + cx, y + cy);
    Draw3dRect(&r, top_left, bottom_right);
  }
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  // Region and brush are both dereferenced here and in FrameRgn, so neither may be null, in
  // contrast to FillRect.
  BOOL FillRgn(CRgn* region, CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }
  BOOL FrameRgn(CRgn* region, CBrush* brush, int cx, int cy) { return ::FrameRgn(m_hDC, *region, *brush, cx, cy); }
  // src may be null for raster operations that read no source, such as PATCOPY, which fills with
  // the selected brush.
  BOOL BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, cx, cy, src == nullptr ? nullptr : src->m_hDC, sx, sy, rop);
  }
  // Source and destination sizes are given separately: cx by cy is the area drawn and scx by scy
  // the area read, so 16 x 16 read into 32 x 32 doubles the picture. src may be null as in BitBlt.
  BOOL StretchBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, cx, cy, src == nullptr ? nullptr : src->m_hDC, sx, sy, scx, scy, rop);
  }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  UINT SetTextAlign(UINT a) { return ::SetTextAlign(m_hDC, a); }
  // The count is in bytes, not characters: 宋体 in UTF-8 needs 6. The CString overload passes its
  // whole length, so the caller need not count.
  BOOL TextOut(int x, int y, const char* s, int bytes) { return ::TextOutA(m_hDC, x, y, s, bytes); }
  BOOL TextOut(int x, int y, const CString& s) { return ::TextOutA(m_hDC, x, y, s, s.GetLength()); }
  int DrawText(const char* s, int bytes, LPRECT r, UINT format) { return ::DrawTextA(m_hDC, s, bytes, r, format); }
  int DrawText(const CString& s, LPRECT r, UINT format) { return ::DrawTextA(m_hDC, s, s.GetLength(), r, format); }
  CSize GetTextExtent(const char* s, int bytes) const {
    SIZE z;
    ::GetTextExtentPoint32A(m_hDC, s, bytes, &z);
    return z;
  }
  CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
  BOOL GetTextMetrics(TEXTMETRICA* tm) const { return ::GetTextMetricsA(m_hDC, tm); }
  // The result is a wrapper of the handle now selected in the DC, not necessarily the CFont object
  // that the program selected; do not delete it.
  CFont* GetCurrentFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
  }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle(reinterpret_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
  }
};

class ZARV_CLASS_EXPORT CPaintDC : public CDC {
public:
  // By MFC's contract this is a local object in an OnPaint handler: the constructor begins the
  // painting and the destructor ends it, so its scope must cover the drawing.
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // Filled for the painting in progress; its rcPaint is the area that needs redrawing, which a
  // handler can use to skip the rest.
  PAINTSTRUCT m_ps;

protected:
  HWND m_hWnd;
};

class ZARV_CLASS_EXPORT CClientDC : public CDC {
public:
  // For drawing outside OnPaint. By MFC's contract the DC is taken in the constructor and released
  // in the destructor, so keep the object local and short-lived.
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

protected:
  HWND m_hWnd;
};

class ZARV_CLASS_EXPORT CWindowDC : public CDC {
public:
  // Like CClientDC, but by MFC's contract the DC covers the entire window with its frame, so (0,
  // 0) is the window's corner and not the client area's.
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

protected:
  HWND m_hWnd;
};

// ---- message maps ------------------------------------------------------------------
// Each class with a map has a static table of entries; the shared window
// procedure walks the tables from the most derived class to CWnd's and
// calls the first entry that matches. Reflected messages (sent back to the
// control that notified its parent) are the message plus WM_REFLECT_BASE.
#define WM_REFLECT_BASE 0xBC00
// A worked number: WM_NOTIFY is 0x004E, so its reflected form is 0xBC4E; WM_COMMAND, 0x0111,
// becomes 0xBD11. The shift keeps a reflected message from matching the entry with which the same
// class handles notifications of its own children.
#define WM_NOTIFY_REFLECT_MESSAGE (WM_REFLECT_BASE + WM_NOTIFY)

using AFX_PMSG_CALL = LRESULT (*)(CWnd* target, WPARAM w, LPARAM l, BOOL* handled);
// One row of a table. The macros below fill it: the message selects the row, code and the id range
// narrow it for commands and notifications, and call unpacks the parameters. Rows that need no
// code or id leave them 0.
struct AFX_MSGMAP_ENTRY {
  UINT message;            // 0 ends the table
  UINT code;               // WM_COMMAND/WM_NOTIFY notification code
  UINT id;                 // first control id
  UINT last_id;            // last control id (ranges), equal to id otherwise
  const UINT* registered;  // ON_REGISTERED_MESSAGE: the variable holding the number
  // A plain function pointer, which a lambda without captures converts to; that is why the object
  // arrives as the target argument. An entry that declines the message sets *handled to FALSE.
  AFX_PMSG_CALL call;
};
struct AFX_MSGMAP {
  // The base class's table is reached through a function, not through a pointer to its map. A
  // function's address is known at link time, so a table does not depend on which source file is
  // initialised first.
  const AFX_MSGMAP* (*base)();
  const AFX_MSGMAP_ENTRY* entries;
};

// Declares the two functions that BEGIN_MESSAGE_MAP defines. The static one is protected so that a
// derived class's table can refer to it. The macro ends in a private section, so members written
// after it are private until another access label.
#define DECLARE_MESSAGE_MAP()                       \
protected:                                          \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
private:

// Opens the function that holds the table and leaves the array open for the entry macros;
// END_MESSAGE_MAP must follow or the braces do not balance. Because the entries' lambdas sit
// inside a member function, they may call protected and private handlers. ThisClass and
// TheBaseClass are the names that the other macros use.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
// Adds the row with message 0 that stops the search, closes the array and joins it with the base
// class's function. entries and map are statics of the function, so the pointer that is returned
// stays good for the whole run.
#define END_MESSAGE_MAP()                                                    \
  { 0, 0, 0, 0, nullptr, nullptr }                                           \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                               \
  }

// Builds a row whose lambda casts the target down to the mapped class and runs body, which must
// return an LRESULT. Commas in body have to be inside parentheses, or the preprocessor splits the
// argument. The casts to void silence warnings in entries that ignore a parameter. The row ends
// with its own comma, so entries are written without separators.
#define ZARV_MSG_ENTRY(msg, code, id, last, body)                                                             \
  {msg, code, id, last, nullptr, [](CWnd* target_, WPARAM wParam, LPARAM lParam, BOOL* handled_) -> LRESULT { \
     auto* self_ = static_cast<ThisClass*>(target_);                                                          \
     (void)self_;                                                                                             \
     (void)wParam;                                                                                            \
     (void)lParam;                                                                                            \
     (void)handled_;                                                                                          \
     body                                                                                                     \
   }},
#define ZARV_SELF self_

// Commands and notifications
#define ON_COMMAND(id, fn) ZARV_MSG_ENTRY(WM_COMMAND, 0, id, id, ZARV_SELF->fn(); return 0;)
// One handler for consecutive ids, told which one by its argument: with a range of 100 to 110,
// command 105 calls fn(105).
#define ON_COMMAND_RANGE(first, last, fn) \
  ZARV_MSG_ENTRY(WM_COMMAND, 0, first, last, ZARV_SELF->fn(LOWORD(wParam)); return 0;)
// Matches WM_COMMAND with a notification code. The handler gets no arguments because id and code
// are already fixed by the row.
#define ON_CONTROL(code, id, fn) ZARV_MSG_ENTRY(WM_COMMAND, code, id, id, ZARV_SELF->fn(); return 0;)
#define ON_CONTROL_RANGE(code, first, last, fn) \
  ZARV_MSG_ENTRY(WM_COMMAND, code, first, last, ZARV_SELF->fn(LOWORD(wParam)); return 0;)
// BN_CLICKED is 0, the code that ON_COMMAND also uses, so ON_BN_CLICKED and ON_COMMAND for one id
// make equal rows. As the first match is called, a table should hold just one of the two.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)
// The handler gives its answer through the second pointer. r_ starts at 0, so a handler that
// leaves it alone answers 0. UINT(code) converts explicitly because a code written as a negative
// int could not initialise the unsigned field inside braces.
#define ON_NOTIFY(code, id, fn)                                                                                       \
  ZARV_MSG_ENTRY(WM_NOTIFY, UINT(code), id, id, LRESULT r_ = 0; ZARV_SELF->fn(reinterpret_cast<NMHDR*>(lParam), &r_); \
                 return r_;)
// As ON_NOTIFY, with the control's id from wParam as an extra first argument, so that the handler
// can tell the controls of the range apart.
#define ON_NOTIFY_RANGE(code, first, last, fn)                       \
  ZARV_MSG_ENTRY(WM_NOTIFY, UINT(code), first, last, LRESULT r_ = 0; \
                 ZARV_SELF->fn(UINT(wParam), reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)
// For the class of the control itself. The ids are 0 because the message has come back to the one
// control it concerns; just the code selects the row.
#define ON_CONTROL_REFLECT(code, fn) \
  ZARV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, ZARV_SELF->fn(); return 0;)
// The handler returns a BOOL: TRUE ends the matter in the control, FALSE clears the handled flag
// so that the notification is not taken as dealt with here.
#define ON_CONTROL_REFLECT_EX(code, fn) \
  ZARV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, if (!ZARV_SELF->fn())* handled_ = FALSE; return 0;)
#define ON_NOTIFY_REFLECT(code, fn)                                             \
  ZARV_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, UINT(code), 0, 0, LRESULT r_ = 0; \
                 ZARV_SELF->fn(reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)
// Joins both forms of answer: r_ is the notification's result, while the BOOL decides whether the
// message counts as handled. r_ is returned in both cases.
#define ON_NOTIFY_REFLECT_EX(code, fn)                                          \
  ZARV_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, UINT(code), 0, 0, LRESULT r_ = 0; \
                 if (!ZARV_SELF->fn(reinterpret_cast<NMHDR*>(lParam), &r_))* handled_ = FALSE; return r_;)
// The handler gets the raw parameters and its LRESULT becomes the message's result, so it must be
// declared as LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn) ZARV_MSG_ENTRY(msg, 0, 0, 0, return ZARV_SELF->fn(wParam, lParam);)
// The number of a registered message is known at run time, so the row keeps the variable's address
// to be read when messages arrive. The variable must live as long as the table. 0xFFFF fills the
// message column because 0 there would end the table.
#define ON_REGISTERED_MESSAGE(var, fn)                                                        \
  {0xFFFF, 0, 0, 0, &var, [](CWnd* target_, WPARAM wParam, LPARAM lParam, BOOL*) -> LRESULT { \
     return static_cast<ThisClass*>(target_)->fn(wParam, lParam);                             \
   }},

// Window messages, with MFC's handler signatures.
#define ON_WM_CREATE() \
  ZARV_MSG_ENTRY(WM_CREATE, 0, 0, 0, return ZARV_SELF->OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam));)
// Entries of this form answer 0, so the message counts as processed. The default processing
// happens just when the handler asks for it, through Default() or the CWnd version of the handler.
#define ON_WM_DESTROY() ZARV_MSG_ENTRY(WM_DESTROY, 0, 0, 0, ZARV_SELF->OnDestroy(); return 0;)
#define ON_WM_CLOSE() ZARV_MSG_ENTRY(WM_CLOSE, 0, 0, 0, ZARV_SELF->OnClose(); return 0;)
#define ON_WM_PAINT() ZARV_MSG_ENTRY(WM_PAINT, 0, 0, 0, ZARV_SELF->OnPaint(); return 0;)
// The handler's BOOL is the message's result: nonzero tells the window system that the background
// is done. The DC belongs to the message, so the handler must not release it.
#define ON_WM_ERASEBKGND()               \
  ZARV_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, \
                 return ZARV_SELF->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)
// The new client size travels as two 16-bit halves, width in the low one: 0x01E00280 gives 640 x
// 480.
#define ON_WM_SIZE()                                                                                            \
  ZARV_MSG_ENTRY(WM_SIZE, 0, 0, 0, ZARV_SELF->OnSize(UINT(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); \
                 return 0;)
// The halves are signed, which matters for a window left of or above the origin: a low half of
// 0xFFF6 is x = -10, not 65526.
#define ON_WM_MOVE() \
  ZARV_MSG_ENTRY(WM_MOVE, 0, 0, 0, ZARV_SELF->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)
#define ON_WM_TIMER() ZARV_MSG_ENTRY(WM_TIMER, 0, 0, 0, ZARV_SELF->OnTimer(UINT_PTR(wParam)); return 0;)
// Shared by the button and move entries below: wParam carries the key and button flags, lParam the
// position. CPoint keeps the sign, so positions left of the window while the mouse is captured
// come out negative.
#define ZARV_MOUSE_ENTRY(msg, fn) ZARV_MSG_ENTRY(msg, 0, 0, 0, ZARV_SELF->fn(UINT(wParam), CPoint(lParam)); return 0;)
#define ON_WM_LBUTTONDOWN() ZARV_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ZARV_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ZARV_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ZARV_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() ZARV_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ZARV_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() ZARV_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() ZARV_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() ZARV_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() ZARV_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// wParam is shared: key flags low, signed wheel movement high. By Win32's rules one notch is 120,
// turning away from the user is positive, and the point is in screen coordinates, in contrast to
// the button entries above.
#define ON_WM_MOUSEWHEEL()               \
  ZARV_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, \
                 return ZARV_SELF->OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(lParam));)
#define ON_WM_MOUSELEAVE() ZARV_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, ZARV_SELF->OnMouseLeave(); return 0;)
// Arguments: the window under the cursor, the hit-test code from the low half of lParam and the
// mouse message from the high half. Returning TRUE says that the cursor has been set, so that
// nobody sets it again.
#define ON_WM_SETCURSOR()                                                                                        \
  ZARV_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                                          \
                 return ZARV_SELF->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), \
                                               HIWORD(lParam));)
// The argument is the other window in the change: the one losing the focus here, the one gaining
// it in ON_WM_KILLFOCUS.
#define ON_WM_SETFOCUS()                                                                                        \
  ZARV_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, ZARV_SELF->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); \
                 return 0;)
#define ON_WM_KILLFOCUS()                                                                                         \
  ZARV_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, ZARV_SELF->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); \
                 return 0;)
// The low half of lParam is the repeat count and the high half the flags, so holding a key down
// can arrive as one call with a count above 1.
#define ON_WM_KEYDOWN() \
  ZARV_MSG_ENTRY(WM_KEYDOWN, 0, 0, 0, ZARV_SELF->OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_KEYUP() \
  ZARV_MSG_ENTRY(WM_KEYUP, 0, 0, 0, ZARV_SELF->OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_CHAR() \
  ZARV_MSG_ENTRY(WM_CHAR, 0, 0, 0, ZARV_SELF->OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
// lParam is the handle of a scroll-bar control, or 0 when the window's own bar was used.
// scroll_bar_of turns it into the argument by which a handler tells several controls apart.
#define ON_WM_HSCROLL()                                                                                          \
  ZARV_MSG_ENTRY(                                                                                                \
      WM_HSCROLL, 0, 0, 0,                                                                                       \
      ZARV_SELF->OnHScroll(LOWORD(wParam), HIWORD(wParam), CWnd::scroll_bar_of(reinterpret_cast<HWND>(lParam))); \
      return 0;)
#define ON_WM_VSCROLL()                                                                                          \
  ZARV_MSG_ENTRY(                                                                                                \
      WM_VSCROLL, 0, 0, 0,                                                                                       \
      ZARV_SELF->OnVScroll(LOWORD(wParam), HIWORD(wParam), CWnd::scroll_bar_of(reinterpret_cast<HWND>(lParam))); \
      return 0;)
// The control's side of the same message: HScroll gets just the code and the position, as the
// control needs no pointer to itself.
#define ON_WM_HSCROLL_REFLECT() \
  ZARV_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, ZARV_SELF->HScroll(LOWORD(wParam), HIWORD(wParam)); return 0;)
#define ON_WM_VSCROLL_REFLECT() \
  ZARV_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, ZARV_SELF->VScroll(LOWORD(wParam), HIWORD(wParam)); return 0;)
// WM_CTLCOLOR stands for the seven WM_CTLCOLOR* messages; nCtlColor is CTLCOLOR_*.
#define CTLCOLOR_MSGBOX 0
// The kinds follow the order of the seven Win32 messages, which are numbered consecutively:
// WM_CTLCOLORMSGBOX is 0x0132 and WM_CTLCOLORSTATIC 0x0138, six further on, which is
// CTLCOLOR_STATIC.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#define WM_CTLCOLOR 0x0019
// The two parameters carry the DC and the control, with no room for the kind. It comes from the
// thread-local ctl_colour_kind_, which therefore has to be set before the entry runs. The brush
// handle returned is the message's result.
#define ON_WM_CTLCOLOR()                                                                                               \
  ZARV_MSG_ENTRY(WM_CTLCOLOR, 0, 0, 0,                                                                                 \
                 return reinterpret_cast<LRESULT>(ZARV_SELF->OnCtlColor(                                               \
                     CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), \
                     CWnd::ctl_colour_kind_));)
// Lets a control choose its own colours. A null brush means that it has no wish and clears the
// handled flag, which leaves the choice to others, such as the parent's OnCtlColor.
#define ON_WM_CTLCOLOR_REFLECT()                                                                               \
  ZARV_MSG_ENTRY(                                                                                              \
      WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                                                  \
      HBRUSH b_ = ZARV_SELF->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CWnd::ctl_colour_kind_); \
      if (b_ == nullptr)* handled_ = FALSE; return reinterpret_cast<LRESULT>(b_);)
// The first argument is the control's id, the second the item to draw. The fixed TRUE tells the
// sender that the drawing was done, so the handler has to draw for each item kind it is sent.
#define ON_WM_DRAWITEM()                                                                                               \
  ZARV_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, ZARV_SELF->OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
                 return TRUE;)
// The handler writes the item's size into the structure that lParam points to; TRUE tells the
// sender to use it.
#define ON_WM_MEASUREITEM()                                                                            \
  ZARV_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0,                                                              \
                 ZARV_SELF->OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); \
                 return TRUE;)
#define ON_WM_NCPAINT() ZARV_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, ZARV_SELF->OnNcPaint(); return 0;)
#define ON_WM_NCACTIVATE() ZARV_MSG_ENTRY(WM_NCACTIVATE, 0, 0, 0, return ZARV_SELF->OnNcActivate(BOOL(wParam));)
// The point is in screen coordinates, so convert it with ScreenToClient before comparing it with
// client rectangles. The result is an HT code: HTCAPTION, for example, makes a client area drag
// the window.
#define ON_WM_NCHITTEST() ZARV_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, return ZARV_SELF->OnNcHitTest(CPoint(lParam));)
#define ON_WM_NCLBUTTONDOWN() \
  ZARV_MSG_ENTRY(WM_NCLBUTTONDOWN, 0, 0, 0, ZARV_SELF->OnNcLButtonDown(UINT(wParam), CPoint(lParam)); return 0;)
#define ON_WM_NCLBUTTONUP() \
  ZARV_MSG_ENTRY(WM_NCLBUTTONUP, 0, 0, 0, ZARV_SELF->OnNcLButtonUp(UINT(wParam), CPoint(lParam)); return 0;)
#define ON_WM_NCLBUTTONDBLCLK() \
  ZARV_MSG_ENTRY(WM_NCLBUTTONDBLCLK, 0, 0, 0, ZARV_SELF->OnNcLButtonDblClk(UINT(wParam), CPoint(lParam)); return 0;)
#define ON_WM_NCMOUSEMOVE() \
  ZARV_MSG_ENTRY(WM_NCMOUSEMOVE, 0, 0, 0, ZARV_SELF->OnNcMouseMove(UINT(wParam), CPoint(lParam)); return 0;)
// By Win32's rule the system uses the low four bits of the command for itself, so compare it after
// masking with 0xFFF0: 0xF012 is then SC_MOVE, 0xF010.
#define ON_WM_SYSCOMMAND() \
  ZARV_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, ZARV_SELF->OnSysCommand(UINT(wParam), lParam); return 0;)
#define ON_WM_SHOWWINDOW() \
  ZARV_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, ZARV_SELF->OnShowWindow(BOOL(wParam), UINT(lParam)); return 0;)
#define ON_WM_ENABLE() ZARV_MSG_ENTRY(WM_ENABLE, 0, 0, 0, ZARV_SELF->OnEnable(BOOL(wParam)); return 0;)
// The handler's order differs from the packing: the state from wParam's low half, then the other
// window from lParam, then the minimised flag from wParam's high half.
#define ON_WM_ACTIVATE()                                                                                       \
  ZARV_MSG_ENTRY(                                                                                              \
      WM_ACTIVATE, 0, 0, 0,                                                                                    \
      ZARV_SELF->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); \
      return 0;)
#define ON_WM_CANCELMODE() ZARV_MSG_ENTRY(WM_CANCELMODE, 0, 0, 0, ZARV_SELF->OnCancelMode(); return 0;)
#define ON_WM_GETDLGCODE() ZARV_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, return ZARV_SELF->OnGetDlgCode();)
#define ON_WM_SYSCOLORCHANGE() ZARV_MSG_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, ZARV_SELF->OnSysColorChange(); return 0;)
#define ON_WM_QUERYDRAGICON() \
  ZARV_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, return reinterpret_cast<LRESULT>(ZARV_SELF->OnQueryDragIcon());)
#define ON_WM_CAPTURECHANGED()                                                                  \
  ZARV_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0,                                                    \
                 ZARV_SELF->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); \
                 return 0;)
#define ON_WM_HOTKEY() \
  ZARV_MSG_ENTRY(WM_HOTKEY, 0, 0, 0, ZARV_SELF->OnHotKey(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
// The result packs an action code and an item position, so it is returned as the handler gives it.
#define ON_WM_MENUCHAR()                                                      \
  ZARV_MSG_ENTRY(WM_MENUCHAR, 0, 0, 0,                                        \
                 return ZARV_SELF->OnMenuChar(LOWORD(wParam), HIWORD(wParam), \
                                              CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));)
// Sent before a popup is shown, the moment to check or disable its items. The middle argument is
// the popup's position in its parent menu and the last tells whether it is the system menu.
#define ON_WM_INITMENUPOPUP()                                                                                   \
  ZARV_MSG_ENTRY(WM_INITMENUPOPUP, 0, 0, 0,                                                                     \
                 ZARV_SELF->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), \
                                            BOOL(HIWORD(lParam)));                                              \
                 return 0;)
#define ON_WM_WINDOWPOSCHANGED()                                                                                    \
  ZARV_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, ZARV_SELF->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); \
                 return 0;)

class CScrollBar;
class CMenu;

// ---- windows ------------------------------------------------------------------------
class ZARV_CLASS_EXPORT CWnd : public CObject {
public:
  // Null before creation and after the window is gone. The wrappers below pass it on untested, so
  // a call that needs a window belongs after Create or Attach.
  HWND m_hWnd = nullptr;
  CWnd() = default;
  ~CWnd() override;  // destroys the window if it still exists

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object attached to a window, or a wrapper that lives as long as the window.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  // The scroll-bar argument of OnHScroll/OnVScroll: the control's own object
  // when it is a CScrollBar, else a wrapper that is one.
  static CScrollBar* scroll_bar_of(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Routes the window's messages through this object (and its map) first;
  // what it does not handle goes to the window's previous procedure.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // The control classes declare Create functions of their own without a class name and call this
  // one with theirs. Those hide this signature, which is why they have to write CWnd::Create.
  virtual BOOL Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context = nullptr);
  // menu_or_id has two readings, as in Win32: a menu for a top-level window, the control id cast
  // to a handle for a child window.
  virtual BOOL CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int cx, int cy,
                        HWND parent, HMENU menu_or_id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  // MFC's path of a message: WindowProc offers it to OnWndMsg, which consults the maps, and what
  // stays unhandled goes to DefWindowProc. Override WindowProc to see messages before the maps do,
  // and DefWindowProc to change just what is left over.
  virtual LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l);
  virtual BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l);
  // In MFC this is called from the message loop, before the message is sent to its window; TRUE
  // means that the message is used up and is not sent.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void PreSubclassWindow() {}
  virtual BOOL OnCommand(WPARAM w, LPARAM l);
  // Returns whether the notification was handled; the notification's own answer goes through
  // result. Keep the two apart: a handled notification may well answer 0.
  virtual BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result);
  // Reflection: a control gets back what it told its parent.
  virtual BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
  // The last hook, after the window is gone. It does nothing here, so objects that live as members
  // or on the stack are left alone; CView overrides it to delete itself.
  virtual void PostNcDestroy() {}
  // Overridden with a list of DDX and DDV calls. The same list serves both directions, as the
  // CDataExchange says which way the values go.
  virtual void DoDataExchange(CDataExchange*) {}
  // Runs the current message's default processing.
  LRESULT Default();

  // TRUE copies from the controls to the variables and checks them; FALSE fills the controls from
  // the variables. A FALSE result means that a check failed, and variables earlier in the list may
  // already have changed.
  BOOL UpdateData(BOOL save_and_validate = TRUE);

  // Thin wrappers over the window functions.
  LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, msg, w, l); }
  // Returns before the message is handled, so w and l must not point at data that ends with the
  // caller's scope. SendMessage waits for the answer and has no such limit.
  BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageA(m_hWnd, msg, w, l); }
  void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
  int GetWindowText(LPSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
  // Unlike the buffer version, this has no size to choose, so a long text is not cut.
  void GetWindowText(CString& out) const { out = platform_window_text(m_hWnd); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void CloseWindow() { ::CloseWindow(m_hWnd); }
  // Stacks the child control bars (CControlBar, platform/afxext.h) whose ids
  // lie in [first, last] along the top of the client area, in z-order.
  void RepositionBars(UINT first, UINT last, UINT left_over);
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(m_hWnd, p); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
  void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
  // MoveWindow wants a size, the rectangle has edges: {10, 20, 110, 70} becomes position (10, 20)
  // and size 100 x 50.
  void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insert_after(after), x, y, cx, cy, flags);
  }
  // The places in the z-order MFC names with these objects.
  static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;
  // The special places are recognised by the address of the four static objects, so a copy of one
  // would not work. wndTop needs no line: without a window its handle is null, which is HWND_TOP,
  // as is the result for a null pointer.
  static HWND insert_after(const CWnd* after) {
    if (after == &wndTopMost) return HWND_TOPMOST;
    if (after == &wndNoTopMost) return HWND_NOTOPMOST;
    if (after == &wndBottom) return HWND_BOTTOM;
    return after == nullptr ? nullptr : after->m_hWnd;
  }
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const;
  // A null rectangle means the whole client area. By Win32's rule this just marks the area; the
  // painting comes with a later WM_PAINT, or at once through UpdateWindow. Several calls before
  // that are joined into one painting.
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, nullptr, flags);
  }
  // Without a proc the timer arrives as WM_TIMER, thus in OnTimer with this id. In Win32, setting
  // the same id again replaces the timer instead of adding one.
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, ms, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  // The result stands for the window that had the focus before, so that it can be given back
  // later. SetCapture and SetActiveWindow return the earlier window in the same way.
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  // A null parent is passed on as a null handle, which in Win32 makes the window a child of the
  // desktop. The result is the earlier parent.
  CWnd* SetParent(CWnd* parent) {
    return FromHandle(::SetParent(m_hWnd, parent == nullptr ? nullptr : parent->m_hWnd));
  }
  // Yields the control's own object when one is attached, else a wrapper. Do not cast it to a
  // derived control class to reach that class's fields unless such an object was attached.
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
  // Returns the text's length in bytes, so 0 means an empty text.
  int GetDlgItemText(int id, CString& out) const {
    out = platform_window_text(::GetDlgItem(m_hWnd, id));
    return out.GetLength();
  }
  void SetDlgItemInt(int id, UINT value, BOOL is_signed = TRUE);
  // The return type is unsigned even for signed input: "-5" read as signed comes back as
  // 4294967291 and has to be cast to int. Through ok a caller can tell a real 0 from text that is
  // not a number.
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL is_signed = TRUE) const;
  // check is 0, 1 or, for three-state buttons, 2, and IsDlgButtonChecked answers in the same
  // values.
  void CheckDlgButton(int id, UINT check) { ::SendDlgItemMessageA(m_hWnd, id, BM_SETCHECK, check, 0); }
  UINT IsDlgButtonChecked(int id) const { return UINT(::SendDlgItemMessageA(m_hWnd, id, BM_GETCHECK, 0, 0)); }
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM w = 0, LPARAM l = 0) const {
    return ::SendDlgItemMessageA(m_hWnd, id, msg, w, l);
  }
  // Pairs with ReleaseDC: by Win32's rule a DC from GetDC or GetWindowDC has to be given back once
  // the drawing is done. CClientDC and CWindowDC do this by scope.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  DWORD GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
  // Bits in remove are cleared and bits in add are set in one step. In MFC, nonzero swp_flags also
  // have SetWindowPos called with them, which is needed when the change alters the frame.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swp_flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swp_flags = 0);
  // Just the handle travels to the control, which does not own it: the CFont must stay alive while
  // the control draws with it, so a local CFont will not do. A null font asks for the control's
  // default.
  void SetFont(CFont* font, BOOL redraw = TRUE) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font == nullptr ? nullptr : font->m_hObject), redraw);
  }
  CFont* GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }
  // big chooses between two slots: 1 for the large icon, 0 for the small one in the title bar. The
  // earlier icon is returned, and the window does not take ownership of the new one.
  HICON SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
  }
  HICON GetIcon(BOOL big) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? 1 : 0)); }
  int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
  void CenterWindow(CWnd* alternate = nullptr);
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK) {
    return ::MessageBoxA(m_hWnd, text, caption, type);
  }
  CMenu* GetSystemMenu(BOOL revert) const;
  // The null test comes first because w is dereferenced for its handle; a null window is simply
  // not a child.
  BOOL IsChild(const CWnd* w) const { return w != nullptr && ::IsChild(m_hWnd, w->m_hWnd); }
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }

  // Public, and static, so that the table of a class deriving directly from CWnd can point at it
  // as its base. The virtual GetMessageMap starts the search at the object's real class.
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The CTLCOLOR_* kind of the WM_CTLCOLOR* message being handled.
  static thread_local UINT ctl_colour_kind_;

protected:
  // Default handlers: the map entries of derived classes call these when
  // a class does not declare its own.
  int OnCreate(LPCREATESTRUCTA) { return int(Default()); }
  // These handlers are not virtual. An entry calls the handler of the class that owns the map, and
  // a derived class's function hides the one here, so a class that declares OnDestroy also needs
  // ON_WM_DESTROY in its own map.
  void OnDestroy() { Default(); }
  void OnClose() { Default(); }
  void OnPaint() { Default(); }
  BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
  // The arguments are ignored: Default() repeats the current message with its original parameters.
  // Calling CWnd::OnSize with altered numbers therefore changes nothing; call the window function
  // directly for that.
  void OnSize(UINT, int, int) { Default(); }
  void OnMove(int, int) { Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }
  void OnRButtonDown(UINT, CPoint) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnRButtonDblClk(UINT, CPoint) { Default(); }
  void OnMButtonDown(UINT, CPoint) { Default(); }
  void OnMButtonUp(UINT, CPoint) { Default(); }
  void OnMButtonDblClk(UINT, CPoint) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  BOOL OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
  void OnMouseLeave() { Default(); }
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnKeyUp(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  // Scrolling, colour and owner-draw messages concern a child control, so their default first
  // offers them back to it. A class that handles one of them for some controls should call this
  // version for the others, or their reflected handlers stay silent.
  void OnHScroll(UINT, UINT, CScrollBar*) { ReflectOrDefault(); }
  void OnVScroll(UINT, UINT, CScrollBar*) { ReflectOrDefault(); }
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(ReflectOrDefault()); }
  void OnDrawItem(int, LPDRAWITEMSTRUCT) { ReflectOrDefault(); }
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { ReflectOrDefault(); }
  // Offers the current message to the control it is about (reflection), else Default().
  LRESULT ReflectOrDefault();
  void OnNcPaint() { Default(); }
  BOOL OnNcActivate(BOOL) { return BOOL(Default()); }
  LRESULT OnNcHitTest(CPoint) { return Default(); }
  void OnNcLButtonDown(UINT, CPoint) { Default(); }
  void OnNcLButtonUp(UINT, CPoint) { Default(); }
  void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  void OnNcMouseMove(UINT, CPoint) { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  void OnShowWindow(BOOL, UINT) { Default(); }
  void OnEnable(BOOL) { Default(); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  void OnCancelMode() { Default(); }
  UINT OnGetDlgCode() { return UINT(Default()); }
  void OnSysColorChange() { Default(); }
  HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
  void OnCaptureChanged(CWnd*) { Default(); }
  void OnHotKey(UINT, UINT, UINT) { Default(); }
  void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  LRESULT OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
  void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }

  // The class's own default processing needs it for a subclassed control: that procedure is the
  // control itself, and messages not passed on to it lose their normal behaviour.
  WNDPROC m_pfnSuper = nullptr;  // the procedure the window had before it was attached here
  // The shared window procedure is a free function and CDialog reaches other windows' protected
  // parts, so both are named as friends.
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend class CDialog;
};

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// ---- dialogs --------------------------------------------------------------------------
// Templates are tables in code, registered under their numeric ids; a
// dialog's own template is written beside it in the form of
// platform/dialog_template.h.
struct DIALOG_CONTROL {
  // The strings are bare pointers, so copying a row copies no text. Use literals, or text that
  // outlives the template.
  const char* class_name;  // "Button", "Static", "Edit", "ComboBox", "ListBox", TRACKBAR_CLASS ...
  const char* text;
  UINT id;
  DWORD style;       // WS_CHILD and WS_VISIBLE are added
  int x, y, cx, cy;  // dialog units
  // This field and the next have defaults, so a row may stop after cy; just pictures and special
  // frames need the rest.
  DWORD ex_style = 0;
  UINT image_id = 0;  // SS_ICON / SS_BITMAP statics: the icon or bitmap resource they show
};
// The defaults make a captioned popup with a close box. Position and size are in dialog units of
// the font named here, so changing the font or its size rescales the whole dialog together with
// its controls.
struct DIALOG_TEMPLATE {
  UINT id = 0;
  const char* caption = "";
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  const char* font = "宋体";
  int point_size = 9;
  std::vector<DIALOG_CONTROL> controls;
  DWORD ex_style = 0;
};
// A CDialog carries just a number, so its template has to be registered under that number before
// DoModal or Create looks for it.
void platform_register_dialog_template(const DIALOG_TEMPLATE& tmpl);
void platform_unregister_dialog_template(UINT id);
const DIALOG_TEMPLATE* platform_find_dialog_template(UINT id);
// Dialog units of a template's font to pixels.
SIZE platform_dialog_base_units(const char* font, int point_size);

#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDCLOSE 8
#define DS_MODALFRAME 0x80u
#define DS_SETFONT 0x40u
#define DS_SETFOREGROUND 0x200u
#define DS_ABSALIGN 0x0001u
#define DS_CENTER 0x0800u
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)

class ZARV_CLASS_EXPORT CDialog : public CWnd {
public:
  CDialog() = default;
  // Nothing is created yet: the template id and the parent are merely remembered for DoModal. The
  // id is kept in m_nIDHelp despite that field's name.
  explicit CDialog(UINT template_id, CWnd* parent = nullptr) : m_nIDHelp(template_id), m_pParentWnd(parent) {}
  // Runs the dialog in a modal loop of its own until EndDialog; the result of EndDialog, -1 when it cannot be made.
  virtual INT_PTR DoModal();
  // Modeless: the window stays until DestroyWindow.
  virtual BOOL Create(UINT template_id, CWnd* parent = nullptr);
  // Meant for dialogs run by DoModal, whose return value becomes result. A modeless dialog is
  // ended with DestroyWindow instead.
  void EndDialog(int result);
  // The place to fill controls, as they exist by now but the dialog is not yet shown. By the
  // dialog convention TRUE lets the dialog choose the first focus; return FALSE after setting the
  // focus yourself.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL OnCommand(WPARAM w, LPARAM l) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id) { m_default_id = id; }
  // The id goes into the low word and the constant into the high word, so IDOK, which is 1, gives
  // 0x534B0001. Callers have to take LOWORD to get the id.
  DWORD GetDefID() const { return MAKELONG(WORD(m_default_id), 0x534B); }
  void MapDialogRect(LPRECT rect) const;

  UINT m_nIDHelp = 0;  // the template id
  CWnd* m_pParentWnd = nullptr;

protected:
  LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override;
  LRESULT HandleInitDialog(WPARAM, LPARAM);
  bool CreateFromTemplate(HWND parent);
  // The macro ends in a private section, so the fields below belong to CDialog alone, although
  // they follow a protected label.
  DECLARE_MESSAGE_MAP()

  UINT m_default_id = IDOK;
  bool m_modal_running = false;
  // Starts at -1, the value that DoModal reports for a dialog that could not be made, so a path
  // that never sets a result counts as a failure.
  int m_modal_result = -1;
  // The size of the base character from which dialog units are scaled. By Win32's rule a
  // horizontal unit is a quarter of cx and a vertical one an eighth of cy: with 6 x 12, 50 x 14
  // units are 75 x 21 pixels.
  SIZE m_base_units{6, 12};
};

// ---- data exchange ---------------------------------------------------------------------
class ZARV_CLASS_EXPORT CDataExchange {
public:
  CDataExchange(CWnd* dialog, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dialog) {}
  // The direction, which exchange functions have to test: TRUE moves values from the controls to
  // the variables, FALSE the other way.
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  // Validation failed: the control gets the focus, and the rest of the
  // exchange does nothing; UpdateData then returns FALSE.
  void Fail();
  bool failed() const { return failed_; }
  // Null before the first control is prepared. A DDV check is given no control id, so it needs to
  // know which control the exchange used last.
  HWND m_last_control = nullptr;

private:
  bool failed_ = false;
};
// In MFC this binds the control object to the dialog item on the first exchange, whatever the
// direction. The object must outlive the window or be detached, and its methods have no window
// before that exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// The type of the variable picks the overload, and with it how the text is read and written, so
// changing a member from int to UINT also changes which input is accepted.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// By MFC's convention id is the first button of a group and value the position within it, -1 for
// none: with buttons 101, 102 and 103 and the second one checked, value is 1. The first button
// needs WS_GROUP to mark the group's start.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_Slider(CDataExchange* dx, int id, int& pos);
// The checks get a value but no id. Write each one right after the DDX call of its control, so
// that a failure puts the focus on the right one.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max);
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

// ---- standard controls ------------------------------------------------------------------
class ZARV_CLASS_EXPORT CButton : public CWnd {
public:
  // CWnd::Create is written out because this function hides it. The class name chooses the
  // control's behaviour; style chooses the button's kind.
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", text, style, rect, parent, id);
  }
  // 0 is unchecked, 1 checked and 2 the undetermined state of a three-state button, so a test for
  // checked should compare with 1.
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
  UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, WPARAM(pushed)); }
  // The button's kind is kept in the low byte of the window style; the mask removes WS_CHILD,
  // WS_VISIBLE and the other high bits.
  UINT GetButtonStyle() const { return GetStyle() & 0xFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  // The first parameter tells the kind of picture, 1 for an icon and 0 for a bitmap as in
  // SetBitmap. This hides CWnd::SetIcon, which sets the title-bar icon and takes a second
  // argument. The earlier picture is returned, for the caller to dispose of.
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(icon)));
  }
  HBITMAP SetBitmap(HBITMAP b) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(b)));
  }
  // Owner-drawn buttons draw here, on the reflected WM_DRAWITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;
};

class ZARV_CLASS_EXPORT CStatic : public CWnd {
public:
  // The default id suits labels that nobody looks up; several may share it. Give a static its own
  // id when code has to find it or when it sends click notifications.
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create("Static", text, style, rect, parent, id);
  }
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
  }
  HBITMAP SetBitmap(HBITMAP b) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(b)));
  }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;
};

class ZARV_CLASS_EXPORT CEdit : public CWnd {
public:
  // The control starts with an empty text; set the first text with SetWindowText.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Edit", "", style, rect, parent, id);
  }
  // Positions run from start up to, but not including, end. By the edit control's convention 0 and
  // -1 select the whole text, and equal values just place the caret.
  void SetSel(int start, int end, BOOL = FALSE) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
  // Both ends are packed into one number, start in the low half and end in the high half: a
  // selection from 3 to 7 is 0x00070003.
  DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
  // Replaces the selection; when nothing is selected, the text is inserted at the caret. SetSel
  // followed by this is therefore the way to append.
  void ReplaceSel(LPCSTR text, BOOL = FALSE) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
  void LimitText(int bytes = 0) { SendMessage(EM_LIMITTEXT, WPARAM(bytes)); }
  BOOL SetReadOnly(BOOL on = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(on))); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
};

class ZARV_CLASS_EXPORT CComboBox : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ComboBox", "", style, rect, parent, id);
  }
  // Returns the new string's index, negative on failure. A sorted list may place it anywhere, so
  // use this index and not the count for a following SetItemData.
  int AddString(LPCSTR s) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  // Puts the string where it is told, also in a sorted list; by the control's convention index -1
  // appends.
  int InsertString(int index, LPCSTR s) {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(s)));
  }
  int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
  // -1 when nothing is selected; test for that before using the result as an index. SetCurSel(-1)
  // clears the selection.
  int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
  void GetLBText(int index, CString& out) const;
  int GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
  // A number the program attaches to an item, often an id or a pointer. The control does not own
  // what a pointer refers to, so free it before DeleteString or ResetContent. As the error value
  // is -1, data of -1 cannot be told from a bad index.
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  // By the control's convention index -1 means the closed box itself and 0 the rows of the list,
  // so setting both heights takes two calls.
  int SetItemHeight(int index, UINT height) {
    return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
  }
  int GetItemHeight(int index) const { return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(index))); }
  // The search begins with the item after the given one and wraps round; -1 searches from the
  // start. The whole text has to match, in contrast to SelectString, which accepts a matching
  // beginning.
  int FindStringExact(int after, LPCSTR s) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(after), reinterpret_cast<LPARAM>(s)));
  }
  int SelectString(int after, LPCSTR s) {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(after), reinterpret_cast<LPARAM>(s)));
  }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, WPARAM(show)); }
  BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
  int SetDroppedWidth(UINT width) { return int(SendMessage(CB_SETDROPPEDWIDTH, width)); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // Empty, like DrawItem: a control without an owner-draw style does not need them. A derived
  // class that sets such a style overrides both, and the parent's messages reach them by
  // reflection.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;
};

// The same pattern as CComboBox with the LB_ messages, so indexes, error values, sorted insertion
// and item data follow the same rules.
class ZARV_CLASS_EXPORT CListBox : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ListBox", "", style, rect, parent, id);
  }
  int AddString(LPCSTR s) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  int InsertString(int index, LPCSTR s) {
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(s)));
  }
  int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  // For a list with a single selection; -1 means that none is selected. A multiple-selection list
  // answers with the item that has the focus instead.
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
  void GetText(int index, CString& out) const;
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  // The first visible row. Save it before refilling the list and pass it to SetTopIndex
  // afterwards, so that the view does not jump.
  int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;
};

class ZARV_CLASS_EXPORT CSliderCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASS, "", style, rect, parent, id);
  }
  int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
  // The TRUE asks the control to redraw the thumb; the position itself travels in the second
  // parameter.
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  // The two ends one by one: TBM_SETRANGE packs them into 16-bit halves.
  void SetRange(int min, int max, BOOL redraw = FALSE) {
    // The first end is set without a redraw, so the bar is drawn at most once, after both ends are
    // in place.
    SendMessage(TBM_SETRANGEMIN, FALSE, min);
    SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), max);
  }
  void SetRangeMin(int min, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, WPARAM(redraw), min); }
  void SetRangeMax(int max, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), max); }
  int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
  void GetRange(int& min, int& max) const {
    min = GetRangeMin();
    max = GetRangeMax();
  }
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
  // The page is the step for a click beside the thumb or Page Up and Down, the line the step for
  // the arrow keys. Both calls return the earlier step.
  int SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, size)); }
  int SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, size)); }
  // Start is set without a redraw and end with one, so the marked stretch is not drawn with one
  // new and one old end.
  void SetSelection(int start, int end) {
    SendMessage(TBM_SETSELSTART, FALSE, start);
    SendMessage(TBM_SETSELEND, TRUE, end);
  }
  void ClearSel(BOOL redraw = FALSE) { SendMessage(TBM_CLEARSEL, WPARAM(redraw)); }
  void GetChannelRect(LPRECT r) const { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(r)); }
  void GetThumbRect(LPRECT r) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(r)); }
};

class ZARV_CLASS_EXPORT CProgressCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASS, "", style, rect, parent, id);
  }
  // Both ends are packed into one parameter as 16-bit halves, hence the short arguments: 32767 is
  // the largest upper end. A range up to 70000 needs SetRange32.
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, WPARAM(lower), upper); }
  int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos))); }
  int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
  // Moves relative to the current position, and a negative delta moves back. StepIt does the same
  // by the amount set with SetStep.
  int OffsetPos(int delta) { return int(SendMessage(PBM_DELTAPOS, WPARAM(delta))); }
  int SetStep(int step) { return int(SendMessage(PBM_SETSTEP, WPARAM(step))); }
  int StepIt() { return int(SendMessage(PBM_STEPIT)); }
};

// Adds nothing to CWnd; the separate type exists so that scroll handlers and scroll_bar_of can
// name a scroll-bar control.
class ZARV_CLASS_EXPORT CScrollBar : public CWnd {};

class ZARV_CLASS_EXPORT CTabCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROL, "", style, rect, parent, id);
  }
  LONG InsertItem(int index, LPCSTR text, int image = -1) {
    // The mask tells the control which fields count. The picture is flagged just for an index of 0
    // or more, so the default -1 left in iImage is ignored. The const_cast is needed because the
    // same structure also serves for reading text; inserting does not write to it.
    TCITEMA item;
    item.mask = TCIF_TEXT | (image >= 0 ? TCIF_IMAGE : 0u);
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    return LONG(SendMessage(TCM_INSERTITEM, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
  }
  // Set item->mask before the call to say which fields are wanted. For text, also supply a buffer
  // and its size in the structure.
  BOOL GetItem(int index, TCITEMA* item) const {
    return BOOL(SendMessage(TCM_GETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(int index, TCITEMA* item) {
    return BOOL(SendMessage(TCM_SETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL DeleteItem(int index) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(index))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
  int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
  int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
  // Returns the index that was selected before, or -1, which tells the caller which page to hide.
  int SetCurSel(int index) { return int(SendMessage(TCM_SETCURSEL, WPARAM(index))); }
  void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, WPARAM(index)); }
  BOOL GetItemRect(int index, LPRECT r) const {
    return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(r)));
  }
  // Converts in place. FALSE turns the control's rectangle into the area left for a page, TRUE
  // turns a wanted page area into the size that the whole control needs.
  void AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, WPARAM(larger), reinterpret_cast<LPARAM>(r)); }
  // Returns the earlier list, and the control does not own the new one: destroy the list after the
  // tabs are finished with it.
  HIMAGELIST SetImageList(HIMAGELIST list) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
  }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;
};

// Has no Create function because a header is normally part of a list control and is obtained
// through CListCtrl::GetHeaderCtrl.
class ZARV_CLASS_EXPORT CHeaderCtrl : public CWnd {
public:
  int GetItemCount() const { return int(SendMessage(HDM_GETITEMCOUNT)); }
  BOOL GetItem(int index, HDITEMA* item) const {
    return BOOL(SendMessage(HDM_GETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(int index, HDITEMA* item) {
    return BOOL(SendMessage(HDM_SETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL GetItemRect(int index, LPRECT r) const {
    return BOOL(SendMessage(HDM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(r)));
  }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;
};

class ZARV_CLASS_EXPORT CListCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEW, "", style, rect, parent, id);
  }
  int InsertColumn(int index, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int = -1) {
    LVCOLUMNA col;
    // Text and alignment are sent in any case, the width just when it is 0 or more. With the
    // default of -1 the field is not flagged, so the control uses its own width.
    col.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0u);
    col.pszText = const_cast<LPSTR>(heading);
    col.fmt = format;
    col.cx = width;
    return int(SendMessage(LVM_INSERTCOLUMN, WPARAM(index), reinterpret_cast<LPARAM>(&col)));
  }
  BOOL DeleteColumn(int index) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(index))); }
  int GetColumnWidth(int index) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(index))); }
  // The width is packed into the low 16 bits, so -1, which asks for a width fitted to the content,
  // travels as 0xFFFF.
  BOOL SetColumnWidth(int index, int width) {
    return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(index), MAKELPARAM(width, 0)));
  }
  int InsertItem(const LVITEMA* item) { return int(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item))); }
  // Fills in the text alone and leaves the rest to the structure overload. The result is the row's
  // real index, which can differ from the requested one in a sorted list; use it for SetItemText
  // and SetItemData.
  int InsertItem(int index, LPCSTR text) {
    LVITEMA item;
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
  }
  BOOL SetItem(const LVITEMA* item) { return BOOL(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL GetItem(LVITEMA* item) const { return BOOL(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
  // The row goes in the first parameter and the column in the structure. No mask is needed, since
  // this message concerns nothing but text. Column 0 is the item's own text, set at insertion.
  BOOL SetItemText(int index, int sub, LPCSTR text) {
    LVITEMA item;
    item.iSubItem = sub;
    item.pszText = const_cast<LPSTR>(text);
    return BOOL(SendMessage(LVM_SETITEMTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
  }
  CString GetItemText(int index, int sub) const;
  // Just LVIF_PARAM is flagged, so text, picture and state stay as they are. SortItems passes this
  // value to its compare function.
  BOOL SetItemData(int index, DWORD_PTR data) {
    LVITEMA item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = LPARAM(data);
    return SetItem(&item);
  }
  // A failed request gives 0, the same as an item whose data is 0; store nonzero values if the
  // difference matters.
  DWORD_PTR GetItemData(int index) const {
    LVITEMA item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    return GetItem(&item) ? DWORD_PTR(item.lParam) : 0;
  }
  // mask names the bits to change and state their new values; bits outside the mask keep theirs.
  // To deselect a row, pass state 0 with mask LVIS_SELECTED.
  BOOL SetItemState(int index, UINT state, UINT mask) {
    LVITEMA item;
    item.state = state;
    item.stateMask = mask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
  }
  UINT GetItemState(int index, UINT mask) const {
    return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask)));
  }
  BOOL GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) > 0; }
  // The check box is one of two state pictures, whose number sits in bits 12 to 15: picture 2,
  // checked, is 0x2000 and picture 1, unchecked, is 0x1000. The mask keeps selection and focus
  // untouched.
  BOOL SetCheck(int index, BOOL check = TRUE) {
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  BOOL DeleteItem(int index) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(index))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
  int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
  // The search begins after the given row, so start with -1 and pass each result back in until -1
  // returns. With LVNI_SELECTED this walks the selected rows.
  int GetNextItem(int after, int flags) const {
    return int(SendMessage(LVM_GETNEXTITEM, WPARAM(after), LPARAM(flags)));
  }
  UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // The mask parameter is 0, which by the control's convention replaces the whole set. To add one
  // style, combine it with GetExtendedStyle first. The earlier set is returned.
  DWORD SetExtendedStyle(DWORD style) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style))); }
  DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  BOOL SetBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(c))); }
  BOOL SetTextColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(c))); }
  BOOL SetTextBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(c))); }
  BOOL Scroll(CSize size) { return BOOL(SendMessage(LVM_SCROLL, WPARAM(size.cx), LPARAM(size.cy))); }
  int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
  BOOL EnsureVisible(int index, BOOL) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(index))); }
  BOOL GetItemRect(int index, LPRECT r, UINT code) const {
    // The rectangle is input as well as output: before the call its left field carries the code
    // for the wanted part, such as the whole row or the label, and the answer overwrites it.
    r->left = LONG(code);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(r)));
  }
  BOOL GetSubItemRect(int index, int sub, int code, RECT& r) const {
    // As in GetItemRect, the rectangle first carries the question: the column in top and the part
    // in left. Both have to be set anew for each call.
    r.top = sub;
    r.left = code;
    return BOOL(SendMessage(LVM_GETSUBITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)));
  }
  // Set the point in info first, in client coordinates. The index is returned, -1 for none, and
  // info also receives which part of the row was hit.
  int HitTest(LVHITTESTINFO* info) const { return int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  int SubItemHitTest(LVHITTESTINFO* info) {
    return int(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
  }
  // The header's own object when it has one (a subclassed header), else a wrapper.
  CHeaderCtrl* GetHeaderCtrl() const;
  // header_wrapper_ is destroyed after this body, and CWnd's destructor destroys a window that
  // still exists. Clearing the handle first keeps it from destroying the header, which belongs to
  // the list control's window and not to the wrapper.
  ~CListCtrl() override { header_wrapper_.m_hWnd = nullptr; }
  // which selects the slot: large icons, small icons or state pictures. The earlier list is
  // returned.
  HIMAGELIST SetImageList(HIMAGELIST list, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, WPARAM(which), reinterpret_cast<LPARAM>(list)));
  }
  // The compare function receives the data values of two items, not their indexes, and data as its
  // third argument. Give the items distinct data before sorting, and do not rely on row indexes
  // kept from before.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return BOOL(SendMessage(LVM_SORTITEMS, WPARAM(data), reinterpret_cast<LPARAM>(compare)));
  }
  // The range includes last. The rows are just marked, so the drawing follows with the next
  // painting.
  BOOL RedrawItems(int first, int last) { return BOOL(SendMessage(LVM_REDRAWITEMS, WPARAM(first), LPARAM(last))); }

private:
  // Mutable because the const GetHeaderCtrl has to put the header's handle into it. One wrapper
  // per list serves repeated calls, so the pointer is good while the list object lives.
  mutable CHeaderCtrl header_wrapper_;
};

// ---- views ------------------------------------------------------------------------------------
#define MM_TEXT 1
// Handled by HandleInitialUpdate below, which lets a frame start a view by message without knowing
// its class.
#define WM_INITIALUPDATE 0x0364
// A child window that paints through OnDraw; it deletes itself once its
// window is gone, as MFC's views do (make views with new).
class ZARV_CLASS_EXPORT CView : public CWnd {
public:
  BOOL Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;
  // Called with a DC that is ready to use, so an override draws the content and neither creates
  // nor releases the DC.
  virtual void OnDraw(CDC* dc) = 0;
  // Called once the view can show its content; by default it just marks the view for painting. An
  // override that sets up data or scroll sizes should call this version too.
  virtual void OnInitialUpdate() { Invalidate(); }
  // Does nothing for a plain view. CScrollView overrides it to shift the origin, so code that
  // draws to its own DC has to call it before OnDraw to get the same coordinates.
  virtual void OnPrepareDC(CDC*) {}

protected:
  // The object is gone when this returns, so an override must call it as its last step, and
  // pointers to the view have to be dropped once its window is destroyed.
  void PostNcDestroy() override { delete this; }
  void OnPaint();
  // Gives OnInitialUpdate the signature that ON_MESSAGE needs. Because OnInitialUpdate is virtual,
  // a derived view overrides that and needs no map entry.
  LRESULT HandleInitialUpdate(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// A view whose content is larger than its window: the scroll bars move the
// content, and OnDraw draws in content coordinates (the DC's origin follows).
class ZARV_CLASS_EXPORT CScrollView : public CView {
public:
  // The default for page and line: it tells SetScrollSizes that the caller gave no steps of its
  // own. Pass explicit sizes for content with rows of a fixed height.
  static const SIZE sizeDefault;
  void SetScrollSizes(int map_mode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
  CPoint GetScrollPosition() const;
  void ScrollToPosition(POINT position);
  CSize GetTotalSize() const { return total_; }
  // A derived view that overrides this has to call it, or its content stays in place while the
  // scroll bars move.
  void OnPrepareDC(CDC* dc) override;
  // One scroll request: code's low byte the horizontal SB_* code, its high
  // byte the vertical one (0xFF: none); with do_scroll FALSE only asks.
  virtual BOOL OnScroll(UINT code, UINT pos, BOOL do_scroll = TRUE);
  virtual BOOL OnScrollBy(CSize by, BOOL do_scroll = TRUE);

protected:
  // Puts the code into the low byte and 0xFF, none, into the high one: code 1 becomes 0xFF01.
  // OnVScroll does the reverse and turns 1 into 0x01FF, so one OnScroll serves both directions.
  void OnHScroll(UINT code, UINT pos, CScrollBar*) { OnScroll(MAKEWORD(BYTE(code), 0xFF), pos); }
  void OnVScroll(UINT code, UINT pos, CScrollBar*) { OnScroll(MAKEWORD(0xFF, BYTE(code)), pos); }
  // A new window size changes how much of the content is visible, so the bars' ranges have to be
  // worked out again.
  void OnSize(UINT, int, int) { update_bars(); }
  BOOL OnMouseWheel(UINT, short delta, CPoint);
  void update_bars();
  // Child windows have positions of their own that do not follow the DC's origin, so scrolling has
  // to move them by the same distance as the drawn content.
  void move_children_by(int dx, int dy);
  DECLARE_MESSAGE_MAP()

  CSize total_{0, 0}, page_{0, 0}, line_{0, 0};
};

// ---- menus and image lists -----------------------------------------------------------------
class ZARV_CLASS_EXPORT CMenu : public CObject {
public:
  // Owned by this object: the destructor destroys the menu. Detach it first when something else
  // takes it over.
  HMENU m_hMenu = nullptr;
  ~CMenu() override { DestroyMenu(); }
  operator HMENU() const { return m_hMenu; }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL LoadMenu(UINT id) { return Attach(::LoadMenuA(nullptr, MAKEINTRESOURCEA(id))); }
  BOOL Attach(HMENU menu) {
    // Null is refused before the present menu is destroyed, so a failed CreatePopupMenu or
    // LoadMenu returns FALSE and leaves the object with the menu it had.
    if (menu == nullptr) return FALSE;
    DestroyMenu();
    m_hMenu = menu;
    return TRUE;
  }
  // Hands over the handle and leaves the object empty, so the destructor does nothing. Needed
  // after a popup was added to another menu or a menu was set on a window: by Win32's rule the new
  // owner destroys it.
  HMENU Detach() { return std::exchange(m_hMenu, nullptr); }
  BOOL DestroyMenu() {
    if (m_hMenu == nullptr) return FALSE;
    // The field is cleared before the call, so a second DestroyMenu, or the destructor, finds null
    // and the menu is not destroyed twice.
    return ::DestroyMenu(std::exchange(m_hMenu, nullptr));
  }
  // id has pointer width because with MF_POPUP it carries the submenu's handle in place of a
  // command number.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
    return ::AppendMenuA(m_hMenu, flags, id, text);
  }
  // flags decide how position is read: as an index with MF_BYPOSITION, otherwise as the command id
  // of the item before which the new one goes.
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
    return ::InsertMenuA(m_hMenu, position, flags, id, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
    return ::ModifyMenuA(m_hMenu, position, flags, id, text);
  }
  // In Win32 this takes out the item but leaves its submenu alive for further use, whereas
  // DeleteMenu also destroys the submenu.
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  // item is an id or an index depending on flags, which also carry the new state. The earlier
  // state is returned; EnableMenuItem's -1 for a missing item becomes 0xFFFFFFFF through the cast.
  UINT CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
  UINT EnableMenuItem(UINT item, UINT flags) { return UINT(::EnableMenuItem(m_hMenu, item, flags)); }
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  // Either bitmap may be null. The menu just stores the handles, so the CBitmap objects have to
  // live as long as the menu uses them.
  BOOL SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
    return ::SetMenuItemBitmaps(m_hMenu, position, flags, unchecked == nullptr ? nullptr : unchecked->m_hObject,
                                checked == nullptr ? nullptr : checked->m_hObject);
  }
  // x and y are screen coordinates, so convert a client position first. Unless flags ask for the
  // choice as the return value, it arrives at the owner as WM_COMMAND.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT = nullptr) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner == nullptr ? nullptr : owner->m_hWnd, nullptr);
  }
  // A wrapper of a menu that no object owns (a submenu, the system menu).
  static CMenu* FromHandle(HMENU menu);
};

class ZARV_CLASS_EXPORT CImageList : public CObject {
public:
  HIMAGELIST m_hImageList = nullptr;
  ~CImageList() override { DeleteImageList(); }
  operator HIMAGELIST() const { return m_hImageList; }
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
    // The old list goes first, so after a failed creation the object is empty. This differs from
    // CMenu::Attach, which keeps the old menu.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
  }
  BOOL DeleteImageList() {
    if (m_hImageList == nullptr) return FALSE;
    // The field is cleared before the destruction, so that the destructor or a repeated call does
    // not destroy the list twice.
    return ImageList_Destroy(std::exchange(m_hImageList, nullptr));
  }
  // images is dereferenced and must not be null; mask may be. A bitmap wider than one cell adds
  // several pictures: 64 pixels with 16-pixel cells add four. The index of the first is returned,
  // -1 on failure.
  int Add(CBitmap* images, CBitmap* mask) {
    return ImageList_Add(m_hImageList, *images, mask == nullptr ? nullptr : static_cast<HBITMAP>(*mask));
  }
  // Pixels of the key colour become transparent, which replaces a separate mask bitmap. Pick a
  // colour that the pictures do not use.
  int Add(CBitmap* images, COLORREF key) { return ImageList_AddMasked(m_hImageList, *images, key); }
  int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL Draw(CDC* dc, int index, POINT at, UINT style) {
    return ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
  }
  // Makes a new icon from the picture; it is the caller's to destroy and stays good after the list
  // is gone.
  HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, 0); }
};

// ---- files -----------------------------------------------------------------------------------
// CFileFind over FindFirstFileA: FindFile, then FindNextFile until it returns FALSE
// (the last match is still readable after that).
class ZARV_CLASS_EXPORT CFileFind : public CObject {
public:
  ~CFileFind() override { Close(); }
  // Starts a search; its result says whether there is a match. In MFC's pattern FindNextFile is
  // called once before the first entry is read, and its FALSE ends the loop after that last entry
  // was used.
  BOOL FindFile(LPCSTR pattern = nullptr);
  BOOL FindNextFile();
  void Close();
  CString GetFileName() const { return CString(current_.cFileName); }
  CString GetFilePath() const;
  CString GetRoot() const { return CString(root_); }
  // Joins the two halves of the size. The high half is widened before the shift, since shifting a
  // 32-bit value by 32 is undefined: high 1 and low 2 give 4294967298.
  ULONGLONG GetLength() const { return (ULONGLONG(current_.nFileSizeHigh) << 32) | current_.nFileSizeLow; }
  BOOL IsDirectory() const { return (current_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // The entries . and .. are directories too, so a walk into subdirectories has to test for them
  // or it does not end.
  BOOL IsDots() const;

private:
  HANDLE find_ = nullptr;
  // next_ is read one step ahead of current_, and has_next_ tells whether it holds a match. This
  // is how FindNextFile can announce the end while the last match is still readable.
  WIN32_FIND_DATAA current_, next_;
  bool has_next_ = false;
  std::string root_;
};

// ---- the application --------------------------------------------------------------------
class ZARV_CLASS_EXPORT CWinApp : public CObject {
public:
  // A program defines one global object of its derived class, which AfxGetApp then returns. It is
  // constructed before main, so work that needs the application running belongs in InitInstance.
  explicit CWinApp(LPCSTR app_name = nullptr);
  ~CWinApp() override;
  // TRUE leads on to Run. A program that does its whole work in a modal dialog calls DoModal here
  // and returns FALSE, which skips the message loop.
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  virtual int Run();  // the message loop when InitInstance returned TRUE
  // Empty, so that programs written for MFC can keep the call; there is nothing to switch on. The
  // same goes for AfxEnableControlContainer.
  void Enable3dControls() {}
  void AfxEnableControlContainer() {}

  CWnd* m_pMainWnd = nullptr;
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_lpCmdLine = "";
  HINSTANCE m_hInstance = nullptr;

private:
  // These strings have the object's lifetime and can back the public LPCSTR fields, which are bare
  // pointers and own nothing.
  std::string app_name_;
  std::string command_line_;
  // The program's main has the arguments and is not a member, so it needs access to the private
  // fields.
  friend int platform_run_app(int argc, char** argv);
};
CWinApp* AfxGetApp();
// The programs' main: makes the QApplication, runs the application object's
// InitInstance (and Run when it returns TRUE), then ExitInstance.
int platform_run_app(int argc, char** argv);
// The free form of the empty call. Inside a CWinApp method the member of the same name is found
// first; this one serves code outside the class. It is inline because the header is included in
// several source files.
inline void AfxEnableControlContainer() {}
