// The status bar (msctls_statusbar32): parts with texts along the bottom
// of its parent, SB_SETPARTS and SB_SETTEXT.
#include "control_support.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace ui_detail {
namespace {

// Edges and texts run in parallel, one entry per part, and must keep the same length: painting
// walks the edges and indexes the texts with the same number. There is at least one part from the
// start.
struct status_state {
  std::vector<int> edges{-1};  // right edge of each part; -1 = to the end
  std::vector<std::string> texts{""};
  int height = 20;
  COLORREF back = CLR_DEFAULT;  // SB_SETBKCOLOR; CLR_DEFAULT: the button face
};

control_states<status_state> states;

// Each part begins where the one before it ends. With edges 100, 200, -1 in a client area 300
// wide, part 1 spans 100 to 198 and part 2 spans 200 to 298; the 2 pixels taken off leave a gap
// between parts. An edge left of its predecessor is held to it, so the part comes out empty.
RECT part_rect(HWND h, const status_state& s, int i) {
  RECT c;
  GetClientRect(h, &c);
  int left = i == 0 ? 0 : s.edges[i - 1];
  int right = s.edges[i] < 0 ? c.right : s.edges[i];
  return RECT{left, 2, std::max(left, right) - 2, c.bottom};
}

// Along the parent's bottom, its whole width.
void fit_to_parent(HWND h) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  RECT pc;
  GetClientRect(parent, &pc);
  int height = states.of(h)->height;
  MoveWindow(h, 0, pc.bottom - height, pc.right, height, TRUE);
}

}  // namespace

LRESULT CALLBACK statusbar_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE: fit_to_parent(h); return 0;
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_SIZE:
      // MoveWindow in fit_to_parent sends WM_SIZE again. The comparison of widths ends that: once
      // the bar is as wide as the parent's client area, the nested message does nothing.
      if (auto s = states.of(h); s != nullptr) {
        RECT r;
        GetWindowRect(h, &r);
        RECT pc;
        HWND parent = GetParent(h);
        if (parent != nullptr && GetClientRect(parent, &pc) && r.right - r.left != pc.right) fit_to_parent(h);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT c;
      HDC dc = begin_face_paint(h, ps, c);
      auto s = states.of(h);
      // begin_face_paint has already filled the button face, so a colour is laid over it only when
      // one was set.
      if (s->back != CLR_DEFAULT) {
        HBRUSH back = CreateSolidBrush(s->back);
        FillRect(dc, &c, back);
        DeleteObject(reinterpret_cast<HGDIOBJ>(back));
      }
      for (int i = 0; i < static_cast<int>(s->edges.size()); ++i) {
        RECT r = part_rect(h, *s, i);
        RECT edge = r;
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
        RECT text = r;
        // Keeps the text 3 pixels clear of the sunken edge on either side.
        InflateRect(&text, -3, 0);
        DrawTextA(dc, s->texts[i].c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case SB_SETPARTS: {
      auto s = states.of(h);
      // Held to 1 at least, because WM_SETTEXT writes part 0 without a check, and to 256 at most,
      // because the text messages address a part with one byte.
      int n = std::clamp(static_cast<int>(w), 1, 256);
      if (l == 0) return FALSE;
      const int* edges = reinterpret_cast<const int*>(l);
      s->edges.assign(edges, edges + n);
      // Parts that remain keep their texts and new ones start empty.
      s->texts.resize(static_cast<std::size_t>(n));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto s = states.of(h);
      int n = static_cast<int>(s->edges.size());
      // Copies no more than the caller has room for but returns the full count: with 3 parts and w
      // = 2, two edges are written and 3 comes back.
      if (l != 0)
        for (int i = 0; i < std::min(n, static_cast<int>(w)); ++i) reinterpret_cast<int*>(l)[i] = s->edges[i];
      return n;
    }
    case SB_SETTEXTA: {
      auto s = states.of(h);
      // The low byte is the part number; the higher bits of w are ignored.
      int part = static_cast<int>(w & 0xFF);
      if (part >= static_cast<int>(s->texts.size())) return FALSE;
      s->texts[part] = l == 0 ? "" : reinterpret_cast<const char*>(l);
      RECT r = part_rect(h, *s, part);
      InvalidateRect(h, &r, TRUE);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      auto s = states.of(h);
      int part = static_cast<int>(w & 0xFF);
      if (part >= static_cast<int>(s->texts.size())) return 0;
      const std::string& t = s->texts[part];
      // A null buffer turns SB_GETTEXTA into a query for the length.
      if (msg == SB_GETTEXTA && l != 0) std::memcpy(reinterpret_cast<char*>(l), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case SB_GETRECT: {
      auto s = states.of(h);
      int part = static_cast<int>(w);
      if (l == 0 || part < 0 || part >= static_cast<int>(s->edges.size())) return FALSE;
      *reinterpret_cast<RECT*>(l) = part_rect(h, *s, part);
      return TRUE;
    }
    case SB_SETBKCOLOR: {
      auto s = states.of(h);
      const COLORREF old = std::exchange(s->back, static_cast<COLORREF>(l));
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case SB_SETMINHEIGHT:
      // Stored before the fit, which reads the height from the state.
      states.of(h)->height = std::max(static_cast<int>(w), 10);
      fit_to_parent(h);
      return 0;
    case WM_SETTEXT: {
      DefWindowProcA(h, msg, w, l);
      auto s = states.of(h);
      // The window text doubles as the text of the first part.
      s->texts[0] = l == 0 ? "" : reinterpret_cast<const char*>(l);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
