#include "video_decode.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "display_driver.h"
#include "mpeg2_binding.h"
#include "picture_adjust.h"
#include "platform/wingdi.h"
#include "psvideo_state.h"

namespace {

// The frame buffers the decoder has decoded into since it last began a
// sequence. At the end of a sequence that decoded no picture of its own the
// decoder still names a buffer to display: one that never got planes, or
// one of an earlier sequence whose planes (or driver surface) are freed by
// now. Only a buffer listed here is shown or grabbed.
class decoded_buffers {
public:
  void restart(const mpeg2dec_s* decoder) {
    decoder_ = decoder;
    frames_.clear();
  }
  void note(const mpeg2dec_s* decoder, const video_frame_buffer& f) {
    if (decoder != decoder_) restart(decoder);
    if (f.buf[0] == nullptr || contains(decoder, f)) return;
    if (frames_.size() == MAX_FRAMES) frames_.erase(frames_.begin());
    frames_.push_back(f);
  }
  bool contains(const mpeg2dec_s* decoder, const video_frame_buffer& f) const {
    return decoder == decoder_ && std::any_of(frames_.begin(), frames_.end(), [&](const video_frame_buffer& g) {
             return g.id == f.id && std::equal(g.buf, g.buf + 3, f.buf);
           });
  }

private:
  // The decoder rotates three buffers; a driver handing out its own may
  // use a few more.
  static constexpr std::size_t MAX_FRAMES = 8;
  const mpeg2dec_s* decoder_ = nullptr;
  std::vector<video_frame_buffer> frames_;
};

decoded_buffers g_decoded;

int screen_bytes_per_pixel() {
  HDC dc = GetDC(nullptr);
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  return bits / 8;
}

// A fatal set-up failure stops the stream: the host is told once and later
// chunks are refused.
void refuse_stream(psvideo_state_rec& s) {
  psvideo_status(PSVIDEO_STATUS_DISPLAY_SETUP);
  psvideo_error_box("解码器输出设置错误，应用退出");
  s.stream_failed = true;
}

void setup_output(psvideo_state_rec& s, const video_info& info) {
  display_driver_rec* d = s.driver;
  // Every frame buffer of the sequence is sized from its header: a picture
  // beyond what the library shows is refused before any is made.
  if (info.width > PSVIDEO_MAX_WIDTH || info.height > PSVIDEO_MAX_HEIGHT) {
    refuse_stream(s);
    return;
  }
  const display_setup_args args{info.width,       info.height,  s.host_wnd,   s.disp_x,    s.disp_y,
                                s.disp_w,         s.disp_h,     s.class_name, s.disp_mode, s.overlay_text,
                                s.overlay_packed, s.status_wnd, s.status_msg};
  display_setup_result_rec result;
  if (d->setup_sequence(d, args, &result) != 0) {
    refuse_stream(s);
    return;
  }
  if (result.converter) video_convert(s.decoder, result.converter);
  uint8_t* buf[3];
  void* id = nullptr;
  if (d->next_frame_buffer) {
    video_custom_fbuf(s.decoder, 1);
    for (int i = 0; i < 2; ++i) {
      d->next_frame_buffer(d, buf, &id);
      video_set_buf(s.decoder, buf, id);
    }
  } else if (d->create_frame_buffer) {
    for (int i = 0; i < 3; ++i) {
      d->create_frame_buffer(d, buf, &id);
      video_set_buf(s.decoder, buf, id);
    }
  }
}

// Copies the shown picture for a waiting grabber. Only RGB pictures of the
// screen's depth can be grabbed: a driver that shows YUV planes has no
// buffer of width x height x bytes_per_pixel to copy from.
void serve_grab(psvideo_state_rec& s, const video_info& info) {
  if (s.driver->rgb_bytes != s.bytes_per_pixel || s.bytes_per_pixel <= 0) {
    s.grab_size = 0;
  } else {
    const size_t size = static_cast<size_t>(info.width) * info.height * s.bytes_per_pixel;
    if (s.grab_buf.size() < size) s.grab_buf.resize(size);
    std::memcpy(s.grab_buf.data(), info.display.buf[0], size);
    s.grab_size = static_cast<int>(size);
  }
  s.grab_request = 0;
}

void show_displayed(psvideo_state_rec& s, const video_info& info) {
  display_driver_rec* d = s.driver;
  // The last picture request shows on RGB pictures (and in their grabs).
  if (d->rgb_bytes == 3 || d->rgb_bytes == 4)
    psvideo_adjust_picture(info.display.buf[0], info.width, info.height, d->rgb_bytes, s.picdo_type, s.picdo_a,
                           s.picdo_b, s.picdo_c);
  if (s.grab_request != 0) serve_grab(s, info);
  const int mode = s.play_mode;
  if (mode == 0 || mode == info.display_coding_type) d->show_picture(d, info.display.buf, info.display.id);
  if (d->release_frame_buffer && info.has_discard) d->release_frame_buffer(d, info.discard.buf, info.discard.id);
}

// ---- pictures in step with the host's clock ------------------------------
//
// The host hears the sound of a moment only after a queue of up to a second
// has played, so a picture shown as soon as it is decoded runs ahead. The
// bytes the demultiplexer passes are held here instead, each range with the
// time stamp its PES header gave; they go to the decoder in order, and a
// decoded picture waits, its decoder not parsed further, until the host's
// clock says its time has come. The demultiplexer meanwhile goes on, so the
// sound keeps flowing.
struct held_range {
  std::vector<uint8_t> bytes;
  bool tagged = false;
  uint32_t pts = 0;
};

// Beyond this much held a picture shows at once: a file whose sound is far
// behind its pictures is not followed without bound.
constexpr size_t MAX_HELD_BYTES = 8u << 20;

struct picture_hold {
  std::deque<held_range> ranges;
  size_t bytes = 0;
  bool front_given = false;  // the first range is the decoder's buffer
  bool tag_pending = false;  // a time stamp for the next range
  uint32_t tag = 0;
  // a decoded picture waiting for its time, and what showing it needs
  bool waiting = false;
  video_info info{};
  uint32_t wait_pts = 0;
  // time of the last picture shown, for a picture without a stamp
  bool timed = false;
  uint32_t last_pts = 0, last_duration = 0;

