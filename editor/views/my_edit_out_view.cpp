/*
 * Draws the project's output as a timeline, either thumbnails along the frames or sound levels
 * along the blocks, over one coloured band per unit. set_data replaces the content and asks for a
 * repaint; OnDraw then works out the row height and picks the painter by display. paint_video also
 * records where each picture landed in hits, which OnMouseMove searches to show the frame under
 * the pointer. Clicks become unit picks for the main window, and WM_EDITCMD codes scroll the view
 * or mark the play position, for which OnDraw must have set row_height.
 */
#include "views/my_edit_out_view.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "effects/rgbimage_gdi.h"
#include "engine/playback_source.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/context_menu.h"
#include "views/my_scroll_view.h"

#include "picture/rgbimage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// COLORREF order is blue, green, red from the high byte, so 0x20FFFF is a yellow. Units take the
// colours in turn, the fifth starting over.
constexpr COLORREF UNIT_COLOURS[4] = {0x20FFFF, 0x20FF20, 0xE8FF20, 0x20C0FF};
constexpr int THUMB_W = 192, THUMB_H = 128;

void line(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  // GDI can't delete a pen that is still selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

// The raised bar of the range views, clipped to the visible columns.
void bevel_bar(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int visible_left, int visible_right) {
  if (right < visible_left || left > visible_right) return;
  draw_bevel_box(dc, colour, std::max(left, visible_left), top, std::min(right, visible_right), bottom);
}

}  // namespace

// Styles below 10 fill the band flat, and 7 lays a gradient over that; 21 and 22 draw only a
// gradient. Clipping to the visible columns first keeps the fills small on a long timeline.
void timeline_fill_band(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int style, int visible_left,
                        int visible_right) {
  if (right < visible_left || visible_right < left) return;
  left = std::max(left, visible_left);
  right = std::min(right, visible_right);
  const int h = bottom - top;
  auto fill = [&](int y0, int y1, COLORREF c) {
    RECT r{left, y0, right, y1};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  };
  if (style < 10) fill(top, bottom, colour);
  if (style == 21 || style == 22) {
    // Stripes of 1 to 3 pixels make the gradient. For h = 100 the stripes are 3 high: the first
    // has n = 247 and an amount of 5 in style 21 or 164 in style 22, the last has n = 0 and 170 or
    // 0. The two styles therefore run in opposite directions.
    const int b = std::clamp(h / 10, 1, 3);
    for (int i = b, from = 0; from < h; i = std::min(i + b, h)) {
      const int n = std::clamp(255 * (h - i) / std::max(h, 1), 0, 255);
      const int amount = style == 21 ? (510 - 2 * n) / 3 : 2 * n / 3;
      fill(top + from, top + i, static_cast<COLORREF>(img_color_darken(static_cast<std::int32_t>(colour), amount)));
      from = i;
      if (i == h) break;
    }
  } else if (style == 7 && h / 2 > 0) {
    // Here n measures the distance from the middle, so the amount peaks there. For h = 100 the
    // stripe ending at 3 gets 10, the one ending at 51 gets 166 and the last gets 0. The test on h
    // / 2 above also guards the division.
    const int b = std::clamp(h / 20, 1, 3);
    for (int from = 0; from < h; from += b) {
      const int i = std::min(from + b, h);
      const int n = std::clamp(255 * std::abs(h / 2 - i) / (h / 2), 0, 255);
      fill(top + from, top + i,
           static_cast<COLORREF>(img_color_darken(static_cast<std::int32_t>(colour), (510 - 2 * n) / 3)));
    }
  }
}

BEGIN_MESSAGE_MAP(myeditoutview, CScrollView)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_COMMAND_RANGE(32768, 32999, on_unit_menu_command)
ON_MESSAGE(WM_EDITCMD, on_editcmd)
END_MESSAGE_MAP()

myeditoutview::myeditoutview() = default;

