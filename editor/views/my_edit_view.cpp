/*
 * Paints one source clip's frames or sound chunks as a scrollable strip, and turns mouse gestures
 * into a new selection, a scroll or a command to another window. OnDraw picks a painter; the
 * painter sets content_width, then paint_background derives strip, half and centre, which labels,
 * markers and the position display read later, so a paint has to come before them. Painters work
 * in content coordinates, mouse handlers and markers in client coordinates, and left() is the
 * difference. A drag runs from OnLButtonDown through OnMouseMove to OnLButtonUp, where place_edge
 * writes the selection into the shared data and tells the owner.
 */
#include "views/my_edit_view.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "effects/rgbimage_gdi.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/context_menu.h"

#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// ---- drawing routines ---------------------------------------------------------------------------

namespace {

// A 1-pixel pen of `colour` selected into dc for the object's life.
class pen_scope {
public:
  pen_scope(HDC dc, COLORREF colour, int width = 1)
      : dc_(dc),
        pen_(reinterpret_cast<HGDIOBJ>(::CreatePen(PS_SOLID, width, colour))),
        old_(::SelectObject(dc, pen_)) {}
  // The old pen goes back first, because GDI does not delete a pen that is still selected into a
  // DC.
  ~pen_scope() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(pen_);
  }
  // A copy would restore and delete the same pen a second time.
  pen_scope(const pen_scope&) = delete;
  pen_scope& operator=(const pen_scope&) = delete;

private:
  // The initialisers run in this order: pen_ has to exist before the SelectObject that yields
  // old_.
  HDC dc_;
  HGDIOBJ pen_;
  HGDIOBJ old_;
};

// LineTo leaves out the end pixel: from y 0 to y strip it covers rows 0 to strip - 1. Callers that
// want the last pixel pass one more.
void line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

void line_in(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
  pen_scope pen(dc, colour);
  line(dc, x0, y0, x1, y1);
}

void polyline_in(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
  pen_scope pen(dc, colour);
  ::Polyline(dc, points.begin(), int(points.size()));
}

// Goes half the difference from a towards b in each channel, in signed int so that a darker b
// works too: 160 and 105 give 160 - 27 = 133.
COLORREF halfway(COLORREF a, COLORREF b) {
  auto mid = [](int x, int y) { return x + (y - x) / 2; };
  return RGB(mid(GetRValue(a), GetRValue(b)), mid(GetGValue(a), GetGValue(b)), mid(GetBValue(a), GetBValue(b)));
}

}  // namespace

void view_draw_bevel_bar(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int clip_left,
                         int clip_right) {
  // Nothing is drawn when the bar lies wholly outside the clip range. This also covers a negative
  // right edge, which show_position passes when the position is left of the window.
  if (right < clip_left || clip_right < left) return;
  // The bevel is drawn round the clipped rectangle, not the full bar: a bar from 0 to 900 clipped
  // to 200..600 gets its edges at 200 and 600. The look therefore depends on the scroll position.
  const int x0 = std::max(left, clip_left), x1 = std::min(right, clip_right);
  if (x0 == x1) return;
  const int y0 = top, y1 = bottom;
  const COLORREF c1 = colour_lighten_keep(colour, 27), c2 = colour_lighten_keep(c1, 27);
  const COLORREF d1 = colour_darken_keep(colour, 51), d2 = colour_darken_keep(d1, 51);
  const COLORREF mid = halfway(::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_3DDKSHADOW));
  // The DC may still be in R2_NOTXORPEN from view_draw_range_marker, which would invert the bevel
  // lines instead of colouring them. The former mode is put back at the end.
  const int old_rop = ::SetROP2(dc, R2_COPYPEN);
  HBRUSH fill = ::CreateSolidBrush(c2);
  const RECT r{x0, y0, x1, y1};
  ::FillRect(dc, &r, fill);
  ::DeleteObject(reinterpret_cast<HGDIOBJ>(fill));
  line_in(dc, c1, x0 + 2, y1 - 4, x1 - 2, y1 - 4);
  line_in(dc, c1, x0 + 2, y0 + 2, x1 - 2, y0 + 2);
  ::SetPixel(dc, x0 + 1, y1 - 3, c1);
  ::SetPixel(dc, x0 + 1, y0 + 1, c1);
  polyline_in(dc, c2, {{x0 + 2, y1 - 5}, {x1 - 3, y1 - 5}, {x1 - 3, y0 + 3}, {x0 + 1, y0 + 3}});
  ::SetPixel(dc, x0 + 1, y1 - 4, c2);
  ::SetPixel(dc, x0 + 1, y0 + 2, c2);
  polyline_in(dc, colour, {{x0, y1 - 1}, {x0, y0}, {x0 + 2, y0}});
  ::SetPixel(dc, x0 + 1, y1 - 2, colour);
  line_in(dc, colour, x0 + 2, y1 - 3, x1 - 2, y1 - 3);
  line_in(dc, colour, x0 + 2, y0 + 1, x1 - 1, y0 + 1);
  polyline_in(dc, d1, {{x0 + 2, y1 - 2}, {x1 - 2, y1 - 2}, {x1 - 2, y0 + 1}});
  ::SetPixel(dc, x0 + 1, y1 - 1, d1);
  line_in(dc, d1, x0 + 2, y0, x1, y0);
  polyline_in(dc, d2, {{x0 + 2, y1 - 1}, {x1 - 1, y1 - 1}, {x1 - 1, y0}});
  // The two shadow columns stand at x1 and x1 + 1, just right of the filled rectangle, so the bar
  // takes up to two pixels more than its right edge says.
  line_in(dc, mid, x1, y0, x1, y1);
  line_in(dc, ::GetSysColor(COLOR_BTNSHADOW), x1 + 1, y0, x1 + 1, y1);
  ::SetROP2(dc, old_rop);
}

