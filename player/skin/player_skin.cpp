/*
 * Loads a skin's seven pictures and derives the frame sizes and caption button places from them.
 * player_skin_library::load takes a set over whole and then measures it, so pictures and metrics
 * stay matched. The rectangles and the hit test need just those metrics and the window's width,
 * because button places are kept as distances from the right edge.
 */
#include "skin/player_skin.h"

#include "platform/winuser.h"

#include <utility>

namespace {

// Must keep the order of player_skin_part: one index picks both the file name and the slot in the
// set.
constexpr const char* file_stems[PLAYER_SKIN_PART_COUNT] = {"dlg", "top", "left", "right", "bottom", "close", "min"};

// The close and minimise buttons' left sides, measured from the right edge.
constexpr int button_left_from_right[2] = {23, 45};
constexpr int button_top = 4;

// Right and bottom are exclusive, so the empty rectangle of an absent button holds no point, not
// even 0, 0.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

std::array<std::string, PLAYER_SKIN_PART_COUNT> player_skin_file_names(const std::string& program_folder, int n) {
  std::array<std::string, PLAYER_SKIN_PART_COUNT> names;
  for (int i = 0; i < PLAYER_SKIN_PART_COUNT; ++i)
    names[i] = program_folder + "/skin/" + file_stems[i] + std::to_string(n) + ".bmp";
  return names;
}

player_skin_load_result player_skin_load_files(const std::string& program_folder, int n) {
  player_skin_load_result result;
  player_skin_set set;
  const auto names = player_skin_file_names(program_folder, n);
  for (int i = 0; i < PLAYER_SKIN_PART_COUNT; ++i) {
    auto picture = skin_picture_read(names[i]);
    if (!picture) {
      result.failed_file = names[i];
      return result;
    }
    set[i] = std::move(*picture);
  }
  result.set = std::move(set);
  return result;
}

player_skin_metrics player_skin_measure(const player_skin_set& set) {
  player_skin_metrics m;
  m.caption_height = set[PLAYER_SKIN_CAPTION].height / 2;
  m.left_width = set[PLAYER_SKIN_LEFT].width / 2;
  m.right_width = set[PLAYER_SKIN_RIGHT].width / 2;
  m.bottom_height = set[PLAYER_SKIN_BOTTOM].height / 2;
  m.caption_width = set[PLAYER_SKIN_CAPTION].width;
  for (int b = 0; b < 2; ++b) {
    const skin_picture& p = set[PLAYER_SKIN_CLOSE + b];
    player_skin_button_record& r = m.buttons[b];
    r.left_from_right = button_left_from_right[b];
    r.top = button_top;
    // A third of the picture's width is one cell: a close picture 63 wide ends 23 - 21 = 2 pixels
    // from the right edge.
    r.right_from_right = button_left_from_right[b] - p.width / 3;
    r.bottom = p.height + button_top;
    r.present = p.width > 0 && p.height > 0;
  }
  return m;
}

RECT player_caption_button_rect(const player_skin_metrics& m, int width, int button) {
  if (button < 0 || button > 1 || !m.buttons[button].present) return RECT{0, 0, 0, 0};
  const player_skin_button_record& r = m.buttons[button];
  return RECT{width - r.left_from_right, r.top, width - r.right_from_right, r.bottom};
}

int player_skin_hit_test(const player_skin_metrics& m, int width, POINT at, bool has_minimise) {
  if (inside(player_caption_button_rect(m, width, 0), at)) return HTCLOSE;
  if (has_minimise && inside(player_caption_button_rect(m, width, 1), at)) return HTMINBUTTON;
  return HTNOWHERE;
}

RECT player_caption_text_rect(const player_skin_metrics& m, int width, bool raised) {
  // The text ends where the caption's repeated middle would end on a
  // window as wide as the caption picture, plus a small margin.
  const int tile_end = m.caption_width - 84 > 76 ? m.caption_width - 84 : 77;
  const int lower = raised ? 5 : 0;
  // With a caption picture 179 wide, tile_end is 95 and the right side is width - 74; at 160 or
  // less tile_end stays 77.
  return RECT{m.caption_text_x - 2, m.caption_text_y - 3 + lower, width - m.caption_width + tile_end + 10,
              m.caption_height - 6 + lower};
}

// Relies on the members' declaration order: current_ copies builtin_, and metrics_ measures
// current_.
player_skin_library::player_skin_library(std::string program_folder, player_skin_set builtin)
    : folder_(std::move(program_folder)),
      builtin_(std::move(builtin)),
      current_(builtin_),
      metrics_(player_skin_measure(current_)) {}

bool player_skin_library::load(int n) {
  // Set before loading, so after a failure step() moves on to the following skin instead of trying
  // the same one again.
  index_ = n > 0 ? n % PLAYER_SKIN_COUNT : 0;
  failed_file_.clear();
  if (index_ == 0) {
    current_ = builtin_;
  } else {
    player_skin_load_result loaded = player_skin_load_files(folder_, index_);
    if (!loaded.set) {
      failed_file_ = std::move(loaded.failed_file);
      return false;
    }
    current_ = std::move(*loaded.set);
  }
  metrics_ = player_skin_measure(current_);
  return true;
}

bool player_skin_library::step() { return load((index_ + 1) % PLAYER_SKIN_COUNT); }
