/*
 * Drives the effects library and its window for the page tests: it binds the exports by name,
 * finds the window and its pages, and works the controls through messages, clicks and keys. A
 * fixture loads the library, begins it and looks up the window before a test, then closes and
 * unloads it afterwards. The window last found, the queue of dialog actions and the notices
 * received are kept at file scope, so they are shared by all users of these helpers. The remaining
 * functions make test sound, compare it and read record fields.
 */
#include "fx_host.h"

#include "resource.h"

#include "zarvtest/ui_test.h"

#include "platform/commctrl.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace fx_test {

namespace {
constexpr const char* WINDOW_CAPTION = "Quvel音效器  V4.10";
// Kept because the effects window is in the foreground when it is made but need not be later, for
// instance while a dialog is open.
HWND last_window = nullptr;

// The cast takes its type from the slot, so the member's declared signature has to match the
// export; nothing checks it here.
template <class F>
bool bind(HMODULE m, F& slot, const char* name) {
  slot = reinterpret_cast<F>(GetProcAddress(m, name));
  return slot != nullptr;
}
}  // namespace

bool fx_library::load() {
  module = LoadLibraryA("zarvaudiofx.dll");
  if (module == nullptr) return false;
  // The chain stops at the first name not found, leaving the later slots unbound, and load reports
  // false.
  return bind(module, begin, "zarvmix_begin") && bind(module, close, "zarvmix_close") &&
         bind(module, change, "zarvmix_change") && bind(module, init, "zarvmix_init") &&
         bind(module, setiir, "zarvmix_setiir") && bind(module, setecho, "zarvmix_setecho") &&
         bind(module, setlevel, "zarvmix_setlevel") && bind(module, setdisp, "zarvmix_setdisp") &&
         bind(module, datarefresh, "zarvmix_datarefresh") && bind(module, get, "zarvmix_get") &&
         bind(module, set, "zarvmix_set") && bind(module, get_dispstatus, "zarvmix_get_dispstatus") &&
         bind(module, set_dispmode, "zarvmix_set_dispmode") && bind(module, set_mainwnd, "zarvmix_set_mainwnd");
}

// The function pointers lead into the library, so all are reset once it is freed. The remembered
// window is dropped too, or the next test could take up an old handle.
void fx_library::unload() {
  if (module != nullptr) FreeLibrary(module);
  *this = fx_library{};
  last_window = nullptr;
}

zarvmix_param_rec fx_library::record() const {
  zarvmix_param_rec r{};
  get(&r);
  return r;
}

std::vector<short> fx_library::process(std::vector<short> block) const {
  change(block.data(), static_cast<int>(block.size() * 2));
  return block;
}

void host_test::SetUp() {
  ASSERT_TRUE(fx.load());
  fx.begin();
  window = effects_window();
  ASSERT_NE(window, nullptr);
}

// After a failed LoadLibraryA there is nothing to call. Otherwise close has to come before unload,
// which clears the pointer it is called through.
void host_test::TearDown() {
  if (fx.module == nullptr) return;
  fx.close();
  fx.unload();
}

// The caption must match exactly, spaces included. With another window in front the remembered one
// is returned, provided it still exists.
HWND effects_window() {
  // The library brings its window to the foreground when it makes it.
  HWND h = GetForegroundWindow();
  if (h != nullptr && platform_window_text(h) == WINDOW_CAPTION) last_window = h;
  return IsWindow(last_window) ? last_window : nullptr;
}

HWND shown_page_with(HWND window, int id) {
  HWND tabs = GetDlgItem(window, IDC_FX_MAIN_TABS);
  for (HWND page = GetWindow(tabs, GW_CHILD); page != nullptr; page = GetWindow(page, GW_HWNDNEXT))
    if (IsWindowVisible(page) && GetDlgItem(page, id) != nullptr) return page;
  return nullptr;
}