myeditoutview::~myeditoutview() {
  if (drawing_dc != nullptr && ::IsWindow(m_hWnd)) ::ReleaseDC(m_hWnd, drawing_dc);
  drawing_dc = nullptr;
}

void myeditoutview::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // CScrollView needs a mapping mode before it paints. MM_TEXT makes one unit one pixel, which
  // lets pick and OnMouseMove add the scroll position straight to a client x.
  SetScrollSizes(MM_TEXT, SIZE{100, 100});
}

BOOL myeditoutview::OnScroll(UINT code, UINT pos, BOOL do_scroll) {
  // What is drawn depends on the visible part: every step repaints it all.
  if (do_scroll) Invalidate(TRUE);
  return CScrollView::OnScroll(code, pos, do_scroll);
}

void myeditoutview::set_data(timeline_data data) {
  data_ = std::move(data);
  // The hits name units and frames of the old data and would stay in use until the next paint.
  hits.clear();
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
}

// Black text one pixel up and left, then white on top, keeps labels readable on any band. The
// caller must have set a transparent background, or the second text would wipe out the first. Text
// beyond the rectangle is cut off.
void myeditoutview::label(HDC dc, const char* text, RECT r) {
  RECT shadow{r.left - 1, r.top - 1, r.right - 1, r.bottom - 1};
  SetTextColor(dc, 0);
  DrawTextA(dc, text, -1, &shadow, 0);
  SetTextColor(dc, 0xFFFFFF);
  DrawTextA(dc, text, -1, &r, 0);
}

void myeditoutview::OnDraw(CDC* cdc) {
  HDC dc = cdc->m_hDC;
  const CPoint scroll = GetScrollPosition();
  RECT client;
  GetClientRect(&client);
  const int sx = scroll.x, sy = scroll.y, cw = client.right, ch = client.bottom;
  // Leaves 11 or 12 pixels under the row for the time labels: a height of 212 gives 100 and a row
  // of 201. The odd row height leaves one centre line for the sound display.
  half_height = (ch - 12) / 2;
  row_height = 2 * half_height + 1;
  if (data_.empty()) {
    // Everything in the empty display is offset by the scroll position, so the message stays in
    // the visible part.
    timeline_fill_band(dc, g_ui_color, sx, sy, sx + cw, sy + ch, 9, sx, sx + cw);
    HGDIOBJ old = SelectObject(dc, large_font.m_hObject);
    SetBkMode(dc, TRANSPARENT);
    const char* text = " 输出音视频显示窗口  空工程无音视频输出显示";
    RECT r{sx, sy + ch / 2 - 16, sx + cw, sy + ch / 2 + 128};
    RECT shadow{r.left - 1, r.top - 1, r.right - 1, r.bottom - 1};
    SetTextColor(dc, 0);
    DrawTextA(dc, text, -1, &shadow, DT_CENTER);
    SetTextColor(dc, 0x37FFFF);
    DrawTextA(dc, text, -1, &r, DT_CENTER);
    SelectObject(dc, old);
    return;
  }
  if (display == TIMELINE_VIDEO && !data_.frames.empty()) paint_video(dc, sx, cw, ch, sy);
  if (display == TIMELINE_AUDIO && !data_.blocks.empty()) paint_audio(dc, sx, cw, ch, sy);
}