void view_fill_gradient(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int style, int clip_left,
                        int clip_right) {
  if (right < clip_left || clip_right < left) return;
  skin_fill_gradient(dc, colour, RECT{std::max(left, clip_left), top, std::min(right, clip_right), bottom}, style);
}

void view_draw_range_marker(HDC dc, int x1, int top, int x2, int bottom) {
  ::SetROP2(dc, R2_NOTXORPEN);
  // The black pass inverts the pixels and the yellow pass inverts them again except for blue, so
  // together they flip red and green. A second call with the same coordinates flips them back,
  // which is how a marker is erased.
  for (COLORREF colour : {COLORREF(0x000000), COLORREF(0x00FFFF)}) {
    pen_scope pen(dc, colour);
    const int mid = (x1 + x2) / 2;
    line(dc, mid, top, mid, bottom);
    // The + 1 makes up for the end pixel that LineTo omits: x1 100 and x2 106 cover 100 to 106,
    // with the stem at 103.
    line(dc, x1, top, x2 + 1, top);
    line(dc, x1, bottom - 1, x2 + 1, bottom - 1);
  }
}

// ---- the view ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(myeditview, CScrollView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_COMMAND(ID_RANGE_ADD, on_range_add)
ON_COMMAND(ID_RANGE_CANCEL_ADD, on_range_cancel_add)
ON_COMMAND(ID_RANGE_MODIFY, on_range_add)
ON_COMMAND(ID_RANGE_CANCEL_MODIFY, on_range_cancel_modify)
ON_COMMAND(ID_RANGE_DELETE, on_range_delete)
ON_WM_LBUTTONDBLCLK()
ON_COMMAND_RANGE(ID_UNIT_MOVE_FORWARD, ID_UNIT_MODIFY_AUDIO, on_unit_menu_command)
ON_MESSAGE(WM_EDITCMD, on_edit_command)
END_MESSAGE_MAP()

myeditview::myeditview() = default;
// The data is the owner's; the drawing DC is released by the owner.
myeditview::~myeditview() = default;

void myeditview::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // CScrollView needs a mapping mode and a size before it paints or scrolls. MM_TEXT makes one
  // logical unit one pixel, so scroll positions and client x values can be added directly.
  SetScrollSizes(MM_TEXT, SIZE{100, 100});
}

BOOL myeditview::OnScroll(UINT code, UINT pos, BOOL do_scroll) {
  // The painting depends on the visible range: every step repaints all.
  if (do_scroll) Invalidate(TRUE);
  return CScrollView::OnScroll(code, pos, do_scroll);
}

// Leaves the selection in data, the scroll position and the panning flag as they are.
void myeditview::reset_edit_state() {
  cursor = {};
  range_edit = 0;
  drag_edge = 0;
  over_marker = 0;
}

void myeditview::scroll_to_content_x(int x, int margin) {
  // With margin 100, x 500 scrolls to 400, while x 60 gives 0 rather than a negative position.
  ScrollToPosition(POINT{x > margin ? x - margin : 0, 0});
  Invalidate(TRUE);
}

void myeditview::apply_audio_effect(int first, int last) {
  if (data == nullptr || data->audio.empty()) return;
  const effect_levels levels =
      range_effect_levels(data->audio, effect, filter, first, last, data->sample_rate, data->channels);
  range_levels_swap_in(data->audio, levels);
}

bool myeditview::holds_enough() const {
  // Either list is enough, whatever content_kind says, so callers still have to check the kind
  // they work on.
  return data != nullptr && (data->video.size() >= 3 || data->audio.size() >= 3);
}

void myeditview::send_owner(UINT code, LPARAM argument) {
  // SendMessage returns after the owner has handled the command, so the owner's changes to data
  // are already in place when the caller goes on.
  if (owner_window != nullptr) ::SendMessageA(owner_window, WM_EDITCMD, code, argument);
}