namespace {
// The tab of a page, known by a control that only it holds.
int tab_of_page(HWND page) {
  // The place in the array is the tab's index, 0 to 4. The sixth page is known by its title text
  // instead and gives 5; a page that fits neither gives -1.
  const int only_in[] = {IDC_FX_CONTROL_ORDER_FRAME, IDC_EQ_UNUSED_SLIDER, IDC_DELAY_PHASER_GROUP,
                         IDC_DYNAMICS_COMPRESSOR_GROUP, IDC_FILTER_WAH_GROUP};
  for (int tab = 0; tab < 5; ++tab)
    if (GetDlgItem(page, only_in[tab]) != nullptr) return tab;
  return platform_window_text(GetDlgItem(page, IDC_FX_ABOUT_TITLE)) == "Quvel音效器    V4.10" ? 5 : -1;
}
}  // namespace

// Gives -1 when no page is visible and -2 when a second visible page turns up after a known one,
// so a test can tell a page left showing from a proper switch.
int shown_page_index(HWND window) {
  int shown = -1;
  for (HWND page = GetWindow(GetDlgItem(window, IDC_FX_MAIN_TABS), GW_CHILD); page != nullptr;
       page = GetWindow(page, GW_HWNDNEXT))
    if (IsWindowVisible(page)) shown = shown == -1 ? tab_of_page(page) : -2;
  return shown;
}

