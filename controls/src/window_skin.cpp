/*
 * Draws a bitmap skin over a window's frame and caption and makes the drawn caption buttons work.
 * One shared skin_state holds the bitmaps, the sizes derived from them and the button positions;
 * skin_load fills it, and painting and hit testing read it. A window procedure passes its
 * messages, with the default result already computed, to skin_caption_proc, which answers hit
 * tests, runs buttons or repaints. Each window brings its own skin_button_set, which says what is
 * drawn, what reacts and whether the window is maximised. Hit testing and drawing both get button
 * positions from skin_caption_button_rect, so they stay aligned.
 */
#include "controls/window_skin.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
constexpr COLORREF LOAD_FILL = 0x0C0C01;
struct frame_ids {
  UINT caption, left, right, bottom;
};
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
constexpr frame_ids FRAME_RESOURCES{IDB_FX_SKIN_CAPTION, IDB_FX_SKIN_LEFT_EDGE, IDB_FX_SKIN_RIGHT_EDGE,
                                    IDB_FX_SKIN_BOTTOM_EDGE};
// The effects library offers the close button only; the other slots stay empty.
constexpr UINT BUTTON_RESOURCES[SKIN_BUTTON_COUNT] = {IDB_FX_SKIN_BUTTON_CLOSE, 0, 0, 0, 0};
#else
constexpr frame_ids FRAME_RESOURCES{IDB_SKIN_CAPTION, IDB_SKIN_LEFT_EDGE, IDB_SKIN_RIGHT_EDGE, IDB_SKIN_BOTTOM_EDGE};
constexpr UINT BUTTON_RESOURCES[SKIN_BUTTON_COUNT] = {IDB_SKIN_BUTTON_CLOSE, IDB_SKIN_BUTTON_MINIMISE,
                                                      IDB_SKIN_BUTTON_RESTORE, IDB_SKIN_BUTTON_MAXIMISE,
                                                      IDB_SKIN_BUTTON_COLOUR};
#endif
// Distance from the window's right edge to each button's left edge, indexed like BUTTON_RESOURCES.
// Restore and maximise share 45 because they take turns at one place.
constexpr int BUTTON_ANCHOR[SKIN_BUTTON_COUNT] = {23, 67, 45, 45, 116};
#endif
constexpr LRESULT BUTTON_HIT[SKIN_BUTTON_COUNT] = {HTCLOSE, HTMINBUTTON, HTMAXBUTTON, HTMAXBUTTON, HTMENU};

constexpr UINT SKIN_PROGRAM_ICON = 128;

bool valid_button(int button) { return button >= 0 && button < SKIN_BUTTON_COUNT; }

// Keeps the repeated piece at least one pixel long, given a fallback above start. For a caption
// 200 wide, tiles(76, 116, 77) keeps 76..116; at 150 wide the end would be 66, so 77 is used.
skin_tile_range tiles(int start, int end, int fallback) { return {start, end > start ? end : fallback}; }

// One edge drawn in three pieces: the head, the middle repeated up to the
// end of the run (the last copy cut there), the tail ending at the run's end.
// `part(dc, at, from, to)` copies source positions from..to-1 to position at.
template <class Part>
void tile_run(CDC* dc, int at, int length, skin_tile_range range, int size, Part part) {
  // Take size 200, range 76..116 and a run of 300 at 0. The head fills 0..76, copies of 40 start
  // at 76, 116 and so on up to 276, where the last is cut to 24. The tail is 200 - 1 - 116 = 83
  // long and goes at 217, over the copies already there, so it must be drawn last. The test on
  // piece keeps an empty range from looping forever.
  if (range.start > 0) part(dc, at, 0, range.start);
  const int piece = range.end - range.start;
  for (int p = at + range.start; piece > 0 && p < at + length; p += piece)
    part(dc, p, range.start, range.start + std::min(piece, at + length - p));
  const int tail = size - 1 - range.end;
  if (tail > 0) part(dc, at + length - tail, range.end, size - 1);
}

// Horizontal runs come from the upper (active) half of a stacked bitmap.
int draw_horizontal(const Cskinbitmap& b, skin_tile_range range, CDC* dc, int x, int y, int length) {
  const SIZE s = b.size();
  if (s.cx == 0) return 1;
  tile_run(dc, x, length, range, s.cx, [&](CDC* d, int at, int from, int to) {
    RECT src{from, 0, to, s.cy / 2};
    b.draw_part(d, at, y, &src);
  });
  return 1;
}

