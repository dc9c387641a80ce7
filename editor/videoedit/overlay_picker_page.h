// The base of the second-video dialog's two pages: a range picker over the
// page's frame static with its edit, start and end toggles, a confirm
// button and a display scale list, as the effect dialogs have them but on
// a tab page and without status texts. A page says which frames the picker
// shows, what range is stored, and what a confirmed selection does.
#pragma once

#include "views/my_edit_view.h"

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"

struct overlay_picker_ids {
  UINT template_id, edit, start, end, confirm, scale, frame;
};

class Coverlaypickerpage : public Cskindialog {
public:
  explicit Coverlaypickerpage(const overlay_picker_ids& ids);
  ~Coverlaypickerpage() override;

  HWND dialog_hwnd = nullptr;  // the second-video dialog
  myeditview* picker = nullptr;
  range_view_data frames;  // the picker's copies

  // Ends range editing: the selection returns to the stored range.
  void end_range_edit();
  // Playback and extraction lock: the toggles, confirm and scale list off (on: the edit toggle and the list back).
  virtual void lock(BOOL locked);

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM w, LPARAM l) override;
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT on_edit_command(WPARAM code, LPARAM argument);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

protected:
  // The stored range as picker indexes.
  virtual void stored_selection(int& start, int& end) const = 0;
  // A confirmed selection (picker indexes, end above start).
  virtual void take_selection(int start, int end) = 0;
  void create_picker();
  // The picker's content width for its frames at its scale.
  void fit_content();

  Cskinbutton edit_button, start_button, end_button, confirm_button;
  Cskincombo scale_list;

private:
  void on_edit();
  void on_start();
  void on_end();
  void on_confirm();
  void on_scale();
  void stop_editing();
  const overlay_picker_ids ids_;
};
