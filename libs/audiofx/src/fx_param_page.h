// What the three parameter pages of the effects window share: one skinned
// slider per setting of a table of sliders, a "缺省" button per effect
// that brings its settings back, groups with coloured texts, and sliders
// that show the engine's values whenever the page is shown.
#pragma once

#include "param_sliders.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_slider.h"

#include "platform/dialog_template.h"

#include <memory>
#include <span>
#include <vector>

// The template row of a parameter slider: a horizontal track bar with a
// selection band and no ticks.
constexpr DIALOG_CONTROL param_slider_control(UINT id, int x, int y, int cx) {
  return rc::control("", id, TRACKBAR_CLASS, TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP, x, y, cx, 12);
}

// A group of a page: its effect, frame, default button and colours.
struct param_group_look {
  int effect;
  UINT frame;
  UINT defaults;
  COLORREF text_colour;
  COLORREF channel_colour;
  std::span<const UINT> texts;
};

class Cfxparampage : public Cskindialog {
public:
  Cfxparampage(UINT template_id, std::span<const audiofx::param_slider> sliders,
               std::span<const param_group_look> groups, CWnd* parent);
  ~Cfxparampage() override;

  // Every slider (and the page's other controls) from the engine's values.
  void refresh();

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnShowWindow(BOOL show, UINT status);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  void OnPaint();
  void on_defaults(UINT id);
  // The controls of a page that are not sliders.
  virtual void refresh_others(const audiofx::mix_params&) {}
  // The first page also paints its own background in its brush's colour.
  bool brush_for_dialog = false;
  CBrush brush;
  DECLARE_MESSAGE_MAP()

private:
  const param_group_look* group_of_control(UINT id) const;
  const param_group_look* group_of_effect(int effect) const;

  std::span<const audiofx::param_slider> table_;
  std::span<const param_group_look> groups_;
  std::vector<std::unique_ptr<Cskinslider>> sliders_;
  std::vector<std::unique_ptr<Cskinbutton>> defaults_;
};
