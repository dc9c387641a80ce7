// The editor's window skin: the pictures of the caption, the three other
// edges and five caption buttons, loaded once per process, and the
// routines that paint them over a dialog's system frame and answer the
// mouse on the caption buttons.
//
// The effects library's copy loads its own pictures, has the close button
// only and a background tile for its windows. The player's copy paints and
// answers the same way, but the player loads the pictures into the state
// itself (its skins can be changed while it runs) and sets the buttons'
// anchors with them.
#pragma once

#include "controls/picture_bitmap.h"
#include "controls/skin_build.h"

#include <array>
#include <functional>
#include <vector>

enum SKIN_BUTTON : int {
  SKIN_BUTTON_CLOSE = 0,
  SKIN_BUTTON_MINIMISE = 1,
  SKIN_BUTTON_RESTORE = 2,
  SKIN_BUTTON_MAXIMISE = 3,
  SKIN_BUTTON_COLOUR = 4,
};
inline constexpr int SKIN_BUTTON_COUNT = 5;

struct skin_tile_range {
  int start = 0, end = 0;
};

struct skin_state {
  BYTE skin_enabled = 0;
  Cskinbitmap caption, left, right, bottom;
  std::array<Cskinbitmap, SKIN_BUTTON_COUNT> buttons;
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  Cskinbitmap background_tile;  // laid under the frame of the effects windows
#endif
  int skin_caption_height = 0, skin_left_width = 0, skin_right_width = 0, skin_bottom_height = 0;
  int skin_caption_text_x = 0, skin_caption_text_y = 0;
  skin_tile_range caption_tiles, left_tiles, right_tiles, bottom_tiles;
  // Per button: distance of its left edge from the window's right edge, top, bottom.
  std::array<std::array<int, 3>, SKIN_BUTTON_COUNT> anchors{};
  COLORREF skin_key_colour = 0x000000;
  // Row background and row text colours of the colour scheme.
  std::array<COLORREF, 2> skin_scheme_colours{0x606060, 0xFFFFFF};
};

// The process's skin (empty until skin_load).
skin_state& skin();
// Sets the edge sizes, the caption text origin and the tile ranges from the
// pictures held in the state (skin_load ends with it; the player calls it
// after loading its own pictures).
void skin_measure();
// Releases the skin's bitmaps (at exit); skin_enabled stays as it was.
void skin_release();
void skin_set_colour_scheme(int kind);

#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
// Loads (or reloads) the skin pictures; 0.
int skin_load();
#endif
// The button's rectangle in window coordinates; empty when its picture is
// missing or the code is not 0-4.
RECT* skin_caption_button_rect(RECT* out, HWND window, int button);
// The middle of the button in the window's client coordinates (where a
// click on it lands; the caption lies above the client area).
POINT skin_caption_button_point(HWND window, int button);
int skin_draw_caption_button(HWND window, CDC* dc, int button, int cell);
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
// Tiles the skin's background over dc from the window's top-left corner, as
// far as the window's client size reaches; 0 when the skin has no tile, 1.
int skin_tile_background(HWND window, CDC* dc);
#endif
int skin_draw_top_edge(CDC* dc, int x, int y, int length);
int skin_draw_left_edge(CDC* dc, int x, int y, int length);
int skin_draw_right_edge(CDC* dc, int x, int y, int length);
int skin_draw_bottom_edge(CDC* dc, int x, int y, int length);
int skin_draw_frame(CDC* dc, int x, int y, int cx, int cy);

// What a skinned dialog shows on its caption and does with its buttons.
struct skin_button_set {
  struct drawn_button {
    int button;
    int cell;
  };
  std::vector<drawn_button> drawn;  // in drawing order
  // The buttons the mouse reaches; the close button is tested first.
  bool hit_close = true, hit_minimise = false, hit_maximise = false, hit_colour = false;
  // The maximise place shows the restore button while the window is maximised.
  bool maximised = false;
  std::function<void()> on_close;
  std::function<void(bool maximised)> on_layout;  // after the maximise toggle
  std::function<void()> on_colour;
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  // The caption text in the inverted UI colour (a window marked for the user).
  bool invert_caption = false;
#endif
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  // The caption text's colour (drawn over a white copy one pixel down and
  // right); each window of the effects library has its own.
  COLORREF caption_text_colour = 0x009800;
#endif
#if ZARV_SKIN_BUILD == ZARV_SKIN_VIEWER
  // The player's captions: green over a white copy one pixel down and
  // right, or, raised, yellow over a black copy and 5 pixels lower (the
  // darker skins).
  bool raised_caption = false;
#endif

  // The sets of the skinned dialogs.
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  static skin_button_set close_only();  // close 0, hit-tested
#elif ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  static skin_button_set most_dialogs();  // minimise 1, maximise 1, close 0; close only
  static skin_button_set dimmed_close();  // minimise 1, maximise 1, close 1; close only
  static skin_button_set resizable();     // minimise, restore or maximise, close; close and maximise
  static skin_button_set main_window();   // colour, minimise, restore or maximise, close; all five
#endif
};

// Run by a skinned dialog for every message after its default processing:
// paints the skin over the frame, hit-tests and runs the caption buttons.
// Returns what the window procedure returns.
LRESULT skin_caption_proc(HWND window, UINT msg, WPARAM w, LPARAM l, LRESULT default_result, skin_button_set& set);
