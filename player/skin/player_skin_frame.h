// The skin the player's windows wear: the skin in use (skin 0 from the
// program's bitmap resources, 1 and 2 from the "skin" folder), its pictures
// handed to the frame painter of the skinned control library, and each
// skinned window's caption buttons and caption style.
//
// All of it lives on the user-interface thread.
#pragma once

#include "skin/player_skin.h"

#include "controls/window_skin.h"

#include <array>
#include <functional>
#include <string>

// The seven pictures of skin 0 from the program's bitmap resources, `ids`
// in the order of player_skin_part; a missing or damaged resource gives an
// empty picture (its part is not drawn, a button without one is never hit).
player_skin_set player_skin_from_resources(const std::array<UINT, PLAYER_SKIN_PART_COUNT>& ids);

// Starts the player's skins with `builtin` as skin 0 and the file skins in
// `program_folder`/skin, and puts skin 0 on the windows.
void player_skin_begin(const std::string& program_folder, player_skin_set builtin);
// Loads skin n (n > 0 from its files, else skin 0) and puts it on the
// windows; a file skin that does not load leaves the pictures as they are,
// while the number (and with it the caption style) follows the request.
// 0, as the caller does not act on a failure (nothing before
// player_skin_begin).
int player_skin_load(int n);
// The skin number in use, 0 before player_skin_begin.
int player_skin_index();
// The skins, null before player_skin_begin (the properties window reads
// the dialog background picture from it).
const player_skin_library* player_skins();
// For tests: where the file skins are looked for from now on.
void player_skin_use_folder(const std::string& program_folder);
// Repaints frame and client of every skinned window that is open.
void player_skin_repaint_windows();

// Which of the player's windows: they differ in their caption buttons and
// in when their caption text takes the raised style.
enum class player_skin_window {
  main,          // close and minimise; raised from skin 1 on
  file_manager,  // close; raised from skin 1 on
  about,         // close; raised from skin 1 on
  adjustment,    // no buttons; raised from skin 2 on
};

// A skinned window's share of the skin: what its DefWindowProc hands the
// frame painter. One member per window object.
class player_skin_frame {
public:
  // `on_close` runs for a click on the skin's close button.
  player_skin_frame(player_skin_window kind, std::function<void()> on_close = {});
  ~player_skin_frame();
  player_skin_frame(const player_skin_frame&) = delete;
  player_skin_frame& operator=(const player_skin_frame&) = delete;

  // The buttons and caption style of `window` for the skin in use; from
  // now on the window is repainted when the skin changes.
  skin_button_set* buttons(HWND window);
  HWND window() const { return window_; }

private:
  player_skin_window kind_;
  skin_button_set set_;
  HWND window_ = nullptr;
};
