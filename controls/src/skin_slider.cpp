#include "controls/skin_slider.h"

#include "controls/skin_build.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

BEGIN_MESSAGE_MAP(Cskinslider, CSliderCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, on_custom_draw)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

void line(CDC* dc, COLORREF colour, std::initializer_list<POINT> points) {
  CPen pen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(*dc, pen.m_hObject);
  auto p = points.begin();
  dc->MoveTo(p->x, p->y);
  for (++p; p != points.end(); ++p) dc->LineTo(p->x, p->y);
  SelectObject(*dc, old);
}

// Runs `draw` with a one-pixel pen of `outline` and a brush of `fill`
// selected, and puts back what was selected before.
template <class Draw>
void with_pen_and_brush(CDC* dc, COLORREF outline, COLORREF fill, Draw draw) {
  CPen pen(PS_SOLID, 1, outline);
  CBrush brush(fill);
  HGDIOBJ old_pen = SelectObject(*dc, pen.m_hObject), old_brush = SelectObject(*dc, brush.m_hObject);
  draw();
  SelectObject(*dc, old_pen);
  SelectObject(*dc, old_brush);
}

// The box thumb of a slider with marks on both sides, either orientation:
// rounded, with a raised edge inside it whose corners are lit from the top
// left (t2 there, t4 at the bottom right, the fill at the other two).
void box_thumb(CDC* dc, const RECT& r, COLORREF t, COLORREF t1, COLORREF t2, COLORREF t3, COLORREF t4) {
  dc->RoundRect(&r, POINT{2, 2});
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  dc->Draw3dRect(&inner, t1, t3);
  dc->SetPixel(inner.left, inner.top, t2);
  dc->SetPixel(inner.right - 1, inner.top, t);
  dc->SetPixel(inner.left, inner.bottom - 1, t);
  dc->SetPixel(inner.right - 1, inner.bottom - 1, t4);
}

BITMAPINFO top_down(int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biBitCount = 32;
  return info;
}

}  // namespace

Cskinslider::Cskinslider()
    : thumb_colour_(GetSysColor(COLOR_BTNFACE)),
      channel_colour_(GetSysColor(COLOR_WINDOW)),
      selection_colour_(GetSysColor(COLOR_HIGHLIGHT)) {}

Cskinslider::~Cskinslider() { drop_cache(); }

void Cskinslider::drop_cache() {
  if (cache_dc_ != nullptr) {
    SelectObject(cache_dc_, cache_old_);
    DeleteDC(cache_dc_);
  }
  if (cache_bitmap_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(cache_bitmap_));
  cache_dc_ = nullptr;
  cache_bitmap_ = nullptr;
  cache_old_ = nullptr;
}

Cskinslider::shades Cskinslider::make_shades(COLORREF t) const {
  const COLORREF t1 = colour_lighten_keep(t, 51), t3 = colour_darken_keep(t, 51);
  return {t,
          t1,
          colour_lighten_keep(t1, 51),
          t3,
          colour_darken_keep(t3, 51),
          colour_midpoint(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)),
          colour_midpoint(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW)),
          GetSysColor(COLOR_BTNHIGHLIGHT)};
}

void Cskinslider::set_channel_colour(COLORREF colour) { channel_colour_ = colour; }