void myeditoutview::paint_video(HDC dc, int sx, int cw, int ch, int sy) {
  const int L = row_height, n = static_cast<int>(data_.frames.size());
  const int W = content_width = timeline_content_width(data_, TIMELINE_VIDEO, scale);
  const int P = timeline_pixels_per_second(scale);
  // Rounds up past the last started second: a last time of 12400 gives 13, so the ruler runs from
  // 0 to 12 and the closing label reads 13.
  const int S = data_.last_time() / 1000 + 1;
  bevel_bar(dc, 0x240100, 0, 0, W, scale == 0 ? ch : ch + sy, sx, sx + cw);
  timeline_fill_band(dc, g_ui_color, 0, 0, W, L, 21, sx, sx + cw);
  long long c = 0;
  for (int k = 0; k < g_unit_count; ++k) {
    const long long extent = timeline_unit_extent(k, TIMELINE_VIDEO, scale);
    // Converts a running total of frames or milliseconds to pixels. Because the total is converted
    // and not each extent, a unit ends exactly where the next begins and rounding doesn't build
    // up.
    const auto X = [&](long long v) { return scale == 0 ? static_cast<int>(3 * v) : static_cast<int>(v * P / 1000); };
    timeline_fill_band(dc, UNIT_COLOURS[k % 4], X(c), 4, X(c + extent), L - 8, 22, sx, sx + cw);
    c += extent;
  }
  if (scale == 0) {
    for (int i = 0; i < n; i += 10) line(dc, 0x000F00, 3 * i, 0, 3 * i, L);
  } else {
    for (int k = 0; k < S; ++k) {
      // The lines use fixed steps of 50 and 250 pixels a second while the pictures and labels use
      // P, so timeline_pixels_per_second has to return these same values for scales 1 and 2.
      if (scale == 1) {
        line(dc, 0x000500, 50 * k, 0, 50 * k, L);
        line(dc, 0xFFFF00, 50 * k, L, 50 * k, L + 4);
        if (k % 5 == 0) line(dc, 0xFFFF00, 50 * k - 1, 0, 50 * k - 1, L + 8);
      } else {
        for (int j = 0; j < 10; ++j) {
          line(dc, 0x000500, 250 * k + 25 * j, 0, 250 * k + 25 * j, L);
          line(dc, 0x00FFFF, 250 * k + 25 * j, L, 250 * k + 25 * j, L + 4);
        }
        line(dc, 0xFFFF00, 250 * k - 1, 0, 250 * k - 1, L + 8);
        line(dc, 0xFFFF00, 250 * k + 124, 0, 250 * k + 124, L + 8);
      }
    }
  }
  line(dc, 0x00FF00, 0, L - 3, W, L - 3);
  line(dc, 0, 0, L - 4, W, L - 4);

  // Pictures at least 96 pixels apart, only in the visible part.
  hits.clear();
  // Far enough left for the first candidate to pass the spacing test at any position.
  int last_x = -1999;
  unsigned mark = n > 0 ? static_cast<unsigned>(data_.frames[0].output_time) : 0;
  const COLORREF pen = scale == 0 ? 0xFFFF00 : 0x00FF00;
  for (int i = 0; i < n; ++i) {
    const timeline_frame_rec& f = data_.frames[i];
    const int x = scale == 0 ? 3 * i : static_cast<int>(static_cast<unsigned>(f.output_time) * P / 1000);
    const bool candidate = (scale != 0 || f.key_flag == 1) && !f.picture.empty();
    // Only pictures whose left edge is inside the window count, so scrolling changes which frames
    // are chosen. In scale 0 a picture at x = 300 blocks frames up to index 132 (x = 396); index
    // 133 is the next that fits.
    if (candidate && sx < x && x < sx + cw && x > last_x + 96) {
      // Starts white and stays so if the frame can't be unpacked; the box is still drawn and can
      // still be pointed at.
      Crgbimage picture(THUMB_W, THUMB_H, 0xFFFFFF);
      if (zirezo_binding.uncompress) {
        std::vector<unsigned char> out(static_cast<std::size_t>(picture.stride) * THUMB_H + 100);
        unsigned long length = static_cast<unsigned long>(picture.stride) * THUMB_H;
        if (zirezo_binding.uncompress(out.data(), &length, f.picture.data(),
                                      static_cast<unsigned long>(f.picture.size())) >= 0)
          std::copy_n(out.begin(), std::min<std::size_t>(length, picture.data.size()), picture.data.begin());
      }
      // Stored in content coordinates, without the scroll offset, as OnMouseMove expects.
      hits.push_back({f.unit_number, f.source_frame, x});
      img_draw_stretch(dc, RECT{x, 8, x + 96, L - 10}, picture);
      if (scale == 0)
        line(dc, pen, x, 0, x, L + 8);
      else
        line(dc, pen, x, 4, x, L - 2);
      last_x = x;
      mark = static_cast<unsigned>(f.output_time);
    } else if (scale == 0 && !candidate && static_cast<unsigned>(f.output_time) > mark + 500) {
      // Scale 0 spaces frames evenly whatever their times, so short ticks show the time passing.
      // After a mark at 1000, a frame at 1480 gets none and one at 1520 gets a tick and becomes
      // the new mark.
      line(dc, pen, x, L - 2, x, L + 3);
      mark = static_cast<unsigned>(f.output_time);
    }
  }

  HGDIOBJ old = SelectObject(dc, small_font.m_hObject);
  SetBkMode(dc, TRANSPARENT);
  char text[32];
  if (scale == 0) {
    int last_label = 0;
    // Labels are chosen over the whole timeline, not just the visible part, so they hold their
    // places while scrolling. The first needs x above 96, which is frame 33 or later.
    for (int i = 0; i < n; ++i) {
      const timeline_frame_rec& f = data_.frames[i];
      const int x = 3 * i;
      if (f.key_flag != 1 || f.picture.empty() || x <= last_label + 96) continue;
      if (f.output_time < 1000)
        std::snprintf(text, sizeof text, "0秒");
      else
        std::snprintf(text, sizeof text, "%.2f秒", f.output_time * 0.001);
      label(dc, text, RECT{x + 2, L - 2, x + 50, L + 8});
      last_label = x;
    }
  } else {
    for (int k = 0; k < S; ++k) {
      if (scale == 1 && k % 5 != 0) continue;
      const int x = P * k;
      // The text for second 0 has no conversion in it; C evaluates the surplus argument and
      // ignores it.
      std::snprintf(text, sizeof text, k == 0 ? "0秒" : "%d秒", k);
      label(dc, text, RECT{x, L - 2, x + 50, L + 8});
      if (scale == 2) {
        std::snprintf(text, sizeof text, k == 0 ? "0.5秒" : "%d.5秒", k);
        label(dc, text, RECT{x + 125, L - 2, x + 175, L + 8});
      }
    }
    std::snprintf(text, sizeof text, "%d秒", S);
    label(dc, text, RECT{P * S, L - 2, P * S + 50, L + 8});
  }
  SelectObject(dc, old);
}

