// The analysis window: a small modeless window that shows the progress of
// the one analysis thread, which decodes a newly added file once to
// complete its index files (thumbnails, PCM positions, compressed PCM,
// levels). The main dialog creates it hidden at start-up; a thread shows it
// and hides it again when it ends.
//
// One analysis at a time: start_analysis takes the window by an atomic
// test-and-set of `busy`, the thread gets its job by value and clears
// `busy` itself when it ends. A stop is only a request; the window joins
// the thread (handling messages meanwhile) before the next one starts and
// before it goes.
#pragma once

#include "app/analysis_jobs.h"
#include "project/window_globals.h"

#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_progress.h"

#include <atomic>
#include <cstdint>

// A worker's report carried to the window's thread (wparam: what, lparam:
// the report).
inline constexpr UINT WM_ANALYSIS_REPORT = WM_USER + 35;

class Canalysisdlg : public Cskindialog {
public:
  explicit Canalysisdlg(CWnd* parent = nullptr);
  ~Canalysisdlg() override;  // requests a stop and joins

  // Creates the window (template 169) hidden; FALSE when it cannot.
  BOOL create();

  // Starts the thread for the job fields: -1 while an analysis runs, -2
  // when a path the job needs is shorter than 3 characters, 0 started.
  int start_analysis();
  // Asks the running thread to end and waits for it.
  void stop_and_join();
  bool running() const { return busy.load() != 0; }

  // ---- the job, set by the dispatcher before start_analysis ----
  std::int32_t job_kind = 0;  // media kind: up to 1000 an MP3 file, above an FLV
  std::int32_t range_start_ms = 0, range_end_ms = 0;
  std::int32_t step_ms = -1;
  std::int32_t frame_count = 0;
  char video_index_path[512] = {};
  char source_path[512] = {};
  char audio_index_path[512] = {};
  std::int32_t file_index = -1;
  std::int32_t video_codec = 0;
  std::int32_t sample_rate = 0, channels = 0;
  std::int32_t data_offset = 0;
  std::int32_t audio_bits = 0;
  std::int32_t audio_format = 0, file_size = 0;

  // 1 from the start until the thread ends; the editor's one analysis flag,
  // which the source windows' jobs also test.
  std::atomic<std::uint8_t>& busy = g_analysis_busy;
  std::atomic<std::uint8_t> stop{0};  // a request to end

  Cskinlabel label;           // 1013
  Cskinprogress overall_bar;  // 1015
  Cskinprogress phase_bar;    // 1014

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  LRESULT on_report(WPARAM what, LPARAM report);
  DECLARE_MESSAGE_MAP()

private:
  static DWORD WINAPI analysis_thread(void* start);
  void join();
  HANDLE thread_ = nullptr;
};
