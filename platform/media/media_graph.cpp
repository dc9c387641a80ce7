// Filter graphs over libavformat and libavcodec: one source that demuxes
// the file, decodes the chosen stream and converts each sample into what
// the grabber asked for, on a streaming thread of the graph's own.
#include "platform/media_graph.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Opens a media file, prepares one decoder and one converter for it, and hands each converted
// sample to a callback with its time in seconds. build() settles the output format before anything
// runs; run() then starts stream_samples(), which feeds packets through drain_decoder() to
// deliver_picture() or deliver_sound(). Pictures wait for their time on the graph's clock, while
// sound goes out as soon as it is decoded. Callers steer the worker through quit, paused and wake
// under one mutex, and stop() joins it before rewinding. Positions, durations and frame periods
// count units of 100 ns.
constexpr double UNITS_PER_SECOND = 1e7;

using clock_type = std::chrono::steady_clock;

// The last stream of the kind, as the graph's splitters expose it.
int last_stream_of(const AVFormatContext* fmt, AVMediaType type) {
  // Attached pictures, such as the cover art of a sound file, are passed over; -1 means there is
  // no stream of the kind.
  int found = -1;
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (fmt->streams[i]->codecpar->codec_type == type &&
        (fmt->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
      found = int(i);
  return found;
}

// The caller owns the result and closes it with avformat_close_input. A failed open leaves nothing
// to free, but a failure after it must close the file here.
AVFormatContext* open_source(const char* path) {
  AVFormatContext* fmt = nullptr;
  if (path == nullptr || avformat_open_input(&fmt, path, nullptr, nullptr) < 0) return nullptr;
  if (avformat_find_stream_info(fmt, nullptr) < 0) {
    avformat_close_input(&fmt);
    return nullptr;
  }
  return fmt;
}

}  // namespace

// The demuxer, decoder and converters belong to the worker while it runs; stop() and the
// destructor touch them only after joining it.
struct media_graph {
  ~media_graph() {
    // The worker uses everything freed below, so it has to be gone first. The free functions
    // accept null, which lets a half-built graph be destroyed too.
    stop();
    sws_freeContext(sws);
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&fmt);
  }

  // Returns 0 or a MEDIA_GRAPH_ code. A failure part way leaves what was already allocated to the
  // destructor.
  int build(const char* path, int graph_kind, int graph_subtype) {
    kind = graph_kind;
    subtype = graph_subtype;
    fmt = open_source(path);
    if (fmt == nullptr) return MEDIA_GRAPH_NO_SOURCE;
    stream = last_stream_of(fmt, kind == MEDIA_GRAPH_SOUND ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO);
    if (stream < 0) return MEDIA_GRAPH_NO_CONNECT;
    const AVStream* s = fmt->streams[stream];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (codec == nullptr) return MEDIA_GRAPH_NO_CONNECT;
    decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr || avcodec_parameters_to_context(decoder, s->codecpar) < 0) return MEDIA_GRAPH_NO_CONNECT;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) < 0) return MEDIA_GRAPH_NO_CONNECT;
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (frame == nullptr || packet == nullptr) return MEDIA_GRAPH_NO_CONNECT;
    return kind == MEDIA_GRAPH_SOUND ? connect_sound() : connect_picture();
  }

  int connect_sound() {
    // More than two channels are mixed down to stereo, so 6 become 2. The clamp also turns 0 into
    // 1, which is why the next check looks at the decoder's own count.
    const int channels = std::clamp(decoder->ch_layout.nb_channels, 1, 2);
    const int rate = decoder->sample_rate;
    if (rate <= 0 || decoder->ch_layout.nb_channels <= 0) return MEDIA_GRAPH_NO_CONNECT;
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, channels);
    if (swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_S16, rate, &decoder->ch_layout, decoder->sample_fmt, rate,
                            0, nullptr) < 0 ||
        swr_init(swr) < 0)
      return MEDIA_GRAPH_NO_CONNECT;
    WAVEFORMATEX& w = format.sound;
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = WORD(channels);
    w.nSamplesPerSec = DWORD(rate);
    w.wBitsPerSample = 16;
    // Stereo gives 2 * 2 = 4 bytes per frame, and at 44100 Hz 176400 bytes per second.
    w.nBlockAlign = WORD(channels * 2);
    w.nAvgBytesPerSec = DWORD(rate) * w.nBlockAlign;
    fill_times();
    return 0;
  }

  int connect_picture() {
    const int w = decoder->width, h = decoder->height;
    if (w <= 0 || h <= 0 || decoder->pix_fmt == AV_PIX_FMT_NONE) return MEDIA_GRAPH_NO_CONNECT;
    // A 24-bit DIB stores blue, green, red in memory, which FFmpeg calls BGR24. Any other subtype
    // is delivered as YUY2.
    const AVPixelFormat out = subtype == MEDIA_SUBTYPE_RGB24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUYV422;
    sws = sws_getContext(w, h, decoder->pix_fmt, w, h, out, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (sws == nullptr) return MEDIA_GRAPH_NO_CONNECT;
    BITMAPINFOHEADER& b = format.picture;
    b.biWidth = w;
    b.biHeight = h;
    if (subtype == MEDIA_SUBTYPE_RGB24) {
      b.biBitCount = 24;
      b.biCompression = BI_RGB;
      // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 +
      // 3) & ~3 = 16.
      row_bytes = (w * 3 + 3) & ~3;
    } else {
      b.biBitCount = 16;
      // The FOURCC has its first letter in the lowest byte, giving 0x32595559.
      b.biCompression = DWORD('Y') | DWORD('U') << 8 | DWORD('Y') << 16 | DWORD('2') << 24;
      row_bytes = w * 2;
    }
    b.biSizeImage = DWORD(row_bytes) * DWORD(h);
    picture.assign(b.biSizeImage, 0);
    const AVStream* s = fmt->streams[stream];
    // The average rate is preferred and r_frame_rate is the fallback. At 25 frames a second the
    // period is 10,000,000 / 25 = 400,000 units; with no usable rate it is left as it was.
    AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) format.frame_period = LONGLONG(UNITS_PER_SECOND * rate.den / rate.num);
    fill_times();
    // Without a frame count in the container it is estimated: 10 s at 25 frames a second is
    // 100,000,000 / 400,000 = 250. The test on the period also avoids a division by zero.
    format.frames = s->nb_frames > 0          ? s->nb_frames
                    : format.frame_period > 0 ? format.duration / format.frame_period
                                              : 0;
    return 0;
  }

  void fill_times() {
    const AVStream* s = fmt->streams[stream];
    format.bit_rate = DWORD(std::max<int64_t>(0, s->codecpar->bit_rate > 0 ? s->codecpar->bit_rate : fmt->bit_rate));
    // The container's duration is in microseconds, hence the factor 10. The stream's own duration,
    // in time_base units, is used only when the container has none.
    if (fmt->duration > 0)
      format.duration = fmt->duration * 10;
    else if (s->duration > 0)
      format.duration = LONGLONG(s->duration * av_q2d(s->time_base) * UNITS_PER_SECOND);
  }

  // ---- the streaming thread --------------------------------------------------------------------

  void run() {
    // Resuming moves the start forward by the length of the pause. With a start at 10 s and a
    // pause from 12 to 15 s, the start becomes 13 s, so a picture due 2.5 s into the graph appears
    // at 15.5 s.
    std::unique_lock lock(mutex);
    if (paused) {
      started += clock_type::now() - paused_at;
      paused = false;
      wake.notify_all();
    }
    // A worker that has reached the end of the file is still joinable, so stop() must come before
    // the graph can play again.
    if (!worker.joinable()) {
      quit = false;
      started = clock_type::now();
      worker = std::thread([this] { stream_samples(); });
    }
  }

  void pause() {
    std::lock_guard lock(mutex);
    // A second pause keeps the first paused_at; otherwise the time between the two calls would
    // count as played.
    if (!paused) paused_at = clock_type::now();
    paused = true;
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      quit = true;
      paused = false;
    }
    wake.notify_all();
    // The join happens with the mutex released, because the worker needs it to see quit. The
    // caller must be on another thread than the worker.
    if (worker.joinable()) worker.join();
    // Rewinds for the next run. The flush is needed because a decoder that was drained at the end
    // of the file accepts no packets until it is flushed.
    if (fmt != nullptr) {
      av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BACKWARD);
      if (decoder != nullptr) avcodec_flush_buffers(decoder);
    }
    position = 0;
    complete = false;
    first_time = -1.0;
  }

  // Waits until `until` on the graph's clock (paused time not counted);
  // false when the graph stops meanwhile.
  bool wait_until_time(double seconds) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (quit) return false;
      if (paused) {
        // No deadline applies while paused: run() shifts the start and wakes this loop, which then
        // works out the due time afresh.
        wake.wait(lock);
        continue;
      }
      const auto due =
          started + std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(seconds));
      if (clock_type::now() >= due) return true;
      wake.wait_until(lock, due);
    }
  }

  double frame_seconds() const {
    // The result is the timestamp times the time base: 90000 at 1/90000 is 1.0 s. A frame with no
    // timestamp takes the time of the last delivered sample.
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (pts == AV_NOPTS_VALUE) return position / UNITS_PER_SECOND;
    return pts * av_q2d(fmt->streams[stream]->time_base);
  }

  void deliver_picture() {
    const double t = frame_seconds();
    if (first_time < 0) first_time = t;
    // Pictures are timed from the first one: if that is at 1.4 s, one at 1.6 s is due 0.2 s after
    // the start. The callback still receives the unshifted time.
    if (!wait_until_time(t - first_time)) return;
    uint8_t* planes[1] = {picture.data()};
    int strides[1] = {row_bytes};
    if (subtype == MEDIA_SUBTYPE_RGB24) {
      // Bottom-up rows, as a 24-bit DIB has them.
      planes[0] = picture.data() + std::size_t(row_bytes) * std::size_t(decoder->height - 1);
      // A negative stride makes sws_scale write upwards: with 3 rows of 12 bytes the rows go to
      // offsets 24, 12 and 0.
      strides[0] = -row_bytes;
    }
    // The converter and the picture buffer were sized when the graph was built, so a frame of
    // another size is dropped.
    if (frame->width != decoder->width || frame->height != decoder->height) return;
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    position = LONGLONG(t * UNITS_PER_SECOND);
    if (callback != nullptr) callback(owner, t, picture.data(), long(picture.size()));
  }

  void deliver_sound() {
    const double t = frame_seconds();
    const int channels = format.sound.nChannels;
    // This is an upper bound that includes samples held back in the converter; swr_convert then
    // returns the real count per channel, and only that much is passed on.
    const int capacity = swr_get_out_samples(swr, frame->nb_samples);
    if (capacity <= 0) return;
    sound.resize(std::size_t(capacity) * std::size_t(channels) * 2);
    uint8_t* out[1] = {sound.data()};
    const int got =
        swr_convert(swr, out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got <= 0) return;
    {
      std::lock_guard lock(mutex);
      if (quit) return;
    }
    position = LONGLONG(t * UNITS_PER_SECOND);
    if (callback != nullptr) callback(owner, t, sound.data(), long(got * channels * 2));
  }

  void drain_decoder() {
    // One packet may yield no frame or several, so frames are taken until the decoder has none
    // ready. The quit check after each frame keeps stop() from waiting for the rest.
    while (avcodec_receive_frame(decoder, frame) == 0) {
      if (kind == MEDIA_GRAPH_SOUND)
        deliver_sound();
      else
        deliver_picture();
      av_frame_unref(frame);
      std::lock_guard lock(mutex);
      if (quit) return;
    }
  }

  void stream_samples() {
    for (;;) {
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return quit || !paused; });
        if (quit) return;
      }
      const int read = av_read_frame(fmt, packet);
      if (read < 0) {
        // A null packet puts the decoder into draining, which releases the frames it still holds.
        // A read error ends the stream in the same way as the end of the file.
        avcodec_send_packet(decoder, nullptr);
        drain_decoder();
        complete = true;
        return;
      }
      if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0) drain_decoder();
      av_packet_unref(packet);
    }
  }

  int kind = 0;
  int subtype = 0;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* decoder = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  int stream = -1;
  int row_bytes = 0;
  std::vector<uint8_t> picture;
  std::vector<uint8_t> sound;
  media_graph_format format;
  media_buffer_callback callback = nullptr;
  void* owner = nullptr;

  // Guards quit, paused, started and paused_at. The position and the completion flag are atomic,
  // so they can be polled without it.
  std::mutex mutex;
  std::condition_variable wake;
  bool quit = false;
  bool paused = false;
  clock_type::time_point started;
  clock_type::time_point paused_at;
  // Negative until the first picture of a run has been timed.
  double first_time = -1.0;
  std::atomic<LONGLONG> position{0};
  std::atomic<bool> complete{false};
  std::thread worker;
};

