// The audio source window of an edit-window slot: the chunks of the sound
// the slot's unit takes (the clip's own or an MP3 file) in a clip range
// editor view with their levels. The user plays a range of it and, while
// the main window keeps the unit in modify mode, moves the unit's audio
// start and end and saves them into the unit. The window also runs the
// audio caching job that keeps the decoded sound of a range in its chunks.
#pragma once

#include "views/source_window.h"

class Cflvaudiownd : public Csourcewindow {
public:
  explicit Cflvaudiownd(int slot, CWnd* parent = nullptr);
  ~Cflvaudiownd() override;

  void restore_unit_range() override;
  // Starts the caching job over the view's selection unless anything runs,
  // the sound is silence or there is no file. Results of the job as
  // audio_cache_run's; SOURCE_JOB_NO_INDEX at once when the file has no
  // audio index in the file list, SOURCE_JOB_NOTHING_TO_DO when the range's
  // first and last chunks are cached already (no notice then).
  int start_audio_extract();

  // Gets CMD_EDIT_SLOT_DATA_DONE when the next caching job has rewritten the index.
  HWND requester = nullptr;

protected:
  BOOL OnInitDialog() override;
  void on_play();
  void on_add() override;  // the save button: the unit takes the audio range
  const char* edit_tip() const override { return "选择FLV文件音频声音的开始结束位置编辑"; }
  const char* start_tip() const override { return "选择FLV文件音频声音的开始位置"; }
  const char* end_tip() const override { return "选择FLV文件音频声音的结束位置"; }
  DECLARE_MESSAGE_MAP()

private:
  void on_modify() { on_add(); }
  bool caching_ = false;  // the running job is the caching job (it set g_playing)
};