void Cskinslider::set_thumb_colour(COLORREF colour) {
  thumb_colour_ = colour;
  if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Cskinslider::set_selection_colour(COLORREF colour) {
  selection_colour_ = colour;
  if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL Cskinslider::OnEraseBkgnd(CDC*) { return 0; }

// The control's own erase in the dialog face colour, as dialogs answer it,
// so that the channel stage can put the parent's pixels in its place.
HBRUSH Cskinslider::CtlColor(CDC*, UINT) { return GetSysColorBrush(COLOR_BTNFACE); }

void Cskinslider::draw_background(CDC* dc) {
  RECT c;
  GetClientRect(&c);
  const int w = c.right, h = c.bottom;
  if (w <= 0 || h <= 0) return;
  HWND owner = ::GetParent(m_hWnd);
  RECT mine;
  GetWindowRect(&mine);
  POINT at{mine.left, mine.top};
  ::ScreenToClient(owner, &at);
  // A slider moved or sized lies on other pixels of its parent (the
  // equaliser page lays its bands out anew): they are taken again.
  if (cache_dc_ != nullptr &&
      (cache_at_.x != at.x || cache_at_.y != at.y || cache_size_.cx != w || cache_size_.cy != h))
    drop_cache();
  // The parent's pixels exist only once it is on the screen and painted: a
  // slider drawn while its dialog is still hidden (during the dialog's
  // initialisation) keeps its own image and takes the cache at the first
  // drawing after the dialog shows, which repaints its children.
  if (cache_dc_ == nullptr && !IsWindowVisible()) return;
  if (cache_dc_ == nullptr) {
    // The parent's pixels under the slider, taken once for its place.
    ::UpdateWindow(owner);
    cache_at_ = at;
    cache_size_ = SIZE{w, h};
    HDC parent_dc = ::GetDC(owner);
    cache_dc_ = CreateCompatibleDC(parent_dc);
    cache_bitmap_ = CreateCompatibleBitmap(parent_dc, w, h);
    cache_old_ = SelectObject(cache_dc_, reinterpret_cast<HGDIOBJ>(cache_bitmap_));
    BitBlt(cache_dc_, 0, 0, w, h, parent_dc, at.x, at.y, SRCCOPY);
    ::ReleaseDC(owner, parent_dc);
  }
  // Every pixel takes the parent's, except the tick marks (black) and the
  // highlights (pure white) of the control's current image: the ticks are
  // drawn before the channel stage and would be lost under the parent's pixels.
  HDC image_dc = CreateCompatibleDC(*dc);
  HBITMAP image = CreateCompatibleBitmap(*dc, w, h);
  HGDIOBJ old = SelectObject(image_dc, reinterpret_cast<HGDIOBJ>(image));
  BitBlt(image_dc, 0, 0, w, h, *dc, 0, 0, SRCCOPY);
  BITMAPINFO info = top_down(w, h);
  std::vector<DWORD> now(std::size_t(w) * h), parent(now.size());
  GetDIBits(image_dc, image, 0, UINT(h), now.data(), &info, DIB_RGB_COLORS);
  GetDIBits(cache_dc_, cache_bitmap_, 0, UINT(h), parent.data(), &info, DIB_RGB_COLORS);
  for (std::size_t i = 0; i < now.size(); ++i)
    if ((now[i] & 0xFFFFFF) != 0xFFFFFF && (now[i] & 0xFFFFFF) != 0x000000) now[i] = parent[i];
  SetDIBits(image_dc, image, 0, UINT(h), now.data(), &info, DIB_RGB_COLORS);
  BitBlt(*dc, 0, 0, w, h, image_dc, 0, 0, SRCCOPY);
  SelectObject(image_dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(image));
  DeleteDC(image_dc);
}

void Cskinslider::draw_channel(CDC* dc, RECT r) {
  const shades s = make_shades(thumb_colour_);
  const COLORREF channel = IsWindowEnabled() ? channel_colour_ : GetSysColor(COLOR_BTNFACE);
  RECT reported;
  GetChannelRect(&reported);
  const bool tall = (reported.right - reported.left) < (reported.bottom - reported.top);
  const RECT full = r;
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  if (lo != 0 || hi != 0) {
    r.top += 1;
    r.bottom -= 1;
  }
  if (!tall) {
    r.top += 1;
    r.bottom -= 1;
  } else {
    r.left += 1;
    r.right -= 1;
    r.bottom += 1;
  }
  dc->Draw3dRect(&r, channel, s.ms);
  if ((tall ? r.bottom - r.top : r.right - r.left) > 3) {
    with_pen_and_brush(dc, s.ms, channel, [&] { dc->RoundRect(&r, POINT{2, 2}); });
  }
  r.left -= 1;
  r.top -= 1;
  r.right += 1;
  line(dc, s.mf, {{r.left, r.bottom - 2}, {r.left, r.top + 2}, {r.left + 2, r.top}, {r.right - 2, r.top}});
  line(dc, s.h,
       {{r.left + 1, r.bottom - 1},
        {r.left + 2, r.bottom},
        {r.right - 2, r.bottom},
        {r.right - 2, r.bottom - 1},
        {r.right - 1, r.bottom - 1},
        {r.right - 1, r.top + 2},
        {r.right - 3, r.top}});
  const int start = int(SendMessage(TBM_GETSELSTART)), end = int(SendMessage(TBM_GETSELEND));
  if (start < end && hi > lo) {
    RECT sel = full;
    const int length = tall ? full.right - full.left : full.bottom - full.top;
    const int a = (start - lo) * length / (hi - lo), b = (end - lo) * length / (hi - lo);
    if (tall) {
      sel.left = full.left + a + 2;
      sel.right = full.left + b - 2;
      sel.top += 2;
      sel.bottom -= 1;
    } else {
      sel.top = full.top + a + 2;
      sel.bottom = full.top + b - 2;
      sel.left += 1;
      sel.right -= 1;
    }
    if (sel.left < sel.right && sel.top < sel.bottom) {
      dc->FillSolidRect(&sel, selection_colour_);
      if constexpr (SKIN_BUILD_IS_AUDIOFX) {
        // zarvaudiofx raises the selection: a frame, and the gradient of
        // the selection colour inside it.
        dc->Draw3dRect(&sel, s.h, s.ms);
        RECT inner = sel;
        InflateRect(&inner, -1, -1);
        if (inner.left < inner.right && inner.top < inner.bottom)
          skin_fill_gradient(*dc, selection_colour_, inner, tall ? 8 : 7);
      }
    }
  }
  if (notch_style == 0) {
    const int step = (r.bottom - r.top) / 7;
    for (int k = 1; k <= 6 && step > 0; ++k) line(dc, s.h, {{r.left, r.top + k * step}, {r.right, r.top + k * step}});
  } else if constexpr (SKIN_BUILD_IS_AUDIOFX) {
    // Marks at the quarters, doubled by a shadow where there is room.
    const int quarter = (r.right - r.left) / 4;
    for (int k = 1; k <= 3; ++k) {
      const int x = r.left + k * quarter;
      line(dc, s.h, {{x, r.top + 1}, {x, r.bottom - 1}});
      if (quarter >= 3) line(dc, s.ms, {{x + 1, r.top + 1}, {x + 1, r.bottom - 1}});
    }
  }
}

void Cskinslider::draw_grip(CDC* dc, const RECT& r, const shades& s, bool vertical_lines) {
  const int shortest = vertical_lines ? r.right - r.left : r.bottom - r.top;
  if (!IsWindowEnabled() || shortest <= 5) return;
  auto grip = [&](int offset, COLORREF c, bool head) {
    if (vertical_lines) {
      const int x = r.left + offset, y = (r.top + r.bottom) / 2 - 2;
      line(dc, c, {{x, y}, {x, y + 5}});
      if (head) dc->SetPixel(x, y, s.t2);
    } else {
      const int y = r.top + offset, x = (r.left + r.right) / 2 - 2;
      line(dc, c, {{x, y}, {x + 5, y}});
      if (head) dc->SetPixel(x, y, s.t2);
    }
  };
  grip(1, s.t1, true);
  grip(3, s.t1, true);
  grip(2, s.t4, false);
  grip(4, s.t4, false);
  if (shortest > 9) {
    grip(5, s.t1, true);
    grip(7, s.t1, true);
    grip(6, s.t4, false);
  }
}

// A horizontal slider's thumb: narrower than high, pointed up or down.
void Cskinslider::draw_thumb_tall(CDC* dc, const RECT& r, const shades& s) {
  const DWORD style = GetStyle();
  const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1, w = r.right - r.left, e = w / 2;
  with_pen_and_brush(dc, GetSysColor(COLOR_WINDOWFRAME), s.t, [&] {
    if ((style & TBS_BOTH) != 0) {
      box_thumb(dc, r, s.t, s.t1, s.t2, s.t3, s.t4);
    } else if ((style & TBS_TOP) != 0) {
      const POINT shape[5] = {{l, t + e}, {l + e, t}, {rr, t + e}, {rr, b}, {l, b}};
      dc->Polygon(shape, 5);
      if (w > 5) {
        line(dc, s.t1, {{l + 1, b - 1}, {l + 1, t + e}});
        line(dc, s.t2, {{l + 1, t + e}, {l + e, t + 1}});
        line(dc, s.t3, {{rr - 1, t + e}, {rr - 1, b}});
        line(dc, s.t4, {{l + 1, b - 1}, {rr, b - 1}});
      }
    } else {
      const POINT shape[5] = {{l, t}, {rr, t}, {rr, b - e}, {l + e, b}, {l, b - e}};
      dc->Polygon(shape, 5);
      if (w > 5) {
        line(dc, s.t1, {{l + 1, b - e}, {l + 1, t + 1}});
        line(dc, s.t2, {{l + 1, t + 1}, {rr, t + 1}});
        line(dc, s.t3, {{rr - 1, t + 1}, {rr - 1, b - e}});
        line(dc, s.t4, {{rr - 1, b - e}, {l + e, b - 1}});
      }
    }
  });
  draw_grip(dc, r, s, true);
}

// A vertical slider's thumb: wider than high, pointed left or right.
void Cskinslider::draw_thumb_wide(CDC* dc, const RECT& r, const shades& s) {
  const DWORD style = GetStyle();
  const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1, h = r.bottom - r.top, e = h / 2;
  with_pen_and_brush(dc, GetSysColor(COLOR_WINDOWFRAME), s.t, [&] {
    if ((style & TBS_BOTH) != 0) {
      box_thumb(dc, r, s.t, s.t1, s.t2, s.t3, s.t4);
    } else if ((style & TBS_LEFT) != 0) {
      const POINT shape[5] = {{l + e, t}, {rr, t}, {rr, b}, {l + e, b}, {l, t + e}};
      dc->Polygon(shape, 5);
      if (h > 5) {
        line(dc, s.t1, {{l + e, t + 1}, {rr, t + 1}});
        line(dc, s.t2, {{l + e, t + 1}, {l + 1, t + e}});
        line(dc, s.t3, {{rr - 1, t + 1}, {rr - 1, b}});
        line(dc, s.t4, {{l + e, b - 1}, {rr, b - 1}});
      }
    } else {
      const POINT shape[5] = {{l, t}, {rr - e, t}, {rr, t + e}, {rr - e, b}, {l, b}};
      dc->Polygon(shape, 5);
      if (h > 5) {
        line(dc, s.t1, {{l + 1, b - 1}, {l + 1, t + 1}});
        line(dc, s.t2, {{l + 1, t + 1}, {rr - e, t + 1}});
        line(dc, s.t3, {{l + 1, b - 1}, {rr - e, b - 1}});
        line(dc, s.t4, {{rr - e, b - 1}, {rr - 1, t + e}});
      }
    }
  });
  draw_grip(dc, r, s, false);
}

void Cskinslider::on_custom_draw(NMHDR* header, LRESULT* result) {
  auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(header);
  if (cd->dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (cd->dwDrawStage != CDDS_ITEMPREPAINT) {
    *result = CDRF_DODEFAULT;
    return;
  }
  CDC* dc = CDC::FromHandle(cd->hdc);
  switch (cd->dwItemSpec) {
    case TBCD_THUMB: {
      const int saved = dc->SaveDC();
      const COLORREF colour =
          (cd->uItemState & CDIS_SELECTED) != 0 ? colour_darken_keep(thumb_colour_, 51) : thumb_colour_;
      drawn_thumb_ = colour;
      const shades s = make_shades(colour);
      const RECT& r = cd->rc;
      if (r.right - r.left < r.bottom - r.top)
        draw_thumb_tall(dc, r, s);
      else
        draw_thumb_wide(dc, r, s);
      dc->RestoreDC(saved);
      *result = CDRF_SKIPDEFAULT;
      return;
    }
    case TBCD_CHANNEL: {
      const int saved = dc->SaveDC();
      draw_background(dc);
      draw_channel(dc, cd->rc);
      dc->RestoreDC(saved);
      *result = CDRF_SKIPDEFAULT;
      return;
    }
    default: *result = CDRF_DODEFAULT; return;
  }
}