// Vertical runs come from the left (active) half of a side-by-side bitmap.
int draw_vertical(const Cskinbitmap& b, skin_tile_range range, CDC* dc, int x, int y, int length) {
  const SIZE s = b.size();
  if (s.cx == 0) return 1;
  tile_run(dc, y, length, range, s.cy, [&](CDC* d, int at, int from, int to) {
    RECT src{0, from, s.cx / 2, to};
    b.draw_part(d, x, at, &src);
  });
  return 1;
}

bool hit_tested(const skin_button_set& set, int button) {
  switch (button) {
    case SKIN_BUTTON_CLOSE: return set.hit_close;
    case SKIN_BUTTON_MINIMISE: return set.hit_minimise;
    case SKIN_BUTTON_RESTORE:
    case SKIN_BUTTON_MAXIMISE: return set.hit_maximise;
    default: return set.hit_colour;
  }
}

// The button shown at the maximise place.
int maximise_place(const skin_button_set& set) { return set.maximised ? SKIN_BUTTON_RESTORE : SKIN_BUTTON_MAXIMISE; }

LRESULT hit_test(HWND window, LPARAM l, const skin_button_set& set, LRESULT default_result) {
  RECT w;
  GetWindowRect(window, &w);
  // Button rectangles are relative to the window's corner, so the screen point is shifted to
  // match. The GET_ macros keep the sign, which matters on monitors left of or above the primary
  // one.
  const POINT p{GET_X_LPARAM(l) - w.left, GET_Y_LPARAM(l) - w.top};
  for (int button : {int(SKIN_BUTTON_CLOSE), int(SKIN_BUTTON_MINIMISE), maximise_place(set), int(SKIN_BUTTON_COLOUR)}) {
    // A button that does not react is passed over even if it is drawn, so a click there gets the
    // default result or counts as caption.
    if (!hit_tested(set, button)) continue;
    RECT r;
    skin_caption_button_rect(&r, window, button);
    if (PtInRect(&r, p)) return BUTTON_HIT[button];
  }
  // The plain frame's buttons lie under the skin's caption: there they are caption.
  if (default_result == HTCLOSE || default_result == HTMINBUTTON || default_result == HTMAXBUTTON) return HTCAPTION;
  return default_result;
}

