// The codes that start the main dialog's worker jobs: the preview of one
// effect, of the whole project and of an input file, the render of the
// project and the conversion of a range of one file. Each checks that no
// job runs, leaves what the thread needs in the dialog's members, opens the
// output where there is one, and starts the thread.
#include "shared/command_codes.h"
#include "app/engine_jobs.h"
#include "app/file_manager_dlg.h"
#include "app/job_threads.h"
#include "app/main_dialog.h"
#include "app/output_naming.h"
#include "outputui/convert_dlg.h"
#include "engine/output_description.h"
#include "engine/output_globals.h"
#include "engine/output_params.h"
#include "engine/output_types.h"
#include "engine/render_session.h"
#include "project/feature_pending.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

job_thread_procs g_job_threads = engine_job_threads();

namespace {
// The source windows' play buttons find their threads from the start on.
[[maybe_unused]] const bool source_playback_wired = (g_source_playback = engine_source_playback(), true);
}  // namespace

namespace {

// What an output type needs before a new output of it may open: the file
// its writer writes through is not held by the output before.
bool output_free(const Coutputwriter& output, const output_type* type) {
  switch (type ? type->file : FILE_SHARED) {
    case FILE_CONTAINER: return !output.holds_file();
    case FILE_MUXER: return true;
    default: return output.out_file == nullptr;
  }
}

// The MPEG job's two temporary streams, in the output folder (the
// system's temporary folder when that cannot take them).
bool open_mpeg_streams(Coutputwriter& output) {
  auto make = [](const char* prefix) {
    std::string path = platform_make_temp_file(g_output_folder, prefix);
    return path.empty() ? platform_make_temp_file(nullptr, prefix) : path;
  };
  output.tmp_video_name = make("tmp_v");
  output.tmp_audio_name = make("tmp_a");
  output.out_file = output.tmp_video_name.empty() ? nullptr : std::fopen(output.tmp_video_name.c_str(), "wb");
  output.tmp_audio_file = output.tmp_audio_name.empty() ? nullptr : std::fopen(output.tmp_audio_name.c_str(), "wb");
  if (output.out_file != nullptr && output.tmp_audio_file != nullptr) return true;
  if (output.out_file != nullptr) std::fclose(output.out_file);
  if (output.tmp_audio_file != nullptr) std::fclose(output.tmp_audio_file);
  output.out_file = output.tmp_audio_file = nullptr;
  for (const std::string* name : {&output.tmp_video_name, &output.tmp_audio_name})
    if (!name->empty()) DeleteFileA(name->c_str());
  return false;
}

// Whether the final file of an MPEG job can be made, asked before the
// encoding rather than at the multiplex after it; the file is not left.
// Empty when it can, else why not.
std::string mpeg_output_refusal(const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return std::strerror(errno);
  std::fclose(f);
  std::remove(path);
  return "";
}

}  // namespace

bool Cmaindialog::start_job(LPTHREAD_START_ROUTINE thread, const char* thread_name) {
  if (thread == nullptr) {
    feature_pending(thread_name);
    return false;
  }
  return job.start(thread, this);
}

void Cmaindialog::on_play_effect(LPARAM which) {
  if (g_playing == 1 || cur_unit < 0 || cur_unit >= g_unit_count) return;
  const unit_rec& unit = g_unit_table[cur_unit];
  if (which == EFFECTPLAY_AUDIO) {
    if (cur_aeffect < 0 || cur_aeffect >= unit.aeffect_count) return;
    std::free(audio_work_buf);
    audio_work_buf = nullptr;
    start_job(g_job_threads.preview_aeffect_thread, "preview_aeffect_thread（单元音频效果预览）");
  } else if (which == EFFECTPLAY_VIDEO) {
    if (cur_veffect < 0 || cur_veffect >= unit.veffect_count) return;
    std::free(video_work_buf);
    video_work_buf = nullptr;
    start_job(g_job_threads.preview_veffect_thread, "preview_veffect_thread（单元视频效果预览）");
  }
}

void Cmaindialog::on_preview_output() {
  if (g_playing == 1 || busy == 1) return;
  start_job(g_job_threads.preview_output_thread, "preview_output_thread（整个工程预览）");
}

void Cmaindialog::on_render() {
  if (g_playing == 1 || busy == 1) return;
  if (g_unit_count <= 0) {
    status_label.set_text(TEXT_RENDER_EMPTY);
    return;
  }
  output.out_frame_rate = g_unit_table[0].frame_rate > 0.0 ? g_unit_table[0].frame_rate : 15.0;
  open_output_and_start(-1, g_job_threads.render_project_thread, "render_project_thread（工程输出）");
}

