#include "fx_main_dlg.h"

#include "engine.h"
#include "equaliser.h"
#include "fx_resources.h"
#include "fx_window.h"
#include "resource.h"

#include "controls/resources.h"
#include "controls/window_skin.h"

#include "platform/dialog_template.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

using namespace audiofx;

namespace {

const dialog_template_registration MAIN_TEMPLATE{
    {IDD_FX_MAIN, "Quvel音效器  V4.10", WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 292, 243},
    {
        rc::control("", IDC_FX_MAIN_TABS, WC_TABCONTROL, WS_TABSTOP, 7, 7, 278, 207),
        rc::control("", IDC_FX_MAIN_LEVELS, "Static", SS_LEFT, 7, 214, 278, 26, WS_EX_CLIENTEDGE),
    }};

struct tab_row {
  const char* title;
  UINT template_id;
  UINT icon;
};
// In tab order; each tab's picture is its row's index in the image list.
constexpr tab_row TABS[] = {
    {"音效控制", IDD_FX_CONTROL_PAGE, IDI_FX_TAB_CONTROL}, {"均衡器", IDD_FX_EQUALISER_PAGE, IDI_FX_TAB_EQUALISER},
    {"音效1", IDD_FX_DELAY_PAGE, IDI_FX_TAB_DELAY},        {"音效2", IDD_FX_DYNAMICS_PAGE, IDI_FX_TAB_DYNAMICS},
    {"音效3", IDD_FX_FILTER_PAGE, IDI_FX_TAB_FILTER},      {"关于", IDD_FX_ABOUT_PAGE, IDI_FX_TAB_ABOUT},
};

// The one window of the process, reached only through these.
Cfxmaindlg* fx_window = nullptr;
std::atomic<HWND> fx_window_hwnd{nullptr};
// Set while a level message waits in the window's queue, so that a busy
// audio thread posts one at a time.
std::atomic<bool> levels_waiting{false};

// Runs on the chain's thread under the engine's lock: only a post.
void post_levels(const level_strip&) {
  HWND target = fx_window_hwnd.load();
  if (target != nullptr && !levels_waiting.exchange(true)) PostMessageA(target, WM_FX_LEVELS, 0, 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(Cfxmaindlg, Cskindialog)
ON_MESSAGE(WM_FX_LEVELS, on_levels)
ON_MESSAGE(WM_FX_RUN, on_run)
END_MESSAGE_MAP()

Cfxmaindlg::Cfxmaindlg(CWnd* parent) : Cskindialog(IDD_FX_MAIN, parent) {
  buttons_ = skin_button_set::close_only();
  buttons_.on_close = [] { fx_window_hide(); };
}

// The window goes before its pages: each control then still has its object
// when it is told it is destroyed (the effect list frees its rows then), also
// when a host ends or unloads the library without closing it.
Cfxmaindlg::~Cfxmaindlg() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void Cfxmaindlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_FX_MAIN_TABS, tabs);
  DDX_Control(dx, IDC_FX_MAIN_LEVELS, strip);
}

BOOL Cfxmaindlg::OnInitDialog() {
  Cskindialog::OnInitDialog();
  fx_window_hwnd = m_hWnd;
  skin_load();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_FX_SKIN_BACKGROUND);

  tab_images.Create(32, 32, ILC_COLOR32 | ILC_MASK, 6, 6);
  for (const tab_row& t : TABS) {
    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(t.icon));
    tab_images.Add(icon);
    DestroyIcon(icon);
  }
  tabs.set_image_list(tab_images);
  tabs.set_background_bitmap(IDB_FX_SKIN_BACKGROUND);
  tabs.selected_tab_colour = 0xFC5C20;
  tabs.tab_colour = 0x20C020;
  tabs.text_colour = 0x010101;
  tabs.text_effect = 1;
  CDialog* pages[] = {&control_page, &eq_page, &delay_page, &dynamic_page, &filter_page, &about_page};
  for (int i = 0; i < int(std::size(TABS)); ++i) tabs.add_page(TABS[i].title, pages[i], TABS[i].template_id, i, 0, 0);
  return TRUE;
}

void Cfxmaindlg::reset_pages() {
  eq_page.reset();
  delay_page.refresh();
  control_page.reset_list();
  dynamic_page.refresh();
}

void Cfxmaindlg::follow_engine() {
  eq_page.follow_engine();
  control_page.show_checks();
  control_page.rebuild_list();
  delay_page.refresh();
  dynamic_page.refresh();
  filter_page.refresh();
}

