// The effects window: a topmost popup that the library makes once and the
// hosts show and hide, with six tab pages and, below them, the level strip
// of the sound the chain last processed.
#pragma once

#include "eq_page.h"
#include "fx_about_page.h"
#include "fx_ctrl_page.h"
#include "fx_delay_page.h"
#include "fx_dynamic_page.h"
#include "fx_filter_page.h"
#include "level_strip_view.h"

#include "controls/skin_dialog.h"
#include "controls/tab_control.h"

// Posted by the chain's thread when a block left new levels for the strip.
inline constexpr UINT WM_FX_LEVELS = WM_USER + 40;
// Sent by another thread of the host with work for the window (lParam: a
// std::function<void()>*), which runs on the window's own thread.
inline constexpr UINT WM_FX_RUN = WM_USER + 41;

class Cfxmaindlg : public Cskindialog {
public:
  explicit Cfxmaindlg(CWnd* parent = nullptr);
  ~Cfxmaindlg() override;

  // After a new stream: the equaliser, the first parameter page, the effect
  // list and the second parameter page back to the stream's defaults.
  void reset_pages();
  // After a configuration was loaded: every page shows it.
  void follow_engine();
  void lay_out(int mode);
  // A new stream: the first tab, the pages reset, the strip measured, and
  // the window shown when `show` is 1.
  void after_init(int show);
  // The strip's size, for the engine's level averages.
  SIZE strip_size() const { return strip.drawing_size(); }

  Ceqpage eq_page;
  Cfxdelaypage delay_page;
  Cfxdynamicpage dynamic_page;
  Cfxctrlpage control_page;
  Cfxaboutpage about_page;
  Cfxfilterpage filter_page;
  CImageList tab_images;
  CBaseTabCtrl tabs;
  Clevelstripview strip;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &buttons_; }
  LRESULT on_levels(WPARAM w, LPARAM l);
  LRESULT on_run(WPARAM w, LPARAM l);
  DECLARE_MESSAGE_MAP()

private:
  skin_button_set buttons_;
};
