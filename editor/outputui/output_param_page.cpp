/*
 * Gives the parameter pages their common start-up and the helpers through which they read and
 * write controls. OnInitDialog ends in the page's own refresh, so the working values must be ready
 * before a page is created. The writing helpers hold filling_ up during the write, and the pages'
 * change handlers return while it is set.
 */
#include "outputui/output_param_page.h"

#include "controls/resources.h"

#include "platform/winuser.h"

#include <cstdlib>

BOOL Cparampage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  refresh();
  return TRUE;
}

// A selection of -1 leaves the list with none. filling_ is a plain flag, not a counter: it is
// false on return, even if the caller had set it.
void Cparampage::fill_list(UINT id, const std::vector<std::string>& entries, int selection) {
  filling_ = true;
  ::SendDlgItemMessageA(m_hWnd, static_cast<int>(id), CB_RESETCONTENT, 0, 0);
  for (const std::string& e : entries)
    ::SendDlgItemMessageA(m_hWnd, static_cast<int>(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  ::SendDlgItemMessageA(m_hWnd, static_cast<int>(id), CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  filling_ = false;
}

void Cparampage::fill_list(UINT id, const std::vector<const char*>& entries, int selection) {
  fill_list(id, std::vector<std::string>(entries.begin(), entries.end()), selection);
}

void Cparampage::select(UINT id, int index) {
  filling_ = true;
  ::SendDlgItemMessageA(m_hWnd, static_cast<int>(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  filling_ = false;
}

int Cparampage::selection(UINT id) const {
  return static_cast<int>(::SendDlgItemMessageA(m_hWnd, static_cast<int>(id), CB_GETCURSEL, 0, 0));
}

void Cparampage::set_number(UINT id, int value) {
  filling_ = true;
  SetDlgItemText(static_cast<int>(id), std::to_string(value).c_str());
  filling_ = false;
}

// Leading digits count, so "12x" gives 12; an empty edit gives `otherwise`.
int Cparampage::number(UINT id, int otherwise) const {
  char text[64] = {};
  ::GetDlgItemTextA(m_hWnd, static_cast<int>(id), text, sizeof text);
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return end == text ? otherwise : static_cast<int>(v);
}

void Cparampage::enable(UINT id, bool on) {
  if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(on ? TRUE : FALSE);
}