// ---- painting ---------------------------------------------------------------------------------------

void myeditview::shadowed_text(HDC dc, const char* text, RECT r, UINT format) {
  const int n = int(std::strlen(text));
  RECT shadow = r;
  // The black copy lies one pixel up and left and is drawn first, so the white text stays readable
  // on light and dark pictures.
  OffsetRect(&shadow, -1, -1);
  ::SetTextColor(dc, 0x000000);
  ::DrawTextA(dc, text, n, &shadow, format);
  ::SetTextColor(dc, 0xFFFFFF);
  ::DrawTextA(dc, text, n, &r, format);
}

void myeditview::OnDraw(CDC* cdc) {
  if (data == nullptr) return;
  RECT client;
  GetClientRect(&client);
  // Without a created label_font the DC keeps its own font, and the null old_font then skips the
  // restore at the end.
  HGDIOBJ old_font = label_font.m_hObject ? ::SelectObject(*cdc, label_font.m_hObject) : nullptr;
  ::SetBkMode(*cdc, TRANSPARENT);
  // Silence is tested before the chunks, so a silent unit shows the note even if it has sound
  // data. Video content is exempt and shows its frames whatever the sound kind is.
  if (content_kind != RANGE_CONTENT_VIDEO && data->sound_kind == AUDIOSRC_SILENCE)
    paint_silence(cdc, client);
  else if (content_kind == RANGE_CONTENT_AUDIO && !data->audio.empty())
    paint_audio(cdc, client);
  else if (content_kind == RANGE_CONTENT_VIDEO && !data->video.empty())
    paint_video(cdc, client);
  else  // nothing to show yet: the bar alone, not the bare window
    view_draw_bevel_bar(*cdc, 0x240100, left(), 0, left() + client.right, client.bottom, left(), left() + client.right);
  if (old_font != nullptr) ::SelectObject(*cdc, old_font);
}

void myeditview::paint_silence(CDC* cdc, const RECT& client) {
  HDC dc = *cdc;
  const int L = left();
  // This is the one layout field set here; strip, half and centre keep the values of the last
  // video or audio paint.
  client_width = client.right;
  RECT r{L, 0, L + client.right, client.bottom};
  view_fill_gradient(dc, g_ui_color, r.left, r.top, r.right, r.bottom, 21, L, L + client.right);
  RECT shadow = r;
  OffsetRect(&shadow, -1, -1);
  ::SetTextColor(dc, 0x000000);
  ::DrawTextA(dc, SILENCE_NOTE, -1, &shadow, DT_CENTER | DT_VCENTER);
  ::SetTextColor(dc, 0x37FFFF);
  ::DrawTextA(dc, SILENCE_NOTE, -1, &r, DT_CENTER | DT_VCENTER);
}

namespace {

// The common layout of both paints: the background bar, under the whole
// window where the content is narrower, and the strip's rows.
void paint_background(HDC dc, myeditview& v, const RECT& client, int L) {
  // Reads content_width, so both painters set it before calling this. Where the content is
  // narrower than the window, the bar runs on to the window's right edge.
  view_draw_bevel_bar(dc, 0x240100, 0, client.top, std::max(v.content_width, L + int(client.right)),
                      client.bottom + v.GetScrollPosition().y, L, L + client.right);
  // Leaves 11 or 12 rows under the strip for the time labels: a client height of 112 gives half 50
  // and strip 101, and 113 gives the same with one row more. The strip is odd, so the centre row
  // has equal room above and below.
  v.half = (client.bottom - 12) / 2;
  v.centre = v.half;
  v.strip = 2 * v.half + 1;
  v.origin = 0;
  v.client_width = client.right;
}

// The green and black lines under the strip.
void paint_baseline(HDC dc, const myeditview& v) {
  line_in(dc, 0x00FF00, v.origin, v.strip - 3, v.origin + v.content_width, v.strip - 3);
  line_in(dc, 0x000000, v.origin, v.strip - 4, v.origin + v.content_width, v.strip - 4);
}

}  // namespace

