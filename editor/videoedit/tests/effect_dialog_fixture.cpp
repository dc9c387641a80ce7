/*
 * Prepares the world an effect dialog needs and plays its user and its owner. SetUp makes a clip
 * with ffmpeg, cuts a unit from it and fills the slot's view with thumbnails; request and
 * open_window then bring up a dialog on that unit. Reports arrive in owner_proc, which finds the
 * owner_window through g_owners and stores them for the test. choose and drag imitate input by
 * messages, and compare counts the pixels changed.
 */
#include "effect_dialog_fixture.h"

#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "engine/index_cache.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"

#include "controls/window_skin.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace effect_dialog_test {

namespace {

std::map<HWND, owner_window*> g_owners;

LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_EDITCMD) {
    auto it = g_owners.find(hwnd);
    if (it != g_owners.end()) {
      owner_window& o = *it->second;
      // The owner reads the hand-over during the report, as the panel does.
      o.reports.push_back({UINT(w), l, o.take ? o.take() : veffect_rec{}});
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

}  // namespace

owner_window::owner_window() {
  hwnd_ = ui_test::make_window("zeffectowner", owner_proc, WS_POPUP, RECT{0, 0, 10, 10});
  // The map holds a plain pointer to this object, so it must stay at its address until the
  // destructor removes the entry.
  g_owners[hwnd_] = this;
}

owner_window::~owner_window() {
  g_owners.erase(hwnd_);
  DestroyWindow(hwnd_);
}

void dialog_test::SetUp() {
  playback_environment::SetUp();
  // GoogleTest still calls TearDown after a skip or a failed assertion here.
  if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  editor_register_resources();
  skin_load();  // as the main window sets it up
  ASSERT_TRUE(playback_test::make_flv("effect_dialog.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 2", WIDTH, HEIGHT,
                                      FPS, 2.0, clip));
  // ffmpeg's own pictures of the file's frames: the thumbnails and the reference frames.
  const std::string raw = zarvtest::ffmpeg_make("effect_dialog.bgr", "-i " + clip.path + " -f rawvideo -pix_fmt bgr24");
  ASSERT_FALSE(raw.empty());
  raw_full = zarvtest::read_file(raw);
  const int frame_bytes = WIDTH * HEIGHT * 3;
  // The smaller count keeps an index valid in both the raw pictures and the index entries. A raw
  // frame is 160 * 120 * 3 = 57600 bytes.
  frame_count = std::min<int>(int(raw_full.size()) / frame_bytes, int(clip.video.entries.size()));
  ASSERT_GE(frame_count, 40);
  // The unit: frames 5 .. 45 of the clip, cut in slot 0, whose video view holds the clip's frames.
  unit = playback_test::add_unit(clip, SLOT, 5, 45);
  g_slot_table[SLOT].in_use = 1;
  g_slot_table[SLOT].state = 1;
  g_slot_count = std::max(g_slot_count, SLOT + 1);
  range_view_data& view = g_slot_windows[SLOT].video.view;
  view.release_video();
  for (int i = 0; i < frame_count; ++i) {
    vidx_entry_rec e = clip.video.entries[std::size_t(i)];
    // The copied entry still points at the clip's thumbnail; it is detached so that thumb_store
    // gives the view one of its own.
    e.thumb = nullptr;
    e.thumb_len = 0;
    ASSERT_TRUE(thumb_store(e, source_frame(i)));
    view.video.push_back(e);
  }
}

void dialog_test::TearDown() {
  g_slot_windows[SLOT].video.view.release_video();
  g_slot_table[SLOT].in_use = 0;
  g_slot_table[SLOT].state = 0;
  playback_environment::TearDown();
}

Crgbimage dialog_test::source_frame(int i) const {
  Crgbimage picture(WIDTH, HEIGHT);
  const std::size_t frame_bytes = std::size_t(WIDTH) * HEIGHT * 3;
  // Raw rows are packed at 480 bytes; copying by row() leaves the image free to space its rows
  // differently. The frame number i is not checked and must be below frame_count.
  for (int y = 0; y < HEIGHT; ++y)
    std::memcpy(picture.row(y), raw_full.data() + frame_bytes * std::size_t(i) + std::size_t(y) * WIDTH * 3,
                std::size_t(WIDTH) * 3);
  return picture;
}

// Members of a derived dialog, such as a shape's colour or line width, are not taken from stored;
// a test sets them itself.
void dialog_test::request(Cfxeditdlg& d, int kind, const veffect_rec* stored, HWND owner) const {
  d.effect_kind = kind;
  d.slot_index = SLOT;
  d.unit_index = unit;
  d.file_index = clip.file;
  d.owner_hwnd = owner;
  d.source_width = WIDTH;
  d.source_height = HEIGHT;
  d.place_x = 1, d.place_y = 1, d.place_w = WIDTH / 4, d.place_h = HEIGHT / 4;
  if (stored == nullptr) return;
  d.edit_mode = 1;
  d.effect_index = d.range_source_index = 0;
  d.place_x = stored->x, d.place_y = stored->y, d.place_w = stored->w, d.place_h = stored->h;
  d.start_frame = stored->start_frame, d.end_frame = stored->end_frame;
}

bool dialog_test::open_window(Cfxeditdlg& d, UINT template_id) {
  if (!d.Create(template_id)) return false;
  d.SetForegroundWindow();
  d.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  d.ShowWindow(SW_SHOWNORMAL);
  ui_test::pump();
  // A dialog that breaks off its set-up, as the shape dialog does without its colour bar, still
  // has a window, so creation alone does not count as success.
  return d.preview_view != nullptr;
}

void choose(HWND dialog, UINT combo, int index) {
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification follows by hand.
  ui_test::send_to_control(dialog, int(combo), CB_SETCURSEL, WPARAM(index), 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, int(combo))));
}

void drag(HWND view, POINT from, POINT to) {
  // A move without a button comes first, so the view sees the pointer at the start before the
  // press.
  SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  const POINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
  SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(mid.x, mid.y));
  SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  ui_test::pump();
}

// Walks the size of before, so after must be at least as large.
pixel_changes compare(const Crgbimage& before, const Crgbimage& after, RECT r) {
  pixel_changes c;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const BYTE* a = before.row(y) + 3 * x;
      const BYTE* b = after.row(y) + 3 * x;
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
      // Right and bottom are exclusive: the rectangle {1, 1, 41, 31} covers x 1 to 40 and y 1 to
      // 30.
      const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      ++(in ? c.inside : c.outside);
    }
  return c;
}

}  // namespace effect_dialog_test
