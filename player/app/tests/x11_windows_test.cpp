// The player's windows as a user sees them on a real X server, without a
// window manager and with one (CTest starts the program inside xvfb-run,
// once alone and once with openbox): the main window and the file manager
// at the start, each dialog the user can open from them, the menus of the
// main window and of its notification icon opened at the screen's
// bottom-right corner, and the video window at each of its sizes. Each is
// looked for on the server itself (zarvtest/x11_look.h): mapped, above the
// windows it opens over, inside the screen and showing what it draws. A
// screenshot of each state is kept.
#include "app/file_manager_dialog.h"
#include "app/player_dialog.h"
#include "app/player_state.h"
#include "shared/command_codes.h"
#include "shared/playback_state.h"
#include "shared/resource.h"

#include "player_window_fixture.h"

#include "zarvtest/tools.h"
#include "zarvtest/x11_look.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using zarvtest::describe;
using zarvtest::under_x_server;
using zarvtest::window_rect;

// Files made once: an MPEG-2 program stream (the picture adjustments and
// the properties window work on a playing MPEG stream), and an FLV and an
// MPEG-2 program stream whose picture has four coloured quarters, to tell a
// whole picture from a cut one.
std::string program_mpg, quarters_flv, quarters_mpg;

// The quarters' colours, top-left, top-right, bottom-left, bottom-right.
const COLORREF QUARTERS[4] = {RGB(255, 255, 128), RGB(0, 255, 128), RGB(255, 0, 128), RGB(0, 0, 128)};
constexpr int PICTURE_WIDTH = 320, PICTURE_HEIGHT = 240;