// Each block is one pixel wide. The left channel rises from the centre line at h and the right one
// falls from it, each scaled to its own peak over the whole timeline.
void myeditoutview::paint_audio(HDC dc, int sx, int cw, int ch, int sy) {
  const int h = half_height, L = row_height, n = static_cast<int>(data_.blocks.size());
  const int W = content_width = timeline_content_width(data_, TIMELINE_AUDIO, scale);
  bevel_bar(dc, 0x240100, 0, 0, W, ch + sy, sx, sx + cw);
  timeline_fill_band(dc, g_ui_color, 0, 0, W, L, 21, sx, sx + cw);
  long long c = 0;
  for (int k = 0; k < g_unit_count; ++k) {
    const long long extent = timeline_unit_extent(k, TIMELINE_AUDIO, scale);
    timeline_fill_band(dc, UNIT_COLOURS[k % 4], static_cast<int>(c), 4, static_cast<int>(c + extent), L - 8, 7, sx,
                       sx + cw);
    c += extent;
  }
  for (int i = 0; i < n; i += 50) line(dc, 0x000F00, i, 0, i, L);
  line(dc, 0x00FF00, 0, L - 3, W, L - 3);
  line(dc, 0, 0, L - 4, W, L - 4);
  // Starting the peaks at 100 avoids the logarithm of zero and a division by zero, and keeps a
  // nearly silent project from being stretched to full height.
  double pl = 100.0, pr = 100.0;
  for (const timeline_block_rec& b : data_.blocks) {
    if (b.level_count <= 0) continue;
    pl = std::max(pl, static_cast<double>(b.left[0]));
    pr = std::max(pr, static_cast<double>(b.right[0]));
  }
  // A peak of 20000 gives 43 and the floor of 100 gives 20; the figures are relative to a level of
  // 1.
  const int dl = static_cast<int>(10 * std::log10(pl)), dr = static_cast<int>(10 * std::log10(pr));
  // The loudest block reaches h - 12. With h = 100 and a peak of 10000, a level of 5000 becomes
  // about 44 pixels.
  const double sl = (h - 12) / pl, sr = (h - 12) / pr;
  auto levels = [&](const timeline_block_rec& b, int& l, int& r) {
    l = std::min(static_cast<int>(b.left[0] * sl), h - 1);
    r = std::min(static_cast<int>(b.right[0] * sr), h - 1);
  };
  int l = 0, r = 0;
  for (int i = 0; i < n; ++i)
    if (data_.blocks[i].level_count > 0) {
      levels(data_.blocks[i], l, r);
      line(dc, 0xFF19FF, i, h - l, i, h + r);
    }
  HPEN white = CreatePen(PS_SOLID, 1, 0xFFFFFF), black = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ old_pen = SelectObject(dc, reinterpret_cast<HGDIOBJ>(white));
  MoveToEx(dc, 0, h, nullptr);
  // The outline begins at the far left, and its first stroke runs to the first block taken here.
  // Starting 20 pixels before the window keeps that stroke out of sight when the block has levels.
  for (int i = 0; i < n; ++i)
    if (sx - 20 < i && i < sx + cw && data_.blocks[i].level_count > 0) {
      levels(data_.blocks[i], l, r);
      LineTo(dc, i, h - l - 1);
    }
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(black));
  MoveToEx(dc, 0, h, nullptr);
  for (int i = 0; i < n; ++i)
    if (data_.blocks[i].level_count > 0) {
      levels(data_.blocks[i], l, r);
      LineTo(dc, i, h + r + 1);
    }
  MoveToEx(dc, 0, L - 1, nullptr);
  LineTo(dc, n, L - 1);
  SelectObject(dc, old_pen);
  DeleteObject(reinterpret_cast<HGDIOBJ>(white));
  DeleteObject(reinterpret_cast<HGDIOBJ>(black));

  HGDIOBJ old = SelectObject(dc, small_font.m_hObject);
  SetBkMode(dc, TRANSPARENT);
  char text[40];
  for (int i = 0; i < n; i += 50) {
    if (!(sx - 20 < i && i < sx + cw)) continue;
    // The label takes the block's own time, so it stays right whatever length a block has.
    const int t = data_.blocks[i].output_time;
    if (t < 1000)
      std::snprintf(text, sizeof text, "0秒");
    else
      std::snprintf(text, sizeof text, "%.1f", t * 0.001);
    label(dc, text, RECT{i, L, i + 50, ch});
  }
  // The two level marks sit at the start of the content, so they scroll away with it.
  const int m = h - 2;
  line(dc, 0xFFFFFF, 0, h - m, 10, h - m);
  line(dc, 0, 0, h - m + 1, 10, h - m + 1);
  std::snprintf(text, sizeof text, "左声道%ddB", dl);
  label(dc, text, RECT{10, h - m, 80, h - m + 10});
  line(dc, 0xFFFFFF, 0, h + m, 10, h + m);
  line(dc, 0, 0, h + m + 1, 10, h + m + 1);
  std::snprintf(text, sizeof text, "右声道%ddB", dr);
  label(dc, text, RECT{10, h + m - 8, 80, 2 * h});
  SelectObject(dc, old);
}

