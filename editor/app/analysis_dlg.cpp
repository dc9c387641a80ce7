/*
 * Runs one media analysis on a worker thread and shows its progress in a small window.
 * start_analysis copies the job fields into a heap block for analysis_thread, which runs the MP3
 * or the FLV job by job_kind. The job reports through window_report, whose SendMessage calls
 * arrive in on_report, so the worker never touches a control itself. Since each send blocks the
 * worker until the window answers, waiting for the thread on the window's side must keep handling
 * messages, or both would wait for each other.
 */
#include "app/analysis_dlg.h"

#include "shared/job_thread.h"
#include "shared/resource.h"
#include "outputui/progress_dlg.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

const dialog_template_registration ANALYSIS_TEMPLATE{
    {IDD_ANALYSIS, "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 256, 52},
    {
        rc::ctext("", IDC_ANALYSIS_STATUS, 7, 12, 241, 12, SS_CENTERIMAGE),
        rc::control("", IDC_ANALYSIS_PHASE, PROGRESS_CLASS, WS_BORDER, 20, 30, 216, 6),
        rc::control("", IDC_ANALYSIS_OVERALL, PROGRESS_CLASS, WS_BORDER, 20, 38, 216, 6),
    }};

// What a report asks of the window.
enum report_kind : WPARAM { SHOW, STATUS, PHASE_RANGE, BARS, REFUSED, HIDE };

struct report_text {
  std::string text;
};
// The wparam already carries the report kind, so the two positions travel together by pointer.
struct report_bars {
  int phase, overall;
};

// Carries a job's reports to the window's thread with SendMessage: the job
// waits while the window shows them, so what it points at stays alive.
class window_report : public analysis_report {
public:
  explicit window_report(HWND window) : window_(window) {}
  void show(const std::string& caption) override { send_text(SHOW, caption); }
  void status(const std::string& text) override { send_text(STATUS, text); }
  // The range travels in the lparam as a plain number; on_report must not follow it as a pointer.
  void phase_range(int range) override { ::SendMessageA(window_, WM_ANALYSIS_REPORT, PHASE_RANGE, range); }
  void bars(int phase, int overall) override {
    report_bars b{phase, overall};
    ::SendMessageA(window_, WM_ANALYSIS_REPORT, BARS, reinterpret_cast<LPARAM>(&b));
  }
  void refused(const std::string& message) override {
    // A stopped job refuses with an empty text, which opens no message box.
    if (!message.empty()) send_text(REFUSED, message);
  }
  void hide() override { ::SendMessageA(window_, WM_ANALYSIS_REPORT, HIDE, 0); }

private:
  void send_text(report_kind kind, const std::string& text) {
    // This copy lives on the worker's stack until SendMessage returns; a posted message would find
    // it gone.
    report_text t{text};
    ::SendMessageA(window_, WM_ANALYSIS_REPORT, kind, reinterpret_cast<LPARAM>(&t));
  }
  HWND window_;
};

struct thread_start {
  Canalysisdlg* window;
  HWND handle;
  analysis_job job;
};

bool too_short(const char* path) { return std::strlen(path) < 3; }

}  // namespace

BEGIN_MESSAGE_MAP(Canalysisdlg, Cskindialog)
ON_MESSAGE(WM_ANALYSIS_REPORT, on_report)
END_MESSAGE_MAP()

Canalysisdlg::Canalysisdlg(CWnd* parent) : Cskindialog(IDD_ANALYSIS, parent) {}

Canalysisdlg::~Canalysisdlg() {
  // The thread uses `busy`, `stop` and the window, so it has to end before anything here is torn
  // down.
  stop_and_join();
  for (CWnd* w : {static_cast<CWnd*>(&phase_bar), static_cast<CWnd*>(&overall_bar), static_cast<CWnd*>(&label)})
    if (::IsWindow(w->m_hWnd)) w->DestroyWindow();
}

BOOL Canalysisdlg::create() {
  if (!Create(IDD_ANALYSIS, nullptr)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

void Canalysisdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_ANALYSIS_STATUS, label);
  DDX_Control(dx, IDC_ANALYSIS_OVERALL, overall_bar);
  DDX_Control(dx, IDC_ANALYSIS_PHASE, phase_bar);
}

