// The parameter dialog of the five shape overlays (line, ellipse, filled
// ellipse, rectangle, filled rectangle) of one unit, on the effect editor
// frame: a bar of 17 colour buttons (16 fixed colours and the colour
// dialog's), the line width or fill style, and the colour effect. Reports
// with CMD_EDIT_SHAPE_DIALOG; the owner takes the hand-over from
// work_effect (shape_record of shape_values.h builds the stored record).
#pragma once

#include "videoedit/fx_edit_dlg.h"
#include "videoedit/shape_values.h"

class Cshapeoverlaydlg : public Cfxeditdlg {
public:
  Cshapeoverlaydlg();
  ~Cshapeoverlaydlg() override;

  // ---- request (modify: from the stored record) ----
  COLORREF colour = 0x0000FF;  // red
  int line_width = 1;          // 1, 3 or 5
  int fill_style = 0;          // SHAPEFILL of the filled rectangle
  int colour_effect = 0;       // SHAPECOLOUR

  // The record the owner stores from the hand-over.
  veffect_rec record_for_owner() const;

  CToolBar colour_bar;
  Cskinlabel width_label, effect_label, frame_status, colour_swatch, range_caption;
  Cskincombo width_list, colour_effect_list;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void hand_over() override;
  void take_parameters() override;
  void show_for_kind() override;
  void show_frame_status(const std::string& text) override;
  void show_drag_status(const std::string& text) override;
  void on_width_select();
  void on_colour_effect_select();
  void on_colour(UINT command);
  void on_custom_colour();
  DECLARE_MESSAGE_MAP()

private:
  bool create_colour_bar();
  void press_colour_button(unsigned command);
  void take_colour(COLORREF c);
};
