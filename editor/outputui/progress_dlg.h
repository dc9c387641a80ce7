// The progress window: the editor's one shared, modeless, top-most window
// with a status line, two progress bars and a cancel button. Long jobs show
// it, write their caption, texts and bar positions into it with window
// calls (carried out on the UI thread) and hide it again; its cancel button
// asks the running job to stop. It also carries the job record of the fine
// extraction threads, which use the window as their parameter block.
#pragma once

#include "engine/progress_window.h"
#include "project/index_files.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_progress.h"

#include <cstdint>

// The look that the progress window and the analysis window share: a red
// overall bar and a blue detail bar (range 0 to 100, step 1) under a
// shaded status label with the welcome text.
void progress_window_style(Cskinlabel& label, Cskinprogress& overall, Cskinprogress& detail);

class Cprogressdialog : public Cskindialog {
public:
  explicit Cprogressdialog(CWnd* parent = nullptr);
  ~Cprogressdialog() override;

  // Creates the window (template 185) hidden and top-most; FALSE when it cannot.
  BOOL create();
  // Frees the job record's entries with their payloads.
  void free_job_entries();

  // ---- the job record of the fine extraction threads ----
  std::int32_t job_entry_count = 0;
  vidx_entry_rec* job_entries = nullptr;  // owned (new[]), each entry's thumbnail owned
  std::int32_t job_config_len = 0;
  std::uint8_t job_config[2052] = {};
  char job_flv_path[512] = {};
  char job_index_path[512] = {};
  std::int32_t job_start_ms = 0, job_end_ms = 0, job_span_ms = 0;
  std::int32_t job_codec = 0;
  std::int32_t job_first = 0, job_last = 0;

  Cskinbutton cancel_button;  // 1002 "取消", created hidden
  Cskinlabel status_line;     // 1007
  Cskinprogress overall_bar;  // 1015
  Cskinprogress detail_bar;   // 1014

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // The skinned caption with its buttons drawn greyed: the window has no
  // close of its own (the cancel button stops the job).
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void on_cancel_clicked();
  DECLARE_MESSAGE_MAP()

private:
  skin_button_set caption_buttons_;
};
