/*
 * Turns decoded pictures into what the skinned windows' frame painter draws and hit-tests with.
 * One library object, made by player_skin_begin, holds the skin in use; wear puts its pictures
 * into the painter's shared state, and each player_skin_frame joins a list through which the open
 * windows are reached. Changing the skin and redrawing are separate calls: player_skin_load swaps
 * the pictures, and player_skin_repaint_windows then shows them.
 */
#include "skin/player_skin_frame.h"

#include "controls/bmp_file.h"
#include "controls/picture_bitmap.h"

#include "platform/resources.h"
#include "platform/winuser.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The caption buttons' left sides, measured from the window's right edge.
constexpr int CLOSE_FROM_RIGHT = 23, MINIMISE_FROM_RIGHT = 45;
constexpr int BUTTON_TOP = 4;

// Null until player_skin_begin, which the readers below allow for.
std::unique_ptr<player_skin_library>& library() {
  static std::unique_ptr<player_skin_library> skins;
  return skins;
}

// Built on first use, at the latest inside the first frame's constructor, so it outlives even
// frames that are static objects.
std::vector<player_skin_frame*>& frames() {
  static std::vector<player_skin_frame*> all;
  return all;
}

void put(Cpicturebitmap& target, const skin_picture& picture) {
  // Freed first, so an empty picture leaves no bitmap of the former skin behind.
  target.DeleteObject();
  if (picture.width > 0 && picture.height > 0)
    target.load_pixels(picture.width, picture.height, picture.pixels.data(), picture.pixels.size(), PICTURE_NO_FILL);
}

// The pictures into the frame painter's state, with the measures and the
// two buttons' places they give.
void wear(const player_skin_set& set) {
  skin_state& s = skin();
  skin_release();
  put(s.caption, set[PLAYER_SKIN_CAPTION]);
  put(s.left, set[PLAYER_SKIN_LEFT]);
  put(s.right, set[PLAYER_SKIN_RIGHT]);
  put(s.bottom, set[PLAYER_SKIN_BOTTOM]);
  put(s.buttons[SKIN_BUTTON_CLOSE], set[PLAYER_SKIN_CLOSE]);
  put(s.buttons[SKIN_BUTTON_MINIMISE], set[PLAYER_SKIN_MINIMISE]);
  // skin_measure is passed nothing, so the pictures have to be in the state before it runs.
  skin_measure();
  // Distance from the right edge, top and bottom: a cell 21 high gives {23, 4, 25}.
  s.anchors[SKIN_BUTTON_CLOSE] = {CLOSE_FROM_RIGHT, BUTTON_TOP, set[PLAYER_SKIN_CLOSE].height + BUTTON_TOP};
  s.anchors[SKIN_BUTTON_MINIMISE] = {MINIMISE_FROM_RIGHT, BUTTON_TOP, set[PLAYER_SKIN_MINIMISE].height + BUTTON_TOP};
  s.skin_enabled = 1;
}

}  // namespace

player_skin_set player_skin_from_resources(const std::array<UINT, PLAYER_SKIN_PART_COUNT>& ids) {
  player_skin_set set;
  for (int i = 0; i < PLAYER_SKIN_PART_COUNT; ++i) {
    const std::vector<BYTE>* dib = platform_find_resource(nullptr, RT_BITMAP, ids[i]);
    if (dib == nullptr) continue;
    // A bitmap resource carries no BMP file header, so the bytes are made into a whole file before
    // decoding.
    const std::vector<BYTE> file = bmp_file_from_resource(*dib);
    std::optional<bmp_picture> p = bmp_decode(file.data(), file.size());
    if (p && p->width <= SKIN_PICTURE_MAX_SIDE && p->height <= SKIN_PICTURE_MAX_SIDE)
      set[i] = skin_picture{p->width, p->height, std::move(p->pixels)};
  }
  return set;
}

void player_skin_begin(const std::string& program_folder, player_skin_set builtin) {
  library() = std::make_unique<player_skin_library>(program_folder, std::move(builtin));
  wear(library()->pictures());
}

int player_skin_load(int n) {
  player_skin_library* skins = library().get();
  if (skins == nullptr) return 0;
  if (skins->load(n)) wear(skins->pictures());
  return 0;
}

int player_skin_index() { return library() ? library()->index() : 0; }

const player_skin_library* player_skins() { return library().get(); }

void player_skin_use_folder(const std::string& program_folder) {
  if (library()) library()->use_folder(program_folder);
}

void player_skin_repaint_windows() {
  for (player_skin_frame* f : frames()) {
    // Null until the window first asks for its buttons, and possibly stale once the window is
    // destroyed, hence both tests.
    HWND w = f->window();
    if (w != nullptr && IsWindow(w))
      RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

player_skin_frame::player_skin_frame(player_skin_window kind, std::function<void()> on_close) : kind_(kind) {
  set_.on_close = std::move(on_close);
  set_.hit_close = kind != player_skin_window::adjustment;
  set_.hit_minimise = kind == player_skin_window::main;
  if (set_.hit_close) set_.drawn.push_back({SKIN_BUTTON_CLOSE, 0});
  if (set_.hit_minimise) set_.drawn.push_back({SKIN_BUTTON_MINIMISE, 0});
  frames().push_back(this);
}

player_skin_frame::~player_skin_frame() { std::erase(frames(), this); }

skin_button_set* player_skin_frame::buttons(HWND window) {
  window_ = window;
  // The darker file skins carry the raised caption; the adjustment windows
  // keep the plain one on skin 1.
  const int raised_from = kind_ == player_skin_window::adjustment ? 2 : 1;
  // Worked out on each call, as the skin may have changed since the last: on skin 1 the main
  // window's caption is raised and an adjustment window's is not.
  set_.raised_caption = player_skin_index() >= raised_from;
  return &set_;
}
