// The FLV video source window of an edit-window slot: the frames of one
// opened clip in a clip range editor view, where the user marks a start and
// an end, previews the range and adds it to the project as an edit unit;
// the same window changes the range and the sound of the unit made from it
// and cuts a part out of a range. It keeps the user's choices in the slot's
// data and sends the main window the codes that make or change the unit;
// after each add or change it starts its range analysis (thumbnails of the
// new range) and asks the slot's audio window to cache the range's sound.
#pragma once

#include "views/source_window.h"

class Cflvaudiownd;

class Cflvvideownd : public Csourcewindow {
public:
  explicit Cflvvideownd(int slot, CWnd* parent = nullptr);
  ~Cflvvideownd() override;

  void restore_unit_range() override;
  // Returns 1 at once while anything plays; warns (and keeps the window)
  // while a unit uses the slot; otherwise asks the main window to close
  // both windows of the slot.
  int request_close(bool check_units);
  // Plays the slot's unit (CMD_MAIN_UNIT_PLAY).
  void play_unit();
  // Starts the range analysis of [start, end) (the range is the job's own copy).
  bool start_analysis(int start, int end);
  // Unit-sound change asked by the main window (UNITMENU_MODIFY_AUDIO).
  void change_sound() { on_change_sound(); }

  Cskincombo scale_combo;  // 1015

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void on_display_mode();
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_play();
  void on_add() override;
  void on_range_delete() override;
  void on_change_sound() override;
  const char* edit_tip() const override { return "选择FLV文件的开始结束位置编辑"; }
  const char* start_tip() const override { return "选择FLV文件的开始位置"; }
  const char* end_tip() const override { return "选择FLV文件的结束位置"; }
  DECLARE_MESSAGE_MAP()

private:
  void on_add_clicked() { on_add(); }
  std::string range_text() const;
  // Confirmed choices into the slot and the unit: a new unit of the
  // selection, or the change of the slot's unit.
  void add_commit(int sound, const char* mp3);
  void change_commit(int mode, int sound, const char* mp3);
  bool may_commit() const;
  // The slot's audio window, when there is one.
  Cflvaudiownd* audio_window(int slot) const;
};
