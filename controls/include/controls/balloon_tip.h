// The help balloon of the skinned buttons: a rounded popup with a pointer,
// filled with a gradient of the UI colour, shown after the mouse rested on
// a registered window (a tool) and hidden as soon as it moves on.
#pragma once

#include "controls/skin_gradient.h"

#include "platform/afxwin.h"

#include <map>
#include <string>

class Cballoontip : public CWnd {
public:
  Cballoontip();
  ~Cballoontip() override;

  BOOL create(CWnd* owner);
  void add_tool(CWnd* tool, const char* text, HICON icon);
  void remove_tool(CWnd* tool);
  // The owner passes every message it pre-translates.
  void relay_event(const MSG* msg);
  void show_after_delay(const std::string& text, const POINT* point);
  void set_icon(HICON icon);
  // The balloon's window region and size for its text and icon, measured on dc.
  void make_region(CDC* dc, CRgn* region, SIZE* size) const;

  int delay_ms = 500;
  COLORREF body_colour = 0x209820;
  COLORREF text_colour;
  int fill_style = SKIN_FILL_ROWS_CENTRED_DARK;
  int shadow_mode = 1;
  BYTE shown = 0;
  BYTE suppressed = 0;

  const std::string& text() const { return text_; }
  POINT point() const { return point_; }
  bool has_tool(HWND tool) const { return tools_.count(tool) != 0; }

  static constexpr UINT_PTR TIMER_SHOW = 100;
  static constexpr UINT_PTR TIMER_HIDE_CHECK = 101;

protected:
  int OnCreate(LPCREATESTRUCTA);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  struct tool_entry {
    std::string text;
    HICON icon = nullptr;
  };
  void hide();
  const tool_entry* tool_under_cursor(POINT cursor) const;

  POINT point_{0, 0};
  std::string text_;
  UINT_PTR timer_id_ = 0;
  HICON icon_ = nullptr;
  int icon_width_ = 0, icon_height_ = 0;
  HFONT font_ = nullptr;
  std::map<HWND, tool_entry> tools_;
};
