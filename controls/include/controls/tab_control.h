// The owner-painted tab control hosting up to 16 child dialogs as pages:
// it paints its background and every tab itself and shows the page of the
// selected tab whenever it paints. The effects library's copy has one fixed
// look: a pale background framed in white, tabs with a black shadow.
#pragma once

#include "controls/skin_build.h"

#include "platform/afxwin.h"

#include <array>

class CBaseTabCtrl : public CWnd {
public:
  static constexpr int MAX_PAGES = 16;
  CBaseTabCtrl();
  ~CBaseTabCtrl() override;

  BOOL set_background_bitmap(UINT bitmap_id);
  BOOL set_background_handle(HBITMAP bitmap);
  BOOL add_page(const char* title, CDialog* page, UINT template_id, int image, UINT normal_bitmap,
                UINT selected_bitmap);
  void fit_page(int index);
  BOOL set_image_list(HIMAGELIST images);
#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
  // Hides the active page (keeping its data), shows page index with its data
  // and gives its tab the focus; FALSE for an index that names no page.
  // Vertical tabs are not supported: such a control first says so.
  BOOL set_active_page(int index);
  int active_page() const { return active_page_; }
#endif
  int page_count() const { return page_count_; }

#if ZARV_SKIN_BUILD != ZARV_SKIN_AUDIOFX
  int back_fill_style = 21;
  COLORREF back_colour = 0xC04020;
  int compact_tabs = 0;
#endif
  int tab_fill_style = 10;
  COLORREF selected_tab_colour = 0x006262;
  COLORREF tab_colour = 0xC04020;
  int text_effect = 0;
  COLORREF text_colour = 0xFF0000;
  int text_top = 3;
  int text_left = 3;

protected:
  void PreSubclassWindow() override;
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

private:
  void draw_tab_face(CDC* dc, int item, bool selected, RECT t);
  void draw_tab_text(CDC* dc, bool selected, RECT t, const char* text);

  int page_count_ = 0;
#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
  int active_page_ = 0;
#endif
  std::array<UINT, MAX_PAGES> templates_{};
  std::array<std::array<UINT, 2>, MAX_PAGES> bitmaps_{};
  std::array<CDialog*, MAX_PAGES> pages_{};
  HBITMAP background_ = nullptr;
  int background_width_ = 0, background_height_ = 0;
  CFont font_;
};
