// The "Edit" class: single- and multi-line text editing with a caret and a
// selection in bytes of the UTF-8 text, EM_* and EN_CHANGE.
#include "control_support.h"

#include <algorithm>

namespace ui_detail {
namespace {

// The text itself is not kept here: platform_window_text fetches it and store_text writes it back.
// The offsets can therefore outlive a longer text, which is why most users clamp them to the
// current size first.
struct edit_state {
  // sel_start is the fixed end of the selection and can lie after sel_end, for example after
  // Shift+Left. Code that needs a range must order the two first.
  std::size_t sel_start = 0, sel_end = 0;  // bytes; the caret is at sel_end
  // Counted in bytes and applied by replace_selection. WM_SETTEXT does not check it.
  std::size_t limit = 30000;
  // First half of a surrogate pair, kept between two WM_CHAR messages; 0 means none is waiting.
  char16_t high_surrogate = 0;
  bool focused = false;
};

control_states<edit_state> states;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Steps over continuation bytes to the lead byte of the character before `at`. In "aé", which is 3
// bytes, 3 goes to 2, a continuation byte, and then to 1. At 0 it stays at 0.
std::size_t previous_char(const std::string& s, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && continuation(static_cast<unsigned char>(s[at]))) --at;
  return at;
}

// The mirror of previous_char: it passes the lead byte, then its continuation bytes, and stops at
// the end of the text.
std::size_t next_char(const std::string& s, std::size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && continuation(static_cast<unsigned char>(s[at]))) ++at;
  return at;
}

