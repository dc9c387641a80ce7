/*
 * Carries a render from start to the closing report around the pictures and sound its caller
 * supplies. The order is start, then write_picture and write_sound for each piece, then finish,
 * which adds the end card, closes or abandons the output, frees the buffers and reports. The first
 * failure text stored by fail blocks later writes and steers finish to the failed ending. Sound
 * passes through the global g_pcm_block, and g_playing with the job's busy flag tells whether the
 * render still runs.
 */
#include "engine/render_session.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/output_description.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/playback_source.h"
#include "engine/progress_window.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/window_globals.h"

#include "platform/commctrl.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <thread>

extern char** environ;

namespace {

// Text beyond 1199 bytes is cut off, not overrun. The arguments must match the pattern's
// conversions, as nothing here checks them.
std::string format_text(const char* pattern, ...) {
  char text[1200];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// The progress window's controls, written from the render thread by
// messages to the user-interface thread.
void window_text(HWND hwnd, const std::string& text) {
  if (hwnd == nullptr) return;
  SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The handles are fetched on each call, and without a window nothing is done, so a render can run
// with no progress window.
void progress_show(bool show) {
  const progress_window_parts d = progress_window_handles();
  if (d.window == nullptr) return;
  ::ShowWindow(d.cancel, show ? SW_SHOW : SW_HIDE);
  ::EnableWindow(d.cancel, show ? TRUE : FALSE);
  ::ShowWindow(d.window, show ? SW_SHOW : SW_HIDE);
}

// At least 1, so that an empty job still gives the bar a range.
void bar_range(HWND bar, int range) {
  if (bar) SendMessageA(bar, PBM_SETRANGE32, 0, std::max(range, 1));
}

void bar_position(HWND bar, int position) {
  if (bar) SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(std::max(position, 0)), 0);
}

void timeline_home() {
  if (g_timeline_hwnd) SendMessageA(g_timeline_hwnd, WM_EDITCMD, TIMELINE_CMD_HOME, 0);
}

}  // namespace

// ---- the end card's captions and the whole-frame sound clock ---------------------------------

void endcard_draw(Crgbimage& out, const endcard_picture* pictures, int count) {
  // Clearing comes first, so with no pictures (count 0) the card is plain black.
  std::fill(out.data.begin(), out.data.end(), BYTE{0});
  for (int k = 0; k < count && k < 3 && pictures; ++k) {
    const endcard_picture& p = pictures[k];
    // present() vouches for row_bytes x height bytes; this adds that a row holds all its pixels,
    // so the copy below stays inside the source.
    if (!p.present() || p.row_bytes < 3 * p.width) continue;
    // With an output 240 high the lines are 80, 120 and 160; a first caption 40 high then covers
    // rows 40 to 79.
    const int line = k == 0 ? out.height / 3 : k == 1 ? out.height / 2 : 2 * out.height / 3;
    const int x = (out.width - p.width) / 2, y = line - p.height;
    if (x < 0 || y < 0 || y + p.height + 1 >= out.height) continue;
    for (int r = 0; r < p.height; ++r) {
      // Source rows are stored bottom first, so they are read backwards: for 40 rows, r = 0 takes
      // source row 39, the top one.
      const unsigned char* from = p.pixels.data() + std::size_t(p.height - 1 - r) * p.row_bytes;
      std::memcpy(out.row(y + r) + 3 * x, from, 3 * std::size_t(p.width));
    }
  }
}

// Counts from the running total, not per picture, so rounding never builds up: 22050 Hz at 12
// pictures a second gives 1837 frames, then 1838, which in stereo is 7348 and 7352 bytes.
int frame_sound_clock::bytes_next() {
  if (rate_ <= 0 || channels_ <= 0 || fps_ <= 0) return 0;
  ++pictures_;
  const auto until = static_cast<long long>(static_cast<double>(pictures_) * rate_ / fps_);
  const long long frames = until - frames_;
  frames_ = until;
  // The cap keeps two channels of 16-bit sound within PCM_BLOCK_BYTES. frames_ has already moved
  // on, so frames cut here are not made up by the next call.
  return static_cast<int>(std::clamp<long long>(frames, 0, PCM_BLOCK_BYTES / 4) * channels_ * 2);
}

// ---- the session ----------------------------------------------------------------------------------

bool render_session::g_playing_flag() { return g_playing != 0; }

render_session::~render_session() { release(); }

// Runs from finish and again from the destructor, so each step has to bear being repeated.
// picture() must not be used afterwards.
void render_session::release() {
  picture_.reset();
  audio_sink_set_source(0, 0);
  pcm_block_free();
}

void render_session::set_status(const std::string& text) { window_text(job_.status_label, text); }

bool render_session::start(int overall_range) {
  Coutputwriter& out = *job_.output;
  // For failures before the flags are taken; later ones go through fail and leave the closing to
  // finish.
  auto give_up = [&](const std::string& text) {
    out.abandon_output();
    set_status(text);
    return false;
  };
  // The decoders are bound again for each unit; this tells early when they cannot be.
  const bool decoders = codec_load_sh263dec() >= 0 && codec_load_zarvvpdecode() >= 0;
  // Both are freed whatever the loads returned, even the second when the first failed and it was
  // never tried.
  codec_free_sh263dec();
  codec_free_zarvvpdecode();
  if (!decoders) return give_up(TEXT_RENDER_LIBRARY_FAILED);
  if (out.type() == nullptr) return give_up(format_text(TEXT_RENDER_WRITE_FAILED, job_.out_name.c_str()));

  // The flags are taken before the steps that can fail below, and flags_set_ records it so that
  // finish gives them back. running() needs both g_playing and busy.
  job_.busy->store(1);
  g_playing = 1;
  job_.paused->store(0);
  flags_set_ = true;
  started_ = true;
  g_audio_to_waveout = 0;
  const output_type& type = *out.type();
  const bool sound = output_has_sound() && type.sound_text != nullptr;
  if (sound && audio_encoder_open() < 0) {
    fail(TEXT_RENDER_ENCODER_FAILED);
    return false;
  }
  // Set only once the encoder is open; write_sound and end_card go by this flag, not by the output
  // type.
  g_audio_to_encoder = sound ? 1 : 0;
  if (!pcm_block_allocate(PCM_BLOCK_BYTES)) {
    fail(TEXT_RENDER_NO_MEMORY);
    return false;
  }
  try {
    picture_ = std::make_unique<Crgbimage>(std::max(out.enc_width, 1), std::max(out.enc_height, 1), 0);
  } catch (const std::bad_alloc&) {
    fail(TEXT_RENDER_NO_MEMORY);
    return false;
  }

  const std::string video = output_mode_text();
  const std::string caption = type.sound_text == nullptr
                                  ? format_text("%s 宽%d高%d 无音频", video.c_str(), out.enc_width, out.enc_height)
                                  : format_text("%s 宽%d高%d %s[%d %d]", video.c_str(), out.enc_width, out.enc_height,
                                                type.sound_text, g_out_rate, g_out_channels);
  if (const progress_window_parts d = progress_window_handles(); d.window != nullptr) {
    window_text(d.window, caption);
    bar_range(d.overall, overall_range);
    bar_position(d.overall, 0);
    window_text(d.status, format_text("输出文件%s", job_.out_name.c_str()));
  }
  progress_show(true);
  return true;
}

// An empty text is replaced because failed() only tests whether failure_ holds something; storing
// it as it is would lose the failure.
void render_session::fail(const std::string& text) {
  if (failure_.empty()) failure_ = text.empty() ? std::string(TEXT_RENDER_NO_MEMORY) : text;
}

bool render_session::write_picture(int time, double source_rate) {
  if (failed()) return false;
  Coutputwriter& out = *job_.output;
  // Either sign counts as failure: a negative result or the global write error flag.
  if (out.write_video_frame(*picture_, time, 0, out.out_file, source_rate) < 0 || g_output_write_error) {
    fail(format_text(TEXT_RENDER_WRITE_FAILED, job_.out_name.c_str()));
    return false;
  }
  return true;
}

void render_session::write_sound() {
  // Sound that cannot be sent is dropped by zeroing the length, so it does not wait for a later
  // write.
  if (failed() || g_pcm_block_len <= 0 || !g_audio_to_encoder) {
    g_pcm_block_len = 0;
    return;
  }
  audio_sink_write(sound_stream(), 1.0);
  // Nothing is returned, so callers learn of a failed write through failed().
  if (g_output_write_error) fail(format_text(TEXT_RENDER_WRITE_FAILED, job_.out_name.c_str()));
}

void render_session::progress(int overall, int detail, const std::string& line) {
  if (const progress_window_parts d = progress_window_handles(); d.window != nullptr) {
    bar_position(d.overall, overall);
    bar_position(d.detail, detail);
    if (!line.empty()) window_text(d.status, line);
  }
}

// Sets the range and returns the bar to 0, ready for the next unit.
void render_session::detail_range(int range) {
  if (const progress_window_parts d = progress_window_handles(); d.window != nullptr) {
    bar_range(d.detail, range);
    bar_position(d.detail, 0);
  }
}

int render_session::picture_time(int t, int duration) { return job_.output->picture_time(t, duration); }

void render_session::end_card(int time_base) {
  Coutputwriter& out = *job_.output;
  // The fallback of 15 also keeps the divisions by fps below from dividing by zero.
  const double fps = out.out_frame_rate > 0 ? out.out_frame_rate : 15.0;
  endcard_draw(*picture_, job_.endcard, job_.endcard ? 3 : 0);
  if (out.type()->mpeg) {
    out.fps_step = out.fps_repeat = 0;
    // Adding 0.1 before truncating lifts rates just under a whole number: 29.97 gives 30, 25 stays
    // 25.
    out.fps_group = static_cast<int>(fps + 0.1);
    out.frames_in = out.fps_count = 0;
  }
  // The card's silence is already in the output format.
  if (g_audio_to_encoder) audio_sink_drain(sound_stream());
  // Must follow the drain, so that sound still held from the last unit is passed on before the
  // source format changes.
  audio_sink_set_source(g_out_rate, g_out_channels);
  frame_sound_clock clock(g_out_rate, g_out_channels, fps);
  // Two seconds, truncated to whole pictures: 59 at 29.97.
  const int n = static_cast<int>(2 * fps);
  for (int k = 0; k < n && !failed(); ++k) {
    // Worked out from k each time, so rounding does not add up: at 15 pictures a second and a time
    // base of 10000, k = 3 gives 10200.
    const int t = static_cast<int>(1000.0 * k / fps + time_base);
    if (!write_picture(picture_time(t, static_cast<int>(1000 / fps)), 0.0)) break;
    if (g_audio_to_encoder) {
      const int bytes = clock.bytes_next();
      std::memset(g_pcm_block, 0, static_cast<std::size_t>(bytes));
      g_pcm_block_len = bytes;
      write_sound();
    }
    if (k % 10 == 0) progress(-1, -1, format_text("转换文件[%d/%d] [%s]", k, n, job_.out_name.c_str()));
  }
}

render_end render_session::finish(int time_base, const char* done_question, const char* done_plain,
                                  const char* mpeg_question, const char* mpeg_plain, const char* mpeg_status) {
  Coutputwriter& out = *job_.output;
  const bool mpeg = out.type() && out.type()->mpeg;
  // Read before g_playing is cleared below; read later, every render would count as stopped.
  const bool stopped = g_playing == 0;
  // A stopped render gets its card too, as end_card ends early only on a failure.
  if (started_ && !failed() && picture_) end_card(time_base);
  progress_show(false);

  int result = -1;
  if (failed() || !started_) {
    out.abandon_output();
  } else {
    result = out.finish_output(job_.out_name.c_str());
  }
  const std::string work = out.work_name;
  g_audio_to_encoder = 0;
  release();
  // The flags are given back before the message boxes, so a box left open does not keep the job
  // marked as busy.
  if (flags_set_) {
    g_playing = 0;
    job_.busy->store(0);
  }

  // Tested ahead of the general failure because the finished data remains under the work name,
  // which the message has to give.
  if (started_ && !failed() && result == OUTPUT_WORK_KEPT) {
    const std::string text = format_text(TEXT_RENDER_META_FAILED, work.c_str());
    set_status(text);
    MessageBoxA(nullptr, text.c_str(), EDITOR_CAPTION, MB_OK | MB_ICONWARNING);
    return render_end::failed;
  }
  if (started_ && !failed() && result < 0)
    fail(mpeg ? std::string(TEXT_MPEG_FAILED) : format_text(TEXT_RENDER_WRITE_FAILED, job_.out_name.c_str()));
  if (failed()) {
    set_status(failure_);
    MessageBoxA(nullptr, failure_.c_str(), EDITOR_CAPTION, MB_OK | MB_ICONWARNING);
    return render_end::failed;
  }
  const char* name = job_.out_name.c_str();
  // A stopped render returns here, without the player offer.
  if (stopped) {
    set_status(format_text(TEXT_RENDER_STOPPED, name));
    return render_end::stopped;
  }
  set_status(format_text(TEXT_RENDER_END, name));
  // The MPEG status is set only after the offer returns, replacing the end text shown meanwhile.
  if (mpeg) {
    player_offer(job_.player_folder, mpeg_question, mpeg_plain, job_.out_name);
    set_status(format_text(mpeg_status, name));
  } else {
    timeline_home();
    player_offer(job_.player_folder, done_question, done_plain, job_.out_name);
  }
  return render_end::complete;
}

// ---- the player offer ---------------------------------------------------------------------------

std::string player_path(const std::string& folder) {
  // Both "/opt/app" and "/opt/app/" give "/opt/app/zarvviewer". If the program's own path holds no
  // slash, the current folder "." is used.
  std::string dir = folder;
  if (dir.empty()) {
    char path[1024] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    dir = path;
    const std::size_t cut = dir.find_last_of('/');
    dir = cut == std::string::npos ? std::string(".") : dir.substr(0, cut);
  }
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/zarvviewer";
}

// Both texts are formatted with out_name as the only argument, so a pattern with two %s must have
// its first filled in by the caller.
bool player_offer(const std::string& folder, const char* question, const char* plain, const std::string& out_name) {
  const std::string player = player_path(folder);
  // A player that is missing and one that may not be executed are treated alike.
  if (::access(player.c_str(), X_OK) != 0) {
    MessageBoxA(nullptr, format_text(plain, out_name.c_str()).c_str(), EDITOR_CAPTION, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (MessageBoxA(nullptr, format_text(question, out_name.c_str()).c_str(), EDITOR_CAPTION,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  // The player by its full path, the file as its one argument: no shell
  // ever reads the file's name.
  std::string program = player, file = out_name;
  // argv needs writable char pointers and a closing null, hence the local string copies.
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t child = 0;
  // posix_spawn returns an error number instead of -1, so anything but 0 is a failure; it is
  // reported only by the false result.
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The player outlives the render; its end is collected so that it leaves no zombie.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return true;
}