bool near_colour(COLORREF a, COLORREF b) {
  const auto close = [](int x, int y) { return std::abs(x - y) <= 48; };
  return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

struct size_case {
  const char* name;
  int item;     // in the settings menu's "视频大小调整"; -1: Escape, as a user presses it
  SIZE client;  // the picture's area on the screen; {0, 0}: the whole screen
};

// A file of four coloured quarters and the window its engine shows it in:
// the player's own (FLV), whose picture fills the window, or the MPEG
// library's, which shows the picture at its aspect, covers the screen
// without caption or borders at full screen and leaves it with Escape.
struct video_case {
  const char* name;  // the screenshots' prefix
  const std::string* path;
  bool library_window;
};

class PlayerOnXServer : public player_test::player_window_test, public zarvtest::x11_screen {
protected:
  static void SetUpTestSuite() {
    if (!under_x_server() || !zarvtest::have_tool("ffmpeg")) return;
    program_mpg = zarvtest::ffmpeg_make(
        "节目.mpg",
        "-f lavfi -i testsrc=s=352x288:r=25:d=30 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 "
        "-c:v mpeg2video -b:v 1000k -minrate 1000k -maxrate 1000k -bufsize 1835k -c:a mp2 -b:a 128k -ac 1 -f vob");
    quarters_flv =
        zarvtest::ffmpeg_make("四色.flv",
                              "-f lavfi -i 'nullsrc=s=320x240:r=25:d=30,geq=r=255*lt(X\\,W/2):g=255*lt(Y\\,H/2):b=128' "
                              "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=30 "
                              "-c:v flv -q:v 2 -g 25 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
    // As ffmpeg writes it by default: the variable-rate marker, mono MP2.
    quarters_mpg =
        zarvtest::ffmpeg_make("四色.mpg",
                              "-f lavfi -i 'nullsrc=s=320x240:r=25:d=30,geq=r=255*lt(X\\,W/2):g=255*lt(Y\\,H/2):"
                              "b=128' -f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 "
                              "-c:v mpeg2video -q:v 2 -c:a mp2 -ac 1 -f vob");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_X_SERVER();
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(program_mpg.empty());
    ASSERT_FALSE(quarters_flv.empty());
    ASSERT_FALSE(quarters_mpg.empty());
    player_window_test::SetUp();
    ASSERT_TRUE(open_display());
  }

  void TearDown() override {
    close_display();
    if (under_x_server()) player_window_test::TearDown();
  }

  // The main window run as the program runs it; `user` acts in it, the
  // exit button ends it.
  static void as_the_program(const std::function<void(Cplayerdialog&)>& user) {
    Cplayerdialog dialog;
    ui_test::run_as_main_window(dialog, [&] {
      user(dialog);
      if (IsWindow(dialog.m_hWnd)) ui_test::click_control(dialog.m_hWnd, IDC_PLAYER_EXIT);
    });
  }

  static Cfilemanagerdialog* file_manager() { return dynamic_cast<Cfilemanagerdialog*>(g_file_manager); }

  // Plays `path` as the file given on the command line, with the play button.
  static void play(HWND player, const std::string& path) {
    g_cmdline_file = 1;
    std::snprintf(g_cmdline_path, sizeof g_cmdline_path, "%s", path.c_str());
    ui_test::click_control(player, IDC_PLAYER_PLAY);
  }

  static void stop(HWND player) {
    ui_test::click_control(player, IDC_PLAYER_STOP);
    EXPECT_TRUE(wait_for([] { return g_play_running == 0; }));
  }

  void play_at_sizes(const video_case& f, const std::vector<size_case>& sizes);
  RECT client_on_screen(HWND video);
  bool whole_picture(const RECT& area, bool at_aspect, std::string& why);
  void check_sizes(Cplayerdialog& d, HWND video, const video_case& f, const std::vector<size_case>& sizes);

  // The main window dragged into the screen's bottom-right corner, where
  // its menus would run off the screen.
  void to_the_corner(HWND player) {
    const RECT r = window_rect(player);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(player, screen.right - w, screen.bottom - h, w, h, TRUE);
    zarvtest::x_look l;
    EXPECT_TRUE(wait_for([&] {
      l = look(player);
      return l.found && l.where.right == screen.right && l.where.bottom == screen.bottom;
    })) << l.why();
  }
};

// ---- the main window and the file manager --------------------------------------------------------

TEST_F(PlayerOnXServer, TheMainWindowAndTheFileManagerAboveItOpenInsideTheScreen) {
  as_the_program([&](Cplayerdialog& d) {
    ASSERT_NE(file_manager(), nullptr);
    // The main window is mapped inside the screen (the file manager lies over its corner).
    zarvtest::x_look main_window;
    EXPECT_TRUE(wait_for([&] {
      main_window = look(d.m_hWnd);
      return main_window.found && main_window.viewable && main_window.inside_screen;
    })) << main_window.why();
    EXPECT_TRUE(seen(file_manager()->m_hWnd, {d.m_hWnd}, "the file manager"));
    keep_screenshot("player_x11_main_window_and_file_manager");
    // A click on the main window's caption makes it the active window; the
    // file manager it owns stays above it.
    const RECT m = main_window.where;
    click_screen(POINT{m.left + 12, m.top + 6});
    EXPECT_TRUE(wait_for([&] { return GetActiveWindow() == d.m_hWnd; }));
    EXPECT_TRUE(seen(file_manager()->m_hWnd, {d.m_hWnd}, "the file manager after a click on the main window"));
    // Hidden and shown again with the main window's button: above again.
    ui_test::click_control(d.m_hWnd, IDC_PLAYER_FILE_MANAGER);
    EXPECT_TRUE(wait_for([&] { return !look(file_manager()->m_hWnd).found; }));
    ui_test::click_control(d.m_hWnd, IDC_PLAYER_FILE_MANAGER);
    EXPECT_TRUE(seen(file_manager()->m_hWnd, {d.m_hWnd}, "the file manager shown again"));
    keep_screenshot("player_x11_file_manager_again");
    // Hidden to the notification area and brought back with a double click
    // on its icon: where it was, inside the screen.
    const RECT before = look(d.m_hWnd).where;
    ui_test::click_control(d.m_hWnd, IDC_PLAYER_TRAY);
    EXPECT_TRUE(wait_for([&] { return !look(d.m_hWnd).found; }));
    ui_test::click_tray_icon(d.m_hWnd, ID_PLAYER_TRAY_ICON, ui_test::tray_click::double_left);
    zarvtest::x_look back;
    EXPECT_TRUE(wait_for([&] {
      back = look(d.m_hWnd);
      return back.found && back.viewable && back.inside_screen && back.where.left == before.left &&
             back.where.top == before.top;
    })) << back.why()
        << ", before at " << describe(before);
    keep_screenshot("player_x11_main_window_from_the_tray");
  });
}

// ---- the dialogs, each opened as a user opens it -------------------------------------------------

struct dialog_case {
  const char* name;  // the screenshot's
  bool while_mpeg_plays;
  bool centred;  // on its owner: the template gives no place
  std::function<void(Cplayerdialog&)> open;
};

// Chooses the item of the menu a button of the main window opens; `path`
// are the indices from the top menu down.
void from_the_menu(HWND player, int button, std::vector<int> path) {
  std::vector<std::function<void()>> steps;
  for (int index : path) steps.push_back([index] { ui_test::click_menu_item(index); });
  ui_test::act_in_menu(steps);
  ui_test::click_control(player, button);
}

TEST_F(PlayerOnXServer, EachDialogOpensAboveItsOwnerInsideTheScreen) {
  const std::vector<dialog_case> cases{
      {"player_x11_about_keys", false, true, [](Cplayerdialog& d) { from_the_menu(d.m_hWnd, IDC_PLAYER_HELP, {0}); }},
      {"player_x11_about", false, true,
       [](Cplayerdialog& d) { ::SendMessageA(d.m_hWnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); }},
      {"player_x11_help_missing", false, false,
       [](Cplayerdialog& d) { from_the_menu(d.m_hWnd, IDC_PLAYER_HELP, {2}); }},
      {"player_x11_nothing_to_play", false, false,
       [](Cplayerdialog&) { ui_test::click_control(file_manager()->m_hWnd, IDC_FILES_PLAY); }},
      {"player_x11_media_properties", true, true,
       [](Cplayerdialog& d) { from_the_menu(d.m_hWnd, IDC_PLAYER_HELP, {1}); }},
      {"player_x11_picture_rgb", true, true,
       [](Cplayerdialog& d) {
         from_the_menu(d.m_hWnd, IDC_PLAYER_SETTINGS, {4, 0});
       }},
      {"player_x11_picture_hue", true, true,
       [](Cplayerdialog& d) {
         from_the_menu(d.m_hWnd, IDC_PLAYER_SETTINGS, {4, 1});
       }},
      {"player_x11_picture_contrast", true, true,
       [](Cplayerdialog& d) {
         from_the_menu(d.m_hWnd, IDC_PLAYER_SETTINGS, {4, 2});
       }},
  };
  as_the_program([&](Cplayerdialog& d) {
    ASSERT_TRUE(seen(file_manager()->m_hWnd, {d.m_hWnd}, "the file manager"));
    for (const dialog_case& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.while_mpeg_plays && g_play_running != 1) {
        play(d.m_hWnd, program_mpg);
        ASSERT_TRUE(wait_for([] { return g_play_running == 1 && g_video_desc.width == 352; }))
            << player_test::text_of(d.m_hWnd, IDC_PLAYER_STATUS);
      }
      // The file manager's own message box lies over it; the others over the main window.
      const bool over_manager = std::string(c.name) == "player_x11_nothing_to_play";
      HWND owner = over_manager ? file_manager()->m_hWnd : d.m_hWnd;
      const RECT where = modal_seen(c.name, {d.m_hWnd, file_manager()->m_hWnd}, [&] { c.open(d); },
                                    {d.m_hWnd, file_manager()->m_hWnd});
      if (c.centred) {
        const RECT o = window_rect(owner);
        EXPECT_NEAR((where.left + where.right) / 2, (o.left + o.right) / 2, 2) << describe(where);
        EXPECT_NEAR((where.top + where.bottom) / 2, (o.top + o.bottom) / 2, 2) << describe(where);
      }
    }
    // The sound effects window of the settings menu's "音效调整" (the sound
    // library's own: made without a parent while the main window starts, so
    // owned by it; above the rest and centred on it as far as the screen
    // lets it), while the MPEG stream still plays.
    // On a slow run the stream may have ended while the dialogs were looked
    // at: the effects work only while a file plays.
    if (g_play_running != 1) {
      play(d.m_hWnd, program_mpg);
      ASSERT_TRUE(wait_for([] { return g_play_running == 1 && g_video_desc.width == 352; }))
          << player_test::text_of(d.m_hWnd, IDC_PLAYER_STATUS);
    }
    from_the_menu(d.m_hWnd, IDC_PLAYER_SETTINGS, {3});
    HWND effects = nullptr;
    EXPECT_TRUE(wait_for([&] {
      effects = FindWindowA(nullptr, "Quvel音效器  V4.10");
      return effects != nullptr && IsWindowVisible(effects);
    }));
    if (effects != nullptr && seen(effects, {d.m_hWnd, file_manager()->m_hWnd}, "the sound effects window")) {
      keep_screenshot("player_x11_sound_effects");
      const RECT e = look(effects).where, o = look(d.m_hWnd).where;
      const int width = e.right - e.left, height = e.bottom - e.top;
      EXPECT_NEAR(e.left, std::clamp(int((o.left + o.right - width) / 2), 0, int(screen.right - width)), 2)
          << describe(e) << " over " << describe(o);
      EXPECT_NEAR(e.top, std::clamp(int((o.top + o.bottom - height) / 2), 0, int(screen.bottom - height)), 2)
          << describe(e) << " over " << describe(o);
    }
    stop(d.m_hWnd);
  });
}

// The file dialog of the file manager's "增加", the desktop's own: owned
// by the file manager, above it and centred on it.
TEST_F(PlayerOnXServer, TheAddDialogOpensAboveTheFileManagerCentredOnIt) {
  as_the_program([&](Cplayerdialog& d) {
    HWND manager = file_manager()->m_hWnd;
    ASSERT_TRUE(seen(manager, {d.m_hWnd}, "the file manager"));
    zarvtest::x_look last;
    bool shot = false;
    const bool came_up = in_desktop_dialog(
        "打开", {d.m_hWnd, manager}, [&] { ui_test::click_control(manager, IDC_FILES_ADD); },
        [&](const zarvtest::x_look& l) {
          last = l;
          if (!l.seen()) return false;
          keep_screenshot("player_x11_add_dialog");
          return shot = true;
        });
    EXPECT_TRUE(came_up) << "no file dialog came up";
    EXPECT_TRUE(shot) << "the file dialog is not seen whole: " << last.why();
    // Centred on the file manager, as far as the screen lets it (Qt keeps
    // room for a frame of 10 by 40 pixels at the screen's edge).
    const RECT o = look(manager).where, w = last.where;
    const int width = w.right - w.left, height = w.bottom - w.top;
    const int left = std::clamp(int((o.left + o.right - width) / 2), 0, int(screen.right - width));
    const int top = std::clamp(int((o.top + o.bottom - height) / 2), 0, int(screen.bottom - height));
    EXPECT_NEAR(w.left, left, 10) << describe(w) << " over " << describe(o);
    EXPECT_NEAR(w.top, top, 40) << describe(w) << " over " << describe(o);
    EXPECT_EQ(file_manager()->list.GetItemCount(), 0) << "closed, the dialog adds nothing";
  });
}

// ---- the menus at the screen's bottom-right corner -----------------------------------------------

struct menu_case {
  const char* name;
  std::vector<int> submenus;  // opened one after the other, each looked at
  std::function<void(Cplayerdialog&, zarvtest::x11_screen&)> open;
};

TEST_F(PlayerOnXServer, TheMenusAtTheScreensBottomRightCornerLieInsideTheScreen) {
  const std::vector<menu_case> menus{
      {"player_x11_help_menu",
       {},
       [](Cplayerdialog& d, zarvtest::x11_screen&) { ui_test::click_control(d.m_hWnd, IDC_PLAYER_HELP); }},
      {"player_x11_settings_menu",
       {0, 1, 2, 4, 6},
       [](Cplayerdialog& d, zarvtest::x11_screen&) { ui_test::click_control(d.m_hWnd, IDC_PLAYER_SETTINGS); }},
      {"player_x11_tray_menu",
       {},
       [](Cplayerdialog& d, zarvtest::x11_screen& s) {
         // A right click on the notification icon with the mouse at the corner.
         s.move_mouse(POINT{s.screen.right - 1, s.screen.bottom - 1});
         ::SendMessageA(d.m_hWnd, WM_TRAYNOTIFY, ID_PLAYER_TRAY_ICON, WM_RBUTTONDOWN);
       }},
  };
  as_the_program([&](Cplayerdialog& d) {
    // The file manager is put aside: it holds the corner below the main window.
    ui_test::click_control(d.m_hWnd, IDC_PLAYER_FILE_MANAGER);
    ASSERT_TRUE(wait_for([&] { return !look(file_manager()->m_hWnd).found; }));
    to_the_corner(d.m_hWnd);
    for (const menu_case& m : menus) {
      SCOPED_TRACE(m.name);
      // Each level is looked at once it is the innermost menu; a submenu
      // seen is closed (Escape) before the top menu opens the next.
      std::size_t next = 0, seen_count = 0;
      bool back_to_top = false, all_seen = false;
      HWND top_menu = nullptr;
      zarvtest::x_look last;
      auto open_next = [&] { ui_test::click_menu_item(m.submenus[next++]); };
      const bool came_up = in_menu(
          [&] { m.open(d, *this); },
          [&](HWND menu) {
            if (top_menu == nullptr) top_menu = menu;
            if (back_to_top) {
              if (menu != top_menu) return false;
              back_to_top = false;
              open_next();
              return false;
            }
            if (next > 0 && menu == top_menu) return false;  // the submenu is still to come
            last = look(menu, {d.m_hWnd});
            if (!last.seen()) return false;
            ++seen_count;
            keep_screenshot(std::string(m.name) + (next == 0 ? "" : "_" + std::to_string(m.submenus[next - 1])));
            if (next == m.submenus.size()) return all_seen = true;
            if (menu == top_menu) {
              open_next();
            } else {
              ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 1);
              back_to_top = true;
            }
            return false;
          });
      EXPECT_TRUE(came_up) << "no menu came up";
      EXPECT_TRUE(all_seen) << "after " << seen_count << " menu(s) seen, one is not seen whole: " << last.why();
    }
  });
}

