// A modeless skinned test dialog holding the controls, shown on the
// offscreen screen, and the helpers that drive it as a user would.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/link_static.h"
#include "controls/skin_label.h"
#include "controls/skin_list.h"
#include "controls/skin_progress.h"
#include "controls/skin_slider.h"
#include "controls/tab_control.h"

#include "platform/kernel.h"
#include "zarvtest/ui_test.h"

#include <functional>
#include <vector>

// The control ids count up from 1001 to IDC_LINK at 1016, so an id put in between shifts those
// after it. The page ids are set outright, or they would go on from 1017.
enum : UINT {
  IDD_CONTROLS_TEST = 9601,
  IDC_PLAIN = 1001,
  IDC_GRADIENT,
  IDC_CHECK,
  IDC_DISABLED,
  IDC_LABEL_PLAIN,
  IDC_LABEL_BAR,
  IDC_LABEL_GRADIENT,
  IDC_LABEL_PANEL,
  IDC_LABEL_LINK,
  IDC_PROGRESS_RED,
  IDC_PROGRESS_BLUE,
  IDC_COMBO,
  IDC_SLIDER,
  IDC_TABS,
  IDC_LIST,
  IDC_LINK,
  IDD_PAGE_ONE = 9602,
  IDD_PAGE_TWO = 9603,
};

// Besides holding the controls, the dialog writes down what reaches it (clicks, commands,
// notifications, list messages, caption button actions) and then lets the base class handle it, so
// tests can check both the message and its effect.
class Ctestskindialog : public Cskindialog {
public:
  Ctestskindialog() : Cskindialog(IDD_CONTROLS_TEST, nullptr) {
    // The ready-made set is assigned first, as it would replace the actions set below. These
    // capture this, so the dialog must not be copied. A test that assigns another set through
    // buttons() loses the actions, and closes then stays 0.
    buttons_ = skin_button_set::main_window();
    buttons_.on_close = [this] { closes++; };
    buttons_.on_layout = [this](bool m) { layouts.push_back(m); };
    buttons_.on_colour = [this] { colour_clicks++; };
  }
  Cskinbutton plain, gradient, check, disabled;
  Cskinlabel label_plain, label_bar, label_gradient, label_panel, label_link;
  Cskinprogress progress_red, progress_blue;
  Cskincombo combo;
  Cskinslider slider;
  CBaseTabCtrl tabs;
  Cskinlist list;
  Clinkstatic link;
  struct list_message {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<list_message> list_messages;
  CDialog page_one{IDD_PAGE_ONE, nullptr}, page_two{IDD_PAGE_TWO, nullptr};
  std::vector<UINT> clicked;
  std::vector<UINT> notified;
  std::vector<UINT> commands;
  int closes = 0, colour_clicks = 0;
  std::vector<bool> layouts;
  skin_button_set& buttons() { return buttons_; }

protected:
  skin_button_set* skin_buttons() override { return &buttons_; }
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    // BN_CLICKED is 0, the same high word a menu command has, so the control handle in l has to be
    // looked at first: without one it is a command, with one a control's notification.
    if (l == 0)
      commands.push_back(LOWORD(w));
    else if (HIWORD(w) == BN_CLICKED)
      clicked.push_back(LOWORD(w));
    return Cskindialog::OnCommand(w, l);
  }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    // Takes in the whole range, so the list's message numbers have to stay in one run.
    if (msg >= WM_SKINLIST_CHECKED && msg <= WM_SKINLIST_EDITED) list_messages.push_back({msg, w, l});
    return Cskindialog::WindowProc(msg, w, l);
  }
  BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
    notified.push_back(reinterpret_cast<NMHDR*>(l)->code);
    return Cskindialog::OnNotify(w, l, r);
  }

private:
  skin_button_set buttons_;
};

void register_test_dialog();

// Client point of a control in screen coordinates.
POINT screen_point(HWND control, int x, int y);
// Moves the mouse over a window at its client point: the cursor and a WM_MOUSEMOVE.
void move_mouse(HWND window, int x, int y);
using ui_test::child_pixel;
using ui_test::pump_until;
