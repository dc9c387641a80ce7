// A static text made into a hyperlink: link colour, hover colour and
// underline while the mouse is over it, and a click that opens the address.
#pragma once

#include "platform/afxwin.h"

#include <functional>
#include <string>

enum LINK_UNDERLINE : int { LINK_UNDERLINE_HOVER = -1, LINK_UNDERLINE_NEVER = 0, LINK_UNDERLINE_ALWAYS = 1 };

class Clinkstatic : public CStatic {
public:
  Clinkstatic() = default;
  ~Clinkstatic() override;

  void set_url(const CString& url);
  const CString& url() const { return url_; }
  void set_colours(COLORREF link, COLORREF visited, COLORREF hover);
  void set_visited(BOOL visited);
  BOOL visited() const { return visited_; }
  BOOL hovering() const { return hovering_; }
  void set_underline(int mode);
  int underline() const { return underline_; }
  void position_window();
  void load_hand_cursor();
  HCURSOR link_cursor() const { return link_cursor_; }
  HWND tooltip() const { return tooltip_; }
  // Opens url; above 32 is success, anything else the shell's error code.
  int open_url(const char* url, int show);
  static void report_error(int code);
  static std::string error_text(int code);
  // Hands url to the shell's "open" verb, or to shell_open when one is set
  // (the tests' stand-in for the desktop); above 32 is success.
  static int shell_execute(const char* url, int show);
  static std::function<int(const char* url, int show)> shell_open;

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  COLORREF current_colour() const { return hovering_ ? hover_ : visited_ ? visited_colour_ : link_; }

  static constexpr UINT_PTR TIMER_HOVER = 100;

protected:
  void PreSubclassWindow() override;
  HBRUSH CtlColor(CDC* dc, UINT kind);
  void OnMouseMove(UINT, CPoint);
  void OnTimer(UINT_PTR id);
  BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnSetCursor(CWnd*, UINT, UINT);
  BOOL on_clicked();
  DECLARE_MESSAGE_MAP()

private:
  COLORREF link_ = 0xEE0000;
  COLORREF visited_colour_ = 0x8B1A55;
  COLORREF hover_ = 0x0000FF;
  BOOL hovering_ = FALSE;
  BOOL visited_ = FALSE;
  int underline_ = LINK_UNDERLINE_HOVER;
  BOOL fit_to_text_ = TRUE;
  CString url_;
  CFont underlined_font_;
  CFont plain_font_;
  HCURSOR link_cursor_ = nullptr;  // the layer's shared hand cursor
  HWND tooltip_ = nullptr;         // shows the URL over the link (tool 1)

  void create_tooltip();
  void destroy_tooltip();
  void update_tooltip_text();
};
