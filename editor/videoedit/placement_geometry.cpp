/*
 * Does the arithmetic behind placing an effect rectangle with the mouse or the preset menu. A drag
 * starts with place_hit_test, whose handle code then steers the other steps: place_band_follow
 * moves a band in client coordinates, place_band_report turns one of its corners back into frame
 * coordinates, and place_release changes the rectangle itself. The rectangle stays unchanged while
 * the band moves, so the edges that are not dragged can be read from it. Whatever changes x, y, w
 * or h must end with the corners in step, because hit testing and the band read only those.
 */
#include "videoedit/placement_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

void placement_rect::sync_corners() {
  tl = {x, y};
  br = {x + w, y + h};
}

void placement_rect::set(int nx, int ny, int nw, int nh) {
  x = nx;
  y = ny;
  w = nw;
  h = nh;
  sync_corners();
}

namespace {

// The grip is five pixels wide: a line at 100 catches 98 to 102.
bool near_line(int p, int line) { return p >= line - 2 && p <= line + 2; }

// Both ends are excluded, and they may come in either order.
bool between(int p, int a, int b) { return (a < p && p < b) || (b < p && p < a); }

}  // namespace

// For corners (10, 20) and (110, 70), the point (11, 69) is near the left and bottom lines and
// gives the bottom left handle. The left line is tested first, so it wins over the right one in a
// rectangle only a few pixels wide. A point near the left line but above or below the rectangle
// fails the later rules too, as they require !nx1, and gives DRAG_HANDLE_NONE.
int place_hit_test(const placement_rect& r, int px, int py) {
  const int x1 = r.tl.x, y1 = r.tl.y, x2 = r.br.x, y2 = r.br.y;
  const bool nx1 = near_line(px, x1), ny1 = near_line(py, y1);
  const bool nx2 = near_line(px, x2), ny2 = near_line(py, y2);
  const bool in_x = between(px, x1, x2), in_y = between(py, y1, y2);
  if (nx1) {
    if (ny1) return DRAG_HANDLE_TOP_LEFT;
    if (ny2) return DRAG_HANDLE_BOTTOM_LEFT;
    if (in_y) return DRAG_HANDLE_LEFT;
  }
  if (!nx1 && ny1) {
    if (nx2) return DRAG_HANDLE_TOP_RIGHT;
    if (in_x) return DRAG_HANDLE_TOP;
  }
  if (!nx1 && !ny1 && nx2) {
    if (ny2) return DRAG_HANDLE_BOTTOM_RIGHT;
    if (in_y) return DRAG_HANDLE_RIGHT;
  }
  if (!nx1 && !ny1 && !nx2 && ny2 && in_x) return DRAG_HANDLE_BOTTOM;
  if (!nx1 && !ny1 && !nx2 && !ny2 && in_x && in_y) return DRAG_HANDLE_MOVE;
  return DRAG_HANDLE_NONE;
}

// Edge and single-corner drags write only one of the band's points, so the caller must have set
// both before the drag begins.
void place_band_follow(place_band& band, const placement_rect& r, int handle, int cx, int cy, int grab_dx, int grab_dy,
                       place_point scroll) {
  const int x1 = r.tl.x - scroll.x, y1 = r.tl.y - scroll.y;
  const int x2 = r.br.x - scroll.x, y2 = r.br.y - scroll.y;
  switch (handle) {
    case DRAG_HANDLE_LEFT: band.first = {cx, y1}; break;
    case DRAG_HANDLE_TOP: band.first = {x1, cy}; break;
    case DRAG_HANDLE_RIGHT: band.second = {cx, y2}; break;
    case DRAG_HANDLE_BOTTOM: band.second = {x2, cy}; break;
    case DRAG_HANDLE_TOP_LEFT: band.first = {cx, cy}; break;
    case DRAG_HANDLE_BOTTOM_LEFT:
      band.first = {cx, y1};
      band.second = {x2, cy};
      break;
    case DRAG_HANDLE_TOP_RIGHT:
      band.first = {x1, cy};
      band.second = {cx, y2};
      break;
    case DRAG_HANDLE_BOTTOM_RIGHT: band.second = {cx, cy}; break;
    case DRAG_HANDLE_MOVE:
      // The grab offset is the pointer's distance from the top left corner, which keeps the
      // rectangle from jumping to the pointer: grabbed 5 pixels in, a pointer at 50 puts the
      // corner at 45.
      band.first = {cx - grab_dx, cy - grab_dy};
      band.second = {band.first.x + r.w, band.first.y + r.h};
      break;
    default: break;
  }
}

place_point place_band_report(const place_band& band, int handle, place_point scroll) {
  // The left, top, top left and move handles report the first point. With points (10, 20) and
  // (110, 70) and a vertical scroll of 30, the bottom left handle reports (10, 100).
  place_point p = band.first;
  switch (handle) {
    case DRAG_HANDLE_RIGHT:
    case DRAG_HANDLE_BOTTOM:
    case DRAG_HANDLE_BOTTOM_RIGHT: p = band.second; break;
    case DRAG_HANDLE_BOTTOM_LEFT: p = {band.first.x, band.second.y}; break;
    case DRAG_HANDLE_TOP_RIGHT: p = {band.second.x, band.first.y}; break;
    default: break;
  }
  return {p.x + scroll.x, p.y + scroll.y};
}