void Cfxmaindlg::lay_out(int mode) {
  control_page.lay_out_commands(mode);
  about_page.lay_out_close(mode);
}

LRESULT Cfxmaindlg::on_levels(WPARAM, LPARAM) {
  levels_waiting = false;
  Clevelstripview::levels l;
  with_engine([&l](engine_state& e) {
    const level_strip& s = e.strip;
    l.columns = std::min(s.width, Clevelstripview::MAX_COLUMNS);
    std::copy_n(s.left_average, l.columns, l.left.begin());
    std::copy_n(s.right_average, l.columns, l.right.begin());
  });
  strip.show_levels(l);
  return 0;
}

LRESULT Cfxmaindlg::on_run(WPARAM, LPARAM l) {
  (*reinterpret_cast<const std::function<void()>*>(l))();
  return 0;
}

// ---- the window as the exports and the pages reach it ------------------------------------

namespace {
// The hosts call the library from their playback and render threads too:
// what such a call does to the window is handed to the window's thread,
// which does it between its other messages while the caller waits.
void on_window_thread(const std::function<void()>& work) {
  HWND h = fx_window_hwnd.load();
  if (h == nullptr || GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
    work();
    return;
  }
  SendMessageA(h, WM_FX_RUN, 0, reinterpret_cast<LPARAM>(&work));
}
}  // namespace

void fx_window_begin() {
  fx_register_resources();
  if (fx_window) return;
  auto window = std::make_unique<Cfxmaindlg>();
  if (!window->Create(IDD_FX_MAIN, nullptr)) return;
  fx_window = window.release();
  // A host that ends (or unloads the library) without closing it: the window
  // goes at the end, before the platform's tables of windows, which were
  // made before this.
  struct closer {
    ~closer() { fx_window_close(); }
  };
  static closer at_the_end;
  fx_window->SetForegroundWindow();
  fx_window->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  fx_window->ShowWindow(SW_HIDE);
  with_engine([](engine_state& e) { e.strip.painter = post_levels; });
}

void fx_window_close() {
  if (!fx_window) return;
  with_engine([](engine_state& e) { e.strip.painter = nullptr; });
  fx_window_hwnd = nullptr;
  fx_window->DestroyWindow();
  delete std::exchange(fx_window, nullptr);
  levels_waiting = false;
}

bool fx_window_exists() { return fx_window != nullptr; }

void fx_window_after_init(int show) {
  on_window_thread([show] {
    if (fx_window) fx_window->after_init(show);
  });
}

void Cfxmaindlg::after_init(int show) {
  tabs.set_active_page(0);
  if (show == 1) {
    lay_out(fx_display_mode());
    ShowWindow(SW_SHOW);
  }
  const SIZE size = strip_size();
  with_engine([size](engine_state& e) {
    e.strip.width = size.cx;
    e.strip.height = size.cy;
  });
  reset_pages();
  const int rate = with_engine([](engine_state& e) { return e.rate; });
  control_page.checks[ZARVMIX_EQUALISER - 1].EnableWindow(equaliser_rate(rate));
}

void fx_window_after_set() {
  on_window_thread([] {
    if (fx_window) fx_window->follow_engine();
  });
}

void fx_window_show(char show) {
  on_window_thread([show] {
    if (!fx_window) return;
    if (show == 1) fx_window->lay_out(fx_display_mode());
    fx_window->ShowWindow(show == 1 ? SW_SHOW : SW_HIDE);
  });
}

void fx_window_lay_out(int mode) {
  on_window_thread([mode] {
    if (fx_window) fx_window->lay_out(mode);
  });
}

void fx_window_set_check(int effect, BOOL on) {
  on_window_thread([effect, on] {
    if (fx_window) fx_window->control_page.set_check(effect, on);
  });
}

void fx_window_hide() {
  if (HWND h = fx_window_hwnd.load()) ShowWindow(h, SW_HIDE);
  engine().disp_status = 0;
}

int fx_display_mode() {
  return with_engine([](engine_state& e) { return e.disp_mode; });
}

void fx_notify_host(int notice) {
  const HWND host = with_engine([](engine_state& e) { return e.host; });
  if (host != nullptr) SendMessageA(host, ZARVMIX_NOTIFY_MESSAGE, ZARVMIX_NOTIFY_WPARAM, LPARAM(notice));
}
