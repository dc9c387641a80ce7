// Filter graphs: a media file's sound or picture stream decoded by the
// platform's own source and handed, sample by sample, to the owner's buffer
// callback, the way a sample grabber before a null renderer delivers them.
// Sound comes as 16-bit PCM at the stream's rate (at most two channels);
// pictures as packed YUY2 or as bottom-up 24-bit BGR rows (RGB24), paced
// at the stream's frame times. Times are in 100-ns units.
#pragma once

#include "platform/mmsystem.h"
#include "platform/wingdi.h"
#include "platform/wintypes.h"

struct media_graph;

enum media_graph_kind : int { MEDIA_GRAPH_SOUND = 1, MEDIA_GRAPH_PICTURE = 2 };
enum media_graph_subtype : int { MEDIA_SUBTYPE_PCM = 0, MEDIA_SUBTYPE_YUY2 = 1, MEDIA_SUBTYPE_RGB24 = 2 };

// Results of building a graph.
enum : int {
  MEDIA_GRAPH_NO_SOURCE = -2,   // the file cannot be opened as a media source
  MEDIA_GRAPH_NO_CONNECT = -3,  // it has no stream of the kind, or no decoder for it
};

// What the grabber's connection carries.
struct media_graph_format {
  WAVEFORMATEX sound{};        // sound graphs
  BITMAPINFOHEADER picture{};  // picture graphs (biHeight > 0: the rows as delivered for RGB24)
  LONGLONG frame_period = 0;   // 100 ns per picture, 0 when unknown
  DWORD bit_rate = 0;          // bits per second of the stream, 0 when unknown
  LONGLONG duration = 0;       // of the file, 100 ns
  LONGLONG frames = 0;         // pictures, from the file's figures or duration / period
};

// Called on the graph's streaming thread for every sample; a blocking
// callback holds the stream (the sound queue paces a sound graph so).
using media_buffer_callback = long (*)(void* owner, double sample_time, BYTE* buffer, long length);

// 0 and the graph, or one of the results above.
int media_graph_build(const char* path, int kind, int subtype, media_graph** graph);
void media_graph_connected_format(const media_graph* graph, media_graph_format* format);
void media_graph_set_callback(media_graph* graph, media_buffer_callback callback, void* owner);
// Run starts (or resumes) the streaming thread; pause holds it between
// samples; stop ends it and rewinds. Each returns 0.
int media_graph_run(media_graph* graph);
int media_graph_pause(media_graph* graph);
int media_graph_stop(media_graph* graph);
// The time of the last sample delivered.
LONGLONG media_graph_position(const media_graph* graph);
// Whether every sample of the stream has been delivered.
bool media_graph_complete(const media_graph* graph);
// Stops the graph and frees it; null is ignored.
void media_graph_release(media_graph* graph);

// The compressed samples (packets) of the file's last video or last sound
// stream, counted without decoding, from sample `first` on (a video range
// by frame). -2 when the file cannot be read, -3 without such a stream.
long media_count_samples(const char* path, int kind, long first);
