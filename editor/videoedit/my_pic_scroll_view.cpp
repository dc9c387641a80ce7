/*
 * Paints the preview and turns mouse input into a new effect rectangle. Mouse positions are
 * shifted by the scroll offset into frame coordinates, the place_ functions find the handle and
 * work out the result, and the owner is told by message. During a drag only the rubber band moves,
 * in client coordinates; the drag leaves the rectangle members, which painting reads, alone until
 * the button is released. The global playing flag and the fixed kinds block changes by mouse and
 * by preset alike.
 */
#include "videoedit/my_pic_scroll_view.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "effects/rgbimage_gdi.h"
#include "effects/veffect_render.h"
#include "project/project_tables.h"
#include "views/context_menu.h"
#include "views/my_edit_view.h"
#include "views/my_scroll_view.h"

#include <cstdio>
#include <cstring>

BEGIN_MESSAGE_MAP(mypicscrollview, CScrollView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_RBUTTONUP()
ON_COMMAND_RANGE(ID_PLACE_SIZE_QUARTER_QUARTER, ID_PLACE_NONE, on_preset)
END_MESSAGE_MAP()

namespace {

// The placeholder texts of the display uses without a picture.
constexpr const char* NO_PICTURE_TEXT = " 无图片 请选择";
constexpr const char* NO_PICTURE_SECOND_LINE = "TarnoQuvelFLV编辑器";
constexpr const char* NO_TEXT_TEXT = "无文字 请输入需叠加文字";
constexpr const char* NO_VIDEO_TEXT = "  无视频 移动鼠标显示";
// COLORREF keeps red in the low byte, so this is red 0xFF, green 0xFF, blue 0x5C, a light yellow.
constexpr COLORREF PLACEHOLDER_COLOUR = 0x5CFFFF;
constexpr COLORREF BEZEL_BASE = 0xC04020;

// The empty state: a gradient of the base colour between two raised side bars.
void paint_empty_bezel(HDC dc, const RECT& c, COLORREF bars) {
  view_fill_gradient(dc, BEZEL_BASE, c.left, c.top, c.right, c.bottom, 22, c.left, c.right);
  // At 400 pixels wide the inset is 70, giving bars at 70 to 90 and 310 to 330. Below 55 pixels it
  // is zero or less and the bars are left out.
  const int inset = c.right / 5 - 10, width = 20, margin = c.bottom / 5;
  if (inset <= 0) return;
  draw_bevel_box(dc, bars, inset, margin, inset + width, c.bottom - margin);
  draw_bevel_box(dc, bars, c.right - inset - width, margin, c.right - inset, c.bottom - margin);
}

void text_at(HDC dc, const char* text, RECT r, int dx, int dy, COLORREF colour) {
  OffsetRect(&r, dx, dy);
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &r, 0);
}

// Four sides from corner to corner in the DC's current pen and mode.
void outline(HDC dc, int x1, int y1, int x2, int y2) {
  // LineTo leaves out its end point, so each corner is drawn by the side that starts there and not
  // by the one that ends there. In the XOR modes a corner drawn twice would cancel itself.
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y1);
  LineTo(dc, x2, y2);
  LineTo(dc, x1, y2);
  LineTo(dc, x1, y1);
}

}  // namespace

mypicscrollview::mypicscrollview() = default;

// Both sets of pictures are deleted, so one picture must not be held in frame_picture and
// anim_frames at once.
mypicscrollview::~mypicscrollview() {
  delete frame_picture;
  for (Crgbimage*& p : anim_frames) {
    delete p;
    p = nullptr;
  }
}

void mypicscrollview::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  SetScrollSizes(MM_TEXT, SIZE{100, 100});
}

BOOL mypicscrollview::OnScroll(UINT code, UINT pos, BOOL do_scroll) {
  return CScrollView::OnScroll(code, pos, do_scroll);
}

