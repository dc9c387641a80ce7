// A host of zarvaudiofx in a test: the library loaded by its name from the
// program folder and bound entry point by entry point, as the editor and
// the player bind it, and what a person at the effects window does (find
// a control, click, drag a slider, answer a dialog), plus sound to measure.
#pragma once

#include "audiofx/zarvmix.h"

#include "platform/kernel.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace fx_test {

struct fx_library {
  HMODULE module = nullptr;
  void (*begin)() = nullptr;
  void (*close)() = nullptr;
  int (*change)(short*, int) = nullptr;
  int (*init)(int, int, int) = nullptr;
  void (*setiir)(char) = nullptr;
  void (*setecho)(char) = nullptr;
  void (*setlevel)() = nullptr;
  void (*setdisp)(char) = nullptr;
  int (*datarefresh)() = nullptr;
  int (*get)(zarvmix_param_rec*) = nullptr;
  void (*set)(zarvmix_param_rec) = nullptr;
  char (*get_dispstatus)() = nullptr;
  int (*set_dispmode)(int) = nullptr;
  HWND (*set_mainwnd)(HWND) = nullptr;

  // LoadLibraryA("zarvaudiofx.dll") and every entry point; false when one is missing.
  bool load();
  void unload();
  zarvmix_param_rec record() const;
  // Runs the block through the chain; the processed copy.
  std::vector<short> process(std::vector<short> block) const;
};

// A test as a host: the library loaded and begun, its window found; closed
// and unloaded after the test.
class host_test : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  fx_library fx;
  HWND window = nullptr;
};

// The effects window (a top-level window with the library's caption), or null.
HWND effects_window();
// The page of the effects window whose template holds control `id` and is shown.
HWND shown_page_with(HWND window, int id);
// The place in tab order of the page that shows, or -1.
int shown_page_index(HWND window);
// Clicks the tab at `index` of the window's tab control.
void click_tab(HWND window, int index);
// Moves a track bar's thumb as a person does: drags it with the mouse close
// to `position`, lets go, then steps with the arrow keys until it is there.
void drag_slider(HWND slider, int position);
// Drags the thumb by the mouse only: one press, `moves` moves of the mouse, release.
void mouse_drag_slider(HWND slider, int position, int moves = 4);
// Runs `act` once the active window is a dialog with this caption; `act`
// must end it. Returns at once; the dialog is met from inside its modal loop.
void act_in_dialog(const std::string& caption, std::function<void(HWND)> act);

// A report list's cell text, its row count, and a click on a row.
std::string list_text(HWND list, int row, int column);
int list_rows(HWND list);
void click_list_row(HWND list, int row);
// The composed pixel inside a cell of the list (a few pixels in from its left bottom).
COLORREF list_cell_pixel(HWND window, HWND list, int row, int column);
// Chooses a combo box entry with the keyboard, as a person does.
void choose_in_combo(HWND combo, int index);
// Whether a button (a skinned check box too) reads ticked.
bool ticked(HWND page, int id);

// A sine of `frames` frames at `hz`, stereo, amplitude 8000.
std::vector<short> sine(int frames, int rate, double hz);
double rms_difference(const std::vector<short>& a, const std::vector<short>& b);

// Record fields by offset.
std::int32_t get_i32(const zarvmix_param_rec& r, int offset);
float get_f32(const zarvmix_param_rec& r, int offset);

// A window that takes the library's notices to the host.
class notice_window {
public:
  notice_window();
  ~notice_window();
  HWND hwnd() const { return hwnd_; }
  const std::vector<LPARAM>& notices() const;
  void clear();

private:
  HWND hwnd_ = nullptr;
};

}  // namespace fx_test