void place_release(placement_rect& r, int handle, int px, int py, int grab_dx, int grab_dy, int W, int H) {
  const auto take_left = [&] {
    // The size must change before the edge, since it needs the old x. With x = 10 and w = 100, a
    // release at 30 gives w = 80 and x = 30, so the right edge stays at 110.
    r.w += r.x - px;
    r.x = px;
  };
  const auto take_top = [&] {
    r.h += r.y - py;
    r.y = py;
  };
  switch (handle) {
    case DRAG_HANDLE_LEFT: take_left(); break;
    case DRAG_HANDLE_TOP: take_top(); break;
    case DRAG_HANDLE_RIGHT: r.w = std::min(px, W) - r.x; break;
    case DRAG_HANDLE_BOTTOM: r.h = std::min(py, H) - r.y; break;
    case DRAG_HANDLE_TOP_LEFT:
      take_left();
      take_top();
      break;
    case DRAG_HANDLE_BOTTOM_LEFT:
      py = std::min(py, H);
      take_left();
      r.h = py - r.y;
      break;
    case DRAG_HANDLE_TOP_RIGHT:
      px = std::min(px, W);
      take_top();
      r.w = px - r.x;
      break;
    case DRAG_HANDLE_BOTTOM_RIGHT:
      r.w = std::min(px, W) - r.x;
      r.h = std::min(py, H) - r.y;
      break;
    case DRAG_HANDLE_MOVE: {
      int nx = px - grab_dx, ny = py - grab_dy;
      if (nx + r.w >= W) nx = W - r.w;
      if (ny + r.h >= H) ny = H - r.h;
      // The lower limit comes last, so a rectangle larger than the frame ends at 0: a width of 700
      // in a frame of 640 first gives -60, then 0.
      r.x = std::max(nx, 0);
      r.y = std::max(ny, 0);
      break;
    }
    default: break;
  }
  r.sync_corners();
  // A handle dragged past the opposite edge leaves the corners crossed.
  if (r.tl.y > r.br.y) std::swap(r.tl.y, r.br.y);
  // The left handle of x = 10, w = 100 released at 130 gives w = -20 and corners at 130 and 110.
  // Swapping them and dropping the sign leaves x = 110, w = 20.
  r.y = r.tl.y;
  r.h = std::abs(r.h);
  if (r.tl.x > r.br.x) std::swap(r.tl.x, r.br.x);
  r.x = r.tl.x;
  r.w = std::abs(r.w);
}

namespace {

// Keeps the left edge unless the rectangle would reach the right edge of the
// frame; then it ends one pixel short of it.
int keep_inside(int pos, int size, int limit) { return pos + size >= limit ? limit - size - 1 : pos; }

}  // namespace

// An unknown command returns before the rectangle is touched, while PLACE_PRESET_NONE counts as
// handled and changes nothing.
bool place_preset(placement_rect& r, int command, int W, int H) {
  const auto width = [&](int w) {
    // The new size is set first because the position check depends on it. In a frame of 640, half
    // width at x = 400 would reach 720, so x becomes 319.
    r.w = w;
    r.x = keep_inside(r.x, r.w, W);
  };
  const auto height = [&](int h) {
    r.h = h;
    r.y = keep_inside(r.y, r.h, H);
  };
  const auto full_width = [&] {
    r.x = 0;
    r.w = W - 1;
  };
  const auto full_height = [&] {
    r.y = 0;
    r.h = H - 1;
  };
  switch (command) {
    case PLACE_PRESET_NONE: break;
    case PLACE_PRESET_QUARTER_W_QUARTER_H: width(W / 4), height(H / 4); break;
    case PLACE_PRESET_QUARTER_W_HALF_H: width(W / 4), height(H / 2); break;
    case PLACE_PRESET_QUARTER_W_FULL_H: width(W / 4), full_height(); break;
    case PLACE_PRESET_HALF_W_QUARTER_H: width(W / 2), height(H / 4); break;
    case PLACE_PRESET_HALF_W_HALF_H: width(W / 2), height(H / 2); break;
    case PLACE_PRESET_HALF_W_FULL_H: width(W / 2), full_height(); break;
    case PLACE_PRESET_FULL_W_QUARTER_H: full_width(), height(H / 4); break;
    case PLACE_PRESET_FULL_W_HALF_H: full_width(), height(H / 2); break;
    case PLACE_PRESET_FULL: full_width(), full_height(); break;
    case PLACE_PRESET_TOP_LEFT: r.x = 0, r.y = 0; break;
    case PLACE_PRESET_BOTTOM_LEFT: r.x = 0, r.y = H - r.h - 1; break;
    case PLACE_PRESET_TOP_RIGHT: r.x = W - r.w - 1, r.y = 0; break;
    case PLACE_PRESET_BOTTOM_RIGHT: r.x = W - r.w - 1, r.y = H - r.h - 1; break;
    // Centring changes one axis only: a width of 320 in 640 gives x = 159. An oversized rectangle
    // is held at 0.
    case PLACE_PRESET_CENTRE_H: r.x = std::max((W - r.w) / 2 - 1, 0); break;
    case PLACE_PRESET_CENTRE_V: r.y = std::max((H - r.h) / 2 - 1, 0); break;
    default: return false;
  }
  r.sync_corners();
  return true;
}

const char* place_handle_name(int handle) {
  switch (handle) {
    case DRAG_HANDLE_LEFT: return "左边位置修改";
    case DRAG_HANDLE_TOP: return "上边位置修改";
    case DRAG_HANDLE_RIGHT: return "右边位置修改";
    case DRAG_HANDLE_BOTTOM: return "下边位置修改";
    case DRAG_HANDLE_TOP_LEFT: return "左上角位置修改";
    case DRAG_HANDLE_BOTTOM_LEFT: return "左下角位置修改";
    case DRAG_HANDLE_TOP_RIGHT: return "右上角位置修改";
    case DRAG_HANDLE_BOTTOM_RIGHT: return "右下角位置修改";
    case DRAG_HANDLE_MOVE: return "区域拖动";
    default: return "坐标 ";
  }
}
