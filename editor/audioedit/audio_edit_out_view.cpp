/*
 * Paints the audio timeline and turns mouse and menu input into WM_EDITCMD messages for the owner
 * window. build_levels computes the waveform levels and update_scroll_size the content size;
 * OnDraw then paints bands, thumbnails, waves and ruler from that state. Stage 0 is the
 * unprocessed sound, and stage s belongs to effect s - 1. The input handlers change neither the
 * effects nor the selected range, but report to the owner. While range_edit is set, the mouse
 * moves the two range markers of edited_row and the context menu is off.
 */
#include "audioedit/audio_edit_out_view.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "effects/rgbimage_gdi.h"
#include "engine/index_cache.h"
#include "picture/rgbimage.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/context_menu.h"
#include "views/my_edit_view.h"

#include "controls/skin_gradient.h"

#include "platform/winuser.h"

#include <algorithm>
#include <cstring>

namespace {

// A COLORREF keeps blue in its high byte, so this is a strong blue: red 5, green 5, blue 205.
constexpr COLORREF EDITED_BAND = 0xCD0505;

// The third field is the effect kind to add. With -1 the command is sent with the clicked row
// instead.
const std::vector<timeline_menu_command> MENU_COMMANDS = {
    {ID_AFX_DELETE, CMD_EDIT_DELETE, -1},
    {ID_AFX_MODIFY, CMD_EDIT_MODIFY, -1},
    {ID_AFX_EDIT_RANGE, CMD_EDIT_RANGE_EDIT_ON, -1},
    {ID_FX_ZOOM_IN, CMD_EDIT_ZOOM_IN, -1},
    {ID_FX_ZOOM_OUT, CMD_EDIT_ZOOM_OUT, -1},
    {ID_FX_PREVIEW, CMD_EDIT_PREVIEW, -1},
    {ID_FX_STOP, CMD_EDIT_STOP, -1},
    {ID_AUDIO_FX_MOVE_UP, CMD_EDIT_MOVE_UP, -1},
    {ID_AUDIO_FX_MOVE_DOWN, CMD_EDIT_MOVE_DOWN, -1},
    {ID_AFX_CONTEXT_VOLUME, CMD_EDIT_ADD_EFFECT, AEFFECT_VOLUME},
    {ID_AFX_CONTEXT_FADE_IN, CMD_EDIT_ADD_EFFECT, AEFFECT_FADE_IN},
    {ID_AFX_CONTEXT_FADE_OUT, CMD_EDIT_ADD_EFFECT, AEFFECT_FADE_OUT},
    {ID_AFX_CONTEXT_BALANCE, CMD_EDIT_ADD_EFFECT, AEFFECT_BALANCE},
    {ID_AFX_CONTEXT_SWAP, CMD_EDIT_ADD_EFFECT, AEFFECT_SWAP},
    {ID_AFX_CONTEXT_MIX, CMD_EDIT_ADD_EFFECT, AEFFECT_MIX},
    {ID_AFX_CONTEXT_VOICE_FILTER, CMD_EDIT_ADD_EFFECT, AEFFECT_VOICE_FILTER},
    {ID_AFX_CONTEXT_SOUND_EFFECTS, CMD_EDIT_ADD_EFFECT, AEFFECT_SOUND_FX},
    {ID_AFX_CONTEXT_HIGH_PASS, CMD_EDIT_ADD_EFFECT, AEFFECT_HIGH_PASS},
    {ID_AFX_CONTEXT_LOW_PASS, CMD_EDIT_ADD_EFFECT, AEFFECT_LOW_PASS},
    {ID_AFX_CONTEXT_BAND_PASS, CMD_EDIT_ADD_EFFECT, AEFFECT_BAND_PASS},
    {ID_AFX_CONTEXT_BAND_STOP, CMD_EDIT_ADD_EFFECT, AEFFECT_BAND_STOP},
};

// Fills [left, right) x [top, bottom) in a gradient style, clipped to the visible area.
void fill_clipped(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int style, const RECT& clip) {
  RECT r{std::max(left, int(clip.left)), std::max(top, int(clip.top)), std::min(right, int(clip.right)),
         std::min(bottom, int(clip.bottom))};
  if (r.left >= r.right || r.top >= r.bottom) return;
  // The gradient runs over the full rectangle, not the visible part, so its shades stay in place
  // when the area is partly scrolled out. The clipped rectangle only decides whether to draw.
  skin_fill_gradient(dc, colour, RECT{left, top, right, bottom}, style);
}

void line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

HGDIOBJ pen_of(COLORREF colour) { return reinterpret_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, colour)); }

