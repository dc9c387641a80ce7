// The files the player does not decode itself (RM/RMVB, MOV/QT, ASF/WMV/WMA
// and the other kinds the sound probe accepts) play through the platform's
// filter graphs: Cdshowvideo's grabber hands every picture (YUY2, or RGB24
// when the stream cannot give YUY2) to the video window, Cdshowaudio's every
// sound buffer to the effects and the PCM queue. The same classes give the
// probe its figures.
#pragma once

#include "platform/mmsystem.h"
#include "platform/wingdi.h"
#include "platform/wintypes.h"

#include <atomic>
#include <memory>
#include <vector>

struct media_graph;

// Results of building a graph.
enum : int {
  DSHOW_NO_GRAPH = -1,
  DSHOW_NO_SOURCE = -2,
  DSHOW_NO_CONNECT = -3,
  DSHOW_BAD_FORMAT = -4,
};

// What both graphs share: the platform graph and its running and paused
// flags.
class Cdshowgraph {
public:
  Cdshowgraph() = default;
  ~Cdshowgraph();
  Cdshowgraph(const Cdshowgraph&) = delete;
  Cdshowgraph& operator=(const Cdshowgraph&) = delete;

  void run();
  void toggle_pause();
  void stop();
  void release();
  LONGLONG position() const;
  bool complete() const;
  bool running() const { return running_; }
  bool paused() const { return paused_; }

protected:
  bool running_ = false;
  bool paused_ = false;
  media_graph* graph_ = nullptr;
};

class Cdshowaudio : public Cdshowgraph {
public:
  // The streaming thread ends before the members it uses go.
  ~Cdshowaudio() { release(); }

  // The connected format (tag PCM), the duration in seconds and in 100-ns
  // units (low 32 bits). 0 or a result above; nothing while it runs.
  int probe(const char* path, WAVEFORMATEX* out, int* seconds, int* duration);
  // Builds the graph for playback and opens the PCM queue for its format.
  int open(const char* path);
  // stop, release and the PCM queue closed.
  void close();

  LONGLONG duration = 0;

private:
  static long buffer_callback(void* self, double time, BYTE* buffer, long length);
  int build(const char* path, WAVEFORMATEX* format);
};

class Cdshowvideo : public Cdshowgraph {
public:
  ~Cdshowvideo() { release(); }

  // The picture header, the stream's bit rate, the frame rate (10^7 / the
  // frame period, in whole frames) and the duration. 0 or a result above.
  int probe(const char* path, BITMAPINFOHEADER* out, int* seconds, int* duration, int* bit_rate, float* fps);
  // Builds the graph for playback: YUY2 pictures, else RGB24 (rgb_mode).
  int open(const char* path);
  // The video window for the picture (0, or -2 when it cannot be set up).
  int open_window(int x, int y, int w, int h, const char* path);

  int width = 0;
  int height = 0;
  double fps = 0;
  double frame_period = 0;  // seconds
  LONGLONG duration = 0;
  LONGLONG frame_count = 0;
  bool rgb_mode = false;

private:
  static long buffer_callback(void* self, double time, BYTE* buffer, long length);
  int build(const char* path);

  std::vector<BYTE> yuy2_;  // an RGB24 picture converted for the overlay
};

// The filter-graph engine's thread (the main window as its parameter).
UINT dshow_play_thread(LPVOID owner);

// Outside filters are not needed by this platform's graphs: registering one
// always succeeds (1).
int register_filter(const char* file);
