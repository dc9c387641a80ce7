// The skinned parts around the report list: the column header painted from
// two small bitmaps, and the bitmap scroll bars that stand beside the list
// in its parent and scroll it by ordinary scroll messages.
#pragma once

#include "controls/picture_bitmap.h"
#include "controls/skin_build.h"

#include "platform/afxwin.h"

class Cskinheader : public CWnd {
public:
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  // Which of the two bitmaps is the background; zarvviewer and zarvaudiofx
  // always paint like set 1.
  int bitmap_set = 0;
#endif

protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return FALSE; }
  DECLARE_MESSAGE_MAP()
};

// What both bars share: the list, the pressed flags, the timers.
class Cskinscrollbar : public CStatic {
public:
  CListCtrl* list = nullptr;
  BYTE first_arrow = 0, second_arrow = 0, dragging = 0, thumb_pressed = 0;
  double scale = 0;
  static constexpr UINT_PTR TIMER_REPEAT = 1;
  static constexpr UINT_PTR TIMER_FIRST_DELAY = 2;
  // Redraws the bar from the list's scroll state.
  virtual void update_thumb() = 0;
  virtual void draw() = 0;

protected:
  virtual void line_first() = 0;   // one line left or up
  virtual void line_second() = 0;  // one line right or down
  void OnLButtonDown(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnPaint();
  // Hit areas in bar coordinates.
  virtual RECT first_arrow_area() const = 0;
  virtual RECT second_arrow_area() const = 0;
  virtual RECT thumb_area() const = 0;
  DECLARE_MESSAGE_MAP()
};

class Cskinhscroll : public Cskinscrollbar {
public:
  int thumb_pos = 25;
  void update_thumb() override;
  void draw() override;
  void line_left();
  void line_right();

protected:
  void line_first() override { line_left(); }
  void line_second() override { line_right(); }
  RECT first_arrow_area() const override;
  RECT second_arrow_area() const override;
  RECT thumb_area() const override;
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  void clamp();
  int width() const;
};

class Cskinvscroll : public Cskinscrollbar {
public:
  int thumb_pos = 36;
  void update_thumb() override;
  void draw() override;
  void line_up();
  void line_down();

protected:
  void line_first() override { line_up(); }
  void line_second() override { line_down(); }
  RECT first_arrow_area() const override;
  RECT second_arrow_area() const override;
  RECT thumb_area() const override;
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  void clamp();
  int height() const;
};

// The vertical scroll state of a report list in rows: the top row and the
// largest top row (at least 1, so that scales stay finite).
int list_vertical_position(const CListCtrl& list);
int list_vertical_limit(const CListCtrl& list);
