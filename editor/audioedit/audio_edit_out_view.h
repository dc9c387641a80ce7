// The audio effect timeline of the audio editing window: a ruler, a strip
// of the unit's video thumbnails, and one waveform row per stage of the
// unit's sound (stage 0 unprocessed, stage k + 1 after effects 0..k), each
// effect row over a band that shows the effect's range. In range-edit mode
// the edited row shows the selection and its start and end markers, which
// the user drags or places by double click.
//
// The view keeps the working effect list that the window edits (a private
// copy of the unit's), the unit's chunks with private copies of their
// payloads, and the levels (audio_timeline_model.h). Mouse actions go to
// the owner as WM_EDITCMD; the view never changes the list itself.
#pragma once

#include "audioedit/audio_edit_list.h"
#include "audioedit/audio_effect_list.h"
#include "audioedit/audio_timeline_model.h"

#include "platform/afxwin.h"

#include <string>
#include <vector>

class audioeditoutview : public CScrollView {
public:
  audioeditoutview();
  ~audioeditoutview() override;

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  BOOL OnScroll(UINT code, UINT pos, BOOL do_scroll = TRUE) override;

  void update_scroll_size();
  // Recomputes the levels of chunks first .. end - 1 from row first_row on
  // (-1 all rows; force after a zoom change).
  void build_levels(int first, int end, int first_row, bool force);
  audio_timeline_geometry geometry() const;

  // ---- set by the owner ----
  HDC kept_dc = nullptr;  // a DC of the view's own window, for the markers
  HWND owner = nullptr;
  int unit_index = -1, slot_index = -1, row_number = -1;
  int zoom = 1;
  int sample_rate = 0, channels = 0;
  unit_rec unit_copy{};               // the unit as it was opened; its effect fields are not used
  aeffect_list effects;               // the working list
  std::vector<vidx_entry_rec> video;  // the unit's video frames, thumbnails owned (new[])
  int first_video_frame = 0, video_start_ms = 0;
  int first_audio_frame = 0;
  unsigned first_chunk_ms = 0;
  std::vector<aidx_entry_rec> chunks;  // payloads owned (new[]); no level arrays
  audio_level_store levels;
  BYTE range_edit = 0;
  int edited_row = -1;
  BYTE start_marker = 0, end_marker = 0;
  int sel_start = 0, sel_end = 0;  // absolute audio frames
  std::string progress_caption;
  CFont font;

  // ---- the view's own ----
  int menu_row = -1;  // the effect row of the last right click
  BYTE hover = 0;
  int drag_mode = 0;  // 0 none, 1 start marker, 2 end marker
  int marker_x = 0;
  BYTE button_down = 0;
  CPoint last_scroll{0, 0}, press_scroll{0, 0}, press{0, 0};

protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void on_menu_command(UINT id);
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

private:
  void send_owner(UINT code, LPARAM argument);
  void draw_marker(int client_x);
  bool in_edited_row(int content_y) const;
  // A marker dropped or placed at client x: reported when it keeps the
  // start before the end, else the view repaints (removing the marker).
  void drop_marker(int which, int client_x);
  void paint_bands(HDC dc, const RECT& visible);
  void paint_thumbs(HDC dc, const RECT& visible);
  void paint_waves(HDC dc, const RECT& visible);
  void paint_ruler(HDC dc, const RECT& visible);
};

// The view's right-click menu commands and what each reports to the owner.
struct timeline_menu_command {
  UINT id;
  UINT code;
  int kind;  // CMD_EDIT_ADD_EFFECT's kind; -1: the menu row is the argument
};
const std::vector<timeline_menu_command>& timeline_menu_commands();
