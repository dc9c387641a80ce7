#include "video_decode.h"

#include <algorithm>
#include <cstring>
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

}  // namespace

void video_decode(const uint8_t* buf, const uint8_t* end) {
  psvideo_state_rec& s = psv();
  if (s.decoder == nullptr || s.driver == nullptr || s.stream_failed) return;
  if (s.bytes_per_pixel == -1) s.bytes_per_pixel = screen_bytes_per_pixel();
  video_buffer(s.decoder, buf, end);
  for (;;) {
    const int state = video_parse(s.decoder);
    if (state == VIDEO_NEED_DATA) return;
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
        if (info.has_display && g_decoded.contains(s.decoder, info.display)) show_displayed(s, info);
        break;
      default: break;
    }
  }
}