void myeditview::paint_video(CDC* cdc, const RECT& client) {
  HDC dc = *cdc;
  const range_geometry g = geometry();
  const int L = left(), R = L + client.right;
  // Has to be set before paint_background, which sizes the bar by it.
  content_width = g.content_width();
  paint_background(dc, *this, client, L);
  view_fill_gradient(dc, 0xFCA420, 0, 0, content_width, strip, 21, L, R);
  const bool frames_scale = scale_mode == RANGE_SCALE_FRAMES;
  // The previous range goes under the new one and is two rows taller at the top, so it stays
  // visible as a rim where the two overlap.
  if (range_edit && !embedded)
    view_fill_gradient(dc, frames_scale ? 0x37C037 : 0x20C0FF, g.x(data->saved_start), 2, g.x(data->saved_end),
                       strip - 4, 21, L, R);
  const COLORREF selection = range_edit ? 0x20C0FF : frames_scale ? g_ui_color : 0x20FFFF;
  view_fill_gradient(dc, selection, g.x(data->sel_start), 4, g.x(data->sel_end), strip - 8, 22, L, R);

  // The ruler.
  const int n = g.count();
  const int t0 = g.time_ms(0), tmax = g.last_time_ms();
  // Counts the whole seconds touched by the clip, both ends included: times from 2500 to 12400 ms
  // give 13 - 2 = 11 columns.
  const int seconds = (tmax / 1000 + 1) - t0 / 1000;
  if (frames_scale) {
    pen_scope pen(dc, 0x000F00);
    // A frame is three pixels wide here, so the lines stand 30 pixels apart, one for ten frames.
    for (int i = 0; i < n; i += 10) line(dc, 3 * i, 0, 3 * i, strip);
  } else if (scale_mode == RANGE_SCALE_5S) {
    // One second is 50 pixels; each fifth second has a longer mark, so these stand 250 pixels
    // apart.
    for (int k = 0; k < seconds; ++k) {
      line_in(dc, 0x000500, 50 * k, 0, 50 * k, strip);
      line_in(dc, 0xFFFF00, 50 * k, strip, 50 * k, strip + 4);
      if (k % 5 == 0) line_in(dc, 0xFFFF00, 50 * k - 1, 0, 50 * k - 1, strip + 8);
    }
  } else {
    for (int k = 0; k < seconds; ++k) {
      // One second is 250 pixels and a tenth is 25. Second 2 starts at x 500, its ticks follow at
      // 525, 550 and so on, and the longer half-second mark stands at 624.
      for (int j = 0; j < 10; ++j) {
        const int x = 250 * k + 25 * j;
        line_in(dc, 0x000500, x, 0, x, strip);
        line_in(dc, 0x00FFFF, x, strip, x, strip + 4);
      }
      line_in(dc, 0xFFFF00, 250 * k - 1, 0, 250 * k - 1, strip + 8);
      line_in(dc, 0xFFFF00, 250 * k + 124, 0, 250 * k + 124, strip + 8);
    }
  }
  paint_baseline(dc, *this);

  // The pictures, at least 96 pixels apart, only where they can be seen.
  const COLORREF tick = frames_scale ? 0xFFFF00 : scale_mode == RANGE_SCALE_5S ? 0x00FFFF : 0x009B00;
  // OnMouseMove looks up the hovered picture in this list, so it must describe just what this
  // paint draws.
  thumbs.clear();
  // The start value is far enough left for a first picture at x 0 to pass the spacing test.
  int last_x = -1999, last_tick_ms = t0;
  for (int i = 0; i < n; ++i) {
    const vidx_entry_rec& e = data->video[std::size_t(i)];
    const int x = g.x(i);
    // In the frame scale a frame also needs frame_type 1 to get a picture; in the time scales a
    // stored thumbnail is enough.
    const bool qualifies = e.thumb_len != 0 && e.thumb != nullptr && (!frames_scale || e.frame_type == 1);
    // L - 96 lets in a picture whose right part still shows. Spacing counts from the last picture
    // drawn: candidates at 0, 60 and 120 give pictures at 0 and 120. Because it starts afresh at
    // the visible edge, scrolling can change which frames are chosen, so a partial repaint would
    // not match.
    if (qualifies && L - 96 < x && x < R && x > last_x + 96) {
      Crgbimage picture(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
      thumb_load(e, picture);  // a picture that does not uncompress stays white
      img_draw_stretch(dc, RECT{x, 8, x + 96, strip - 10}, picture);
      thumbs.push_back({i, x, {}});
      line_in(dc, tick, x, frames_scale ? 0 : strip - 2, x, strip + 8);
      last_x = x;
      last_tick_ms = e.time_ms;
    } else if (frames_scale && !qualifies && e.time_ms > last_tick_ms + 500) {
      line_in(dc, tick, x, strip - 2, x, strip + 3);
      last_tick_ms = e.time_ms;
    }
  }

  ::SetROP2(dc, R2_XORPEN);
  if (!embedded) paint_labels(dc, false);
  ::SetROP2(dc, R2_COPYPEN);
  // The time labels.
  char text[64];
  if (frames_scale) {
    // Each picture drawn has the time of its own frame under it, wherever the strip is scrolled.
    for (thumb_spot& t : thumbs) {
      const int ms = data->video[std::size_t(t.frame)].time_ms;
      if (ms < 1000)
        std::snprintf(text, sizeof text, "0秒");
      else
        std::snprintf(text, sizeof text, "%.2f秒", ms * 0.001);
      shadowed_text(dc, text, RECT{t.x + 2, strip - 2, t.x + 50, strip + 8}, 0);
      // Kept with the picture so that the drawn text can be read back; in the time scales it stays
      // empty.
      t.label = text;
    }
  } else {
    // Must agree with the pixel steps of the ruler above, or the labels drift away from their
    // lines.
    const int pps = scale_mode == RANGE_SCALE_5S ? 50 : 250;
    for (int k = 0; k < seconds; ++k) {
      if (scale_mode == RANGE_SCALE_5S && k % 5 != 0) continue;
      // The division is in whole seconds, as in the ruler: with t0 2500, column 3 reads 5.00.
      std::snprintf(text, sizeof text, "%.2f秒", t0 / 1000 + double(k));
      shadowed_text(dc, text, RECT{pps * k, strip - 2, pps * k + 50, strip + 8}, 0);
      if (scale_mode == RANGE_SCALE_HALF_S) {
        std::snprintf(text, sizeof text, "%.2f秒", t0 / 1000 + k + 0.5);
        shadowed_text(dc, text, RECT{pps * k + 125, strip - 2, pps * k + 175, strip + 8}, 0);
      }
    }
    // The closing label stands at the end of the last column: for a clip from 0 to 12400 ms it
    // reads 13 and, at 50 pixels a second, stands at x 650.
    const int m = scale_mode == RANGE_SCALE_5S ? tmax / 1000 + 1 : seconds;
    std::snprintf(text, sizeof text, "%d秒", m);
    shadowed_text(dc, text, RECT{pps * m, strip - 2, pps * m + 50, strip + 8}, 0);
  }
}

void myeditview::paint_audio(CDC* cdc, const RECT& client) {
  HDC dc = *cdc;
  const int L = left(), R = L + client.right;
  const std::vector<aidx_entry_rec>& chunks = data->audio;
  const int n = int(chunks.size());
  // One chunk is one pixel wide, so chunk indexes serve directly as x values below; 192 pixels
  // stay free after the last chunk.
  content_width = n + 192;
  paint_background(dc, *this, client, L);
  view_fill_gradient(dc, 0xE89808, 0, 4, content_width, strip - 6, 21, L, R);
  if (range_edit && !hide_previous_audio)
    view_fill_gradient(dc, 0x20C0FF, data->saved_start, 2, data->saved_end, strip - 4, 21, L, R);
  if (range_edit)
    view_fill_gradient(dc, 0x20C0FF, data->sel_start, 4, data->sel_end, strip - 8, 22, L, R);
  else
    view_fill_gradient(dc, img_color_lighten(g_ui_color, 72), data->sel_start, 6, data->sel_end, strip - 8, 22, L, R);
  {
    pen_scope pen(dc, 0x008400);
    for (int i = std::max(0, L - 19); i < std::min(n, R); ++i) {
      if (i % 50 == 0)
        line(dc, i, 0, i, strip - 8);
      else if (i % 10 == 0)
        line(dc, i, strip - 10, i, strip - 3);
    }
  }
  paint_baseline(dc, *this);

  // Guards the reads of element 0 in both channels; a chunk that fails gets no column and no
  // outline point.
  auto has_levels = [](const aidx_entry_rec& e) {
    return e.level_count > 0 && e.levels_left != nullptr && e.levels_right != nullptr;
  };
  // The peak is taken over the whole clip, not the visible part, so columns keep their height
  // while scrolling. The floor of 100 prevents a division by zero and keeps very quiet sound from
  // filling the strip.
  double max_left = 100.0, max_right = 100.0;
  for (const aidx_entry_rec& e : chunks)
    if (has_levels(e)) {
      max_left = std::max(max_left, double(e.levels_left[0]));
      max_right = std::max(max_right, double(e.levels_right[0]));
    }
  // The loudest chunk reaches half - 12 pixels. With half 62 and a peak of 100 the scale is 0.5,
  // so a level of 80 is 40 pixels high.
  const double scale_left = (half - 12) / max_left, scale_right = (half - 12) / max_right;
  auto height_of = [&](int level, double scale) { return std::min(int(level * scale), half - 1); };
  for (int i = std::max(0, L - 1); i < std::min(n, R); ++i) {
    const aidx_entry_rec& e = chunks[std::size_t(i)];
    if (!has_levels(e)) continue;
    // The selection end is exclusive: the chunk at sel_end already has the outside colour.
    const bool inside = data->sel_start <= i && i < data->sel_end;
    const COLORREF colour = inside ? (range_edit ? 0x0000FF : 0xFF00FF) : 0x00FFFF;
    // The left channel rises from the centre and the right one hangs below it, each with its own
    // scale.
    line_in(dc, colour, origin + i, centre - height_of(e.levels_left[0], scale_left), origin + i,
            centre + height_of(e.levels_right[0], scale_right));
  }
  // The outlines run over the whole clip, one pixel outside the columns. A chunk without levels
  // adds no point, so the line passes straight over the gap.
  std::vector<POINT> upper{{origin, half}}, lower{{origin, half}};
  for (int i = 0; i < n; ++i) {
    const aidx_entry_rec& e = chunks[std::size_t(i)];
    if (!has_levels(e)) continue;
    upper.push_back({origin + i, centre - height_of(e.levels_left[0], scale_left) - 1});
    lower.push_back({origin + i, centre + height_of(e.levels_right[0], scale_right) + 1});
  }
  {
    pen_scope pen(dc, 0xFFFFFF);
    ::Polyline(dc, upper.data(), int(upper.size()));
  }
  {
    pen_scope pen(dc, 0x000000);
    ::Polyline(dc, lower.data(), int(lower.size()));
  }
  line_in(dc, 0x000000, origin, strip - 1, origin + n, strip - 1);

  ::SetROP2(dc, R2_XORPEN);
  if (!hide_previous_audio) paint_labels(dc, true);
  ::SetROP2(dc, R2_COPYPEN);
  char text[64];
  // Starts a little left of the window so that a label whose beginning has just scrolled out is
  // still drawn.
  for (int i = std::max(0, L - 19); i < std::min(n, R); ++i) {
    if (i % 50 != 0) continue;
    const float seconds = float(chunks[std::size_t(i)].time_ms) * 0.001f;
    if (seconds < 1)
      std::snprintf(text, sizeof text, "0秒");
    else
      std::snprintf(text, sizeof text, "%.2f", double(seconds));
    shadowed_text(dc, text, RECT{i + 1, strip, i + 50, strip + 10}, 0);
  }
  const int y1 = centre - (half - 2), y2 = centre + (half - 2);
  line_in(dc, 0xFFFFFF, 0, y1, 10, y1);
  line_in(dc, 0x000000, 0, y1 + 1, 10, y1 + 1);
  // Ten times the decimal logarithm of the peak, cut to a whole number: 5000 gives 36. Owing to
  // the floor of 100 the least value shown is 20.
  std::snprintf(text, sizeof text, "左声道%ddB", int(10 * std::log10(max_left)));
  shadowed_text(dc, text, RECT{10, y1, 80, y1 + 10}, 0);
  line_in(dc, 0xFFFFFF, 0, y2, 10, y2);
  line_in(dc, 0x000000, 0, y2 + 1, 10, y2 + 1);
  std::snprintf(text, sizeof text, "右声道%ddB", int(10 * std::log10(max_right)));
  shadowed_text(dc, text, RECT{10, y2 - 8, 80, y2 + 2}, 0);
}

void myeditview::paint_labels(HDC dc, bool audio) {
  const range_geometry g = geometry();
  const int L = left();
  // The rows are set around the middle so that two labels do not overlap: with strip 101 the
  // previous range has rows 38 to 50 and the new one 52 to 64, while a plain label has 46 to 58.
  const int m = strip / 2;
  auto label = [&](int which, int s, int e, int top, int bottom) {
    // Placement depends on the scroll position and on client_width, which the painter has set by
    // now; LABEL_NONE means this range gets no text.
    const label_spot spot = label_place(g, which, g.x(s), g.x(e), L, client_width);
    if (spot.place == LABEL_NONE) return;
    const std::string text = label_text(g, which, spot.place, g.seconds(s), g.seconds(e));
    shadowed_text(dc, text.c_str(), RECT{spot.left, top, spot.right, bottom}, 0);
  };
  if (range_edit) {
    if (!audio || !hide_previous_audio) label(LABEL_PREVIOUS, data->saved_start, data->saved_end, m - 12, m);
    label(LABEL_NEW, data->sel_start, data->sel_end, m + 2, m + 14);
  } else {
    label(LABEL_PLAIN, data->sel_start, data->sel_end, m - 4, m + 8);
  }
}

// ---- the mouse -----------------------------------------------------------------------------------------

void myeditview::draw_marker(int x) {
  // Takes a client x and toggles the marker there. A caller must pass the same x again to remove
  // it, which is what drag_x is kept for.
  if (drawing_dc != nullptr) view_draw_range_marker(drawing_dc, x, 0, x + 6, strip);
}

// Tests the position against the model's rules, writes the index into data, moves the marker and
// then notifies the owner. A refused position leaves data unchanged.
bool myeditview::place_edge(int edge, int mx) {
  const range_geometry g = geometry();
  const int pos = left() + mx;
  const bool ok = edge == 1 ? start_allowed(g, pos) : end_allowed(g, pos);
  if (!ok) {
    // The repaint wipes the marker left by the drag and shows the unchanged selection.
    Invalidate(TRUE);
    return false;
  }
  int& field = edge == 1 ? data->sel_start : data->sel_end;
  // The inner max keeps the upper bound at 0 when there are no entries; std::clamp must not get an
  // upper bound below the lower one.
  field = std::clamp(g.index_at(pos, field), 0, std::max(0, g.count() - 1));
  // Toggles the old marker off before the new one goes on; drag_x may change only after that.
  draw_marker(drag_x);
  draw_marker(mx);
  drag_x = mx;
  send_owner(edge == 1 ? CMD_EDIT_SEL_START : CMD_EDIT_SEL_END, field);
  return true;
}

void myeditview::OnLButtonDown(UINT, CPoint point) {
  if (data == nullptr) return;
  if (!range_edit) {
    panning = 1;
    press = point;
    // Panning is computed from this pair of press point and scroll position, not from the previous
    // move, so errors cannot add up.
    press_scroll = GetScrollPosition();
    ::SetCursor(LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDC_HAND_PAN)));
    return;
  }
  const bool video = content_kind == RANGE_CONTENT_VIDEO && !data->video.empty();
  const bool audio = content_kind == RANGE_CONTENT_AUDIO && !data->audio.empty();
  if (!video && !audio) return;
  const range_geometry g = geometry();
  const int L = left();
  int edge = 0;
  // The start is tested first, so it wins where both edges are within reach of the mouse.
  if (near_marker(g.x(data->sel_start) - L, point.x))
    edge = 1;
  else if (near_marker(g.x(data->sel_end) - L, point.x))
    edge = 2;
  drag_edge = edge;
  over_marker = edge != 0;
  if (edge != 0) {
    ::SetCursor(LoadCursorA(nullptr, IDC_CROSS));
    draw_marker(point.x);
    drag_x = point.x;
  } else {
    ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  }
}

