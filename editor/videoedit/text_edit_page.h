// The text overlay dialog's second page: the text, its font and colours,
// the background's transparency and colour effects, the spacing and the
// band's extra height; "生成" draws the text into one picture (off screen,
// text_glyphs.h) and shows it in the page's own picture view. The dialog
// takes the picture and the values of the last successful drawing.
#pragma once

#include <cstdint>
#include <string>

#include "videoedit/my_pic_scroll_view.h"
#include "videoedit/text_raster.h"

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

#include "platform/wingdi.h"

// The caption of the page's and the dialog's message boxes.
inline constexpr const char* TEXT_OVERLAY_CAPTION = "TarnoFLV编辑器汉字叠加";
inline constexpr const char* TEXT_DEFAULT_SAMPLE = "汉字叠加 Text";

class Ctexteditpage : public Cskindialog {
public:
  Ctexteditpage();
  ~Ctexteditpage() override;

  // ---- set by the dialog before create_text_view ----
  HWND owner_dialog = nullptr;  // receives CMD_OVERLAY_REDRAW after a drawing
  int source_width = 0, source_height = 0;
  BYTE modify_flag = 0;
  // ---- the values of the last drawing (read by the dialog) ----
  std::uint8_t style_bytes[4] = {0, 0, 0, 32};  // transparency, background effect, text effect, font size
  std::int32_t param_words[4] = {0xFFFF00, 0x2020FF, 0, 0};
  std::string font_face;
  std::string overlay_text = TEXT_DEFAULT_SAMPLE;

  mypicscrollview* text_view = nullptr;  // owns the text picture

  // Makes the picture view; in modify mode the page takes the stored values.
  void create_text_view();
  // Checks the text and the numbers and draws the picture; false when refused.
  bool render_text();
  void on_font();
  void on_text_colour();
  void on_back_colour();
  void on_style_change();

  // The current choice, for the tests and the dialog.
  const LOGFONTA& font() const { return font_desc_; }
  text_style style() const;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override {}
  void OnCancel() override {}
  DECLARE_MESSAGE_MAP()

private:
  void update_sample();
  bool read_number(UINT id, int& out);
  void choose_colour(COLORREF& colour, int word);

  Cskinbutton font_button_, text_colour_button_, back_colour_button_, render_button_;
  Cskinlabel sample_label_, glyph_label_;
  Cskinlabel alpha_label_, effect_label_, back_effect_label_, spacing_label_, fill_label_;
  Cskincombo alpha_combo_, effect_combo_, back_effect_combo_;
  LOGFONTA font_desc_{};
  int font_size_ = 24;
  int cell_width_ = 24;
  COLORREF text_colour_ = 0x00FFFF;
  COLORREF back_colour_ = 0xFF2020;
  int letter_spacing_ = 1, fill_height_ = 1;
  int transparency_ = 0, text_effect_ = 0, back_effect_ = 0;
};
