// The tab page of an effect dialog that holds its placement preview: a
// child dialog without controls of its own, carrying a copy of the dialog's
// context from which it builds the view over its whole client area. Every
// effect dialog has one (on its own page template); the video effect and
// shape dialogs' pages are skinned.
#pragma once

#include "videoedit/my_pic_scroll_view.h"

#include "controls/skin_dialog.h"

class Cfxpreviewpage : public Cskindialog {
public:
  Cfxpreviewpage(UINT template_id, bool skinned);
  ~Cfxpreviewpage() override;

  // Builds the view (once) from the context below; returns it.
  mypicscrollview* create_preview_view();
  mypicscrollview* view() const { return view_; }

  // ---- the dialog's context, written before the view is built ----
  HWND dialog_hwnd = nullptr;
  UINT view_id = 0;
  int rect_x = 0, rect_y = 0, rect_w = 0, rect_h = 0;
  int source_width = 0, source_height = 0;
  int effect_kind = 0;  // the view leaves the whole-frame kinds' rectangle alone
  int cur_frame = -1, start_frame = 0, end_frame = 0;
  int unit_index = -1, file_index = -1, slot_index = -1;

protected:
  BOOL OnInitDialog() override;
  void OnCancel() override {}
  void OnOK() override {}
  DECLARE_MESSAGE_MAP()

private:
  bool skinned_;
  mypicscrollview* view_ = nullptr;  // a child window; destroyed with the page
};