void myeditview::set_drag_cursor(int my) {
  // Above or below the strip both the cursor and over_marker stay as they were.
  if (!(0 < my && my < strip)) return;
  const range_geometry g = geometry();
  const int L = left();
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  const bool near = near_marker(g.x(data->sel_start) - L, p.x) || near_marker(g.x(data->sel_end) - L, p.x);
  over_marker = near;
  ::SetCursor(LoadCursorA(nullptr, near ? IDC_CROSS : IDC_ARROW));
}

void myeditview::OnMouseMove(UINT, CPoint point) {
  if (!holds_enough()) return;
  const bool video = content_kind == RANGE_CONTENT_VIDEO;
  // An embedded view tracks edges for video only, and skips panning and the hover picture.
  if (embedded) {
    if (!video) return;
    if (drag_edge == 0) {
      if (range_edit) set_drag_cursor(point.y);
    } else {
      draw_marker(drag_x);
      draw_marker(point.x);
      drag_x = point.x;
    }
    return;
  }
  if (!range_edit && g_playing == 0) {
    if (panning) {
      // The content follows the hand: pressed at 200 with scroll 300, moving to 150 scrolls to
      // 350. Positions left of the start become 0.
      ScrollToPosition(POINT{std::max(0, int(press_scroll.x + press.x - point.x)), 0});
      Invalidate(TRUE);
      ::SetCursor(LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDC_HAND_PAN)));
    }
    // Read after the scroll above, so it is the content x now under the mouse.
    const int pos = left() + point.x;
    for (const thumb_spot& t : thumbs) {
      if (t.x <= pos && pos < t.x + 96) {
        // The frame number comes from the last video paint, so data->video must still hold that
        // frame when the mouse moves.
        const vidx_entry_rec& e = data->video[std::size_t(t.frame)];
        if (e.thumb_len > 0 && e.thumb != nullptr)
          ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_SHOW_THUMB + owner_index, t.frame);
        // Pictures stand more than 96 pixels apart, so no second one can match.
        break;
      }
    }
  }
  if (drag_edge != 0) {
    draw_marker(drag_x);
    draw_marker(point.x);
    drag_x = point.x;
  } else if (range_edit) {
    set_drag_cursor(point.y);
  } else {
    over_marker = 0;
  }
}