  void clear() { *this = picture_hold{}; }
};

picture_hold g_hold;

// The shown picture's time: its own stamp, or the one before it plus its
// duration from the sequence's frame rate.
uint32_t picture_time(const video_info& info) {
  if (info.display_tagged) {
    g_hold.timed = true;
  } else if (g_hold.timed) {
    return g_hold.last_pts + g_hold.last_duration;
  }
  return info.display_pts;
}

void note_shown_time(const video_info& info, uint32_t pts) {
  g_hold.last_pts = pts;
  // frame_period counts 27 MHz ticks per frame of two fields; time stamps 90 kHz.
  g_hold.last_duration = info.frame_period / 300 * static_cast<uint32_t>(std::max(info.display_fields, 1)) / 2;
}

bool picture_due(const psvideo_state_rec& s, uint32_t pts) {
  const picture_clock_fn clock = s.picture_clock;
  if (clock == nullptr || !g_hold.timed || g_hold.bytes > MAX_HELD_BYTES) return true;
  return clock(static_cast<int>(pts / 90)) != 0;
}

// Parses until a picture waits for its time or the held bytes are used up.
void run_decoder(psvideo_state_rec& s) {
  for (;;) {
    if (s.decoder == nullptr || s.driver == nullptr || s.stream_failed) {
      g_hold.clear();
      return;
    }
    if (g_hold.waiting) {
      if (!picture_due(s, g_hold.wait_pts)) return;
      g_hold.waiting = false;
      note_shown_time(g_hold.info, g_hold.wait_pts);
      show_displayed(s, g_hold.info);
    }
    if (!g_hold.front_given) {
      if (g_hold.ranges.empty()) return;
      const held_range& r = g_hold.ranges.front();
      if (r.tagged) video_pts(s.decoder, r.pts);
      video_buffer(s.decoder, r.bytes.data(), r.bytes.data() + r.bytes.size());
      g_hold.front_given = true;
    }
    const int state = video_parse(s.decoder);
    if (state == VIDEO_NEED_DATA) {
      g_hold.bytes -= g_hold.ranges.front().bytes.size();
      g_hold.ranges.pop_front();
      g_hold.front_given = false;
      continue;
    }
    const video_info info = video_get_info(s.decoder);
    display_driver_rec* d = s.driver;
    g_decoded.note(s.decoder, info.current);
    switch (state) {
      case VIDEO_SEQUENCE:
        g_decoded.restart(s.decoder);
        setup_output(s, info);
        if (s.stream_failed) {
          // The decoder keeps the rest of the range; it is dropped with it.
          video_decoder_close(s.decoder);
          s.decoder = video_decoder_create();
          g_hold.clear();
          return;
        }
        break;
      case VIDEO_PICTURE: {
        uint8_t* nb[3];
        void* id = nullptr;
        if (d->next_frame_buffer) {
          d->next_frame_buffer(d, nb, &id);
          video_set_buf(s.decoder, nb, id);
        }
        if (d->begin_frame_buffer) d->begin_frame_buffer(d, info.current.buf, info.current.id);
        break;
      }
      case VIDEO_SLICE:
      case VIDEO_END:
        if (info.has_display && g_decoded.contains(s.decoder, info.display)) {
          g_hold.waiting = true;
          g_hold.info = info;
          g_hold.wait_pts = picture_time(info);
        }
        break;
      default: break;
    }
  }
}

}  // namespace

void video_decode(const uint8_t* buf, const uint8_t* end) {
  psvideo_state_rec& s = psv();
  if (s.decoder == nullptr || s.driver == nullptr || s.stream_failed) return;
  if (s.bytes_per_pixel == -1) s.bytes_per_pixel = screen_bytes_per_pixel();
  held_range r;
  r.bytes.assign(buf, end);
  r.tagged = std::exchange(g_hold.tag_pending, false);
  r.pts = g_hold.tag;
  g_hold.bytes += r.bytes.size();
  g_hold.ranges.push_back(std::move(r));
  run_decoder(s);
}

void video_decode_pts(uint32_t pts) {
  g_hold.tag_pending = true;
  g_hold.tag = pts;
}

bool video_decode_show_due() {
  psvideo_state_rec& s = psv();
  run_decoder(s);
  return g_hold.waiting || !g_hold.ranges.empty();
}

void video_decode_clear() { g_hold.clear(); }

void video_decode_drop_held() {
  // The range the decoder is reading stays until it is used up.
  const size_t keep = g_hold.front_given ? 1 : 0;
  while (g_hold.ranges.size() > keep) {
    g_hold.bytes -= g_hold.ranges.back().bytes.size();
    g_hold.ranges.pop_back();
  }
  g_hold.tag_pending = false;
}
