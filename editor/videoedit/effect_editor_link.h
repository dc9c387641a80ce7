// The unit video-effect panel's view of an open parameter dialog: what it
// writes into the dialog when it opens one (the request), and what it
// reads back while the dialog reports (the hand-over, the confirmation,
// the effect being changed, the windows a preview plays into). Each dialog
// class has a small link over its own members; the panel keeps at most one
// dialog open and owns it through its link.
#pragma once

#include "videoedit/effect_reports.h"

#include "project/effect_records.h"

#include <memory>

struct HWND__;
using HWND = HWND__*;

// What the panel writes into a dialog it opens.
struct effect_editor_request {
  HWND owner = nullptr;  // receives the dialog's reports
  int unit_index = -1, slot_index = -1, file_index = -1;
  int source_width = 0, source_height = 0;
  int mode = 0;  // 0 add, 1 modify
  int kind = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int effect_index = -1;        // modify: the effect's number
  int range_source_index = -1;  // modify: the effect's number; add: the effect checked at binding
  // Modify: the stored record the dialog starts from (range, parameters,
  // path, font, byte parameters; the text picture in its extra block).
  const veffect_rec* stored = nullptr;
  // A second video's source file (add: the unit's own source).
  const char* source_path = nullptr;
};

class effect_editor_link {
public:
  virtual ~effect_editor_link() = default;
  // The dialog's window (null once it is gone).
  virtual HWND window() const = 0;
  virtual effect_handover handover() const = 0;
  // 1 once the user confirmed (a MODIFY from an unconfirmed dialog stores nothing).
  virtual bool confirmed() const = 0;
  // The effect a MODIFY replaces: the number the panel gave.
  virtual int range_source_index() const = 0;
  // Where a preview draws and whom it tells its frames.
  virtual HWND page_window() const = 0;
  virtual HWND range_view_window() const = 0;
  // Frees the dialog's working picture (picture block, text picture, frames).
  virtual void free_working_picture() {}
  // Minimises, destroys and deletes the dialog.
  virtual void close() = 0;
};

// Opens the dialog of an EFFECT_DIALOG for the request, modeless, top-most
// and shown; null when it cannot (or is not there).
using effect_editor_opener = std::unique_ptr<effect_editor_link> (*)(const effect_editor_request& request);