void myeditview::OnLButtonUp(UINT, CPoint point) {
  if (!holds_enough()) return;
  if (!range_edit) {
    ScrollToPosition(POINT{std::max(0, int(press_scroll.x + press.x - point.x)), 0});
    // A double click brings a second release without a call of OnLButtonDown. With press moved
    // here, that release scrolls by nothing if the mouse has stayed still.
    press = point;
    panning = 0;
    Invalidate(TRUE);
    return;
  }
  // The selection changes at the release; during the drag just the marker moves.
  if (drag_edge == 1 || drag_edge == 2) place_edge(drag_edge, point.x);
  over_marker = 0;
  drag_edge = 0;
  ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void myeditview::OnLButtonDblClk(UINT, CPoint point) {
  if (!holds_enough()) return;
  if (range_edit) {
    if (dbl_sets_start)
      place_edge(1, point.x);
    else if (dbl_sets_end)
      place_edge(2, point.x);
    else
      return;
    // Ends any drag, so the button release that follows does not place the edge a second time.
    over_marker = 0;
    drag_edge = 0;
    ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return;
  }
  const range_geometry g = geometry();
  const int pos = left() + point.x;
  // Outside range editing, a double click on the selected part selects the owner's slot in the
  // main window.
  if (!embedded && g.x(data->sel_start) <= pos && pos < g.x(data->sel_end))
    ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_SLOT_SELECT, owner_index);
}

