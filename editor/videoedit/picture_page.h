// The picture overlay dialog's picture page ("  图片显示  "): loads the BMP,
// JPEG or GIF the user chose (with every frame of an animated GIF where the
// dialog's kind animates) and shows it in its own view; a click on the
// shown picture tells the dialog the clicked point (CMD_OVERLAY_PICK_COLOR),
// from which it takes its key colour.
#pragma once

#include "videoedit/my_pic_scroll_view.h"
#include "videoedit/picture_loading.h"

#include "platform/afxwin.h"

class Cpicturepage : public CDialog {
public:
  Cpicturepage();
  ~Cpicturepage() override;

  HWND owner = nullptr;  // the dialog; the view's owner
  int kind = 20;         // the dialog's kind when it was set up: 20 and 23 animate a GIF
  mypicscrollview* view = nullptr;
  // What is loaded: the dialog builds its overlay picture from it.
  loaded_picture loaded;

  void create_view();
  // PICLOAD: 1 JPEG, 2 GIF, 3 BMP; -5 a path under 4 characters, -1 a file
  // that cannot be opened or decoded, -2 under 16 bytes, -3 no known type.
  int load_picture(const char* path);

protected:
  void OnOK() override {}
  void OnCancel() override {}
  DECLARE_MESSAGE_MAP()
};