int scaled(unsigned level, unsigned maximum) {
  // The maximum level gives 32 pixels and louder ones are capped at 47, inside the half row. With
  // a maximum of 1000, level 500 gives 16 and level 2000 gives 47 instead of 64. The product is
  // 64-bit so that it cannot overflow, and a maximum of 0 counts as 1.
  return int(std::min<unsigned long long>(47, static_cast<unsigned long long>(level) * 32 / std::max(1u, maximum)));
}

}  // namespace

const std::vector<timeline_menu_command>& timeline_menu_commands() { return MENU_COMMANDS; }

BEGIN_MESSAGE_MAP(audioeditoutview, CScrollView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_COMMAND_RANGE(ID_AFX_HIGH_PASS, ID_AFX_CONTEXT_BAND_STOP, on_menu_command)
ON_MESSAGE(WM_EDITCMD, on_editcmd)
END_MESSAGE_MAP()

audioeditoutview::audioeditoutview() = default;

audioeditoutview::~audioeditoutview() {
  for (vidx_entry_rec& v : video) thumb_clear(v);
  for (aidx_entry_rec& c : chunks) pcm_cache_clear(c);
}

void audioeditoutview::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // CScrollView needs a mapping mode before its first paint; this size stands until
  // update_scroll_size sets the real one.
  SetScrollSizes(MM_TEXT, SIZE{100, 100});
}

audio_timeline_geometry audioeditoutview::geometry() const {
  // Built anew on each call, so a geometry kept across a change of zoom, chunks or effects is out
  // of date.
  return {zoom, first_audio_frame, int(chunks.size()), effects.count()};
}

void audioeditoutview::update_scroll_size() {
  const audio_timeline_geometry g = geometry();
  SetScrollSizes(MM_TEXT, SIZE{g.scroll_width(), g.scroll_height()});
}

// Painting reads only the stored levels, and paint_thumbs indexes stage 0 by chunk, so the levels
// must be rebuilt after chunks changes and before the next paint.
void audioeditoutview::build_levels(int first, int end, int first_row, bool force) {
  audio_level_input in;
  in.chunks = &chunks;
  in.effects = effects.data();
  in.effect_count = effects.count();
  in.first_frame = first_audio_frame;
  in.zoom = zoom;
  in.sample_rate = sample_rate;
  in.channels = channels;
  audio_levels_build(levels, in, first, end, first_row, force);
}

LRESULT audioeditoutview::on_editcmd(WPARAM, LPARAM) { return 0; }

void audioeditoutview::send_owner(UINT code, LPARAM argument) {
  // SendMessage returns only after the owner has handled the command, so the view's state may have
  // changed by then.
  if (owner != nullptr) ::SendMessageA(owner, WM_EDITCMD, code, argument);
}

BOOL audioeditoutview::OnScroll(UINT code, UINT pos, BOOL do_scroll) {
  const CPoint at = GetScrollPosition();
  if (std::abs(at.y - last_scroll.y) > 3) send_owner(CMD_EDIT_SCROLLED, at.y + 10000);
  // last_scroll moves only when the limit is passed, so small steps add up: of several 2-pixel
  // steps, the second reaches 4 and repaints.
  if (std::abs(at.x - last_scroll.x) > 3 || std::abs(at.y - last_scroll.y) >= 4) {
    last_scroll = at;
    Invalidate(TRUE);
  }
  return CScrollView::OnScroll(code, pos, do_scroll);
}

// ---- drawing --------------------------------------------------------------------------------