void run_button(HWND window, UINT msg, WPARAM hit, skin_button_set& set) {
  switch (hit) {
    case HTCLOSE:
      if (set.hit_close && set.on_close) set.on_close();
      break;
    case HTMINBUTTON:
      if (set.hit_minimise) ShowWindow(window, SW_MINIMIZE);
      break;
    case HTMAXBUTTON:
      if (!set.hit_maximise) break;
      // The flag flips before ShowWindow, because repaints during that call use it to choose
      // between the restore and maximise pictures. on_layout runs afterwards, when the window has
      // its new size.
      set.maximised = !set.maximised;
      ShowWindow(window, set.maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
      if (set.on_layout) set.on_layout(set.maximised);
      break;
    case HTMENU:
      if (set.hit_colour && msg != WM_NCLBUTTONDOWN && set.on_colour) set.on_colour();
      break;
    default: break;
  }
}

// The caption's text font: the system font, bold and at the size the
// caption band is made for.
HFONT caption_font() {
  LOGFONTA f;
  f.lfHeight = -13;
  f.lfWeight = FW_BOLD;
  f.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", "System");
  return CreateFontIndirectA(&f);
}

void paint_skin(HWND window, skin_button_set& set) {
  skin_state& s = skin();
  RECT wr;
  GetWindowRect(window, &wr);
  const int W = wr.right - wr.left, H = wr.bottom - wr.top, ch = s.skin_caption_height;
  // The caption height is zero until a caption bitmap has been measured. Leaving here, before
  // GetWindowDC, means there is no DC to release.
  if (W <= 0 || H <= 0 || ch <= 0) return;
  CDC dc;
  dc.Attach(GetWindowDC(window));

  // The frame edges straight onto the window, below the caption band.
  dc.SaveDC();
  // skin_draw_frame draws the sides from the very top, so the band is clipped out to keep them off
  // the caption area.
  dc.ExcludeClipRect(0, 0, W, ch);
  skin_draw_frame(&dc, 0, 0, W, H);
  dc.RestoreDC(-1);
  dc.SelectClipRgn(nullptr);

  // The caption band, composed off-screen.
  CDC band;
  band.CreateCompatibleDC(&dc);
  CBitmap band_bitmap;
  band_bitmap.CreateCompatibleBitmap(&dc, W, ch);
  HGDIOBJ old_bitmap = SelectObject(band, band_bitmap.m_hObject);
  skin_draw_top_edge(&band, s.skin_left_width, 0, W - s.skin_left_width - s.skin_right_width + 1);
  skin_draw_left_edge(&band, 0, 0, s.left.size().cy);
  skin_draw_right_edge(&band, W - s.skin_right_width, 0, s.right.size().cy);

  // Clip: everything below the band, and the band's pixels that are not the key.
  HRGN clip = CreateRectRgn(0, ch, W, H);
  // A bitmap can be selected into one DC at a time, so it leaves the band while make_region works
  // on it and is selected again afterwards.
  SelectObject(band, old_bitmap);
  Cskinbitmap composed;
  composed.Attach(band_bitmap.Detach());
  // The shape is taken before buttons, icon and text are drawn, so they cannot change the outline.
  // The band starts at the window's corner, so its coordinates fit the window DC unchanged, and
  // the final BitBlt leaves key-coloured pixels of the band unpainted.
  HRGN shape = composed.make_region(s.skin_key_colour);
  CombineRgn(clip, clip, shape, RGN_OR);
  SelectClipRgn(dc, clip);
  SelectObject(band, composed.m_hObject);

  for (const auto& b : set.drawn) {
    const int button =
        b.button == SKIN_BUTTON_MAXIMISE || b.button == SKIN_BUTTON_RESTORE ? maximise_place(set) : b.button;
    skin_draw_caption_button(window, &band, button, b.cell);
  }

  // The window's small icon, else the program's icon (resource 128): the
  // caption picture has a frame for it that must not stay empty.
  HICON icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, 0, 0));
  HICON small = icon != nullptr ? CopyIcon(icon) : LoadIconA(nullptr, MAKEINTRESOURCEA(SKIN_PROGRAM_ICON));
  if (small != nullptr) {
    DrawIconEx(band, s.skin_left_width + 6, 3, small, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON) + 2,
               0, nullptr, DI_NORMAL);
    DestroyIcon(small);
  }

  HFONT font = caption_font();
  HGDIOBJ old_font = SelectObject(band, reinterpret_cast<HGDIOBJ>(font));
  const std::string text = platform_window_text(window);
  // The right edge moves with the window. With a caption bitmap 200 wide, whose tiles end at 116,
  // and a window 400 wide, it is 400 + 116 - 200 + 10 = 326; longer titles end in an ellipsis
  // there.
  RECT tr{s.skin_caption_text_x - 2, s.skin_caption_text_y - 3, W + s.caption_tiles.end - s.caption.size().cx + 10,
          ch - 6};
  COLORREF shadow_colour = 0xFFFFFF;
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  const COLORREF text_colour = set.caption_text_colour;
#elif ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  const COLORREF text_colour = set.invert_caption ? colour_invert(skin_ui_colour()) : skin_ui_colour();
#else
  COLORREF text_colour = RGB(0, 152, 0);
  if (set.raised_caption) {
    OffsetRect(&tr, 0, 5);
    shadow_colour = RGB(0, 0, 0);
    text_colour = RGB(255, 255, 0);
  }
#endif
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS;
  band.SetBkMode(TRANSPARENT);
  RECT shadow = tr;
  OffsetRect(&shadow, 1, 1);
  band.SetTextColor(shadow_colour);
  band.DrawText(text.c_str(), int(text.size()), &shadow, format);
  band.SetTextColor(text_colour);
  band.DrawText(text.c_str(), int(text.size()), &tr, format);
  SelectObject(band, old_font);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));

  dc.BitBlt(0, 0, W, ch, &band, 0, 0, SRCCOPY);
  dc.SelectClipRgn(nullptr);
  // The composed bitmap must be deselected before its destructor can delete it.
  SelectObject(band, old_bitmap);
  DeleteObject(reinterpret_cast<HGDIOBJ>(clip));
  DeleteObject(reinterpret_cast<HGDIOBJ>(shape));
  band.DeleteDC();
  // A window DC is released, not deleted, so it is detached first to keep the CDC destructor away
  // from it.
  ReleaseDC(window, dc.Detach());
}

}  // namespace

// Created on first use and shared by all windows, so a new skin or colour scheme affects every
// skinned window at its next paint.
skin_state& skin() {
  static skin_state state;
  return state;
}