// ---- the video window at each size ------------------------------------------------------------

const SIZE PICTURE{PICTURE_WIDTH, PICTURE_HEIGHT}, HALF{PICTURE_WIDTH / 2, PICTURE_HEIGHT / 2};
const std::vector<size_case> EACH_SIZE{
    {"_picture_size", 0, PICTURE},
    {"_half", 1, HALF},
    {"_full_screen", 2, SIZE{0, 0}},
    {"_picture_size_again", 0, PICTURE},
};

TEST_F(PlayerOnXServer, TheVideoWindowShowsTheWholePictureAtEachSize) {
  play_at_sizes({"player_x11_video", &quarters_flv, false}, EACH_SIZE);
}

TEST_F(PlayerOnXServer, TheMpegWindowShowsTheWholePictureAtEachSizeAndEscapeLeavesFullScreen) {
  std::vector<size_case> sizes = EACH_SIZE;
  sizes.push_back({"_full_screen_again", 2, SIZE{0, 0}});
  sizes.push_back({"_after_escape", -1, PICTURE});
  play_at_sizes({"player_x11_mpeg", &quarters_mpg, true}, sizes);
}

// Plays the file and looks at its picture at each size in turn.
void PlayerOnXServer::play_at_sizes(const video_case& f, const std::vector<size_case>& sizes) {
  as_the_program([&](Cplayerdialog& d) {
    play(d.m_hWnd, *f.path);
    HWND video = nullptr;
    ASSERT_TRUE(wait_for([&] {
      video = f.library_window ? FindWindowA(nullptr, f.path->c_str()) : g_video_hwnd.load();
      return g_play_running == 1 && video != nullptr;
    })) << player_test::text_of(d.m_hWnd, IDC_PLAYER_STATUS);
    check_sizes(d, video, f, sizes);
    stop(d.m_hWnd);
  });
}