void audioeditoutview::OnDraw(CDC* cdc) {
  if (chunks.empty()) return;
  HDC dc = cdc->m_hDC;
  RECT client{};
  GetClientRect(&client);
  const CPoint at = GetScrollPosition();
  // The scroll view shifts the DC's origin, so painting uses content coordinates; this is the
  // client area expressed in them.
  const RECT visible{at.x, at.y, at.x + client.right, at.y + client.bottom};
  // Strips 60 pixels wide, darker to the right.
  const int w = std::max(1, int(client.right));
  for (int i = 0; i < w; i += 60) {
    const int right = std::min(w, i + 60);
    const int v = std::clamp(255 * (w - right) / w, 0, 255);
    // At a width of 600 the first strip has v = 229 and is darkened by 17, while the last has v =
    // 0 and is darkened by 170.
    HBRUSH b = CreateSolidBrush(COLORREF(img_color_darken(std::int32_t(g_ui_color), (510 - 2 * v) / 3)));
    RECT strip{at.x + i, at.y, at.x + right, int(visible.bottom)};
    FillRect(dc, &strip, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  }
  SetBkMode(dc, TRANSPARENT);
  // The order matters: waves lie over the bands, and the ruler comes last because it stays at the
  // top of the window and must cover what scrolls beneath it.
  paint_bands(dc, visible);
  paint_thumbs(dc, visible);
  paint_waves(dc, visible);
  paint_ruler(dc, visible);
}

void audioeditoutview::paint_bands(HDC dc, const RECT& visible) {
  const audio_timeline_geometry g = geometry();
  // Starts at 1 because stage 0, the unprocessed sound, has no effect and so no band.
  for (int s = 1; s <= effects.count(); ++s) {
    const aeffect_rec& e = effects[s - 1];
    const int x1 = g.x_of_frame(e.start_entry), x2 = g.x_of_frame(e.end_entry);
    const int full_right = zoom * int(chunks.size()) + 6;
    if (range_edit && s == edited_row + 1) {
      fill_clipped(dc, EDITED_BAND, 0, g.band_top(s), full_right, g.band_bottom(s), SKIN_FILL_ROWS_LINEAR_DARK,
                   visible);
      // The effect's stored range is drawn light and the range being chosen dark on top, so both
      // can be compared until the change is confirmed.
      fill_clipped(dc, EDITED_BAND, x1, g.range_top(s), x2, g.range_bottom(s), SKIN_FILL_ROWS_CENTRED_LIGHT, visible);
      fill_clipped(dc, EDITED_BAND, g.x_of_frame(sel_start), g.range_top(s), g.x_of_frame(sel_end), g.range_bottom(s),
                   SKIN_FILL_ROWS_CENTRED_DARK, visible);
    } else {
      const COLORREF c = audio_stage_colour(s);
      fill_clipped(dc, c, 0, g.band_top(s), full_right, g.band_bottom(s), SKIN_FILL_ROWS_LINEAR_DARK, visible);
      fill_clipped(dc, c, x1, g.range_top(s), x2, g.range_bottom(s), SKIN_FILL_ROWS_LINEAR_LIGHT, visible);
    }
  }
}

void audioeditoutview::paint_thumbs(HDC dc, const RECT& visible) {
  if (!(visible.top <= 88 && 88 < visible.bottom) || levels.stages.empty()) return;
  HGDIOBJ pen = pen_of(0x37FF37);
  HGDIOBJ old = SelectObject(dc, pen);
  int x = 4, last_x = -1000, frame = 0;
  const auto& base = levels.stages[0];
  for (std::size_t c = 0; c < chunks.size() && frame < int(video.size()); ++c) {
    // Pictures are 96 pixels wide, so the next one has to start beyond the previous one's right
    // edge. The 20 extra pixels on the left admit a chunk that starts just outside the view.
    if (visible.left - 20 < x && x < visible.right && x > last_x + 96 && x >= 1) {
      // Both times are taken from their own start. If the first chunk is at 5000 and this one at
      // 5200, want is 200; with a video start of 1000, the loop stops at the first frame at 1200
      // or later, or at the last frame. The frame index only moves forward, which relies on rising
      // times.
      const long long want = static_cast<long long>(unsigned(chunks[c].time_ms)) - first_chunk_ms;
      while (frame + 1 < int(video.size()) &&
             static_cast<long long>(video[std::size_t(frame)].time_ms) - video_start_ms < want)
        ++frame;
      const vidx_entry_rec& v = video[std::size_t(frame)];
      if (v.thumb != nullptr && v.thumb_len > 0) {
        Crgbimage picture(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
        thumb_load(v, picture);  // a picture that does not uncompress stays white
        img_draw_stretch(dc, RECT{x, 26, x + 96, 90}, picture);
        line(dc, x, 12, x, 90);
        // Set only when a picture was drawn, so after a frame without a thumbnail the next chunk
        // may try at once.
        last_x = x;
      }
    }
    // Chunks out of view must be counted too, since a chunk's position is the sum of the widths
    // before it.
    x += base[c].count;
  }
  // GDI does not delete an object that is still selected, so the old pen goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void audioeditoutview::paint_waves(HDC dc, const RECT& visible) {
  if (levels.stages.empty()) return;
  HGDIOBJ wave = pen_of(0xFF19FF), selected = pen_of(0x05FFFF);
  HGDIOBJ white = pen_of(0xFFFFFF), black = pen_of(0x000000);
  HGDIOBJ centre = pen_of(0x002000);
  HGDIOBJ old = SelectObject(dc, wave);
  // All stages share the maxima of the unprocessed sound, so an effect that halves the volume also
  // draws at half the height.
  const unsigned max_l = levels.max_left[0], max_r = levels.max_right[0];
  for (int s = 0; s < levels.stage_count(); ++s) {
    const int P = audio_timeline_geometry::wave_top(s);
    if (!(P >= visible.top - 96 && P - 96 < visible.bottom)) continue;
    const auto& stage = levels.stages[std::size_t(s)];
    std::vector<POINT> upper{{4, P + 48}}, lower{{4, P + 48}};
    int x = 4;
    for (std::size_t c = 0; c < stage.size(); ++c) {
      const chunk_levels& lv = stage[c];
      const bool shown = visible.left - 20 < x && x < visible.right;
      if (shown && lv.count == 0) {
        SelectObject(dc, wave);
        for (int j = 0; j < zoom; ++j) line(dc, x + j, P + 46, x + j, P + 50);
        upper.push_back({x, P + 45});
      } else if (shown) {
        const long long frame = first_audio_frame + static_cast<long long>(c);
        // Chunk indexes are turned into frame numbers first: with first_audio_frame 100, chunk 5
        // is frame 105. The frame at sel_end itself is outside the selection.
        const bool in_sel = range_edit && s == edited_row + 1 && frame >= sel_start && frame < sel_end;
        SelectObject(dc, in_sel ? selected : wave);
        for (int j = 0; j < lv.count; ++j) {
          const int up = scaled(lv.left[std::size_t(j)], max_l), down = scaled(lv.right[std::size_t(j)], max_r);
          // The left channel rises from the centre and the right one falls from it. LineTo leaves
          // out its end point, hence the + 1, so a silent column still shows one pixel. The two
          // outlines run just outside these ends.
          line(dc, x + j, P + 48 - up, x + j, P + 48 + down + 1);
          upper.push_back({x + j, P + 48 - up - 1});
          lower.push_back({x + j, P + 48 + down + 1});
        }
      }
      x += lv.count;
    }
    SelectObject(dc, white);
    Polyline(dc, upper.data(), int(upper.size()));
    SelectObject(dc, black);
    Polyline(dc, lower.data(), int(lower.size()));
    SelectObject(dc, centre);
    line(dc, 0, P + 47, x, P + 47);
  }
  SelectObject(dc, old);
  for (HGDIOBJ p : {wave, selected, white, black, centre}) DeleteObject(p);
}

void audioeditoutview::paint_ruler(HDC dc, const RECT& visible) {
  // Taking the visible top keeps the ruler in place while the rows scroll vertically.
  const int sy = visible.top;
  const int end_x = zoom * int(chunks.size()) + 4;
  fill_clipped(dc, 0x37379B, 4, sy + 1, end_x, sy + 24, SKIN_FILL_ROWS_CENTRED_LIGHT, visible);
  HGDIOBJ grid = pen_of(0x005C00), base = pen_of(0x37FFFF);
  HGDIOBJ old_pen = SelectObject(dc, base);
  line(dc, 4, sy + 12, end_x, sy + 12);
  HGDIOBJ old_font = font.m_hObject ? SelectObject(dc, font.m_hObject) : nullptr;
  // These start far to the left so that the first chunk in view gets every kind of mark. Spacing
  // is counted from that chunk, so the marks shift as the view scrolls sideways.
  int last_grid = -1000, last_major = -1000, last_minor = -1000, last_label = -1000;
  int x = 4;
  // Without levels stage0 is empty, and the loop draws no marks or labels.
  const auto& stage0 = levels.stages.empty() ? std::vector<chunk_levels>{} : levels.stages[0];
  for (std::size_t c = 0; c < chunks.size() && c < stage0.size(); ++c) {
    if (visible.left - 20 < x && x < visible.right) {
      if (x > last_grid + 59) {
        SelectObject(dc, grid);
        line(dc, x, sy + 88, x, visible.bottom);
        last_grid = x;
      }
      SelectObject(dc, base);
      if (x > last_major + 59) {
        line(dc, x, sy, x, sy + 24);
        // A major mark also restarts the minor spacing. With chunks 4 pixels wide, minor marks
        // come every 12 pixels and major ones every 60.
        last_major = last_minor = x;
      } else if (x > last_minor + 11) {
        line(dc, x, sy + 10, x, sy + 14);
        last_minor = x;
      }
      if (x > last_label + 59) {
        const unsigned t = unsigned(chunks[c].time_ms);
        // The upper label is made from the chunk's own time, the lower one also from the first
        // chunk's time.
        const std::string texts[2] = {ruler_absolute_label(t), ruler_unit_label(t, first_chunk_ms)};
        for (int row = 0; row < 2; ++row) {
          RECT r{x + 2, sy + 1 + 11 * row, x + 50, sy + 12 + 12 * row};
          // A black copy one pixel up and left goes first, so the white text stays readable on the
          // gradient.
          RECT shadow{r.left - 1, r.top - 1, r.right - 1, r.bottom - 1};
          SetTextColor(dc, 0x000000);
          DrawTextA(dc, texts[row].c_str(), -1, &shadow, DT_LEFT | DT_TOP | DT_SINGLELINE);
          SetTextColor(dc, 0xFFFFFF);
          DrawTextA(dc, texts[row].c_str(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
        }
        last_label = x;
      }
    }
    x += stage0[c].count;
  }
  if (old_font) SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  DeleteObject(grid);
  DeleteObject(base);
}

// ---- the mouse --------------------------------------------------------------------------------

bool audioeditoutview::in_edited_row(int content_y) const {
  return edited_row >= 0 && audio_timeline_geometry::in_effect_row(content_y, edited_row);
}

void audioeditoutview::draw_marker(int client_x) {
  // kept_dc is not shifted by scrolling, so x is a client position and the rows have the scroll
  // offset taken off. Callers draw at the old marker_x before the new place, counting on the
  // second draw to take the old marker away.
  if (kept_dc == nullptr || edited_row < 0) return;
  const int sy = GetScrollPosition().y;
  view_draw_range_marker(kept_dc, client_x, AUDIO_ROW_HEIGHT * edited_row + 192 - sy, client_x + 6,
                         AUDIO_ROW_HEIGHT * edited_row + 284 - sy);
}

void audioeditoutview::drop_marker(int which, int client_x) {
  const audio_timeline_geometry g = geometry();
  const int X = GetScrollPosition().x + client_x;
  // The markers may not meet or cross. With the end marker at x 100, the start is accepted up to
  // 97; otherwise the repaint wipes the dragged marker and the selection stays as it was.
  const bool keeps_order = which == 1 ? X + 2 < g.x_of_frame(sel_end) : g.x_of_frame(sel_start) + 2 < X;
  if (!keeps_order) {
    Invalidate(TRUE);
    return;
  }
  draw_marker(marker_x);
  draw_marker(client_x);
  marker_x = client_x;
  send_owner(which == 1 ? CMD_EDIT_SEL_START : CMD_EDIT_SEL_END, g.frame_offset_at(X));
}

void audioeditoutview::OnMouseMove(UINT flags, CPoint point) {
  if (chunks.size() < 3) return;
  const CPoint at = GetScrollPosition();
  const audio_timeline_geometry g = geometry();
  // During a drag only the marker moves; the owner hears of it when the button is released.
  if (drag_mode != 0) {
    draw_marker(marker_x);
    draw_marker(point.x);
    marker_x = point.x;
    return;
  }
  if (!range_edit || edited_row < 0) {
    ::SetCursor(button_down && g_playing == 0 && !range_edit
                    ? LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDC_HAND_PAN))
                    : LoadCursorA(nullptr, IDC_ARROW));
    hover = 0;
    return;
  }
  if (!in_edited_row(at.y + point.y)) return;
  // The markers' content positions become client positions here, to compare with the mouse. Within
  // 4 pixels counts as on the marker.
  const int xs = g.x_of_frame(sel_start) - at.x, xe = g.x_of_frame(sel_end) - at.x;
  hover = std::abs(point.x - xs) < 5 || std::abs(point.x - xe) < 5;
  ::SetCursor(LoadCursorA(nullptr, hover ? IDC_CROSS : IDC_ARROW));
}

void audioeditoutview::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint at = GetScrollPosition();
  if (range_edit) {
    if (edited_row < 0 || chunks.empty()) return;
    const audio_timeline_geometry g = geometry();
    const int xs = g.x_of_frame(sel_start) - at.x, xe = g.x_of_frame(sel_end) - at.x;
    drag_mode = 0;
    // The start marker is tested first, so it wins when both are within reach.
    if (in_edited_row(at.y + point.y)) drag_mode = std::abs(point.x - xs) < 5 ? 1 : std::abs(point.x - xe) < 5 ? 2 : 0;
    hover = drag_mode != 0;
    ::SetCursor(LoadCursorA(nullptr, hover ? IDC_CROSS : IDC_ARROW));
    if (drag_mode != 0) {
      draw_marker(point.x);
      marker_x = point.x;
    }
    return;
  }
  press = point;
  // Kept for OnLButtonUp, which measures from it how far the view has scrolled vertically.
  press_scroll = at;
  button_down = 1;
  ::SetCursor(LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDC_HAND_PAN)));
}

