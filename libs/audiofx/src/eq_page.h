// The equaliser page ("均衡器"), the second tab of the effects window: one
// vertical slider per band for 10, 15, 25 or 31 bands, the preamp, the four
// band-count buttons, the preset list with save and delete, linked tuning
// and the second stage. Every move goes to the engine at once.
#pragma once

#include "eq_page_model.h"
#include "eq_presets.h"
#include "gradient_button.h"

#include "controls/balloon_tip.h"
#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_slider.h"

#include <array>

class Ceqpage : public Cskindialog {
public:
  explicit Ceqpage(CWnd* parent = nullptr);
  ~Ceqpage() override;

  // Shows, colours, ranges and places the sliders of the band count.
  void layout_bands();
  // Back to 10 bands at 0 dB (a new stream).
  void reset();
  // A configuration was loaded into the engine: band count, presets and
  // sliders follow it.
  void follow_engine();

  int band_count() const { return band_count_; }
  const audiofx::eq_preset_table& presets() const { return presets_; }

  Cballoontip tooltip;
  Cskinlabel preamp_label;
  Cskinslider preamp;
  Cskinbutton linked;
  Cskincombo preset_list;
  Cskinbutton delete_button, save_button;
  std::array<Cskinlabel, 6> scale_labels;  // 3080 .. 3075
  Cskinbutton second_stage;
  Cskinbutton bands_31, bands_25;
  Cgradientbutton bands_15, bands_10;
  std::array<Cskinslider, audiofx::EQ_SLIDERS> band_sliders;
  std::array<Cskinlabel, audiofx::EQ_SLIDERS> band_labels;
  Cskinlabel group;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  BOOL OnEraseBkgnd(CDC* dc);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void on_bands_10() { on_band_count(10); }
  void on_bands_15() { on_band_count(15); }
  void on_bands_25() { on_band_count(25); }
  void on_bands_31() { on_band_count(31); }
  void on_second_stage();
  void on_preset_selected();
  void on_save_preset();
  void on_delete_preset();
  DECLARE_MESSAGE_MAP()

private:
  void style_controls();
  void on_band_count(int bands);
  void tick_band_button(int bands);
  void list_presets();
  // Sets a band's gain in the engine (every channel) and its whole-dB value
  // in the configuration; the slider shows `position`.
  void set_band(int band, float gain, int whole_db, int position);
  void apply_preset(int index);
  void set_band_count_in_engine(int bands);
  int band_of_slider(HWND slider) const;

  int band_count_ = 10;
  int band_slider_width_ = 0, band_slider_height_ = 0;
  HICON tooltip_icon_ = nullptr;
  audiofx::eq_preset_table presets_;
  std::array<int, audiofx::EQ_SLIDERS> stored_gains_{};  // the base of linked tuning
};
