// The dialog base of every window of the programs: a tiled background
// bitmap, moving the window by a drag of its client area, and (in the
// dialogs that give a button set) the window skin painted over the frame.
#pragma once

#include "controls/window_skin.h"

#include "platform/afxwin.h"

class Cskindialog : public CDialog {
public:
  Cskindialog(UINT template_id, CWnd* parent);
  ~Cskindialog() override;

  // Bitmap resource bitmap_id of the program as the background.
  BOOL set_background_bitmap(UINT bitmap_id);
  // Takes ownership of bitmap (null: no background); FALSE when its size cannot be read.
  BOOL set_background_handle(HBITMAP bitmap);
  void free_background();
  void set_drag_by_client(BOOL on) { drag_by_client_ = on; }
  BOOL drag_by_client() const { return drag_by_client_; }
  HBITMAP background() const { return background_; }

  BOOL OnInitDialog() override;

protected:
  // The caption buttons of a skinned dialog; null leaves the system frame.
  virtual skin_button_set* skin_buttons() { return nullptr; }
  LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override;

  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  BOOL drag_by_client_ = TRUE;
  HBITMAP background_ = nullptr;
  int background_width_ = 0;
  int background_height_ = 0;
};

// Copies bitmap (width x height) over the client area from its top-left
// corner: tiles at (i x width, j x height) for i = 0 .. client width /
// width and j = 0 .. client height / height.
void skin_tile_bitmap(HDC dc, HBITMAP bitmap, int width, int height, const RECT& client);