#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
int skin_load() {
  skin_register_pictures();
  skin_state& s = skin();
  // Old bitmaps are freed first, so the skin can be loaded again. A failed load is not reported,
  // as the result is 0 either way; the drawing code skips bitmaps of zero width.
  skin_release();
  s.caption.load_resource_picture(FRAME_RESOURCES.caption, RT_BITMAP, nullptr, LOAD_FILL);
  s.left.load_resource_picture(FRAME_RESOURCES.left, RT_BITMAP, nullptr, LOAD_FILL);
  s.right.load_resource_picture(FRAME_RESOURCES.right, RT_BITMAP, nullptr, LOAD_FILL);
  s.bottom.load_resource_picture(FRAME_RESOURCES.bottom, RT_BITMAP, nullptr, LOAD_FILL);
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  s.background_tile.load_resource_picture(IDB_FX_SKIN_BACKGROUND, RT_BITMAP, nullptr, LOAD_FILL);
#endif
  for (int i = 0; i < SKIN_BUTTON_COUNT; ++i)
    if (BUTTON_RESOURCES[i] != 0)
      s.buttons[i].load_resource_picture(BUTTON_RESOURCES[i], RT_BITMAP, nullptr, LOAD_FILL);
  s.skin_enabled = 1;
  // Measuring needs the frame bitmaps, and the anchors below need the button heights, so both
  // follow the loads. A button 17 high gets top 4 and bottom 21.
  skin_measure();
  for (int i = 0; i < SKIN_BUTTON_COUNT; ++i) s.anchors[i] = {BUTTON_ANCHOR[i], 4, int(s.buttons[i].size().cy) + 4};
  return 0;
}
#endif

void skin_measure() {
  skin_state& s = skin();
  const SIZE caption = s.caption.size(), left = s.left.size(), right = s.right.size(), bottom = s.bottom.size();
  // Frame bitmaps hold two states side by side or stacked, so one state's thickness is half the
  // bitmap's. These values must be computed again whenever the bitmaps change.
  s.skin_caption_height = caption.cy / 2;
  s.skin_left_width = left.cx / 2;
  s.skin_right_width = right.cx / 2;
  s.skin_bottom_height = bottom.cy / 2;
  s.skin_caption_text_x = 70;
  s.skin_caption_text_y = 0;
  s.caption_tiles = tiles(76, caption.cx - 84, 77);
  s.left_tiles = tiles(33, left.cy - 13, 34);
  s.right_tiles = tiles(33, right.cy - 13, 34);
  s.bottom_tiles = tiles(0, bottom.cx, 1);
}

void skin_release() {
  // Frees the bitmaps but leaves skin_enabled, the measurements and the anchors as they were.
  skin_state& s = skin();
  for (Cskinbitmap* b : {&s.caption, &s.left, &s.right, &s.bottom}) b->DeleteObject();
  for (Cskinbitmap& b : s.buttons) b.DeleteObject();
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  s.background_tile.DeleteObject();
#endif
}

void skin_set_colour_scheme(int kind) {
  static const std::array<std::array<COLORREF, 2>, 5> schemes = {{
      {0x606060, 0xFFFFFF},
      {0xC66020, 0x20E1E1},
      {0x008020, 0xFFC020},
      {0xA89410, 0x20C0FF},
      {0xC928B1, 0x10DA80},
  }};
  // Kinds 1 to 4 pick their own row; 0 and anything out of range get the first.
  skin().skin_scheme_colours = kind >= 1 && kind <= 4 ? schemes[kind] : schemes[0];
}

RECT* skin_caption_button_rect(RECT* out, HWND window, int button) {
  *out = RECT{};
  if (!valid_button(button)) return out;
  const skin_state& s = skin();
  const SIZE b = s.buttons[button].size();
  if (b.cx == 0) return out;
  RECT w;
  GetWindowRect(window, &w);
  // The bitmap holds three cells in a row. In a window 400 wide, a close bitmap of 54 gives left
  // 400 - 23 = 377 and right 377 + 18 = 395. For an unknown button or missing bitmap the rectangle
  // stays empty, so no point hits it.
  out->left = (w.right - w.left) - s.anchors[button][0];
  out->right = out->left + b.cx / 3;
  out->top = s.anchors[button][1];
  out->bottom = s.anchors[button][2];
  return out;
}

