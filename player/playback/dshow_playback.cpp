/*
 * Plays a media file through platform filter graphs, one for pictures and one for sound, and reads
 * a file's figures from the same kind of graph without running it. build puts a graph in graph_,
 * open hooks a callback to it, and run starts the samples. From then on the callbacks carry
 * pictures to the window and sound to the PCM queue, while dshow_play_thread watches pause,
 * position and end. Both sides share g_play_running: once it is no longer 1, the loop ends and the
 * callbacks drop what still arrives.
 */
#include "playback/dshow_playback.h"

#include "playback/engine_frame.h"
#include "playback/pcm_queue.h"
#include "shared/playback_state.h"
#include "video/video_output.h"

#include "yuv/yuv_convert.h"

#include "platform/media_graph.h"

#include <algorithm>
#include <cstring>

namespace {

// Graph times count 100-ns units, so a position of 25000000 divided by this is 2.5 seconds.
constexpr double UNITS = 1e7;

// Any failure other than the two named ones becomes DSHOW_NO_GRAPH, so callers need only test for
// a nonzero result.
int graph_result(int built) {
  if (built == MEDIA_GRAPH_NO_SOURCE) return DSHOW_NO_SOURCE;
  if (built == MEDIA_GRAPH_NO_CONNECT) return DSHOW_NO_CONNECT;
  return built == 0 ? 0 : DSHOW_NO_GRAPH;
}

}  // namespace

int register_filter(const char*) { return 1; }

// ---- both graphs ------------------------------------------------------------------------------------

Cdshowgraph::~Cdshowgraph() { release(); }

// Without a graph running_ stays false, and follow_pause then leaves this object alone.
void Cdshowgraph::run() {
  media_graph_run(graph_);
  running_ = graph_ != nullptr;
  paused_ = false;
}

void Cdshowgraph::toggle_pause() {
  if (graph_ == nullptr) return;
  if (paused_)
    media_graph_run(graph_);
  else
    media_graph_pause(graph_);
  // Flipped only after the null check above, so the flag never claims a pause for a graph that
  // does not exist.
  paused_ = !paused_;
}

void Cdshowgraph::stop() {
  media_graph_stop(graph_);
  running_ = false;
  paused_ = false;
}

void Cdshowgraph::release() {
  media_graph_release(graph_);
  // A derived destructor calls release and the base destructor calls it again; without this reset
  // the same graph would be released twice.
  graph_ = nullptr;
  running_ = false;
}

LONGLONG Cdshowgraph::position() const { return media_graph_position(graph_); }
bool Cdshowgraph::complete() const { return media_graph_complete(graph_); }

// ---- the sound graph --------------------------------------------------------------------------------

int Cdshowaudio::build(const char* path, WAVEFORMATEX* format) {
  // An earlier graph has to go before graph_ is overwritten, or nothing would hold it any more.
  release();
  const int built = graph_result(media_graph_build(path, MEDIA_GRAPH_SOUND, MEDIA_SUBTYPE_PCM, &graph_));
  if (built != 0) return built;
  media_graph_format connected;
  media_graph_connected_format(graph_, &connected);
  // PCM was asked for, but the connected format decides, because the queue and the effects take
  // raw samples. A refusal leaves no graph behind.
  if (connected.sound.wFormatTag != WAVE_FORMAT_PCM) {
    release();
    return DSHOW_BAD_FORMAT;
  }
  *format = connected.sound;
  duration = connected.duration;
  return 0;
}

// Builds a graph, copies its figures and releases it again. While this object plays, it returns 0
// with the outputs untouched, since build would release the graph in use. Each output pointer may
// be null.
int Cdshowaudio::probe(const char* path, WAVEFORMATEX* out, int* seconds, int* duration_units) {
  if (running_) return 0;
  WAVEFORMATEX format{};
  const int built = build(path, &format);
  if (built != 0) return built;
  format.wFormatTag = WAVE_FORMAT_PCM;
  if (out != nullptr) *out = format;
  if (seconds != nullptr) *seconds = int(duration / LONGLONG(UNITS));
  // Only the low 32 bits fit: 500 seconds are 5000000000 units and give 705032704 here, so long
  // files need the seconds figure.
  if (duration_units != nullptr) *duration_units = int(std::uint32_t(duration));
  release();
  return 0;
}

int Cdshowaudio::open(const char* path) {
  WAVEFORMATEX format{};
  const int built = build(path, &format);
  if (built != 0) return built;
  // Set before run, so the first buffer already finds its callback. The graph keeps a plain
  // pointer to this object, which must therefore outlive it.
  media_graph_set_callback(graph_, &buffer_callback, this);
  if (format.nSamplesPerSec > 0 && format.nChannels > 0) pcm_queue_open(format);
  return 0;
}