// ---- interaction ------------------------------------------------------------------------------

bool myeditoutview::pick(int client_x) {
  // The lookup yields an index into the unit table, but picked_unit keeps that unit's slot. A miss
  // leaves the previous pick in place.
  const int u = timeline_unit_at(client_x + GetScrollPosition().x, display, scale);
  if (u < 0) return false;
  picked_unit = g_unit_table[u].slot;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_PICK, picked_unit);
  return true;
}

void myeditoutview::OnLButtonUp(UINT flags, CPoint point) {
  pick(point.x);
  Default();
}

void myeditoutview::OnRButtonUp(UINT flags, CPoint point) {
  if (data_.empty()) return;
  // Cleared first because pick doesn't reset it on a miss; a menu command could otherwise act on
  // the unit picked before.
  picked_unit = -1;
  if (pick(point.x)) track_context_menu(IDR_UNIT_MENU, this);
  Default();
}

void myeditoutview::on_unit_menu_command(UINT id) {
  if (picked_unit >= 0) send_unit_menu_command(id);
}

void myeditoutview::OnMouseMove(UINT flags, CPoint point) {
  if (display > 0 || data_.frames.size() < 3 || g_playing == 1) return;
  // A negative position, possible while the mouse is captured, wraps to a huge unsigned number and
  // matches no hit.
  const auto x = static_cast<unsigned>(point.x + GetScrollPosition().x);
  for (const timeline_hit_rec& hit : hits) {
    if (!(static_cast<unsigned>(hit.x) <= x && x < static_cast<unsigned>(hit.x) + 96)) continue;
    // The slot number travels inside the command code, so it is held below SLOT_CAPACITY. The
    // frame is checked against the slot's present video, which may differ from the one the
    // timeline was built from.
    slot_views views;
    if (hit.unit_number < SLOT_CAPACITY && g_slot_views && g_slot_views(hit.unit_number, views) &&
        hit.frame < views.video.video_count)
      ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_SHOW_THUMB + hit.unit_number, hit.frame);
    // Pictures start more than 96 pixels apart, so no second hit can contain the same x.
    break;
  }
  Default();
}

