// The colour dialog "颜色设置": the user picks the editor's UI colour from
// four presets, the current custom colour, or three channel sliders. Every
// applied change writes g_ui_color and sends CMD_MAIN_COLOR_CHANGED to the
// owner window, which recolours its windows. The main dialog creates it
// once, modeless and hidden, and shows or hides it from its caption's
// colour button; the dialog's own close button hides it.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_slider.h"

#include <array>

// The four fixed presets, in the order of the buttons 1009 to 1012.
inline constexpr std::array<COLORREF, 4> COLOR_PRESETS{0x5C5C08, 0x108010, 0x106074, 0x484848};

class Ccolordlg : public Cskindialog {
public:
  explicit Ccolordlg(CWnd* parent = nullptr);
  ~Ccolordlg() override;

  // Creates the modeless window (template 285), hidden; FALSE when it cannot.
  BOOL create();

  BYTE shown = 0;               // kept by the main window
  HWND owner_window = nullptr;  // receives CMD_MAIN_COLOR_CHANGED
  // Colours of the buttons 1009 .. 1013; the last is the custom colour,
  // g_ui_color as it was when the dialog was last shown.
  std::array<COLORREF, 5> preset_colours{};
  Cskinlabel green_name_label;                // 1014 "G颜色值"
  Cskinlabel blue_value_label;                // 1019
  Cskinlabel blue_name_label;                 // 1018 "B颜色值"
  Cskinslider blue_slider;                    // 1020
  Cskinslider green_slider;                   // 1017
  Cskinslider red_slider;                     // 1016
  Cskinlabel green_value_label;               // 1015
  Cskinlabel red_value_label;                 // 1008
  Cskinlabel red_name_label;                  // 1007 "R颜色值"
  std::array<Cskinbutton, 5> colour_buttons;  // 1013, 1012, 1011, 1010, 1009

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnShowWindow(BOOL show, UINT status);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_colour_button(UINT id);
  void on_released_capture(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  Cskinbutton& button_of(UINT id);
  void check_only(UINT id);
  void refresh();
  void apply(COLORREF colour);

  skin_button_set caption_buttons_;
};