// Works on the graph's buffer in place, effects included. After a stop it returns before the
// blocking write, so a full queue does not hold the graph up.
long Cdshowaudio::buffer_callback(void* self, double, BYTE* buffer, long length) {
  auto* audio = static_cast<Cdshowaudio*>(self);
  if (g_play_running != 1) return 0;
  // The queue's write blocks while it is full: that paces the graph.
  play_pcm(buffer, int(length));
  return 0;
}

// The graph goes first, so that no callback writes to the queue while it closes.
void Cdshowaudio::close() {
  stop();
  release();
  pcm_queue_close();
}

// ---- the picture graph ---------------------------------------------------------------------------------

// YUY2 first; a stream that cannot give it is asked for RGB24 once more.
int Cdshowvideo::build(const char* path) {
  release();
  rgb_mode = false;
  int built = media_graph_build(path, MEDIA_GRAPH_PICTURE, MEDIA_SUBTYPE_YUY2, &graph_);
  // Only a failed connection is worth a second try with another picture type; other failures are
  // returned as they are.
  if (built == MEDIA_GRAPH_NO_CONNECT) {
    built = media_graph_build(path, MEDIA_GRAPH_PICTURE, MEDIA_SUBTYPE_RGB24, &graph_);
    rgb_mode = built == 0;
  }
  if (built != 0) return graph_result(built);
  media_graph_format connected;
  media_graph_connected_format(graph_, &connected);
  // The sides later size the conversion buffer and the window, so zero and negative values are
  // refused here.
  if (connected.picture.biWidth <= 0 || connected.picture.biHeight <= 0) {
    release();
    return DSHOW_BAD_FORMAT;
  }
  width = connected.picture.biWidth;
  height = connected.picture.biHeight;
  frame_period = connected.frame_period / UNITS;
  // A period of 400000 units is 0.04 seconds, hence 25 frames per second; an unknown period gives
  // 0 instead of a division by zero.
  fps = frame_period > 0 ? 1.0 / frame_period : 0;
  duration = connected.duration;
  frame_count = connected.frames;
  // A count beyond what 32 bits hold is taken as thousandths.
  if (frame_count >= (LONGLONG(1) << 31)) frame_count /= 1000;
  return 0;
}

int Cdshowvideo::probe(const char* path, BITMAPINFOHEADER* out, int* seconds, int* duration_units, int* bit_rate,
                       float* rate) {
  const int built = build(path);
  if (built != 0) return built;
  media_graph_format connected;
  media_graph_connected_format(graph_, &connected);
  if (out != nullptr) *out = connected.picture;
  if (bit_rate != nullptr) *bit_rate = int(connected.bit_rate);
  // Whole-number division: a period of 333667 units (29.97 frames per second) gives 29.
  if (rate != nullptr) *rate = connected.frame_period > 0 ? float(LONGLONG(UNITS) / connected.frame_period) : 0.0f;
  // Period times frame count is preferred when both are known: 400000 * 1500 / 10^7 = 60 seconds.
  // Otherwise the graph's duration serves.
  if (seconds != nullptr)
    *seconds = connected.frame_period > 0 && frame_count > 0 ? int(double(connected.frame_period) * frame_count / UNITS)
                                                             : int(duration / LONGLONG(UNITS));
  if (duration_units != nullptr) *duration_units = int(std::uint32_t(duration));
  release();
  return 0;
}

int Cdshowvideo::open(const char* path) {
  const int built = build(path);
  if (built != 0) return built;
  media_graph_set_callback(graph_, &buffer_callback, this);
  // YUY2 takes 2 bytes per pixel, so 320 x 240 needs 153600 bytes. The callback converts into this
  // buffer without checking its size, so it must be ready before run.
  if (rgb_mode) yuy2_.assign(std::size_t(width) * std::size_t(height) * 2, 0);
  return 0;
}

int Cdshowvideo::open_window(int x, int y, int w, int h, const char* path) {
  pvw_yuv_tables_init();
  return video_window_open(x, y, w, h, path);
}