// The picture's area on the screen, as the server has the window.
RECT PlayerOnXServer::client_on_screen(HWND video) {
  const x_pair p = x_window_of(video);
  RECT c{};
  GetClientRect(video, &c);
  POINT origin{0, 0};
  ClientToScreen(video, &origin);
  const RECT layer = window_rect(video), on_x = x_rect(p.client);
  const int dx = on_x.left - layer.left, dy = on_x.top - layer.top;
  return RECT{origin.x + dx, origin.y + dy, origin.x + dx + c.right, origin.y + dy + c.bottom};
}

// The whole picture in the area `a`: each quarter's colour near the middle
// of its quarter. At its aspect, the picture lies centred in the area with
// black beside it where the area has another shape.
bool PlayerOnXServer::whole_picture(const RECT& a, bool at_aspect, std::string& why) {
  const int aw = a.right - a.left, ah = a.bottom - a.top;
  int w = aw, h = ah;
  if (at_aspect && w * PICTURE_HEIGHT > h * PICTURE_WIDTH) w = h * PICTURE_WIDTH / PICTURE_HEIGHT;
  if (at_aspect && w * PICTURE_HEIGHT < h * PICTURE_WIDTH) h = w * PICTURE_HEIGHT / PICTURE_WIDTH;
  const RECT p{a.left + (aw - w) / 2, a.top + (ah - h) / 2, a.left + (aw - w) / 2 + w, a.top + (ah - h) / 2 + h};
  struct spot {
    POINT at;
    COLORREF colour;
  };
  std::vector<spot> spots{{{p.left + w / 4, p.top + h / 4}, QUARTERS[0]},
                          {{p.left + 3 * w / 4, p.top + h / 4}, QUARTERS[1]},
                          {{p.left + w / 4, p.top + 3 * h / 4}, QUARTERS[2]},
                          {{p.left + 3 * w / 4, p.top + 3 * h / 4}, QUARTERS[3]},
                          // just inside the picture's corners: not cut, not shifted
                          {{p.left + 4, p.top + 4}, QUARTERS[0]},
                          {{p.right - 5, p.bottom - 5}, QUARTERS[3]}};
  if (p.top - a.top >= 8) spots.push_back({{p.left + w / 4, (a.top + p.top) / 2}, RGB(0, 0, 0)});
  if (p.left - a.left >= 8) spots.push_back({{(a.left + p.left) / 2, p.top + h / 4}, RGB(0, 0, 0)});
  why.clear();
  bool all = true;
  for (const spot& s : spots) {
    const COLORREF seen = screen_pixel(s.at.x, s.at.y);
    char line[96];
    std::snprintf(line, sizeof line, " (%ld,%ld): %06lx for %06lx;", long(s.at.x), long(s.at.y),
                  static_cast<unsigned long>(seen), static_cast<unsigned long>(s.colour));
    why += line;
    all = all && near_colour(seen, s.colour);
  }
  return all;
}