// Puts the length mark in the first byte and six bits in each following one. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
std::string utf8_of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Calls DefWindowProcA directly because WM_SETTEXT sent to the control would run edit_proc, which
// puts the caret back to 0 and reports EN_CHANGE itself for a single-line edit.
void store_text(HWND h, const std::string& text) {
  DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Replaces the selection by `with` (cut to the limit at a character boundary).
bool replace_selection(HWND h, edit_state& s, std::string with) {
  std::string text = platform_window_text(h);
  // Orders and clamps the selection, so that a <= b <= text.size() holds for the arithmetic below.
  std::size_t a = std::min({s.sel_start, s.sel_end, text.size()}),
              b = std::min(std::max(s.sel_start, s.sel_end), text.size());
  // Space left once the selected bytes are gone. With limit 10, 8 bytes of text and 3 selected, 10
  // - 5 leaves 5. The comparison comes first because the unsigned subtraction would wrap when the
  // text is already at or over the limit.
  std::size_t room = s.limit > text.size() - (b - a) ? s.limit - (text.size() - (b - a)) : 0;
  if (with.size() > room) {
    // with[cut] is the first byte to be dropped. If it is a continuation byte, the cut moves back
    // until the whole character is dropped: "é" with room 1 is cut to nothing.
    std::size_t cut = room;
    while (cut > 0 && continuation(static_cast<unsigned char>(with[cut]))) --cut;
    with.resize(cut);
    // With a selection the call goes on even when nothing fits, since the selected text is still
    // removed.
    if (with.empty() && a == b) {
      notify_parent(h, EN_MAXTEXT);
      return false;
    }
  }
  text.replace(a, b - a, with);
  // The caret goes behind the inserted text. Selection and text are both stored before the
  // notifications, so a parent that queries the control in EN_CHANGE gets the new values.
  s.sel_start = s.sel_end = a + with.size();
  store_text(h, text);
  InvalidateRect(h, nullptr, TRUE);
  notify_parent(h, EN_UPDATE);
  notify_parent(h, EN_CHANGE);
  return true;
}

// Takes one UTF-16 unit per message and turns it into an edit of the selection through
// replace_selection.
void on_char(HWND h, WPARAM w) {
  auto s = states.of(h);
  DWORD style = style_of(h);
  if ((style & ES_READONLY) != 0) return;
  char16_t unit = static_cast<char16_t>(w);
  if (unit >= 0xD800 && unit < 0xDC00) {
    s->high_surrogate = unit;
    return;
  }
  char32_t c = unit;
  if (unit >= 0xDC00 && unit < 0xE000) {
    // A low surrogate with no high one before it is dropped, as it forms no character.
    if (s->high_surrogate == 0) return;
    // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    c = 0x10000 + ((char32_t(s->high_surrogate) - 0xD800) << 10) + (unit - 0xDC00);
    s->high_surrogate = 0;
  }
  if (c == '\b') {
    // With nothing selected, Backspace first selects the character before the caret, so both cases
    // end in the same deletion.
    if (s->sel_start == s->sel_end) {
      std::string text = platform_window_text(h);
      if (s->sel_end == 0) return;
      s->sel_start = previous_char(text, s->sel_end);
    }
    replace_selection(h, *s, "");
    return;
  }
  if (c == '\r') {
    // Enter becomes a line break in a multi-line edit and is swallowed in a single-line one.
    if ((style & ES_MULTILINE) != 0) replace_selection(h, *s, "\r\n");
    return;
  }
  if (c < 0x20 && c != '\t') return;
  // Filters typed characters; text from EM_REPLACESEL or WM_SETTEXT does not pass here.
  if ((style & ES_NUMBER) != 0 && (c < '0' || c > '9')) return;
  replace_selection(h, *s, utf8_of(c));
}

void on_key(HWND h, WPARAM key) {
  auto s = states.of(h);
  std::string text = platform_window_text(h);
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  std::size_t caret = std::min(s->sel_end, text.size());
  switch (key) {
    case VK_LEFT: caret = previous_char(text, caret); break;
    case VK_RIGHT: caret = next_char(text, caret); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = text.size(); break;
    case VK_DELETE:
      if ((style_of(h) & ES_READONLY) != 0) return;
      // With nothing selected, Delete selects the character after the caret and then removes it
      // like any selection.
      if (s->sel_start == s->sel_end) s->sel_end = next_char(text, caret);
      replace_selection(h, *s, "");
      return;
    default: return;
  }
  s->sel_end = caret;
  // Without Shift the anchor follows the caret and the selection collapses; with Shift it stays,
  // so the selection grows or shrinks.
  if (!shift) s->sel_start = caret;
  InvalidateRect(h, nullptr, FALSE);
}

void paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  auto s = states.of(h);
  RECT client;
  GetClientRect(h, &client);
  DWORD style = style_of(h);
  bool grey = (style & ES_READONLY) != 0 || !IsWindowEnabled(h);
  HBRUSH back = parent_colours(h, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if (back != nullptr) FillRect(dc, &client, back);
  select_window_font(h, dc);
  SetBkMode(dc, TRANSPARENT);
  // Set after parent_colours, so that the grey of a disabled edit replaces a text colour the
  // parent chose for this dc.
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  std::string text = platform_window_text(h);
  if ((style & ES_PASSWORD) != 0) {
    std::size_t n = 0;
    // Counts characters, not bytes, so "é" shows as one asterisk.
    for (std::size_t i = 0; i < text.size(); i = next_char(text, i)) ++n;
    text.assign(n, '*');
  }
  RECT area = client;
  InflateRect(&area, -1, -1);
  UINT align = (style & ES_CENTER) != 0 ? DT_CENTER : ((style & ES_RIGHT) != 0 ? DT_RIGHT : DT_LEFT);
  if ((style & ES_MULTILINE) != 0)
    DrawTextA(dc, text.c_str(), -1, &area, align | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  else
    DrawTextA(dc, text.c_str(), -1, &area, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The caret's x is the width of the text before it added to area.left, which fits only a single
  // line aligned left. A 20 pixel wide prefix puts the one-pixel bar at 21 when area.left is 1.
  if (s->focused && (style & ES_MULTILINE) == 0 && align == DT_LEFT) {
    SIZE before;
    std::size_t caret = std::min(s->sel_end, text.size());
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(caret), &before);
    RECT bar{area.left + before.cx, area.top + 1, area.left + before.cx + 1, area.bottom - 1};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
  EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: paint(h); return 0;
    // Reports the background as erased, since paint fills the client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_CHAR: on_char(h, w); return 0;
    case WM_KEYDOWN: on_key(h, w); return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      auto s = states.of(h);
      s->sel_start = s->sel_end = platform_window_text(h).size();
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      states.of(h)->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      notify_parent(h, msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    case WM_SETTEXT: {
      auto s = states.of(h);
      // The default procedure stores the text; the caret then goes to the start, because the old
      // offsets belong to the old text.
      DefWindowProcA(h, msg, w, l);
      s->sel_start = s->sel_end = 0;
      InvalidateRect(h, nullptr, TRUE);
      // A single-line edit reports text set by the program too.
      if ((style_of(h) & ES_MULTILINE) == 0) notify_parent(h, EN_CHANGE);
      return TRUE;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Both bits must be set, hence the comparison with the whole mask. Otherwise the dialog may
      // keep Enter for its default button.
      if ((style_of(h) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case EM_GETSEL: {
      auto s = states.of(h);
      // Returns the selection in ascending order whichever way it was made. The packed result
      // holds 16 bits per end, so larger offsets need the two pointers.
      DWORD a = DWORD(std::min(s->sel_start, s->sel_end)), b = DWORD(std::max(s->sel_start, s->sel_end));
      if (w != 0) *reinterpret_cast<DWORD*>(w) = a;
      if (l != 0) *reinterpret_cast<DWORD*>(l) = b;
      return MAKELONG(WORD(a), WORD(b));
    }
    case EM_SETSEL: {
      auto s = states.of(h);
      std::size_t size = platform_window_text(h).size();
      // A negative position means the end of the text: start 0 with end -1 selects everything.
      auto clamp = [&](LONG_PTR v) { return v < 0 ? size : std::min<std::size_t>(static_cast<std::size_t>(v), size); };
      // start -1 removes the selection.
      if (static_cast<LONG_PTR>(w) == -1)
        s->sel_start = s->sel_end;
      else {
        s->sel_start = clamp(static_cast<LONG_PTR>(w));
        s->sel_end = clamp(l);
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      auto s = states.of(h);
      // A null pointer acts as empty text and deletes the selection. ES_READONLY is not checked
      // here, so the program can still change a read-only edit.
      replace_selection(h, *s, l == 0 ? "" : reinterpret_cast<const char*>(l));
      return 0;
    }
    case EM_LIMITTEXT: states.of(h)->limit = w == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(w); return 0;
    case EM_SETREADONLY: {
      DWORD style = style_of(h);
      // The style bit is the single record of the read-only mode; on_char, on_key and paint read
      // it afresh.
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG_PTR>(w != 0 ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETLINECOUNT: {
      std::string text = platform_window_text(h);
      // Counts line feeds plus one: an empty text has 1 line, "a\r\nb" has 2.
      return 1 + std::count(text.begin(), text.end(), '\n');
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