long Cdshowvideo::buffer_callback(void* self, double time, BYTE* buffer, long length) {
  auto* video = static_cast<Cdshowvideo*>(self);
  if (g_play_running != 1) return 0;
  g_play_pos = int(time);
  if (g_video_hwnd.load() != nullptr) {
    // A frame grab takes the sample as the graph delivered it.
    unsigned char* grab = g_grab_buf.load();
    // A grab is served only when its buffer holds the whole sample; otherwise the request stays
    // pending. It is cleared after the copy, so a reader that sees 0 finds the full picture.
    if (g_grab_request.load() > 0 && grab != nullptr && g_grab_cap.load() >= length) {
      std::memcpy(grab, buffer, std::size_t(length));
      g_grab_request = 0;
    }
    const unsigned char* frame = buffer;
    if (video->rgb_mode) {
      pvw_bgr_to_yuy2(video->width, video->height, buffer, video->yuy2_.data(), 0);
      frame = video->yuy2_.data();
    }
    if (video_present_frame(frame) != 0) return -13;
  }
  return 0;
}

// ---- the playback thread ------------------------------------------------------------------------------

namespace {

// Pauses or runs each graph as the pause flag asks.
void follow_pause(Cdshowgraph& graph, bool used, bool pause) {
  // toggle_pause only flips the state, so without this comparison each pass of the loop would
  // switch a paused graph back on.
  if (used && graph.running() && graph.paused() != pause) graph.toggle_pause();
}

}  // namespace

UINT dshow_play_thread(LPVOID) {
  const playback_run_end run_end;
  player_status_format("开始播放%s 请稍后", g_play_path);
  g_grab_kind = 0;
  const player_file_rec& rec = playback_record();
  // Bit 0 of the type means sound and bit 1 pictures, so 3 has both. Failing pictures end the
  // playback; failing sound only leaves it silent.
  const bool pictures = (rec.type & 2) != 0;
  const bool sound = (rec.type & 1) != 0;
  Cdshowvideo video;
  if (pictures) {
    g_video_desc.width = 0;
    g_video_desc.height = 0;
    if (video.open(g_play_path) != 0) {
      player_status_format("解码初始化失败%s", g_play_path);
      g_play_running = 0;
      return 0;
    }
    if (video.open_window(0, 0, video.width, video.height, g_play_path) != 0) {
      video.stop();
      video.release();
      player_status_format("视频窗口创建失败%s", g_play_path);
      g_play_running = 0;
      g_video_hwnd = nullptr;
      return 0;
    }
    g_video_desc.width = video.width;
    g_video_desc.height = video.height;
  }
  Cdshowaudio audio;
  const bool sound_open = sound && audio.open(g_play_path) == 0;
  if (pictures) {
    video.run();
    // Tells a frame grab how to read the sample: 1 for RGB24, 2 for YUY2, 0 when there is nothing
    // to grab.
    g_grab_kind = video.rgb_mode ? 1 : 2;
  }
  g_play_paused = 0;
  if (sound_open) {
    audio.run();
    effects_begin(int(rec.sample_rate), rec.channels);
    pcm_queue_set_volume();
  }
  g_play_seconds = rec.seconds;
  g_play_length = unsigned(std::max(rec.seconds, 0));
  seek_slider_range(rec.seconds);
  // Below any real position, so that position 0 already passes the 0.3 second test and is shown at
  // once.
  double last = -1.0;
  // The file ends when both graphs have delivered their last sample: the
  // sound that outlasts the pictures is played too, and the queue's close
  // plays what it still holds.
  const auto ended = [&] {
    const bool pictures_done = !pictures || !video.running() || video.complete();
    return pictures_done && (!sound_open || audio.complete());
  };
  while (g_play_running == 1 && !ended()) {
    const bool pause = g_play_paused == 1;
    follow_pause(video, pictures, pause);
    follow_pause(audio, sound_open, pause);
    if (pause) {
      Sleep(10);
      continue;
    }
    const bool pictures_left = pictures && video.running() && !video.complete();
    // The pictures give the time while they last; after their end the sound graph's position
    // carries it on.
    const double position = (pictures_left ? video.position() : audio.position()) / UNITS;
    // With last at 2.0, a position of 2.2 is passed over and 2.35 is reported.
    if (position > last + 0.3) {
      if (pictures) report_position(int(position));
      player_status_format("正在播放%s [%.02f/%d]秒", g_play_path, position, rec.seconds);
      seek_slider_pos(int(position));
      g_play_pos = int(position);
      last = position;
    }
    Sleep(pictures ? 300 : 100);
  }
  // Cleared before the graphs are stopped, so that callbacks still under way drop their samples.
  g_play_running = 0;
  g_grab_kind = 0;
  player_status_format("播放%s结束", g_play_path);
  if (pictures) {
    video.stop();
    // The picture graph must be gone before its window closes, since its callback draws there.
    video.release();
    video_window_close();
  }
  if (sound_open) {
    audio.close();
    effects_end();
  }
  player_status_format("播放%s结束 请选择其他功能", g_play_path);
  g_video_hwnd = nullptr;
  return 0;
}