void mypicscrollview::set_picture(Crgbimage* picture) {
  // The old picture is deleted first, so the caller must not pass the one already shown.
  delete frame_picture;
  frame_picture = picture;
  frame_bytes = picture == nullptr ? 0 : picture->stride * picture->height;
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

void mypicscrollview::set_rect(int x, int y, int w, int h) {
  rect_x = x;
  rect_y = y;
  rect_w = w;
  rect_h = h;
  // The lower right corner is the position plus the size: x 10 and w 100 give 110. Nothing is
  // repainted here.
  corner_tl = CPoint(x, y);
  corner_br = CPoint(x + w, y + h);
}

placement_rect mypicscrollview::geometry() const {
  placement_rect r;
  r.x = rect_x;
  r.y = rect_y;
  r.w = rect_w;
  r.h = rect_h;
  r.tl = {corner_tl.x, corner_tl.y};
  r.br = {corner_br.x, corner_br.y};
  return r;
}

void mypicscrollview::take(const placement_rect& r) {
  rect_x = r.x;
  rect_y = r.y;
  rect_w = r.w;
  rect_h = r.h;
  corner_tl = CPoint(r.tl.x, r.tl.y);
  corner_br = CPoint(r.br.x, r.br.y);
}

CPoint mypicscrollview::frame_point(CPoint client) const {
  // With the view scrolled by 200, 100 a click at 30, 40 is frame point 230, 140.
  const CPoint s = GetScrollPosition();
  return CPoint(client.x + s.x, client.y + s.y);
}

// Placement by mouse is off in the display uses, during a playback and for
// the kinds that cover the whole frame.
bool mypicscrollview::mouse_refused() const {
  return display_mode > PICVIEW_MODE_PLACE || g_playing == 1 || place_kind_fixed(effect_kind);
}

void mypicscrollview::report(UINT code, LPARAM argument) {
  // SendMessage returns only after the owner has handled the message, so the rectangle must be up
  // to date before a change is reported.
  if (owner_hwnd != nullptr) ::SendMessageA(owner_hwnd, WM_EDITCMD, code, argument);
}

// ---- drawing -------------------------------------------------------------------------------------

void mypicscrollview::OnDraw(CDC* cdc) {
  HDC dc = cdc->m_hDC;
  const RECT frame{0, 0, frame_width, frame_height};
  if (display_mode > PICVIEW_MODE_PLACE) {
    if (frame_picture != nullptr)
      img_draw_stretch(dc, frame, *frame_picture);
    else
      draw_placeholder(cdc);
    return;
  }
  // Without a frame the placement mode draws nothing, not even the rectangle.
  if (frame_picture == nullptr) return;
  img_draw_stretch(dc, frame, *frame_picture);
  draw_other_effects(dc);
  draw_own_rect(dc);
}

void mypicscrollview::draw_placeholder(CDC* cdc) {
  HDC dc = cdc->m_hDC;
  RECT client;
  GetClientRect(&client);
  paint_empty_bezel(dc, client, bar_colour);
  HGDIOBJ old_font = label_font.m_hObject != nullptr ? SelectObject(dc, label_font.m_hObject) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const int w = client.right / 2, h = client.bottom / 2;
  if (display_mode == PICVIEW_MODE_PICTURE) {
    RECT r{w - 70, h - 30, w - 70 + 420, client.bottom};
    // The black copy, one pixel off, goes first and becomes the shadow of the coloured one.
    text_at(dc, NO_PICTURE_TEXT, r, 1, 1, 0);
    text_at(dc, NO_PICTURE_TEXT, r, 0, 0, PLACEHOLDER_COLOUR);
    OffsetRect(&r, 0, 32);
    text_at(dc, NO_PICTURE_SECOND_LINE, r, -1, -1, 0);
    text_at(dc, NO_PICTURE_SECOND_LINE, r, 1, 1, 0);
    text_at(dc, NO_PICTURE_SECOND_LINE, r, 0, 0, PLACEHOLDER_COLOUR);
  } else if (display_mode == PICVIEW_MODE_TEXT || display_mode == PICVIEW_MODE_VIDEO) {
    const char* text = display_mode == PICVIEW_MODE_TEXT ? NO_TEXT_TEXT : NO_VIDEO_TEXT;
    const RECT r{w - 80, h - 10, w - 80 + 420, client.bottom};
    text_at(dc, text, r, 1, 1, 0);
    text_at(dc, text, r, 0, 0, PLACEHOLDER_COLOUR);
  }
  if (old_font != nullptr) SelectObject(dc, old_font);
}

// The unit's other effects, dotted, with their numbers and kind names.
void mypicscrollview::draw_other_effects(HDC dc) {
  if (unit_index < 0 || unit_index >= g_unit_count) return;
  const unit_rec& unit = g_unit_table[unit_index];
  HPEN pen = CreatePen(PS_DOT, 1, 0xFF7373);
  HGDIOBJ old_pen = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  HGDIOBJ old_font = label_font.m_hObject != nullptr ? SelectObject(dc, label_font.m_hObject) : nullptr;
  // This mode gives the pen colour on white and its inverse on black, so the dotted lines show on
  // both.
  const int old_rop = SetROP2(dc, R2_NOTXORPEN);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < unit.veffect_count && unit.veffects != nullptr; ++i) {
    // While an effect is being added effect_index is -1 and none is skipped.
    if (i == effect_index) continue;
    const veffect_rec& e = unit.veffects[i];
    // In a frame 640 wide an effect at x 600 with width 50 ends at 650 and is not drawn.
    if (e.x + e.w > frame_width || e.y + e.h > frame_height) continue;
    outline(dc, e.x, e.y, e.x + e.w, e.y + e.h);
    char label[64];
    std::snprintf(label, sizeof label, "%d%s", i + 1, veffect_kind_name(e.kind));
    RECT r{e.x, e.y, e.x + e.w - 1, e.y + e.h - 1};
    text_at(dc, label, r, 0, 0, 0);
    text_at(dc, label, r, 1, 1, 0x009B9B);
  }
  SetROP2(dc, old_rop);
  if (old_font != nullptr) SelectObject(dc, old_font);
  // The pen must be out of the DC before it can be deleted.
  SelectObject(dc, old_pen);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

void mypicscrollview::draw_own_rect(HDC dc) {
  if (rect_x + rect_w > frame_width || rect_y + rect_h > frame_height) return;
  HPEN pen = CreatePen(PS_SOLID, 1, 0x00FFFF);
  HGDIOBJ old_pen = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  const int old_rop = SetROP2(dc, R2_COPYPEN);
  outline(dc, rect_x, rect_y, rect_x + rect_w, rect_y + rect_h);
  SetROP2(dc, old_rop);
  SelectObject(dc, old_pen);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
  // An effect still being added has no number yet, so its rectangle gets no label.
  if (effect_index < 0 || unit_index < 0 || unit_index >= g_unit_count) return;
  const unit_rec& unit = g_unit_table[unit_index];
  if (effect_index >= unit.veffect_count || unit.veffects == nullptr) return;
  char label[64];
  std::snprintf(label, sizeof label, "%d%s", effect_index + 1, veffect_kind_name(unit.veffects[effect_index].kind));
  HGDIOBJ old_font = label_font.m_hObject != nullptr ? SelectObject(dc, label_font.m_hObject) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  // The fixed 400 by 40 box keeps the label from being cut to a small rectangle, as the other
  // effects' labels are.
  const RECT r{rect_x, rect_y, rect_x + 400, rect_y + 40};
  text_at(dc, label, r, 0, 0, 0);
  text_at(dc, label, r, 1, 1, 0x00FFFF);
  if (old_font != nullptr) SelectObject(dc, old_font);
}

// The rubber band in XOR: drawing it twice erases it.
void mypicscrollview::draw_band() {
  // Without the owner's DC the drag still works, but no band is seen.
  if (draw_dc == nullptr) return;
  HPEN pen = CreatePen(PS_SOLID, 1, 0x00FFFF);
  HGDIOBJ old_pen = SelectObject(draw_dc, reinterpret_cast<HGDIOBJ>(pen));
  const int old_rop = SetROP2(draw_dc, R2_XORPEN);
  SetBkMode(draw_dc, TRANSPARENT);
  outline(draw_dc, band_tl.x, band_tl.y, band_br.x, band_br.y);
  SetROP2(draw_dc, old_rop);
  SelectObject(draw_dc, old_pen);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

// ---- the mouse ----------------------------------------------------------------------------------------

void mypicscrollview::OnLButtonDown(UINT flags, CPoint point) {
  if (mouse_refused()) return;
  const CPoint p = frame_point(point);
  drag_handle = place_hit_test(geometry(), p.x, p.y);
  const CPoint s = GetScrollPosition();
  if (drag_handle == DRAG_HANDLE_NONE) {
    ::SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  } else {
    // The corners are frame points and the band is drawn in client points, so the scroll offset
    // comes off.
    band_tl = CPoint(corner_tl.x - s.x, corner_tl.y - s.y);
    band_br = CPoint(corner_br.x - s.x, corner_br.y - s.y);
    dragging = 1;
    if (drag_handle == DRAG_HANDLE_MOVE) {
      // The distance from the corner to the grab point is kept so that the rectangle does not jump
      // to the pointer.
      grab_dx = p.x - corner_tl.x;
      grab_dy = p.y - corner_tl.y;
      draw_band();
    }
    report(CMD_OVERLAY_DRAG, place_pack(rect_x, rect_y));
  }
  CScrollView::OnLButtonDown(flags, point);
}

void mypicscrollview::OnMouseMove(UINT flags, CPoint point) {
  if (mouse_refused()) return;
  const CPoint s = GetScrollPosition();
  const place_point scroll{s.x, s.y};
  if (dragging) {
    place_band band{{band_tl.x, band_tl.y}, {band_br.x, band_br.y}};
    // The drag has not touched geometry() since the press, so each step is worked out from the
    // same starting rectangle.
    place_band_follow(band, geometry(), drag_handle, point.x, point.y, grab_dx, grab_dy, scroll);
    draw_band();  // the previous band off
    band_tl = CPoint(band.first.x, band.first.y);
    band_br = CPoint(band.second.x, band.second.y);
    draw_band();
    const place_point moved = place_band_report(band, drag_handle, scroll);
    report(CMD_OVERLAY_DRAG, place_pack(moved.x, moved.y));
    return;
  }
  const CPoint p = frame_point(point);
  // Windows sends WM_SETCURSOR ahead of the mouse move, so the cursor shape follows the handle
  // found by the preceding move.
  drag_handle = place_hit_test(geometry(), p.x, p.y);
  report(CMD_OVERLAY_DRAG, place_pack(p.x, p.y));
}

void mypicscrollview::OnLButtonUp(UINT flags, CPoint point) {
  // mouse_refused is not used here because it would also stop the picture mode's colour pick.
  if (place_kind_fixed(effect_kind) || g_playing == 1) return;
  const CPoint p = frame_point(point);
  if (display_mode == PICVIEW_MODE_PICTURE) {
    // Clicks right of or below the stretched picture report nothing.
    if (frame_picture != nullptr && p.x < frame_width && p.y < frame_height)
      report(CMD_OVERLAY_PICK_COLOR, place_pack(p.x, p.y));
    return;
  }
  if (dragging && display_mode == PICVIEW_MODE_PLACE) {
    dragging = 0;
    draw_band();
    placement_rect r = geometry();
    place_release(r, drag_handle, p.x, p.y, grab_dx, grab_dy, frame_width, frame_height);
    take(r);
    drag_handle = DRAG_HANDLE_NONE;
    report(CMD_EDIT_POSITION, 0);
  }
  CScrollView::OnLButtonUp(flags, point);
}

BOOL mypicscrollview::OnSetCursor(CWnd*, UINT, UINT) {
  if (display_mode > PICVIEW_MODE_PLACE) return TRUE;
  LPCSTR shape = IDC_ARROW;
  bool hand = false;
  switch (drag_handle) {
    case DRAG_HANDLE_LEFT:
    case DRAG_HANDLE_RIGHT: shape = IDC_SIZEWE; break;
    case DRAG_HANDLE_TOP:
    case DRAG_HANDLE_BOTTOM: shape = IDC_SIZENS; break;
    case DRAG_HANDLE_BOTTOM_LEFT:
    case DRAG_HANDLE_TOP_RIGHT: shape = IDC_SIZENESW; break;
    case DRAG_HANDLE_TOP_LEFT:
    case DRAG_HANDLE_BOTTOM_RIGHT: shape = IDC_SIZENWSE; break;
    case DRAG_HANDLE_MOVE: hand = true; break;
    default: hand = dragging != 0; break;
  }
  // If the hand cannot be loaded the arrow is used, as shape still holds its first value.
  HCURSOR cursor = hand ? LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDC_HAND_PAN)) : nullptr;
  ::SetCursor(cursor != nullptr ? cursor : LoadCursorA(nullptr, shape));
  // TRUE ends the message, so the window class's cursor does not replace the one set here.
  return TRUE;
}

void mypicscrollview::OnRButtonUp(UINT, CPoint) {
  // The menu also opens for the fixed kinds; on_preset then ignores the choice.
  if (display_mode > PICVIEW_MODE_PLACE || g_playing == 1) return;
  track_context_menu(IDR_PLACEMENT_MENU, this);
}

void mypicscrollview::on_preset(UINT id) {
  if (place_kind_fixed(effect_kind) || g_playing == 1) return;
  // A drag in progress is dropped, or the next button release would overwrite the preset.
  dragging = 0;
  drag_handle = DRAG_HANDLE_NONE;
  placement_rect r = geometry();
  // A refused preset leaves the rectangle alone and sends no report.
  if (!place_preset(r, int(id), frame_width, frame_height)) return;
  take(r);
  report(CMD_EDIT_POSITION, 0);
}
