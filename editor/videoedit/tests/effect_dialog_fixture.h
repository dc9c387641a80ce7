// The fixture of the effect dialogs' tests, as a user meets them: an FLV
// made by ffmpeg, probed into the file table, a unit cut from it, the
// unit's slot holding the file's frames with thumbnails of ffmpeg's own
// pictures, and an owner window that keeps every report a dialog sends
// together with the record built from the dialog's hand-over at that moment.
#pragma once

#include "playback_fixture.h"

#include "project/effect_records.h"
#include "videoedit/fx_edit_dlg.h"
#include "picture/rgbimage.h"

#include "platform/afxwin.h"

#include <functional>
#include <string>
#include <vector>

namespace effect_dialog_test {

constexpr int WIDTH = 160, HEIGHT = 120, FPS = 25;

// One report: its code, its action and the record the owner would store.
struct report {
  UINT code;
  LPARAM action;
  veffect_rec record;
};

class owner_window {
public:
  owner_window();
  ~owner_window();
  HWND hwnd() const { return hwnd_; }
  // Builds the record the owner stores from the reporting dialog's hand-over.
  std::function<veffect_rec()> take;
  std::vector<report> reports;

private:
  HWND hwnd_ = nullptr;
};

class dialog_test : public playback_test::playback_environment {
protected:
  void SetUp() override;
  void TearDown() override;
  // ffmpeg's picture of source frame i at full size (the renderer's frame).
  Crgbimage source_frame(int i) const;

  // The request members as the panel writes them: add mode with the
  // rectangle (1, 1, W / 4, H / 4), or modify mode with the stored record's
  // rectangle and range (effect 0 of the unit).
  void request(Cfxeditdlg& dialog, int kind, const veffect_rec* stored, HWND owner) const;
  // Created without a parent, made top-most and shown, as the owners open it.
  static bool open_window(Cfxeditdlg& dialog, UINT template_id);

  playback_test::source_file clip;
  int unit = -1;
  static constexpr int SLOT = 0;
  std::vector<std::uint8_t> raw_full;  // ffmpeg's bgr24 frames at WIDTH x HEIGHT
  int frame_count = 0;
};

// A list choice as the user makes it: the selection and its notification.
void choose(HWND dialog, UINT combo, int index);
// A press at `from`, moves through the middle to `to` and a release there (client points).
void drag(HWND view, POINT from, POINT to);
// The number of pixels inside r (frame pixels) that differ between two pictures, and outside it.
struct pixel_changes {
  int inside = 0, outside = 0;
};
pixel_changes compare(const Crgbimage& before, const Crgbimage& after, RECT r);

}  // namespace effect_dialog_test