void myeditview::OnRButtonUp(UINT, CPoint point) {
  if (embedded || data == nullptr) return;
  const range_geometry g = geometry();
  const int L = left();
  UINT menu = 0;
  if (content_kind == RANGE_CONTENT_VIDEO && !data->video.empty()) {
    // A right click opens a menu inside the selection only; a click exactly on either edge does
    // not count.
    if (!(g.x(data->sel_start) - L < point.x && point.x < g.x(data->sel_end) - L)) return;
    if (range_edit) {
      menu = data->modify ? IDR_RANGE_MODIFY_MENU : IDR_RANGE_ADD_MENU;
    } else {
      ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_SLOT_SELECT, owner_index);
      menu = IDR_UNIT_MENU;
    }
  } else if (content_kind == RANGE_CONTENT_AUDIO && !data->audio.empty() && range_edit && data->modify) {
    if (!(data->sel_start - L < point.x && point.x < data->sel_end - L)) return;
    menu = IDR_RANGE_MODIFY_MENU;
  }
  if (menu != 0) track_context_menu(menu, this);
}

// ---- commands -------------------------------------------------------------------------------------------

void myeditview::on_range_add() { send_owner(CMD_EDIT_RANGE_MENU, RANGEMENU_ADD); }
void myeditview::on_range_cancel_add() { send_owner(CMD_EDIT_RANGE_MENU, RANGEMENU_CANCEL_ADD); }
void myeditview::on_range_cancel_modify() { send_owner(CMD_EDIT_RANGE_MENU, RANGEMENU_CANCEL_MODIFY); }
void myeditview::on_range_delete() {
  if (!embedded) send_owner(CMD_EDIT_RANGE_MENU, RANGEMENU_DELETE);
}

