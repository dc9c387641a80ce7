// What the project render and the conversion share around their pictures:
// the start (bindings, flags, sound encoder, PCM block, progress window,
// output picture), the writing of one picture and of one piece of sound,
// the two-second end card, the end steps and the report with the offer to
// open the file in the player.
//
// A render ends either complete, stopped by the user (what was rendered is
// closed normally and kept) or failed: then the output and every writer
// state are closed and reset, no file pretending to be complete is left,
// and the user is told why.
#pragma once

#include "engine/output_writer.h"
#include "picture/rgbimage.h"

#include "platform/kernel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A caption picture of the end card: 24-bit pixels, rows bottom first,
// `row_bytes` each (at least 3 x width). Empty: not drawn.
struct endcard_picture {
  int width = 0, height = 0, row_bytes = 0;
  std::vector<unsigned char> pixels;
  bool present() const { return width > 0 && height > 0 && pixels.size() >= std::size_t(row_bytes) * height; }
};

// Draws the end card's captions into `out` (cleared to black first): picture
// k centred across, its bottom on the line at 1/3, 1/2 and 2/3 of the
// height; a picture that does not fit is left out.
void endcard_draw(Crgbimage& out, const endcard_picture* pictures, int count);

// Whole sample frames of sound for pictures at a fixed rate: picture k ends
// at (k + 1) / fps seconds, so the frames of all pictures add up exactly.
class frame_sound_clock {
public:
  frame_sound_clock(int rate, int channels, double fps) : rate_(rate), channels_(channels), fps_(fps) {}
  int bytes_next();

private:
  int rate_, channels_;
  double fps_;
  long long pictures_ = 0, frames_ = 0;
};

// What a render job reads and reports to; the dispatcher fills it from the
// main dialog before the thread starts.
struct render_job {
  std::atomic<std::uint8_t>* busy = nullptr;
  std::atomic<std::uint8_t>* paused = nullptr;
  HWND status_label = nullptr;
  Coutputwriter* output = nullptr;           // opened by the job start-up
  std::string out_name;                      // the final output file
  std::string player_folder;                 // where the player is looked for; empty: the program's folder
  const endcard_picture* endcard = nullptr;  // three captions, or none
};

// How a render ended.
enum class render_end : std::uint8_t { complete, stopped, failed };

class render_session {
public:
  explicit render_session(render_job& job) : job_(job) {}
  ~render_session();
  render_session(const render_session&) = delete;
  render_session& operator=(const render_session&) = delete;

  // Binds the decoders and encoders, sets the flags, starts the sound
  // encoder, shows the progress window. False when the job cannot start:
  // before the flags are taken the output is given up and the reason shown
  // here; after it (failed() is then true) finish ends the job.
  bool start(int overall_range);
  bool running() const { return g_playing_flag() && job_.busy->load() != 0; }
  bool paused() const { return job_.paused->load() != 0; }

  // The output picture that each source picture is fitted into.
  Crgbimage& picture() { return *picture_; }
  // Encodes the output picture; false (and the render failed) when the write failed.
  bool write_picture(int time, double source_rate);
  // Sends what waits in g_pcm_block to the sound encoder.
  void write_sound();
  // The stream the sound goes to, as the audio sink takes it.
  std::FILE* sound_stream() const { return job_.output->sound_stream(); }

  // Ends the render as failed with `text` (shown once, the first reason wins).
  void fail(const std::string& text);
  bool failed() const { return !failure_.empty(); }

  // Progress: the two bars and the status line of the progress window.
  void progress(int overall, int detail, const std::string& line);
  void detail_range(int range);

  // The end card (time base: the output time in ms where it starts), the
  // end steps, the report and the player offer. `done_question` and
  // `done_plain`: the texts (with %s for the output) with and without the
  // player; for the MPEG types the "MPG" texts.
  render_end finish(int time_base, const char* done_question, const char* done_plain, const char* mpeg_question,
                    const char* mpeg_plain, const char* mpeg_status);

  // The output time of a unit picture as the output type's row wants it;
  // t is the output time (ms), duration the picture's duration (ms).
  int picture_time(int t, int duration);

  render_job& job() { return job_; }

private:
  static bool g_playing_flag();
  void end_card(int time_base);
  void set_status(const std::string& text);
  void release();

  render_job& job_;
  std::unique_ptr<Crgbimage> picture_;
  bool started_ = false;
  bool flags_set_ = false;
  std::string failure_;
};

// The offer to open a finished output in the player: when the player is in
// `folder`, a Yes/No box with `question`; Yes starts it with the file as its
// one argument (no shell). Without the player an OK box with `plain`.
// True when the player was started.
bool player_offer(const std::string& folder, const char* question, const char* plain, const std::string& out_name);
// The player's program in a folder ("" for the program's own folder).
std::string player_path(const std::string& folder);

// The texts of the render threads.
constexpr const char* TEXT_RENDER_LIBRARY_FAILED = "装载解码动态库失败";
constexpr const char* TEXT_RENDER_EMPTY = "工程没有编辑单元，无法输出";
constexpr const char* TEXT_RENDER_NO_MEMORY = "内存不足，输出失败";
constexpr const char* TEXT_RENDER_WRITE_FAILED = "写入输出文件%s失败，输出失败";
constexpr const char* TEXT_RENDER_SOURCE_FAILED = "无法打开编辑单元%d的源文件%s，输出失败";
constexpr const char* TEXT_RENDER_DECODER_FAILED = "无法装载编辑单元%d的解码器，输出失败";
constexpr const char* TEXT_RENDER_ENCODER_FAILED = "无法启动音频编码器，输出失败";
constexpr const char* TEXT_RENDER_META_FAILED = "FLV元数据写入失败，输出文件保存在%s";
constexpr const char* TEXT_RENDER_STOPPED = "输出已停止 文件保存在%s";
constexpr const char* TEXT_RENDER_END = "输出结束 文件保存在%s";
constexpr const char* TEXT_MPEG_FAILED = "MPG转换失败，MPG合成失败";