// Takes a unit index u and a position p inside that unit. Only the time-based video scales need
// the frame's time; if the frame can't be found, the time stays 0.
void myeditoutview::play_position(int u, int p) {
  if (u < 0 || u >= g_unit_count) return;
  int time = 0;
  if (display == TIMELINE_VIDEO && scale != TIMELINE_KEYFRAMES) {
    slot_views views;
    unit_index_store store;
    if (unit_views(u, views, store) && p >= 0 && p < views.video.video_count) time = views.video.video[p].time_ms;
  }
  const int x = timeline_position_x(u, p, display, scale, time);
  RECT client;
  GetClientRect(&client);
  const int cw = client.right;
  int sx = GetScrollPosition().x;
  // Scrolls when the marker passes the right edge or lies more than a window's width to the left.
  // With sx = 1000 and cw = 800, x = 1801 scrolls to 1791 and x = 900 doesn't scroll.
  if (x > sx + cw || x < sx - cw) {
    ScrollToPosition(POINT{x - 10, 0});
    // Read again because the view limits the target to its scroll range.
    sx = GetScrollPosition().x;
  }
  // Drawn straight onto the window, so the bar is in client coordinates and lasts only until the
  // next repaint.
  if (drawing_dc != nullptr) draw_bevel_box(drawing_dc, 0x0000FF, 0, row_height - 6, std::max(0, x - sx), row_height);
}

LRESULT myeditoutview::on_editcmd(WPARAM code, LPARAM argument) {
  using row = command_row<myeditoutview>;
  // The second row takes every code from its base upward, with the unit index as the offset: base
  // + 3 means unit 3. play_position drops indexes that have no unit.
  static constexpr row COMMANDS[] = {
      {TIMELINE_CMD_HOME,
       [](myeditoutview& v, UINT, LPARAM) {
         v.ScrollToPosition(POINT{1, 0});
       }},
      {TIMELINE_CMD_UNIT_POSITION, std::numeric_limits<UINT>::max(),
       [](myeditoutview& v, UINT code, LPARAM at) {
         v.play_position(static_cast<int>(code - TIMELINE_CMD_UNIT_POSITION), static_cast<int>(at));
       },
       while_running::allowed},
  };
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}