void myeditview::on_unit_menu_command(UINT id) {
  // A negative owner_index means there is no slot for the command to act on.
  if (owner_index < 0 || embedded) return;
  send_unit_menu_command(id);
}

LRESULT myeditview::on_edit_command(WPARAM code, LPARAM argument) {
  static constexpr command_row<myeditview> COMMANDS[] = {
      {CMD_EDIT_POSITION, [](myeditview& v, UINT, LPARAM at) { v.show_position(int(at)); }},
  };
  // The table's lambda is written inside a member function and so may call the private
  // show_position.
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

// Shows the playback position in one of two ways: an inverted line that is removed and redrawn, or
// a bar growing along the bottom of the strip from the selection start.
void myeditview::show_position(int position) {
  if (data == nullptr || drawing_dc == nullptr) return;
  const range_geometry g = geometry();
  const int px = g.x(position), sx = g.x(data->sel_start);
  RECT client;
  GetClientRect(&client);
  const int W = client.right;
  if (cursor.line_mode) {
    // Black in this mode inverts what lies under it, so drawing the line again at the same x
    // restores the picture.
    const int old_rop = ::SetROP2(drawing_dc, R2_NOTXORPEN);
    pen_scope pen(drawing_dc, 0x000000, 3);
    const cursor_step step = cursor_line_step(cursor, px, content_width, W, left());
    // The old line has to go before the scroll, which moves the window's pixels and would carry
    // the line to another x. A negative remove_x means no line is up.
    if (step.remove_x >= 0) line(drawing_dc, step.remove_x, 0, step.remove_x, strip - 1);
    if (step.scroll_to >= 0 && step.scroll_to != left()) {
      ScrollToPosition(POINT{step.scroll_to, 0});
      Invalidate(TRUE);
    }
    line(drawing_dc, step.draw_x, 0, step.draw_x, strip - 1);
    ::SetROP2(drawing_dc, old_rop);
    return;
  }
  const int scroll = cursor_bar_scroll(px, left(), W);
  // A negative result means the position is visible enough and the view stays where it is.
  if (scroll >= 0) {
    ScrollToPosition(POINT{scroll, 0});
    Invalidate(TRUE);
  }
  // Read again because the scroll may have moved the view. With sx 300, px 450 and L 100 the bar
  // runs from 200 to 350; if the start has scrolled out on the left, the bar begins at 0.
  const int L = left();
  // A position before the start draws the bar from the left edge in another colour.
  if (px < sx)
    view_draw_bevel_bar(drawing_dc, 0xFFFF00, 0, strip - 6, px - L, strip, 0, W);
  else
    view_draw_bevel_bar(drawing_dc, 0x00FF00, std::max(0, sx - L), strip - 6, px - L, strip, 0, W);
}
