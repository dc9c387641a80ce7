// The effect preview playback: one edit unit decoded from its source file
// frame by frame, one effect (the one being edited in a parameter dialog)
// applied to the frames inside its range, every frame handed to the owner
// window to draw on its dialog's page, and the unit's sound played through
// the wave output ring. The unit video-effect panel runs it now; the video
// editing window runs the same engine for its previews.
//
// The run starts at the key frame at or before the unit's first frame;
// frames before the unit's start time are shown without pacing, sound or
// positions. With sound the ring paces the frames; without sound, or when
// the sound device cannot be opened, each frame waits for its time.
//
// The thread reaches windows only by SendMessage (WM_EDITCMD):
//   state_target     CMD_EDIT_PLAYBACK 1 before the first frame, 2 at the end
//   position_window  CMD_EDIT_POSITION frame - the unit's first frame
//   frame_target     CMD_EDIT_SHOW_FRAME with a const Crgbimage* (valid
//                    while the message is handled)
//   the audio view   CMD_EDIT_POSITION audio packet reached
//   clip_window      CMD_EDIT_PLAYBACK 1 at the start, 2 at the end: the
//                    slot's video window keeps its edit box off meanwhile
//   clip_status      its status text, "正在播放[%d/%d]秒" each second, then
//                    "播放结束"
#pragma once

#include "project/effect_records.h"

#include "platform/kernel.h"
#include "platform/winuser.h"

#include <atomic>
#include <cstdint>

struct mpa_handle;

struct effect_playback_config {
  int unit = -1;
  int video_file = -1;                  // the source's record in the file list
  const veffect_rec* effect = nullptr;  // read only while the run lives; none: the unit as it is
  HWND frame_target = nullptr;
  HWND position_window = nullptr;
  HWND state_target = nullptr;
  HWND clip_window = nullptr;       // the slot's video clip window
  HWND clip_status = nullptr;       // its status static
  int* unit_frame_count = nullptr;  // written at the start
  mpa_handle** mpa = nullptr;       // the owner's MPEG audio decoder, opened and closed by the run
};

// Plays the unit until it ends or `stop` is set or g_playing falls to 0.
// 0 after a playback; -1 when it could not start (source or MP3 file
// unreadable, a decoder library missing, a unit or file outside the
// tables): nothing was sent then and g_playing is untouched.
int effect_playback_run(const effect_playback_config& config, const std::atomic<std::uint8_t>& stop);

// One playback thread kept by its handle: a start is refused while a run is
// alive; a stop asks once and waits, handling this thread's messages, so
// that what the run reads may be freed afterwards.
class panel_playback {
public:
  panel_playback() = default;
  panel_playback(const panel_playback&) = delete;
  panel_playback& operator=(const panel_playback&) = delete;
  ~panel_playback() { stop(); }

  // False while a run is alive, while another playback runs (g_playing) or
  // when the thread cannot start.
  bool start(const effect_playback_config& config);
  // Ends the run (if any) and waits for its thread.
  void stop();
  // Waits for an ended or ending run's thread and forgets it.
  void join();
  bool alive() const;
  // The last run's result (effect_playback_run).
  int result() const { return result_.load(); }

private:
  static DWORD WINAPI thread_main(LPVOID self);
  effect_playback_config config_;
  std::atomic<std::uint8_t> stop_{0};
  std::atomic<std::uint8_t> running_{0};
  std::atomic<int> result_{0};
  HANDLE thread_ = nullptr;
};