void PlayerOnXServer::check_sizes(Cplayerdialog& d, HWND video, const video_case& f,
                                  const std::vector<size_case>& sizes) {
  for (const size_case& c : sizes) {
    SCOPED_TRACE(c.name);
    if (c.item < 0) {
      // The key reaches the window that has the focus, the player's.
      const HWND focus = GetFocus();
      ui_test::press_key(focus != nullptr ? focus : d.m_hWnd, VK_ESCAPE);
    } else
      from_the_menu(d.m_hWnd, IDC_PLAYER_SETTINGS, {0, c.item});
    // Full screen: the window covers the screen and the picture fills it,
    // but for the window's frame where it keeps one.
    const bool full = c.client.cx == 0;
    auto right_size = [&](const RECT& a) {
      const int w = a.right - a.left, h = a.bottom - a.top;
      if (full && f.library_window)
        return a.left == 0 && a.top == 0 && w == screen.right && h == screen.bottom &&
               (GetWindowLongPtrA(video, GWL_STYLE) & WS_CAPTION) == 0;
      return full ? w >= screen.right - 64 && h >= screen.bottom - 64 : w == c.client.cx && h == c.client.cy;
    };
    RECT area{};
    std::string why;
    const bool shown = wait_for([&] {
      area = client_on_screen(video);
      return right_size(area) && zarvtest::inside(area, screen) && whole_picture(area, f.library_window, why);
    });
    EXPECT_TRUE(shown) << "the picture's area " << describe(area) << " (the window at " << describe(window_rect(video))
                       << ") for " << c.client.cx << "x" << c.client.cy << " on the screen " << describe(screen) << ";"
                       << why;
    keep_screenshot(std::string(f.name) + c.name);
    EXPECT_TRUE(IsWindow(d.m_hWnd));
    EXPECT_EQ(g_play_running, 1);
  }
}

}  // namespace
