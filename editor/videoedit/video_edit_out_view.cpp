/*
 * Paints the part of the timeline that is scrolled into view and turns mouse input, scrolling and
 * menu picks into WM_EDITCMD messages for the owner window. relayout builds axis_ from the data
 * and the zoom; painting and hit tests both convert through that axis, so it has to run again
 * after either changes. Each paint leaves its thumbnails in thumb_hits, and hovering and the
 * right-button menu look up frames there. Range markers are drawn straight to draw_dc outside of
 * painting, so a repaint is what clears them.
 */
#include "videoedit/video_edit_out_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "effects/rgbimage_gdi.h"
#include "picture/rgbimage.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "views/context_menu.h"
#include "views/my_edit_out_view.h"
#include "views/my_edit_view.h"

namespace {

// The old pen goes back before the delete, since GDI does not delete an object that is still
// selected. LineTo leaves out the end point itself.
void line(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

// A single point draws nothing. paint_levels relies on this: its outlines start with one seed
// point and may get no more.
void polyline(HDC dc, COLORREF colour, const std::vector<POINT>& points) {
  if (points.size() < 2) return;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  MoveToEx(dc, points[0].x, points[0].y, nullptr);
  for (std::size_t i = 1; i < points.size(); ++i) LineTo(dc, points[i].x, points[i].y);
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

// Texts of the view: black one pixel up and left, then white in place.
void label(HDC dc, const char* text, RECT r) {
  RECT shadow{r.left - 1, r.top - 1, r.right - 1, r.bottom - 1};
  SetTextColor(dc, 0);
  DrawTextA(dc, text, -1, &shadow, 0);
  SetTextColor(dc, 0xFFFFFF);
  DrawTextA(dc, text, -1, &r, 0);
}

// The menu's commands and what each reports: the effect kind to add, or the
// picked row or frame (-1 and -2 stand for them).
struct menu_command {
  // The id has to lie within the ON_COMMAND_RANGE of the message map (32793 to 32839), or the
  // command never reaches on_menu_command.
  UINT id;
  CMD_EDIT code;
  int value;
};
// Negative, so neither can be taken for the view arguments 1 and 2 in the same column.
constexpr int PICKED_ROW = -1, PICKED_FRAME = -2;
constexpr menu_command MENU_COMMANDS[] = {
    {32817, CMD_EDIT_ADD_EFFECT, VEFFECT_PICTURE},
    {32818, CMD_EDIT_ADD_EFFECT, VEFFECT_TEXT},
    {32807, CMD_EDIT_ADD_EFFECT, VEFFECT_RGB},
    {32808, CMD_EDIT_ADD_EFFECT, VEFFECT_HUE_SATURATION},
    {32809, CMD_EDIT_ADD_EFFECT, VEFFECT_CONTRAST_BRIGHTNESS},
    {32810, CMD_EDIT_ADD_EFFECT, VEFFECT_FLIP},
    {32811, CMD_EDIT_ADD_EFFECT, VEFFECT_MIRROR},
    {32812, CMD_EDIT_ADD_EFFECT, VEFFECT_INVERT},
    {32813, CMD_EDIT_ADD_EFFECT, VEFFECT_MOSAIC},
    {32814, CMD_EDIT_ADD_EFFECT, VEFFECT_WEATHERING},
    {32815, CMD_EDIT_ADD_EFFECT, VEFFECT_SHARPEN},
    {32816, CMD_EDIT_ADD_EFFECT, VEFFECT_BLUR},
    {32829, CMD_EDIT_MOVE_UP, PICKED_ROW},
    {32830, CMD_EDIT_MOVE_DOWN, PICKED_ROW},
    {32831, CMD_EDIT_MODIFY, PICKED_ROW},
    {32832, CMD_EDIT_RANGE_EDIT_ON, PICKED_ROW},
    {32833, CMD_EDIT_DELETE, PICKED_ROW},
    {32793, CMD_EDIT_PREVIEW, PICKED_ROW},
    {32794, CMD_EDIT_STOP, PICKED_ROW},
    {32795, CMD_EDIT_ZOOM_IN, PICKED_FRAME},
    {32796, CMD_EDIT_ZOOM_OUT, PICKED_FRAME},
    {32838, CMD_EDIT_VIEW, 1},
    {32839, CMD_EDIT_VIEW, 2},
};

}  // namespace

BEGIN_MESSAGE_MAP(videoeditoutview, CScrollView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_COMMAND_RANGE(32793, 32839, on_menu_command)
END_MESSAGE_MAP()

videoeditoutview::~videoeditoutview() {
  // ReleaseDC needs the window the DC came from, so the DC is given back only while that window
  // exists.
  if (draw_dc != nullptr && ::IsWindow(m_hWnd)) ::ReleaseDC(m_hWnd, draw_dc);
  draw_dc = nullptr;
}

void videoeditoutview::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // A placeholder: a scroll view needs a mapping mode and a size before its first paint. relayout
  // sets the real extent.
  SetScrollSizes(MM_TEXT, SIZE{100, 100});
}

void videoeditoutview::set_data(const video_edit_data* data) {
  // Only the pointer is kept, so the data must outlive the view or be replaced here by null first.
  data_ = data;
  relayout();
}

void videoeditoutview::relayout() {
  // Starting from an empty axis keeps the push_backs below from adding to the times of the last
  // layout.
  axis_ = {};
  axis_.zoom = std::max(zoom, 1);
  if (data_ != nullptr) {
    for (const vidx_entry_rec& frame : data_->frames) axis_.frame_times.push_back(frame.time_ms);
    axis_.first_time = data_->first_time;
    axis_.audio_start_ms = data_->sound_start_ms;
    for (const timeline_chunk& chunk : data_->chunks) {
      axis_.chunk_times.push_back(chunk.time_ms);
      axis_.chunk_columns.push_back(chunk.columns());
    }
  }
  // The axis is ready even without a window, so the conversions between frames and x work; only
  // the scroll sizes need one.
  if (!::IsWindow(m_hWnd)) return;
  const timeline_extent extent =
      timeline_scroll_extent(axis_.zoom, data_ != nullptr ? data_->total_columns : 100, effect_count());
  SetScrollSizes(MM_TEXT, SIZE{extent.width, extent.height});
  Invalidate(TRUE);
}

// SendMessageA returns after the owner has handled the report, so the owner may already have
// changed this view's public fields when the caller goes on. Without an owner the report is
// dropped.
void videoeditoutview::report(LPARAM code, LPARAM value) const {
  if (owner_hwnd != nullptr) ::SendMessageA(owner_hwnd, WM_EDITCMD, static_cast<WPARAM>(code), value);
}

// ---- painting --------------------------------------------------------------------

void videoeditoutview::OnDraw(CDC* cdc) {
  if (data_ == nullptr || data_->frame_count <= 0) return;
  HDC dc = cdc->m_hDC;
  const CPoint scroll = GetScrollPosition();
  RECT client;
  GetClientRect(&client);
  // The visible part in content coordinates: scrolled to (300, 50) with a client area of 800 x
  // 400, v is (300, 50, 1100, 450). The painters clip against it and place what they draw in
  // content coordinates too.
  const RECT v{scroll.x, scroll.y, scroll.x + client.right, scroll.y + client.bottom};
  HBRUSH background = CreateSolidBrush(g_ui_color);
  FillRect(dc, &v, background);
  DeleteObject(reinterpret_cast<HGDIOBJ>(background));
  HGDIOBJ old_font = SelectObject(dc, label_font.m_hObject);
  SetBkMode(dc, TRANSPARENT);
  // The order is the stacking. The ruler comes last because it stays at the top of the view while
  // thumbnails and rows scroll beneath it.
  paint_rows(dc, v);
  paint_levels(dc, v, scroll.y);
  paint_grid(dc, v, scroll.y);
  paint_thumbnails(dc, v, scroll.y);
  paint_ruler_and_labels(dc, v, scroll.y);
  SelectObject(dc, old_font);
}

// r counts from 1 here, as the band layout and the strip table do, while data_->working and
// edit_row count from 0: edit_row 0 is r 1.
void videoeditoutview::paint_rows(HDC dc, const RECT& v) {
  const int width = axis_.strip_width();
  const int first = data_->first_frame;
  for (int r = 1; r <= effect_count(); ++r) {
    const veffect_rec& effect = data_->working[r - 1];
    const timeline_row_layout bands = timeline_row_bands(r, width);
    const bool edited = range_edit && r == edit_row + 1;
    // COLORREF holds blue in the high byte, so the edited row gets a blue band (0xCD0505) and a
    // yellow bar (0x05CDCD).
    const timeline_row_colours colours = edited ? timeline_row_colours{0xCD0505, 0x05CDCD} : timeline_row_colour(r);
    timeline_fill_band(dc, colours.band, bands.band.left, bands.band.top, bands.band.right, bands.band.bottom, 21,
                       v.left, v.right);
    // Effects keep absolute frame numbers and the axis counts from the unit's first frame: with
    // first_frame 100, an effect starting at 130 is placed by frame_to_x(30).
    const int x1 = frame_to_x(effect.start_frame - first) + 4;
    const int x2 = frame_to_x(effect.end_frame - first) + 4;
    timeline_fill_band(dc, colours.bar, x1, bands.bar.top, x2, bands.bar.bottom, edited ? 8 : 22, v.left, v.right);
    // The range being picked lies over the stored one, which stays visible in the bar colour until
    // the change is confirmed.
    if (edited)
      timeline_fill_band(dc, 0xCD05CD, frame_to_x(sel_start - first), bands.bar.top, frame_to_x(sel_end - first),
                         bands.bar.bottom, 7, v.left, v.right);
  }
}

void videoeditoutview::paint_levels(HDC dc, const RECT& v, int sy) {
  if (sy > TIMELINE_LEVEL_BASE) return;
  // The loudest level of each channel becomes 32 px: with a maximum of 64 the scale is 0.5. The
  // lower bound of 1 prevents a division by zero when the sound is silent.
  const double scale_left = 32.0 / std::max(data_->level_max.left, 1);
  const double scale_right = 32.0 / std::max(data_->level_max.right, 1);
  std::vector<POINT> upper{{TIMELINE_LEFT, TIMELINE_LEVEL_BASE}};
  std::vector<POINT> lower{{TIMELINE_LEFT, TIMELINE_LEVEL_BASE}};
  int x = TIMELINE_LEFT;
  for (const timeline_chunk& chunk : data_->chunks) {
    // Chunks outside the view are not drawn, but x still advances by their columns below, because
    // a chunk's place is the sum of the widths before it.
    if (x > v.left - 20 && x < v.right) {
      for (int k = 0; k < chunk.columns(); ++k) {
        // Left goes up from the base line and right goes down. The cap of 47 px only matters for a
        // level above level_max.
        const int l = std::min(static_cast<int>(chunk.left[static_cast<std::size_t>(k)] * scale_left), 47);
        const int r = std::min(static_cast<int>(chunk.right[static_cast<std::size_t>(k)] * scale_right), 47);
        line(dc, 0xFF19FF, x + k, TIMELINE_LEVEL_BASE - l, x + k, TIMELINE_LEVEL_BASE + r);
        upper.push_back({x + k, TIMELINE_LEVEL_BASE - 1 - l});
        lower.push_back({x + k, TIMELINE_LEVEL_BASE + 1 + r});
      }
    }
    x += chunk.columns();
  }
  if (sy <= 92) {
    polyline(dc, 0xFFFFFF, upper);
    polyline(dc, 0x000000, lower);
  }
  // After the loop x is the end of the last chunk, so the base line covers the whole strip.
  line(dc, 0x002000, 0, TIMELINE_LEVEL_BASE - 1, x, TIMELINE_LEVEL_BASE - 1);
}

// Uses the same edges and gap as the time labels in paint_ruler_and_labels, so each grid line runs
// down from a labelled time.
void videoeditoutview::paint_grid(HDC dc, const RECT& v, int sy) {
  for (int edge : timeline_spaced_edges(axis_, TIMELINE_LABEL_GAP, v.left - 20, v.right))
    line(dc, 0x005C00, edge, sy + 12, edge, v.bottom);
}

// Decompresses a strip's picture into picture; false when it has none.
static bool strip_picture(const std::vector<std::uint8_t>& packed, zirezo_uncompress_fn uncompress,
                          Crgbimage& picture) {
  // A strip of one byte or none stands for "no picture".
  if (packed.size() <= 1 || uncompress == nullptr) return false;
  // length goes in as the room in the picture's buffer and comes back as the number of bytes
  // written. A negative result, or 3 bytes or fewer, counts as no picture.
  unsigned long length = static_cast<unsigned long>(picture.data.size());
  return uncompress(picture.data.data(), &length, packed.data(), static_cast<unsigned long>(packed.size())) >= 0 &&
         length > 3;
}

void videoeditoutview::paint_thumbnails(HDC dc, const RECT& v, int sy) {
  std::vector<std::uint8_t> has_thumb(static_cast<std::size_t>(data_->frame_count));
  for (int f = 0; f < data_->frame_count; ++f) has_thumb[static_cast<std::size_t>(f)] = !data_->thumbs[f].empty();
  // Replaced on every paint, so indexes into the old list are void. hover_thumb is reset for that
  // reason, and the next mouse move reports its thumbnail again even if the pointer is still over
  // the same one.
  thumb_hits = timeline_thumbnail_layout(axis_, v.left - 20, v.right, has_thumb);
  hover_thumb = -1;
  // One buffer serves both the source thumbnails and the unpacked strips; each is drawn before the
  // next overwrites it.
  Crgbimage picture(TIMELINE_THUMB_SRC_W, TIMELINE_THUMB_SRC_H, 0);
  const int n = effect_count();
  for (const timeline_thumb& thumb : thumb_hits) {
    const int x = thumb.x;
    const std::vector<std::uint8_t>& raw = data_->thumbs[static_cast<std::size_t>(thumb.frame)];
    if (sy <= 88 && v.bottom > 88) {
      std::memcpy(picture.data.data(), raw.data(), std::min(raw.size(), picture.data.size()));
      img_draw_stretch(dc, RECT{x, 26, x + TIMELINE_THUMB_W, 90}, picture);
      line(dc, 0x37FF37, x, 12, x, 90);
    }
    if (!data_->done(thumb.frame)) continue;
    for (int r = 1; r <= n; ++r) {
      const int top = TIMELINE_ROW_HEIGHT * r;
      // Skips rows scrolled out above or below before the costly step, unpacking the strip.
      if (sy > top + 188 || top - 4 >= v.bottom) continue;
      if (!strip_picture(data_->strips.get(r, thumb.frame), uncompress, picture)) continue;
      img_draw_stretch(dc, RECT{x, top + 104, x + TIMELINE_THUMB_W, top + 176}, picture);
      line(dc, 0x37FF37, x, top + 92, x, r == n ? top + 184 : top + 192);
    }
  }
  // Past the visible area: the background pass repaints once it gets there.
  if (!thumb_hits.empty() && axis_.chunk_left(axis_.chunk_count()) >= v.right) {
    const int last = thumb_hits.back().frame;
    // Shifts of up to 10 frames ask for nothing: with 245 noted, 250 is ignored, while 262 is
    // stored and sets the request.
    if (last > 0 && std::abs(last - last_visible_frame.load()) > 10) {
      visible_repaint.store(true);
      last_visible_frame.store(last);
    }
  }
}

void videoeditoutview::paint_ruler_and_labels(HDC dc, const RECT& v, int sy) {
  const int end = TIMELINE_LEFT + axis_.strip_width();
  timeline_fill_band(dc, 0x37379B, TIMELINE_LEFT, sy + 1, end, sy + 24, 8, v.left, v.right);
  line(dc, 0x37FFFF, TIMELINE_LEFT, sy + 12, end, sy + 12);
  const timeline_ruler_ticks ticks = timeline_ruler(axis_, v.left - 20, v.right);
  for (int x : ticks.major) line(dc, 0x37FFFF, x, sy, x, sy + 24);
  for (int x : ticks.minor) line(dc, 0x37FFFF, x, sy + 10, x, sy + 14);
  if (data_->unit.sound_kind == AUDIOSRC_SILENCE) label(dc, "音频方式：静音", RECT{6, sy + 128, 304, sy + 156});
  char text[32];
  int x = TIMELINE_LEFT;
  // Edges and chunks both run from left to right, so one pass pairs them. next moves on only when
  // a chunk starts exactly at the awaited edge.
  const std::vector<int> edges = timeline_spaced_edges(axis_, TIMELINE_LABEL_GAP, v.left - 20, v.right);
  std::size_t next = 0;
  for (const timeline_chunk& chunk : data_->chunks) {
    if (next < edges.size() && x == edges[next]) {
      ++next;
      // The upper text is the time in the source, the lower one the time since the unit's sound
      // began: a chunk at 12500 ms with the sound starting at 10000 ms shows 12.5 over 2.50.
      const double source_s = chunk.time_ms / 1000.0;
      const double unit_s = (chunk.time_ms - data_->sound_start_ms) / 1000.0;
      std::snprintf(text, sizeof text, source_s < 0.01 ? "0秒" : "%.1f", source_s);
      label(dc, text, RECT{x + 2, sy + 1, x + 50, sy + 12});
      // A chunk that begins before the sound start gives a negative time and also shows as zero.
      // That format has no conversion, so the extra argument is ignored.
      std::snprintf(text, sizeof text, unit_s < 0.3 ? "0秒" : "%.2f", unit_s);
      label(dc, text, RECT{x + 2, sy + 12, x + 50, sy + 24});
    }
    x += chunk.columns();
  }
}

// ---- input -------------------------------------------------------------------------

BOOL videoeditoutview::OnScroll(UINT code, UINT pos, BOOL do_scroll) {
  // The owner moves its rows to the new position: it is told after the scroll.
  const BOOL result = CScrollView::OnScroll(code, pos, do_scroll);
  // A call with do_scroll false only asks whether scrolling is possible; nothing has moved then.
  if (do_scroll) {
    const CPoint at = GetScrollPosition();
    // Compared with the last noted position, so small steps add up: from 100, a scroll to 102 is
    // not reported and 100 stays noted, then 104 is. The report must come before last_scroll_y is
    // updated.
    if (std::abs(at.y - last_scroll_y) > 3) report(CMD_EDIT_SCROLLED, at.y + 10000);
    if (std::abs(at.x - last_scroll_x) > 3 || std::abs(at.y - last_scroll_y) > 3) {
      last_scroll_x = at.x;
      last_scroll_y = at.y;
    }
    // What is drawn depends on the visible part: every step repaints it all.
    Invalidate(TRUE);
  }
  return result;
}

// Unlike OnScroll, this notes the position even when the move was too small to report.
void videoeditoutview::note_scroll(bool report_vertical) {
  const CPoint at = GetScrollPosition();
  if (report_vertical && std::abs(at.y - last_scroll_y) > 3) report(CMD_EDIT_SCROLLED, at.y + 10000);
  last_scroll_x = at.x;
  last_scroll_y = at.y;
}

// For edit_row 0 the band is 190 to 286. A double click at exactly 190 counts (inclusive), a press
// or release there does not.
bool videoeditoutview::in_edit_band(int content_y, bool inclusive) const {
  const int top = TIMELINE_ROW_HEIGHT * edit_row + 190;
  const int bottom = TIMELINE_ROW_HEIGHT * edit_row + 286;
  return inclusive ? content_y >= top && content_y <= bottom : content_y > top && content_y < bottom;
}

// draw_dc is not shifted by the scroll position as the paint DC is, so the content y is brought to
// client y here. Row 0 scrolled by 100 gives 92 to 184, two pixels inside the band at each end.
void videoeditoutview::draw_marker(int client_x) const {
  if (draw_dc == nullptr) return;
  const int sy = GetScrollPosition().y;
  const int top = TIMELINE_ROW_HEIGHT * edit_row + 190 - sy + 2;
  const int bottom = TIMELINE_ROW_HEIGHT * edit_row + 286 - sy - 2;
  view_draw_range_marker(draw_dc, client_x, top, client_x + 6, bottom);
}

// Each edge is judged against the other one's present place. An accepted edge is reported as
// content x, not as a frame; a refused one leaves the selection alone and the repaint removes the
// dragged marker.
void videoeditoutview::finish_edge(int edge, int content_x) {
  const int xs = edge_x(sel_start), xe = edge_x(sel_end);
  const bool accepted = edge == 1 ? timeline_accept_start_edge(content_x, xe) : timeline_accept_end_edge(content_x, xs);
  const int client_x = content_x - GetScrollPosition().x;
  if (accepted) {
    // After a double click no drag is running and marker_x is stale, so only a drag draws at the
    // old place. edge_drag is therefore cleared last.
    if (edge_drag != 0) draw_marker(marker_x);
    draw_marker(client_x);
    report(edge == 1 ? CMD_EDIT_SEL_START : CMD_EDIT_SEL_END, content_x);
  } else {
    Invalidate(TRUE);
  }
  edge_drag = 0;
}

void videoeditoutview::OnLButtonDown(UINT, CPoint point) {
  if (!range_edit || edit_row < 0) return;
  const CPoint at = GetScrollPosition();
  if (!in_edit_band(point.y + at.y, false)) return;
  auto near = [&](int frame) {
    // An edge is caught within 4 px on either side: one at 200 takes 196 to 204. Where both are in
    // reach, the start edge wins.
    const int edge = edge_x(frame) - at.x;
    return point.x > edge - 5 && point.x < edge + 5;
  };
  edge_drag = near(sel_start) ? 1 : near(sel_end) ? 2 : 0;
  if (edge_drag == 0) return;
  marker_x = point.x;
  draw_marker(marker_x);
}

void videoeditoutview::OnMouseMove(UINT, CPoint point) {
  if (data_ == nullptr || data_->chunks.size() < 3) return;
  if (range_edit) {
    if (edge_drag == 0) return;
    // The old place is drawn again before the new one, so marker_x must always hold where the
    // marker was last drawn.
    draw_marker(marker_x);
    marker_x = point.x;
    draw_marker(marker_x);
    return;
  }
  if (g_playing.load() != 0) return;
  const CPoint at = GetScrollPosition();
  const int row = timeline_row_at(point.y + at.y, effect_count());
  const int thumb = timeline_thumb_at(thumb_hits, point.x + at.x);
  // Reports only when the pointer reaches another thumbnail or row, not for every pixel moved.
  if (row < 0 || thumb < 0 || (thumb == hover_thumb && row == hover_row)) return;
  hover_thumb = thumb;
  hover_row = row;
  // The row travels inside the command code (row 2 is CMD_EDIT_HOVER_ROW + 2), which leaves the
  // value free for the frame.
  report(CMD_EDIT_HOVER_ROW + row, thumb_hits[static_cast<std::size_t>(thumb)].frame);
}

void videoeditoutview::OnLButtonUp(UINT, CPoint point) {
  if (edge_drag != 0) {
    if (data_ == nullptr || data_->chunks.size() < 3) return;
    const CPoint at = GetScrollPosition();
    // A release outside the band lets the drag go on.
    if (in_edit_band(point.y + at.y, false)) finish_edge(edge_drag, point.x + at.x);
    return;
  }
  note_scroll(true);
}

void videoeditoutview::OnLButtonDblClk(UINT, CPoint point) {
  if (!range_edit || edit_row < 0 || data_ == nullptr || data_->chunks.size() < 3) return;
  const CPoint at = GetScrollPosition();
  if (!in_edit_band(point.y + at.y, true)) return;
  // The owner sets these flags to say which edge a double click places; no press near the old edge
  // is needed.
  if (start_pick)
    finish_edge(1, point.x + at.x);
  else if (end_pick)
    finish_edge(2, point.x + at.x);
}

void videoeditoutview::OnRButtonUp(UINT, CPoint point) {
  if (edit_row >= 0) return;
  // During playback the menu works on the row and frame picked before it.
  if (g_playing.load() == 0) {
    // Cleared first, so a click beside the thumbnails cannot open the menu with an earlier pick.
    menu_row = menu_frame = -1;
    const CPoint at = GetScrollPosition();
    const int thumb = timeline_thumb_at(thumb_hits, point.x + at.x);
    menu_row = timeline_row_at(point.y + at.y, effect_count());
    if (thumb >= 0) menu_frame = thumb_hits[static_cast<std::size_t>(thumb)].frame;
  }
  if (menu_row >= 0 && menu_frame >= 0) track_context_menu(IDR_VIDEO_TIMELINE_MENU, this);
}

void videoeditoutview::on_menu_command(UINT id) {
  for (const menu_command& command : MENU_COMMANDS) {
    if (command.id != id) continue;
    // Adding needs no picked row, so it goes out without the test the other commands must pass.
    if (command.code == CMD_EDIT_ADD_EFFECT) {
      report(command.code, command.value);
    } else if (menu_row >= 0 && menu_frame >= 0) {
      // With row 2 and frame 40 picked, 32831 reports CMD_EDIT_MODIFY with 2, 32795 reports
      // CMD_EDIT_ZOOM_IN with 40, and 32838 keeps its own value 1.
      const int value = command.value == PICKED_ROW     ? menu_row
                        : command.value == PICKED_FRAME ? menu_frame
                                                        : command.value;
      report(command.code, value);
    }
    return;
  }
}
