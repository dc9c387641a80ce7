// The conversion dialog: one range of one FLV of the file list converted
// into another output type without a project. The file's frames are shown
// in a clip range editor view; the user edits a start and an end frame,
// previews the range with sound, picks the output type (and its settings),
// may extract a thumbnail for every few frames of the file first, and
// closes with "转换" (the caller converts the range it hands back) or
// "放弃" (nothing changes). The rules without the window are
// convert_model.h's.
#pragma once

#include "shared/job_thread.h"
#include "engine/convert_model.h"
#include "engine/file_preview.h"
#include "engine/fine_extract.h"
#include "views/my_edit_view.h"

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

#include <atomic>
#include <cstdint>

// The fine extraction's result, sent by its thread to the dialog (lparam: the vidx_file, or null on failure).
inline constexpr UINT WM_CONVERT_EXTRACTED = WM_USER + 41;

class Cconvertdialog : public Cskindialog {
public:
  explicit Cconvertdialog(CWnd* parent = nullptr);
  ~Cconvertdialog() override;

  // ---- set by the caller before DoModal, read after it ----
  BYTE accepted = 0;     // 1 after "转换"
  int output_type = -1;  // the type list's row; -1 after "放弃"
  int file_index = -1;   // the file in the file list
  char source_path[512] = {};
  char summary[512] = {};  // the output settings' summary
  // The hand-back of "转换".
  int key_pos = 0, end_pos = 0, start_pos = 0, start_ms = 0;
  int avc_config_len = 0, aac_config_len = 0;
  std::uint8_t avc_config[1024] = {};
  std::uint8_t aac_config[1024] = {};

  // ---- the range ----
  int range_start = 0, range_end = 0;  // the confirmed range, frame entries
  int largest_ms = 0;                  // set by the fine extraction
  range_view_data data;                // what the view shows
  myeditview* view = nullptr;          // over static 1020 (a view: it deletes itself)
  convert_preview preview;             // the preview thread's parameter block

  // The preview or the fine extraction runs.
  bool working() const;

  Cskinbutton convert_button, give_up_button, play_button, stop_button, extract_button, confirm_button;
  Cskinbutton edit_button, start_button, end_button, settings_button;
  Cskincombo type_list, scale_list;
  Cskinlabel type_label, range_label, file_label, path_label, status_line;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy();

  void on_convert();
  void on_give_up();
  void on_play();
  void on_stop();
  void on_fine_extract();
  void on_range_confirm();
  void on_edit();
  void on_start();
  void on_end();
  void on_settings();
  void on_type_change();
  void on_display_mode();
  LRESULT on_edit_command(WPARAM code, LPARAM argument);
  LRESULT on_extracted(WPARAM, LPARAM result);
  DECLARE_MESSAGE_MAP()

private:
  static DWORD WINAPI fine_extract_thread(LPVOID dialog);
  void load_frame_index();
  void leave_edit();
  void set_status(const std::string& text);
  void range_status(const char* pattern, int start, int end);
  void scroll_to_frame(int frame, int margin);
  void apply_scroll_width();
  void enable_work_buttons(bool on);
  int selected_row() const;

  skin_button_set caption_buttons_;
  convert_output_snapshot settings_at_open_;
  char summary_at_open_[512] = {};
  Cjobthread preview_thread_, extract_thread_;
  std::atomic<std::uint8_t> extracting_{0};
  std::atomic<std::uint8_t> stop_extract_{0};
  fine_extract_job extract_job_;  // what the fine extraction thread reads
};