void audioeditoutview::OnLButtonUp(UINT flags, CPoint point) {
  const CPoint at = GetScrollPosition();
  if (!range_edit) {
    button_down = 0;
    if (std::abs(at.y - press_scroll.y) > 3) send_owner(CMD_EDIT_SCROLLED, at.y + 10000);
    last_scroll = at;
    return;
  }
  if (drag_mode == 0) return;
  // Releasing outside the edited row cancels the drag: the repaint removes the marker and nothing
  // is sent.
  if (chunks.size() >= 3 && in_edited_row(at.y + point.y))
    drop_marker(drag_mode, point.x);
  else
    Invalidate(TRUE);
  hover = 0;
  drag_mode = 0;
  ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void audioeditoutview::OnLButtonDblClk(UINT flags, CPoint point) {
  const CPoint at = GetScrollPosition();
  const int Y = at.y + point.y;
  if (!range_edit || chunks.size() <= 2 || edited_row < 0 || Y < AUDIO_ROW_HEIGHT * edited_row + 190 ||
      Y > AUDIO_ROW_HEIGHT * edited_row + 286)
    return;
  // A double click places a marker without dragging. start_marker is looked at first, so the start
  // moves if both are 1.
  if (start_marker == 1)
    drop_marker(1, point.x);
  else if (end_marker == 1)
    drop_marker(2, point.x);
  hover = 0;
  drag_mode = 0;
  ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void audioeditoutview::OnRButtonUp(UINT flags, CPoint point) {
  if (range_edit) return;
  // During playback menu_row keeps its earlier value, so the menu, with its stop command, opens
  // for that row wherever the click lands.
  if (g_playing == 0) {
    const CPoint at = GetScrollPosition();
    const audio_timeline_geometry g = geometry();
    const int X = at.x + point.x;
    menu_row = -1;
    const int k = g.effect_row_at(at.y + point.y);
    // Only a click inside the unit's audio range picks a row; elsewhere menu_row stays -1 and no
    // menu opens.
    if (k >= 0 && X >= g.x_of_frame(unit_copy.audio_start) && X < g.x_of_frame(unit_copy.audio_end)) menu_row = k;
  }
  if (menu_row >= 0) track_context_menu(IDR_AUDIO_TIMELINE_MENU, this);
}

void audioeditoutview::on_menu_command(UINT id) {
  for (const timeline_menu_command& c : MENU_COMMANDS) {
    if (c.id != id) continue;
    if (c.kind >= 0)
      send_owner(c.code, c.kind);
    else if (menu_row >= 0)
      send_owner(c.code, menu_row);
    return;
  }
}