void click_tab(HWND window, int index) {
  HWND tabs = GetDlgItem(window, IDC_FX_MAIN_TABS);
  RECT r{};
  SendMessageA(tabs, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
  ui_test::click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ui_test::pump();
}

namespace {
bool vertical(HWND slider) { return (GetWindowLongA(slider, GWL_STYLE) & TBS_VERT) != 0; }
int pos_of(HWND slider) { return int(SendMessageA(slider, TBM_GETPOS, 0, 0)); }

// The client point of the slider's channel where `position` lies.
POINT point_of(HWND slider, int position) {
  // The position is turned into a fraction of the range, then of the channel: position 5 in a
  // range of 0 to 20 is 0.25, which in a channel from 10 to 110 is 35. An empty range gives 0 and
  // avoids dividing by zero.
  RECT channel{}, thumb{};
  SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const int low = int(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
  const int high = int(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
  const double t = high > low ? double(position - low) / (high - low) : 0;
  if (vertical(slider)) {
    // A vertical track bar reports its channel lying down, as Windows does.
    const bool lying = channel.right - channel.left > channel.bottom - channel.top;
    const int top = lying ? channel.left : channel.top, bottom = lying ? channel.right : channel.bottom;
    return POINT{(thumb.left + thumb.right) / 2, int(top + t * (bottom - top))};
  }
  return POINT{int(channel.left + t * (channel.right - channel.left)), (thumb.top + thumb.bottom) / 2};
}
}  // namespace

void mouse_drag_slider(HWND slider, int position, int moves) {
  RECT thumb{};
  SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  const POINT to = point_of(slider, position);
  SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  for (int step = 1; step <= moves; ++step) {
    // Multiplying before dividing makes the last step land exactly on the target: from 10 to 50 in
    // four moves gives 20, 30, 40, 50.
    const int x = from.x + (to.x - from.x) * step / moves, y = from.y + (to.y - from.y) * step / moves;
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  }
  SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  ui_test::pump();
}

// The mouse brings the thumb close, but a pixel may stand for several positions, so arrow keys
// make up the difference. The guard bounds the loop if the position keeps moving without ever
// matching.
void drag_slider(HWND slider, int position) {
  mouse_drag_slider(slider, position);
  SetFocus(slider);
  for (int guard = 0; guard < 1000 && pos_of(slider) != position; ++guard) {
    const int before = pos_of(slider);
    ui_test::press_key(slider, pos_of(slider) < position ? VK_RIGHT : VK_LEFT);
    if (pos_of(slider) == before) break;  // at its end
  }
}

std::string list_text(HWND list, int row, int column) {
  char text[64] = {};
  LVITEMA item;
  // The message takes the row from its WPARAM and reads only these three members. The buffer
  // starts zeroed, so a cell that yields nothing reads as an empty string; longer texts are cut to
  // fit 64 bytes.
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int list_rows(HWND list) { return int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

void click_list_row(HWND list, int row) {
  // A row scrolled out of view has its rectangle outside the visible list, where a click would
  // miss it.
  SendMessageA(list, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
  ui_test::click(list, r.left + 30, (r.top + r.bottom) / 2);
  ui_test::pump();
}

COLORREF list_cell_pixel(HWND window, HWND list, int row, int column) {
  SendMessageA(list, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
  ui_test::pump();
  RECT r{};
  // The rectangle carries the request in: top holds the column and left the part wanted. The reply
  // overwrites both.
  r.top = column;
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
  // The point lies just inside the bottom right corner, away from the start of the text, to catch
  // the cell's background.
  return ui_test::child_pixel(window, list, r.right - 4, r.bottom - 3);
}

void choose_in_combo(HWND combo, int index) {
  SetFocus(combo);
  ui_test::press_key(combo, VK_HOME);
  if (index == 0) {
    // Already on the first entry: away and back, so that the choice is told.
    ui_test::press_key(combo, VK_DOWN);
    ui_test::press_key(combo, VK_UP);
  }
  // HOME has put the selection on entry 0, so the number of presses is the index; the entries on
  // the way are selected in passing.
  for (int i = 0; i < index; ++i) ui_test::press_key(combo, VK_DOWN);
}

bool ticked(HWND page, int id) { return SendDlgItemMessageA(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

namespace {
struct dialog_user {
  std::string caption;
  std::function<void(HWND)> act;
};
std::vector<dialog_user> dialog_users;

// Runs every 10 ms from whichever message loop is active, a modal dialog's included. It waits
// until the active window is visible and bears the first queued caption, so dialogs must appear in
// the order they were announced.
void CALLBACK dialog_tick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND active = GetActiveWindow();
  if (dialog_users.empty() || active == nullptr || !IsWindowVisible(active) ||
      platform_window_text(active) != dialog_users.front().caption)
    return;
  // The timer is stopped and the entry taken off the queue before the action runs, because the
  // action may pump messages or queue another dialog.
  KillTimer(nullptr, id);
  dialog_user user = std::move(dialog_users.front());
  dialog_users.erase(dialog_users.begin());
  user.act(active);
}
}  // namespace

// Call this before the step that opens the dialog, since a modal dialog keeps that step from
// returning.
void act_in_dialog(const std::string& caption, std::function<void(HWND)> act) {
  dialog_users.push_back({caption, std::move(act)});
  // Without a window the system picks the timer's id and passes it to dialog_tick, which uses it
  // to stop that timer.
  SetTimer(nullptr, 0, 10, dialog_tick);
}

// Both channels carry the same value, so the result holds twice as many samples as frames.
std::vector<short> sine(int frames, int rate, double hz) {
  std::vector<short> out;
  for (int i = 0; i < frames; ++i) {
    const short v = static_cast<short>(8000 * std::sin(2 * 3.14159265358979 * hz * i / rate));
    out.push_back(v);
    out.push_back(v);
  }
  return out;
}

double rms_difference(const std::vector<short>& a, const std::vector<short>& b) {
  double sum = 0;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  // Only the common length is compared. Differences of 3 and 4 give the root of 25 / 2, about
  // 3.54; empty input gives 0 instead of 0 / 0.
  return n == 0 ? 0 : std::sqrt(sum / double(n));
}

std::int32_t get_i32(const zarvmix_param_rec& r, int offset) {
  std::uint32_t v = 0;
  // The lowest byte comes first: D8 FF FF FF builds 0xFFFFFFD8, which is -40. Shifting unsigned
  // values keeps the top byte out of the sign bit until the final cast.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(r.bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

float get_f32(const zarvmix_param_rec& r, int offset) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(get_i32(r, offset)));
}

namespace {
// The window procedure is a plain function with no object at hand, so notices gather here. Making
// a new notice_window empties the list for any other.
std::vector<LPARAM> received;
LRESULT CALLBACK notice_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == ZARVMIX_NOTIFY_MESSAGE && w == ZARVMIX_NOTIFY_WPARAM) {
    received.push_back(l);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}
}  // namespace

notice_window::notice_window() {
  received.clear();
  hwnd_ = ui_test::make_window("fx_test_host", notice_proc, WS_OVERLAPPED, RECT{0, 0, 200, 100});
}

notice_window::~notice_window() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

// The reference is to the live list, so later notices and clear show through it; copy it to keep a
// snapshot.
const std::vector<LPARAM>& notice_window::notices() const { return received; }

void notice_window::clear() { received.clear(); }

}  // namespace fx_test
