// CView and CScrollView.
#include "platform/afxwin.h"

#include <algorithm>

// Paints views and scrolls content larger than its window. The scroll position lives in the
// window's scroll bars, not in a member, so painting, scrolling and bar updates all read it from
// there. Bar and wheel input becomes a distance in OnScroll, and OnScrollBy limits it, stores the
// new position, shifts the child windows and invalidates. The next paint moves the DC origin by
// that position before OnDraw runs, so drawing code can work in content coordinates.
BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, HandleInitialUpdate)
END_MESSAGE_MAP()

BOOL CView::Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   void* context) {
  return CWnd::Create(class_name, text, style, rect, parent, id, context);
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // Must come before OnDraw, since a scrolling view sets its origin offset here.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

const SIZE CScrollView::sizeDefault{0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int, SIZE total, const SIZE& page, const SIZE& line) {
  total_ = CSize(std::max<LONG>(total.cx, 0), std::max<LONG>(total.cy, 0));
  page_ = page;
  line_ = line;
  // Without a window the sizes are just stored, and there are no bars to update yet.
  if (m_hWnd != nullptr) update_bars();
}

void CScrollView::update_bars() {
  if (m_hWnd == nullptr) return;
  // Taken before the ranges change, as SetScrollInfo may pull the position back and the children
  // must move by the difference.
  const CPoint before = GetScrollPosition();
  // Twice: one bar taking room may make the other necessary.
  for (int pass = 0; pass < 2; ++pass) {
    RECT c;
    GetClientRect(&c);
    for (int bar : {SB_HORZ, SB_VERT}) {
      // As MFC's view shows a bar its content needs: a view made without
      // the scroll styles gets the bar once its content outgrows it.
      const DWORD style = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
      const LONG extent = bar == SB_HORZ ? c.right : c.bottom;
      if ((bar == SB_HORZ ? total_.cx : total_.cy) > extent && (GetStyle() & style) == 0) ModifyStyle(0, style);
      SCROLLINFO info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      info.nMin = 0;
      // The range is inclusive: content 500 in a client of 200 gives nMax 499 and page 200, so the
      // furthest position is 300, the same limit OnScrollBy uses.
      info.nMax = (bar == SB_HORZ ? total_.cx : total_.cy) - 1;
      info.nPage = static_cast<UINT>(bar == SB_HORZ ? c.right : c.bottom);
      info.nPos = ::GetScrollPos(m_hWnd, bar);
      ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
    }
  }
  // A smaller area may have taken the position back: the placed windows follow.
  const CPoint after = GetScrollPosition();
  move_children_by(before.x - after.x, before.y - after.y);
  Invalidate();
}

CPoint CScrollView::GetScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::ScrollToPosition(POINT position) {
  CPoint now = GetScrollPosition();
  OnScrollBy(CSize(position.x - now.x, position.y - now.y), TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc) {
  CPoint p = GetScrollPosition();
  // With position 50 the origin is -50, so content coordinate 50 lands on the client's edge.
  dc->SetViewportOrg(-p.x, -p.y);
}

BOOL CScrollView::OnScroll(UINT code, UINT pos, BOOL do_scroll) {
  RECT c;
  GetClientRect(&c);
  auto step = [&](int sb, int bar, int page, int line, int size) {
    int now = ::GetScrollPos(m_hWnd, bar);
    // Without a set size, a page is nine tenths of the client and a line one tenth, at least 1.
    // Division comes first: 205 gives 20 * 9 = 180.
    int p = page > 0 ? page : size / 10 * 9, l = line > 0 ? line : std::max(size / 10, 1);
    switch (sb) {
      case SB_TOP: return -now;
      // Just a distance beyond any normal content; OnScrollBy cuts it to the real end.
      case SB_BOTTOM: return 1 << 28;
      case SB_LINEUP: return -l;
      case SB_LINEDOWN: return l;
      case SB_PAGEUP: return -p;
      case SB_PAGEDOWN: return p;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: return static_cast<int>(pos) - now;
      default: return 0;
    }
  };
  // The low byte of code drives the horizontal bar and the high byte the vertical one; 0xFF leaves
  // that axis still.
  int dx = LOBYTE(code) == 0xFF ? 0 : step(LOBYTE(code), SB_HORZ, page_.cx, line_.cx, c.right);
  int dy = HIBYTE(code) == 0xFF ? 0 : step(HIBYTE(code), SB_VERT, page_.cy, line_.cy, c.bottom);
  return OnScrollBy(CSize(dx, dy), do_scroll);
}

BOOL CScrollView::OnScrollBy(CSize by, BOOL do_scroll) {
  CPoint from = GetScrollPosition();
  RECT c;
  GetClientRect(&c);
  // With content 500, client 200 and position 250, a step of 100 stops at 300. Content smaller
  // than the client has limit 0.
  int x = std::clamp<int>(from.x + by.cx, 0, std::max<int>(0, total_.cx - c.right));
  int y = std::clamp<int>(from.y + by.cy, 0, std::max<int>(0, total_.cy - c.bottom));
  if (x == from.x && y == from.y) return FALSE;
  // With do_scroll false the call only tells whether a move is possible.
  if (!do_scroll) return TRUE;
  ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
  move_children_by(from.x - x, from.y - y);
  Invalidate();
  return TRUE;
}

// The windows placed on the view move with its contents, as ScrollWindow moves them.
void CScrollView::move_children_by(int dx, int dy) {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(c, &r);
    // GetWindowRect gives screen coordinates, but a child is placed in its parent's client
    // coordinates.
    POINT at{r.left, r.top};
    ::ScreenToClient(m_hWnd, &at);
    ::SetWindowPos(c, nullptr, at.x + dx, at.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  // Only the sign of delta counts, so a message moves one line whatever its size.
  return OnScroll(MAKEWORD(0xFF, delta > 0 ? SB_LINEUP : SB_LINEDOWN), 0);
}