int media_graph_build(const char* path, int kind, int subtype, media_graph** graph) {
  if (graph == nullptr) return MEDIA_GRAPH_NO_SOURCE;
  *graph = nullptr;
  // The log level is global to FFmpeg, so this silences it for the whole process.
  av_log_set_level(AV_LOG_QUIET);
  auto* built = new media_graph;
  const int result = built->build(path, kind, subtype);
  if (result != 0) {
    delete built;
    return result;
  }
  *graph = built;
  return 0;
}

void media_graph_connected_format(const media_graph* graph, media_graph_format* format) {
  if (graph != nullptr && format != nullptr) *format = graph->format;
}

void media_graph_set_callback(media_graph* graph, media_buffer_callback callback, void* owner) {
  if (graph == nullptr) return;
  // The worker reads both fields without the mutex, so set them before the graph runs.
  graph->callback = callback;
  graph->owner = owner;
}

int media_graph_run(media_graph* graph) {
  if (graph != nullptr) graph->run();
  return 0;
}

int media_graph_pause(media_graph* graph) {
  if (graph != nullptr) graph->pause();
  return 0;
}

int media_graph_stop(media_graph* graph) {
  if (graph != nullptr) graph->stop();
  return 0;
}

LONGLONG media_graph_position(const media_graph* graph) { return graph != nullptr ? graph->position.load() : 0; }

bool media_graph_complete(const media_graph* graph) { return graph != nullptr && graph->complete; }

void media_graph_release(media_graph* graph) { delete graph; }

// Counts packets without decoding them. The return value doubles as the error code when the file
// or the stream cannot be had.
long media_count_samples(const char* path, int kind, long first) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* fmt = open_source(path);
  if (fmt == nullptr) return MEDIA_GRAPH_NO_SOURCE;
  const int stream = last_stream_of(fmt, kind == MEDIA_GRAPH_SOUND ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO);
  long count = MEDIA_GRAPH_NO_CONNECT;
  if (stream >= 0) {
    count = 0;
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && av_read_frame(fmt, packet) >= 0) {
      if (packet->stream_index == stream) ++count;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // With 100 packets and first at 30 the result is 70. A negative first counts as 0, and one
    // past the end gives 0.
    count = std::max(0L, count - std::max(0L, first));
  }
  avformat_close_input(&fmt);
  return count;
}
