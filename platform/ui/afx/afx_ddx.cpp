// Dialog data exchange: controls bound to members, texts to strings and
// numbers, with the range checks and their boxes.
#include "platform/afxwin.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Strips blanks and tabs from both ends: in " 12 " a is 1 and b is 2, which leaves "12". A text of
// nothing but blanks has no such position and gives an empty string; substr would throw on npos.
std::string trimmed(std::string s) {
  std::size_t a = s.find_first_not_of(" \t");
  std::size_t b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The box comes first and is closed before Fail sets the focus, so the user ends up in the control
// at fault.
void refuse(CDataExchange* dx, const char* text) {
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

// Accepts one whole decimal number with blanks around it. On failure *out keeps its value.
bool parse_long(const std::string& text, long long* out) {
  std::string s = trimmed(text);
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // A character left over after the digits, as in "12a", refuses the text.
  if (errno != 0 || end == nullptr || *end != 0) return false;
  *out = v;
  return true;
}

bool parse_double(const std::string& text, double* out) {
  std::string s = trimmed(text);
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // isfinite catches overflow, which strtod returns as infinity, and also the words "inf" and
  // "nan", which it accepts.
  if (end == nullptr || *end != 0 || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Moves one integer between control and member, in the direction m_bSaveAndValidate gives. A
// refused text leaves the member unchanged.
template <class T>
void exchange_integer(CDataExchange* dx, int id, T& value, long long min, long long max) {
  HWND control = dx->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx->m_bSaveAndValidate) {
    // Enough for the longest 64-bit value, which takes 20 characters and the terminator.
    char text[32];
    if constexpr (std::is_signed_v<T>)
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
      std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    SetWindowTextA(control, text);
    return;
  }
  long long v = 0;
  // The limits are tested on the wide value, before the cast: for a UINT, 4294967296 is refused
  // here instead of wrapping to 0, and -1 falls below min.
  if (!parse_long(platform_window_text(control), &v) || v < min || v > max) {
    refuse(dx, "请输入一个整数。");
    return;
  }
  value = static_cast<T>(v);
}

template <class T>
void exchange_real(CDataExchange* dx, int id, T& value, int digits) {
  HWND control = dx->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx->m_bSaveAndValidate) {
    char text[64];
    // digits counts significant digits. Six for a float show 0.1f as "0.1" and not as the tail of
    // its binary value.
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    SetWindowTextA(control, text);
    return;
  }
  double v = 0;
  if (!parse_double(platform_window_text(control), &v)) {
    refuse(dx, "请输入一个数字。");
    return;
  }
  value = static_cast<T>(v);
}

// Both limits are allowed values. The check is skipped when loading and after an earlier failure,
// so one exchange does not put up a second box.
template <class T>
void check_range(CDataExchange* dx, T value, T min, T max, const char* format) {
  if (!dx->m_bSaveAndValidate || dx->failed() || (value >= min && value <= max)) return;
  CString text;
  // The limits are widened to match the format: %lld needs a long long and %g a double, and a
  // plain int passed for %lld would be undefined behaviour.
  if constexpr (std::is_floating_point_v<T>)
    text.Format(format, static_cast<double>(min), static_cast<double>(max));
  else
    text.Format(format, static_cast<long long>(min), static_cast<long long>(max));
  refuse(dx, text);
}

}  // namespace

// Once an exchange has failed this gives null, which makes the later DDX calls return without
// touching their members. It also notes the control for Fail, so a DDV check must come right after
// the DDX call of the same control.
HWND CDataExchange::PrepareCtrl(int id) {
  if (failed_) return nullptr;
  m_last_control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  return m_last_control;
}

void CDataExchange::Fail() {
  // The first failure wins; a later one does not move the focus.
  if (failed_) return;
  failed_ = true;
  if (m_last_control != nullptr) ::SetFocus(m_last_control);
}

// Runs the whole exchange once. There is no rollback: members stored before the failing control
// keep their new values when this returns FALSE.
BOOL CWnd::UpdateData(BOOL save_and_validate) {
  CDataExchange dx(this, save_and_validate);
  DoDataExchange(&dx);
  return dx.failed() ? FALSE : TRUE;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // Binds once: later exchanges, in either direction, find the handle set and leave the control
  // alone.
  if (control.m_hWnd != nullptr) return;
  HWND h = dx->PrepareCtrl(id);
  if (h != nullptr) control.SubclassWindow(h);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate)
    value = platform_window_text(control);
  else
    SetWindowTextA(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) { exchange_integer(dx, id, value, INT32_MIN, INT32_MAX); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { exchange_integer(dx, id, value, 0, UINT32_MAX); }
// The limits are those of 32 bits even where long is wider.
void DDX_Text(CDataExchange* dx, int id, long& value) { exchange_integer(dx, id, value, INT32_MIN, INT32_MAX); }
void DDX_Text(CDataExchange* dx, int id, double& value) { exchange_real(dx, id, value, 15); }
void DDX_Text(CDataExchange* dx, int id, float& value) { exchange_real(dx, id, value, 6); }

// The member takes the button's state itself, so a three-state box can store 2
// (BST_INDETERMINATE).
void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate)
    value = int(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageA(control, BM_SETCHECK, WPARAM(value), 0);
}

// The value is the position in the group, from 0, with -1 for no button checked. Loading -1
// matches no index and clears the whole group. The index counts siblings in z-order, so the
// buttons must follow one another directly.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (first == nullptr) return;
  // The group runs from the first button to the next WS_GROUP.
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = first; h != nullptr; h = GetWindow(h, GW_HWNDNEXT), ++index) {
    // The first button normally carries WS_GROUP itself and must not end its own group.
    if (h != first && (GetWindowLongA(h, GWL_STYLE) & WS_GROUP) != 0) break;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) != 0) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

// CB_GETCURSEL gives -1 when nothing is selected, and setting -1 clears the selection, so -1
// survives the round trip.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate)
    index = int(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(control, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& pos) {
  HWND control = dx->PrepareCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate)
    pos = int(::SendMessageA(control, TBM_GETPOS, 0, 0));
  else
    ::SendMessageA(control, TBM_SETPOS, TRUE, pos);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
  check_range(dx, value, min, max, "请输入一个在 %lld 和 %lld 之间的整数。");
}
// check_range widens the limits to long long, so %lld shows 4294967295 correctly and not as -1.
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max) {
  check_range(dx, value, min, max, "请输入一个在 %lld 和 %lld 之间的整数。");
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max) {
  check_range(dx, value, min, max, "请输入一个在 %lld 和 %lld 之间的整数。");
}
void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max) {
  check_range(dx, value, min, max, "请输入一个在 %g 和 %g 之间的数字。");
}
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  if (!dx->m_bSaveAndValidate || dx->failed() || value.GetLength() <= count) return;
  CString text;
  text.Format("请输入不超过 %d 个字符。", count);
  refuse(dx, text);
}
