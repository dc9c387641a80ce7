// The track bar of the seek and volume sliders: the thumb and the channel
// drawn in shades of a thumb colour over a copy of the parent's background
// (reflected custom draw); the ticks stay the platform's.
#pragma once

#include "platform/afxwin.h"

class Cskinslider : public CSliderCtrl {
public:
  Cskinslider();
  ~Cskinslider() override;
  void set_channel_colour(COLORREF colour);
  void set_thumb_colour(COLORREF colour);
  void set_selection_colour(COLORREF colour);
  COLORREF thumb_colour() const { return thumb_colour_; }
  // The thumb colour of the last thumb drawing (darker while pressed).
  COLORREF drawn_thumb_colour() const { return drawn_thumb_; }

  BYTE notch_style = 0;

protected:
  void on_custom_draw(NMHDR* header, LRESULT* result);
  BOOL OnEraseBkgnd(CDC*);
  HBRUSH CtlColor(CDC* dc, UINT kind);
  DECLARE_MESSAGE_MAP()

private:
  struct shades {
    COLORREF t, t1, t2, t3, t4, ms, mf, h;
  };
  shades make_shades(COLORREF thumb) const;
  void draw_background(CDC* dc);
  void drop_cache();
  void draw_channel(CDC* dc, RECT r);
  void draw_thumb_tall(CDC* dc, const RECT& r, const shades& s);
  void draw_thumb_wide(CDC* dc, const RECT& r, const shades& s);
  void draw_grip(CDC* dc, const RECT& r, const shades& s, bool vertical_lines);

  COLORREF thumb_colour_;
  COLORREF channel_colour_;
  COLORREF selection_colour_;
  COLORREF drawn_thumb_ = 0;
  HDC cache_dc_ = nullptr;
  HBITMAP cache_bitmap_ = nullptr;
  HGDIOBJ cache_old_ = nullptr;
  POINT cache_at_{0, 0};  // where in the parent the cached pixels lie
  SIZE cache_size_{0, 0};
};
