// The player's skin sets: the seven pictures a skin consists of, where a
// file skin keeps them, loading one as a whole, and the frame metrics and
// caption button places derived from the pictures' sizes.
//
// Skin 0 lives in the program; skins 1 and 2 are files in the "skin" folder
// beside it. A file skin either loads completely or not at all: a half
// loaded set would draw new edges with the old skin's metrics, so a
// missing or damaged file leaves the current skin in place.
#pragma once

#include "skin/skin_picture.h"

#include "platform/winuser.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

enum player_skin_part : int {
  PLAYER_SKIN_DIALOG = 0,  // the properties window's background
  PLAYER_SKIN_CAPTION,
  PLAYER_SKIN_LEFT,
  PLAYER_SKIN_RIGHT,
  PLAYER_SKIN_BOTTOM,
  PLAYER_SKIN_CLOSE,
  PLAYER_SKIN_MINIMISE,
};
inline constexpr int PLAYER_SKIN_PART_COUNT = 7;
// The skin numbers the help menu steps through (2 wraps to 0).
inline constexpr int PLAYER_SKIN_COUNT = 3;

using player_skin_set = std::array<skin_picture, PLAYER_SKIN_PART_COUNT>;

// The files of skin n (1 or 2) under `program_folder`, in loading order.
std::array<std::string, PLAYER_SKIN_PART_COUNT> player_skin_file_names(const std::string& program_folder, int n);

struct player_skin_load_result {
  std::optional<player_skin_set> set;
  std::string failed_file;  // the first file that is missing or no picture
};
// Reads all seven files of skin n; no set when any of them fails.
player_skin_load_result player_skin_load_files(const std::string& program_folder, int n);

// Caption button places: distances of its sides from the window's right
// edge, its top and bottom in window coordinates.
struct player_skin_button_record {
  int left_from_right = 0, top = 0, right_from_right = 0, bottom = 0;
  bool present = false;  // the button's picture holds pixels
};

struct player_skin_metrics {
  int caption_height = 0, left_width = 0, right_width = 0, bottom_height = 0;
  int caption_text_x = 70, caption_text_y = 0;
  int caption_width = 0;                               // of the caption picture
  std::array<player_skin_button_record, 2> buttons{};  // 0 close, 1 minimise
};

// The edges hold two variants (side by side, caption and bottom one above
// the other), the buttons three cells: the metrics are those of the first.
player_skin_metrics player_skin_measure(const player_skin_set& set);

// Button 0 (close) or 1 (minimise) in the coordinates of a window `width`
// wide; empty for a missing picture or another number.
RECT player_caption_button_rect(const player_skin_metrics& m, int width, int button);
// HTCLOSE, HTMINBUTTON (with `has_minimise`) or HTNOWHERE for a point
// relative to the window's top-left corner.
int player_skin_hit_test(const player_skin_metrics& m, int width, POINT at, bool has_minimise);
// Where the caption text goes (before its shadow offset). The raised style
// sits 5 pixels lower.
RECT player_caption_text_rect(const player_skin_metrics& m, int width, bool raised);

// The skin in use and the stepping between skins.
class player_skin_library {
public:
  // `builtin` is skin 0, carried by the program.
  player_skin_library(std::string program_folder, player_skin_set builtin);

  // Makes skin n current (n <= 0: the built-in one). A file skin that does
  // not load leaves the current pictures; false then, with the file named
  // by failed_file(). The number follows the request either way, since the
  // caption style goes with the number.
  bool load(int n);
  // The next number after the current one (2 wraps to 0), loaded.
  bool step();
  // Where the file skins are looked for from the next load on.
  void use_folder(std::string program_folder) { folder_ = std::move(program_folder); }

  int index() const { return index_; }
  const player_skin_set& pictures() const { return current_; }
  const player_skin_metrics& metrics() const { return metrics_; }
  const std::string& failed_file() const { return failed_file_; }

private:
  std::string folder_;
  player_skin_set builtin_;
  player_skin_set current_;
  player_skin_metrics metrics_;
  std::string failed_file_;
  int index_ = 0;
};