BOOL Canalysisdlg::OnInitDialog() {
  Cskindialog::OnInitDialog();
  // A press anywhere in the window drags it (the base posts the caption press).
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  progress_window_style(label, overall_bar, phase_bar);
  return TRUE;
}

int Canalysisdlg::start_analysis() {
  // The test and the set are one step: two starts cannot both pass.
  if (busy.exchange(1) != 0) return -1;
  // Kind 1000 still counts as MP3 and 1001 as FLV. Both need the source and the sound index, FLV
  // also the video index.
  const bool flv = job_kind > 1000;
  if ((flv && (too_short(audio_index_path) || too_short(video_index_path))) || too_short(source_path) ||
      (!flv && too_short(audio_index_path))) {
    // Each failure after the exchange must give `busy` back, or every later start would return -1.
    busy = 0;
    return -2;
  }
  // The previous thread has cleared `busy`, but it may not have ended yet.
  join();
  auto start = std::make_unique<thread_start>();
  start->window = this;
  start->handle = m_hWnd;
  analysis_job& job = start->job;
  job.job_kind = job_kind;
  job.frame_count = frame_count;
  job.source_path = source_path;
  job.video_index_path = video_index_path;
  job.audio_index_path = audio_index_path;
  job.video_codec = video_codec;
  job.sample_rate = sample_rate;
  job.channels = channels;
  job.data_offset = data_offset;
  job.audio_bits = audio_bits;
  // Cleared only after the join, so the old thread cannot miss its stop request, and before the
  // new thread can read it.
  stop = 0;
  thread_ = CreateThread(nullptr, 0, analysis_thread, start.get(), 0, nullptr);
  if (thread_ == nullptr) {
    busy = 0;
    return -1;
  }
  // The thread owns the block from here and may already have freed it; release only forgets the
  // pointer.
  start.release();
  return 0;
}

DWORD WINAPI Canalysisdlg::analysis_thread(void* param) {
  std::unique_ptr<thread_start> start(static_cast<thread_start*>(param));
  window_report report(start->handle);
  const analysis_job& job = start->job;
  const int result = job.job_kind > 1000 ? flv_analysis_run(job, start->window->stop, report)
                                         : mp3_analysis_run(job, start->window->stop, report);
  // Cleared after the job's last report; from here a new start can pass its test, and its join
  // covers the rest of this thread.
  start->window->busy = 0;
  return DWORD(result);
}

void Canalysisdlg::join() { platform_join_pumping(thread_); }

void Canalysisdlg::stop_and_join() {
  stop = 1;
  join();
}

LRESULT Canalysisdlg::on_report(WPARAM what, LPARAM report) {
  // Followed only for SHOW, STATUS and REFUSED; the other kinds carry something else in the
  // lparam.
  const auto* text = reinterpret_cast<const report_text*>(report);
  switch (what) {
    case SHOW:
      SetWindowTextA(text->text.c_str());
      label.set_text("开始分析文件");
      ShowWindow(SW_SHOWNOACTIVATE);
      break;
    case STATUS: label.set_text(text->text.c_str()); break;
    case PHASE_RANGE:
      phase_bar.SendMessage(PBM_SETRANGE32, 0, report);
      phase_bar.SendMessage(PBM_SETPOS, 0);
      // The overall bar has a fixed scale: 0 to 1000 for the thumbnails, 1000 to 2000 for the
      // sound. An MP3 job starts at 1000.
      overall_bar.SendMessage(PBM_SETRANGE32, 0, 2000);
      break;
    case BARS: {
      const auto* b = reinterpret_cast<const report_bars*>(report);
      phase_bar.SendMessage(PBM_SETPOS, WPARAM(b->phase));
      overall_bar.SendMessage(PBM_SETPOS, WPARAM(b->overall));
      break;
    }
    // The worker stays blocked in its send until the user closes this box, so `busy` remains set
    // that long.
    case REFUSED: MessageBoxA(m_hWnd, text->text.c_str(), "媒体文件分析", MB_OK | MB_ICONWARNING); break;
    case HIDE: ShowWindow(SW_HIDE); break;
    default: break;
  }
  return 0;
}