bool Cmaindialog::open_output_and_start(int source, LPTHREAD_START_ROUTINE thread, const char* thread_name) {
  const int mode = g_output_mode;
  const output_type* type = output_type_of(mode);
  if (!output_free(output, type)) return false;
  // A missing worker is told before anything is created for it.
  if (thread == nullptr) {
    feature_pending(thread_name);
    return false;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::optional<output_names> names = output_names_for(mode, g_output_folder, now);
  if (!names) return false;
  std::snprintf(out_name, sizeof out_name, "%s", names->out_name.c_str());
  output.work_name = names->work_name;
  char text[900];
  std::snprintf(text, sizeof text, "创建文件%s失败", out_name);
  if (type && type->mpeg) {
    if (const std::string reason = mpeg_output_refusal(out_name); !reason.empty()) {
      const std::string message = std::string(text) + ": " + reason;
      status_label.set_text(message.c_str());
      MessageBoxA(nullptr, message.c_str(), EDITOR_CAPTION, MB_OK);
      return false;
    }
    if (!open_mpeg_streams(output)) return false;
  }
  if (output.open_output(output.work_name.c_str(), source) < 0) {
    status_label.set_text(text);
    return false;
  }
  if (job.start(thread, this)) return true;
  output.abandon_output();
  return false;
}

int Cmaindialog::checked_file() const {
  if (file_manager == nullptr || !::IsWindow(file_manager->file_list.m_hWnd)) return -1;
  const Cskinlist& list = file_manager->file_list;
  for (int row = list.GetItemCount() - 1; row >= 0; --row)
    if (list.GetCheck(row)) return infile_find(list.GetItemText(row, 1).c_str());
  return -1;
}

namespace {

// A file the video jobs can take; otherwise the message, captioned.
bool video_file(int file, const char* caption) {
  const infile_rec& f = g_infile_table[file];
  if (f.media_kind >= 10 && f.width >= 10 && f.height >= 10) return true;
  char text[700];
  std::snprintf(text, sizeof text, "该文件%s不是视频文件或检测视频属性不正确，无法使用", f.path);
  MessageBoxA(g_main_hwnd, text, caption, MB_OK | MB_ICONWARNING);
  return false;
}

}  // namespace

void Cmaindialog::on_file_convert() {
  if (g_playing == 1) return;
  const int file = checked_file();
  if (file < 0 || !video_file(file, "多媒体转换")) return;
  close_unit_editors();
  const infile_rec& f = g_infile_table[file];
  Cconvertdialog dialog;
  dialog.output_type = -1;
  dialog.accepted = 0;
  std::snprintf(dialog.source_path, sizeof dialog.source_path, "%s", f.path);
  dialog.file_index = file;
  std::snprintf(dialog.summary, sizeof dialog.summary, "%s", output_desc.c_str());
  dialog.DoModal();
  output_desc = dialog.summary;
  output_settings_button.SetWindowText(output_desc.c_str());
  if (dialog.accepted != 1 || dialog.output_type < 0) return;
  conv_file = dialog.file_index;
  conv_key_pos = dialog.key_pos;
  conv_end_pos = dialog.end_pos;
  conv_start_pos = dialog.start_pos;
  conv_start_ms = dialog.start_ms;
  const auto take = [](config_block& to, const std::uint8_t* bytes, int len) {
    to.len = std::clamp(len, 0, static_cast<int>(sizeof to.bytes));
    if (to.len > 0) std::memcpy(to.bytes, bytes, static_cast<std::size_t>(to.len));
  };
  take(conv_avc_config, dialog.avc_config, dialog.avc_config_len);
  take(conv_aac_config, dialog.aac_config, dialog.aac_config_len);
  g_output_mode = OUTMODE(mode_of_type_row(dialog.output_type));
  // The size and the sound of the conversion follow from the type chosen.
  output_desc = output_describe();
  output_settings_button.SetWindowText(output_desc.c_str());
  output_settings_button.Invalidate();
  if (g_playing == 1 || busy == 1) return;
  output.out_frame_rate = f.frame_rate > 0.0 ? f.frame_rate : 15.0;
  open_output_and_start(conv_file, g_job_threads.render_convert_thread, "render_convert_thread（多媒体转换）");
}

void Cmaindialog::on_file_play() {
  const int file = checked_file();
  if (file < 0 || !video_file(file, "编辑文件添加")) return;
  play_file = file;
  if (g_playing != 1) start_job(g_job_threads.preview_infile_thread, "preview_infile_thread（文件播放）");
}

void Cmaindialog::on_file_pause() {
  if (g_playing == 1) paused = paused == 0 ? 1 : 0;
}

void Cmaindialog::on_file_stop() { job.request_stop(); }
