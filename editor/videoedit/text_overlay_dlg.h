// The text overlay dialog (kind 30): a line of text drawn into a picture on
// its text page, laid into the placement rectangle of the unit's frames,
// aligned vertically in it, standing still or moving over a range of
// frames. It lays the picture into its own preview (the renderer's motions
// play only in the owner's preview) and hands the whole picture over with
// its report (CMD_EDIT_TEXT_OVERLAY).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "videoedit/fx_edit_dlg.h"
#include "videoedit/text_edit_page.h"

class Ctextoverlaydlg : public Cfxeditdlg {
public:
  Ctextoverlaydlg();
  ~Ctextoverlaydlg() override;

  // ---- request and hand-over (besides the frame's) ----
  std::uint8_t style_bytes[4] = {};   // transparency, background effect, text effect, font size
  std::uint8_t motion_bytes[4] = {};  // vertical alignment, motion, loop, 0
  std::int32_t param_words[4] = {};   // text colour, background colour (0xRRGGBB), two carried words
  std::string font_face;
  std::string overlay_text;
  // The text picture handed over: rows of (3w + 3) & ~3 bytes, top row first.
  int picture_width = 0, picture_height = 0;
  std::vector<std::uint8_t> picture_rows;

  int vertical_mode = 0;
  int motion_mode = 0;
  Ctexteditpage text_page;

  // Modify mode, after the window is shown: the stored picture into the text view.
  void load_stored_picture();
  // Lays the text page's picture into the preview frame.
  void composite_text();
  void on_vertical_change();
  void on_motion_change();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM w, LPARAM l) override;
  void hand_over() override;
  void render_effect(Crgbimage& picture) override;
  bool refuse(LPARAM action) override;
  bool on_own_command(WPARAM code, LPARAM argument) override;
  void show_for_kind() override;

private:
  Cskincombo vertical_combo_, motion_combo_;
  Cskinbutton loop_check_;
  Cskinlabel vertical_label_, motion_label_, range_label_;
};