POINT skin_caption_button_point(HWND window, int button) {
  RECT r;
  skin_caption_button_rect(&r, window, button);
  RECT w;
  GetWindowRect(window, &w);
  // The button's centre goes to screen coordinates and then to client ones. As the caption lies
  // above the client area, y normally comes out negative.
  POINT p{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
  ScreenToClient(window, &p);
  return p;
}

int skin_draw_caption_button(HWND window, CDC* dc, int button, int cell) {
  if (!valid_button(button)) return 1;
  const skin_state& s = skin();
  const SIZE b = s.buttons[button].size();
  if (b.cx == 0) return 1;
  RECT r;
  skin_caption_button_rect(&r, window, button);
  const int w = b.cx / 3;
  RECT src{cell * w, 0, cell * w + w, b.cy};
  // The picture goes 3 pixels above the rectangle used for hit tests. With a bitmap 54 wide, cell
  // 1 is columns 18 to 35.
  s.buttons[button].draw(dc, r.left, r.top - 3, &src, s.skin_key_colour, TRUE);
  return 1;
}

#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
int skin_tile_background(HWND window, CDC* dc) {
  const Cskinbitmap& tile = skin().background_tile;
  const SIZE t = tile.size();
  if (t.cx <= 0 || t.cy <= 0) return 0;
  RECT client;
  GetClientRect(window, &client);
  // The <= adds a tile for the remainder: a client area 250 wide with tiles of 100 needs i = 0, 1
  // and 2. On an exact multiple the extra tile falls outside.
  for (int i = 0; i <= client.right / t.cx; ++i)
    for (int j = 0; j <= client.bottom / t.cy; ++j) {
      const RECT cell{i * t.cx, j * t.cy, (i + 1) * t.cx, (j + 1) * t.cy};
      tile.draw_into(dc, &cell);
    }
  return 1;
}
#endif

int skin_draw_top_edge(CDC* dc, int x, int y, int length) {
  return draw_horizontal(skin().caption, skin().caption_tiles, dc, x, y, length);
}
int skin_draw_bottom_edge(CDC* dc, int x, int y, int length) {
  return draw_horizontal(skin().bottom, skin().bottom_tiles, dc, x, y, length);
}
int skin_draw_left_edge(CDC* dc, int x, int y, int length) {
  return draw_vertical(skin().left, skin().left_tiles, dc, x, y, length);
}
int skin_draw_right_edge(CDC* dc, int x, int y, int length) {
  return draw_vertical(skin().right, skin().right_tiles, dc, x, y, length);
}

int skin_draw_frame(CDC* dc, int x, int y, int cx, int cy) {
  const skin_state& s = skin();
  // The sides run the full height and the bottom edge fits between them. The top edge is left out
  // because paint_skin composes it in the caption band.
  skin_draw_left_edge(dc, x, y, cy);
  skin_draw_right_edge(dc, x + cx - s.skin_right_width, y, cy);
  skin_draw_bottom_edge(dc, x + s.skin_left_width, y + cy - s.skin_bottom_height,
                        cx - s.skin_left_width - s.skin_right_width);
  return 1;
}

#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
skin_button_set skin_button_set::close_only() {
  skin_button_set set;
  set.drawn = {{SKIN_BUTTON_CLOSE, 0}};
  return set;
}
#elif ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
skin_button_set skin_button_set::most_dialogs() {
  skin_button_set set;
  set.drawn = {{SKIN_BUTTON_MINIMISE, 1}, {SKIN_BUTTON_MAXIMISE, 1}, {SKIN_BUTTON_CLOSE, 0}};
  return set;
}

skin_button_set skin_button_set::dimmed_close() {
  skin_button_set set = most_dialogs();
  // Relies on most_dialogs listing the close button last; another order there would change a
  // different button.
  set.drawn.back().cell = 1;
  return set;
}

skin_button_set skin_button_set::resizable() {
  skin_button_set set = most_dialogs();
  set.hit_maximise = true;
  return set;
}

skin_button_set skin_button_set::main_window() {
  skin_button_set set;
  set.drawn = {{SKIN_BUTTON_COLOUR, 0}, {SKIN_BUTTON_MINIMISE, 0}, {SKIN_BUTTON_MAXIMISE, 0}, {SKIN_BUTTON_CLOSE, 0}};
  set.hit_minimise = set.hit_maximise = set.hit_colour = true;
  return set;
}
#endif

LRESULT skin_caption_proc(HWND window, UINT msg, WPARAM w, LPARAM l, LRESULT default_result, skin_button_set& set) {
  // The default handling has already run and may have destroyed the window, so this comes before
  // any other use of the handle.
  if (!IsWindow(window)) return default_result;
  switch (msg) {
    case WM_NCHITTEST: return hit_test(window, l, set, default_result);
    // A click is one press: the press (or a double click) runs the button;
    // the colour button answers its release.
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: run_button(window, msg, w, set); break;
    case WM_NCLBUTTONUP:
      if (w == HTMENU) run_button(window, msg, w, set);
      break;
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      // Default processing may have drawn the standard frame for these messages, so the skin is
      // painted over it each time.
      if (skin().skin_enabled == 1) paint_skin(window, set);
      break;
    default: break;
  }
  return default_result;
}
