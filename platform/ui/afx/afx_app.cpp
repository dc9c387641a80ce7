// CWinApp and the programs' main, and the control classes' reflection.
#include "platform/afxwin.h"

#include "platform/command_line.h"
#include "platform/kernel.h"

namespace {
// Keeps the program's one application object and runs it, and passes owner-draw messages back to
// the controls they concern. The CWinApp constructor records the object here, so one must exist
// before platform_run_app is called; that starts the UI, fills in the command line, calls
// InitInstance and enters Run.
CWinApp* the_app = nullptr;

// The owner-draw messages a control's parent reflects back to it: drawn (and
// measured, for the controls that measure their items) by the control, TRUE
// in *result; any other message goes on to CWnd.
template <bool measures, class Control>
BOOL reflect_owner_draw(Control& control, UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  // The qualified call skips the control's own OnChildNotify, which would lead straight back here
  // without end.
  if (msg != WM_DRAWITEM && !(measures && msg == WM_MEASUREITEM)) return control.CWnd::OnChildNotify(msg, w, l, result);
  // Where measures is false, if constexpr drops the MeasureItem call, so such a control needs no
  // member of that name.
  if (msg == WM_DRAWITEM)
    control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
  else if constexpr (measures)
    control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
  if (result != nullptr) *result = TRUE;
  return TRUE;
}
}  // namespace

CWinApp::CWinApp(LPCSTR app_name) {
  the_app = this;
  if (app_name != nullptr) {
    app_name_ = app_name;
    // Points into app_name_, so it holds only while that string is unchanged.
    m_pszAppName = app_name_.c_str();
    platform_set_app_caption(app_name);
  }
}

CWinApp::~CWinApp() {
  // An object that a later one has replaced leaves the newer pointer alone.
  if (the_app == this) the_app = nullptr;
}

int CWinApp::Run() {
  MSG m;
  while (::GetMessageA(&m, nullptr, 0, 0)) {
    bool taken = false;
    // Offers the message to the target window, then to its parents, until one takes it; a message
    // taken is not dispatched.
    for (HWND h = m.hwnd; h != nullptr && !taken; h = ::GetParent(h)) {
      if (CWnd* w = CWnd::FromHandlePermanent(h); w != nullptr && w->PreTranslateMessage(&m)) taken = true;
      // Tested after the offer, so the first non-child window still gets its turn, but the walk
      // doesn't go on to its owner, which GetParent returns for a popup.
      if ((::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0) break;
    }
    if (!taken) ::DispatchMessageA(&m);
  }
  return ExitInstance() != 0 ? ExitInstance() : static_cast<int>(m.wParam);
}

CWinApp* AfxGetApp() { return the_app; }

CWnd* AfxGetMainWnd() { return the_app == nullptr ? nullptr : the_app->m_pMainWnd; }
HINSTANCE AfxGetInstanceHandle() { return nullptr; }
HINSTANCE AfxGetResourceHandle() { return nullptr; }

int platform_run_app(int argc, char** argv) {
  platform_keep_running_past_file_size_limit();
  platform_ui_start(argc, argv);
  CWinApp* app = the_app;
  if (app == nullptr) return 1;
  // The command line after the program's name, as Windows gives it: quoted
  // where an argument holds blanks.
  platform_set_command_line(argc, argv);
  app->command_line_ = platform_command_arguments();
  app->m_lpCmdLine = app->command_line_.c_str();
  // When InitInstance fails, the message loop is never entered and ExitInstance gives the exit
  // code.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

BOOL CButton::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  return reflect_owner_draw<false>(*this, msg, w, l, result);
}

BOOL CStatic::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  return reflect_owner_draw<false>(*this, msg, w, l, result);
}

BOOL CComboBox::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  return reflect_owner_draw<true>(*this, msg, w, l, result);
}

BOOL CListBox::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  return reflect_owner_draw<true>(*this, msg, w, l, result);
}

BOOL CTabCtrl::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  return reflect_owner_draw<false>(*this, msg, w, l, result);
}

BOOL CHeaderCtrl::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  return reflect_owner_draw<false>(*this, msg, w, l, result);
}

void CComboBox::GetLBText(int index, CString& out) const {
  int n = GetLBTextLen(index);
  // CB_ERR, for an index out of range, is negative.
  if (n < 0) {
    out.Empty();
    return;
  }
  // One extra byte for the terminating null: a 5-character item gets 6, and ReleaseBuffer then
  // cuts the length back to 5.
  char* buffer = out.GetBufferSetLength(n + 1);
  SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
  out.ReleaseBuffer();
}

void CListBox::GetText(int index, CString& out) const {
  int n = int(SendMessage(LB_GETTEXTLEN, WPARAM(index)));
  if (n < 0) {
    out.Empty();
    return;
  }
  // Sized as in CComboBox::GetLBText, with room for the null that LB_GETTEXT writes.
  char* buffer = out.GetBufferSetLength(n + 1);
  SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
  out.ReleaseBuffer();
}
