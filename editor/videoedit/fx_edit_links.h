// The unit video-effect panel's links over the dialogs of the effect editor
// frame: how the panel opens one (request members, modeless, top-most,
// shown) and reads its hand-over, and the openers of the kind-to-dialog map
// for the dialogs built on the frame.
#pragma once

#include "videoedit/effect_editor_link.h"
#include "videoedit/fx_edit_dlg.h"

#include <memory>

// Writes the frame's request members: owner, unit, slot, file, source
// size, mode, kind, rectangle; in modify mode the effect's number and its
// stored range.
void fxedit_write_request(Cfxeditdlg& dialog, const effect_editor_request& request);
// Creates the dialog's window without a parent, brings it to the
// foreground, top-most, and shows it; false when it cannot be made.
bool fxedit_show(Cfxeditdlg& dialog);
// The frame's part of a hand-over: kind, rectangle, source size, range.
effect_handover fxedit_handover(const Cfxeditdlg& dialog);

// A link that owns a frame dialog; a dialog's own parameters come from
// add_parameters.
class fxedit_link : public effect_editor_link {
public:
  explicit fxedit_link(std::unique_ptr<Cfxeditdlg> dialog) : dialog_(std::move(dialog)) {}
  ~fxedit_link() override { close(); }
  HWND window() const override;
  effect_handover handover() const override;
  bool confirmed() const override { return dialog_ && dialog_->confirmed == 1; }
  int range_source_index() const override { return dialog_ ? dialog_->range_source_index : -1; }
  HWND page_window() const override { return dialog_ ? dialog_->page_hwnd : nullptr; }
  HWND range_view_window() const override { return dialog_ ? dialog_->range_view_hwnd : nullptr; }
  void close() override;
  // The dialog itself (null once closed).
  Cfxeditdlg* dialog() const { return dialog_.get(); }

protected:
  virtual void add_parameters(effect_handover& h) const {}

private:
  std::unique_ptr<Cfxeditdlg> dialog_;
};

// The openers of the kind-to-dialog map for the video effect dialog
// (adjustments and fades) and the shape dialog; in modify mode each dialog
// starts from the stored record. The overlay dialogs' are in
// overlay_editor_links.h.
std::unique_ptr<effect_editor_link> open_video_fx_editor(const effect_editor_request& request);
std::unique_ptr<effect_editor_link> open_shape_editor(const effect_editor_request& request);
