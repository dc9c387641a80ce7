// The library's entry points: the session (init, close, resets), the
// settings handed to the video set-up, the volume and the picture grab.
#include "zarvpsvideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio_out.h"
#include "audio_split.h"
#include "demux.h"
#include "display_driver.h"
#include "mpeg2_binding.h"
#include "psvideo_state.h"
#include "video_decode.h"

namespace {

constexpr const char* DEFAULT_OVERLAY = "Quvel演示";

// Packs the blink period into the low byte and the text length above it: period 5 and length 10
// give 2565. It has to run after either value changes.
void set_overlay_packed(psvideo_state_rec& s) { s.overlay_packed = s.blink_period + 256 * s.overlay_len; }

// Stores the lookup result even when it is null, so a missing entry leaves a null pointer that
// later code can test.
template <typename Fn>
bool bind(HMODULE module, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(GetProcAddress(module, name));
  return out != nullptr;
}

// Loads each library only while its handle is null; mpeg_close does not unload them, so a later
// session reuses the handles. The entry points are looked up again on every mpeg_init, and the
// first failure ends the search, leaving later pointers as they were.
int bind_libraries(psvideo_state_rec& s) {
  if (!s.pixconv_module) s.pixconv_module = LoadLibraryA("zarvpixconv.dll");
  if (!s.pixconv_module) {
    psvideo_status(PSVIDEO_STATUS_NO_PIXCONV);
    return -3;
  }
  if (!bind(s.pixconv_module, "zarvpic_init", s.zarvpic_init) ||
      !bind(s.pixconv_module, "zarvpic_close", s.zarvpic_close) ||
      !bind(s.pixconv_module, "zarvpic_change", s.zarvpic_change))
    return -4;
  if (!s.a52_module) s.a52_module = LoadLibraryA("zarva52.dll");
  if (!s.a52_module) {
    psvideo_error_box("装载ZARVA52.DLL错误");
    return -3;
  }
  if (!bind(s.a52_module, "ac3buf_init", s.ac3buf_init)) {
    psvideo_error_box("AC3动态库过程调用1错误");
    return -4;
  }
  if (!bind(s.a52_module, "ac3buf_close", s.ac3buf_close) ||
      !bind(s.a52_module, "ac3buf_readdata", s.ac3buf_readdata)) {
    psvideo_error_box("AC3动态库过程调用2错误");
    return -4;
  }
  if (!bind(s.a52_module, "ac3buf_get_handle", s.ac3buf_get_handle)) {
    psvideo_error_box("AC3动态库过程调用3错误");
    return -5;
  }
  return 0;
}

// The output the volume functions act on (null: only `volume` changes).
HWAVEOUT volume_output() {
  psvideo_state_rec& s = psv();
  if (s.audio_kind == 2) return s.ac3buf_get_handle ? static_cast<HWAVEOUT>(s.ac3buf_get_handle()) : nullptr;
  return audio_out_handle();
}

// Sets the device only and leaves the stored volume alone, which is what lets the muting functions
// be undone. Without an output it does nothing.
void apply_volume(DWORD v) {
  if (HWAVEOUT out = volume_output()) waveOutSetVolume(out, v);
}

// Starts from the stored volume, so that is the answer while no output is open.
DWORD current_output_volume() {
  DWORD v = psv().volume;
  if (HWAVEOUT out = volume_output()) waveOutGetVolume(out, &v);
  return v;
}

// The low word is the left channel and the high word the right. Each is clamped on its own so that
// a step cannot carry into the other: 64512 + 1024 stops at 65535.
DWORD step_channels(DWORD v, int delta) {
  auto half = [delta](DWORD h) { return static_cast<DWORD>(std::clamp(static_cast<int>(h) + delta, 0, 0xFFFF)); };
  return half(v & 0xFFFF) | (half(v >> 16) << 16);
}

void set_driver(psvideo_state_rec& s, display_driver_rec* d) {
  std::lock_guard lock(s.driver_lock);
  s.driver = d;
}

// The driver record is owned by the session: it comes from the entry's open() and is deleted here,
// after its own close function has used it. Does nothing when there is no driver.
void close_driver(psvideo_state_rec& s) {
  display_driver_rec* d = s.driver;
  if (!d) return;
  // Taken away first: a query on another thread sees the driver or none.
  set_driver(s, nullptr);
  if (d->close_driver) d->close_driver(d, s.class_name);
  delete d;
}

}  // namespace

int WEP(int) { return 1; }

// Starts a session by resetting its state, then binding the libraries, opening the display driver
// and creating the decoder. Window, message, display, class name, overlay text, audio PID, stream
// mode, play mode and picture clock settings are overwritten here, so the host has to make them
// afterwards. An early return undoes nothing: what was opened so far stays until mpeg_close or the
// next mpeg_init.
int mpeg_init(int, int capture) {
  psvideo_state_rec& s = psv();
  s.play_mode = 0;
  s.status_wnd = nullptr;
  s.status_msg = 0;
  s.grab_request = 0;
  s.bytes_per_pixel = -1;
  s.picdo_type = 0;
  s.grab_size = 0;
  s.stream_failed = false;
  s.capture = capture;
  s.capture_buf.clear();
  s.capture_cap = 0;
  s.capture_fill = 0;
  s.capture_stored = s.capture_taken = 0;
  s.ac3_bytes_per_second = 0;
  s.ac3_pcm_held = 0;
  s.picture_clock = nullptr;
  video_decode_clear();
  if (capture) {
    try {
      s.capture_buf.assign(PSVIDEO_CAPTURE_BYTES, 0);
    } catch (const std::bad_alloc&) { return -1; }
    // Set only once the buffer exists, so a failed allocation leaves the capacity at 0.
    s.capture_cap = PSVIDEO_CAPTURE_BYTES;
  }
  if (const int r = bind_libraries(s); r != 0) return r;

  std::strcpy(s.overlay_text, DEFAULT_OVERLAY);
  s.overlay_len = static_cast<int>(std::strlen(DEFAULT_OVERLAY));
  s.overlay_packed = 256 * s.overlay_len;
  s.disp_x = s.disp_y = 10;
  s.disp_w = 200;
  s.disp_h = 160;
  s.disp_mode = 0;
  s.host_wnd = nullptr;
  std::strcpy(s.class_name, "TarnoQuvel");
  demux_clear_audio_gathering();
  demux_clear_pes_state();
  audio_split_clear();

  const display_driver_entry* entry = display_driver_find(display_driver_chosen());
  if (!entry) {
    psvideo_status(PSVIDEO_STATUS_NO_DRIVER);
    return -3;
  }
  close_driver(s);  // a driver left by a session that was never closed
  set_driver(s, entry->open());
  if (!s.driver) {
    psvideo_status(PSVIDEO_STATUS_DRIVER_OPEN);
    return -1;
  }
  audio_out_init();
  s.audio_pid = 0;
  s.stream_mode = 0;
  // Releases a decoder kept from an earlier session before its pointer is overwritten.
  video_decoder_close(s.decoder);
  s.decoder = video_decoder_create();
  if (!s.decoder) {
    psvideo_status(PSVIDEO_STATUS_NO_DECODER);
    return -2;
  }
  // A failure here is only reported through the status message; the session still starts and the
  // result is 0.
  if (s.ac3buf_init(0, 1) < 0) psvideo_status(PSVIDEO_STATUS_AC3_INIT);
  s.grab_buf.clear();
  s.grab_size = 0;
  return 0;
}

// Drops gathered sound and held pictures first, then closes the decoder, the driver and at last
// the audio outputs. The decoder pointer is cleared at once, so a following mpeg_init does not
// close it a second time.
int mpeg_close() {
  psvideo_state_rec& s = psv();
  audio_split_clear();
  video_decode_clear();
  video_decoder_close(s.decoder);
  s.decoder = nullptr;
  close_driver(s);
  if (audio_out_handle()) Sleep(10);  // lets a running completion callback finish
  s.mpa_out_ok = 0;
  audio_out_close();
  // The pointer is null if mpeg_init failed before this entry was bound.
  if (s.ac3buf_close) s.ac3buf_close();
  s.grab_buf.clear();
  // clear() alone keeps the memory allocated; this asks for it to be given back.
  s.grab_buf.shrink_to_fit();
  s.grab_size = 0;
  s.capture_buf.clear();
  s.capture_buf.shrink_to_fit();
  s.capture_fill = 0;
  s.capture_cap = 0;
  return 0;
}

// Transport stream PIDs have 13 bits, so 8191 is the largest, and 0 is reserved for the program
// association table. A refused value leaves the earlier PID in force.
int mpeg_setvideopid(int pid) {
  if (pid < 1 || pid > 8191) return -1;
  psv().video_pid = pid;
  return 0;
}

int mpeg_readdata(const unsigned char* data, int len) {
  if (len > 0 && data == nullptr) return -1;
  try {
    return demux_chunk(data, len);
  } catch (const std::bad_alloc&) {
    // Out of memory ends this stream, not the host.
    std::fputs("Memory allocation error\n", stderr);
    psvideo_error_box("内存分配错误，应用退出");
    // Marks the stream as stopped; the next mpeg_init clears the mark.
    psv().stream_failed = true;
    return -1;
  }
}

// Takes all four values or none. Positions start at 1, so an x or y of 0 is refused too.
int mpeg_setdisp(int x, int y, int w, int h) {
  if (x < 1 || y < 1 || w < 1 || h < 1) return -1;
  psvideo_state_rec& s = psv();
  s.disp_x = x;
  s.disp_y = y;
  s.disp_w = w;
  s.disp_h = h;
  return 0;
}

int mpeg_setclassname(const char* name) {
  // Longer names are cut to the 79 characters the field holds.
  psvideo_state_rec& s = psv();
  // A null name counts as empty. The limit leaves room for the terminator, which is written in
  // every case.
  const size_t n = name ? strnlen(name, PSVIDEO_CLASS_NAME_BYTES - 1) : 0;
  if (n) std::memcpy(s.class_name, name, n);
  s.class_name[n] = '\0';
  return 0;
}

int mpeg_setdispmode(int mode) {
  psv().disp_mode = mode;
  return 0;
}

int mpeg_getdispmode() { return 0; }

int mpeg_setaudiopid(int pid) {
  psv().audio_pid = pid;
  return 0;
}

int mpeg_setstreammode(int mode) {
  psvideo_state_rec& s = psv();
  s.stream_mode = mode;
  // Kind 2 makes the volume functions act on the AC-3 library's output; any other mode uses the
  // MPEG audio output.
  s.audio_kind = (mode == PSVIDEO_PROGRAM_AC3 || mode == PSVIDEO_AC3_ES) ? 2 : 1;
  return 0;
}

// Raises both channels by 1024, so 64 calls go from silence to full volume. The stored level is
// changed even while no output is open.
int mpeg_addvol() {
  psvideo_state_rec& s = psv();
  s.volume = step_channels(s.volume, 1024);
  apply_volume(s.volume);
  return 0;
}

int mpeg_decvol() {
  psvideo_state_rec& s = psv();
  s.volume = step_channels(s.volume, -1024);
  apply_volume(s.volume);
  return 0;
}

// Goes back to saved_volume, a separate value from the level in force before a mute, and makes it
// the stored volume.
int mpeg_recovevol() {
  psvideo_state_rec& s = psv();
  s.volume = s.saved_volume;
  apply_volume(s.volume);
  return 0;
}

// Silences the left channel on the device only. The stored volume keeps both halves, so the next
// call that applies it, such as mpeg_addvol, brings the channel back.
int mpeg_cancel_left_vol() {
  apply_volume(psv().volume & 0xFFFF0000u);
  return 0;
}

int mpeg_cancel_right_vol() {
  apply_volume(psv().volume & 0x0000FFFFu);
  return 0;
}

int mpeg_novol() {
  apply_volume(0);
  return 0;
}

int mpeg_get_leftvol() { return static_cast<int>(current_output_volume() & 0xFFFF); }

int mpeg_set_leftvol(int v) {
  psvideo_state_rec& s = psv();
  // v is added to the low word without masking, so it has to lie in 0..65535 to leave the right
  // channel unchanged.
  s.volume = (s.volume & 0xFFFF0000u) + static_cast<DWORD>(v);
  apply_volume(s.volume);
  return 0;
}

int mpeg_get_rightvol() { return static_cast<int>(current_output_volume() >> 16); }

int mpeg_set_rightvol(int v) {
  psvideo_state_rec& s = psv();
  s.volume = (static_cast<DWORD>(v) << 16) | (s.volume & 0xFFFFu);
  apply_volume(s.volume);
  return 0;
}

int mpeg_setdispstr(const char* text) {
  psvideo_state_rec& s = psv();
  // A text that does not fit together with its terminator is replaced by an empty one, not cut as
  // class names are.
  const size_t n = text ? strnlen(text, PSVIDEO_OVERLAY_BYTES) : 0;
  if (n < PSVIDEO_OVERLAY_BYTES) {
    if (n) std::memcpy(s.overlay_text, text, n);
    s.overlay_text[n] = '\0';
    s.overlay_len = static_cast<int>(n);
  } else {
    s.overlay_text[0] = '\0';
    s.overlay_len = 0;
  }
  set_overlay_packed(s);
  return 0;
}

int mpeg_setdispstr_time(int period) {
  psvideo_state_rec& s = psv();
  // Keeps a non-negative period within the low byte of the packed value, clear of the length: 300
  // becomes 44.
  s.blink_period = period % 256;
  set_overlay_packed(s);
  return 0;
}

int mpeg_setwinhandle(HWND wnd) {
  psv().host_wnd = wnd;
  return 0;
}

int mpeg_setmsghandle(HWND wnd, int msg) {
  psvideo_state_rec& s = psv();
  s.status_wnd = wnd;
  s.status_msg = msg;
  return 0;
}

// After a repositioning: the sound gathered and the pictures held from
// before it are not played, and the packet that was being read is not
// continued with bytes from the new place.
void reset_audio() {
  audio_split_forget_sync();
  demux_clear_audio_gathering();
  demux_resync();
  video_decode_drop_held();
}

int mpeg_setplaymode(int mode) {
  // Modes of 10 and above are ignored, though the result is still 0.
  if (mode < 10) psv().play_mode = mode;
  return 0;
}

int mpeg_setwindispmode(int style, int size) {
  psvideo_state_rec& s = psv();
  int (*set_mode)(int, int) = nullptr;
  {
    // Only the function pointer is fetched under the lock. The call itself runs after the lock is
    // released and does not touch the driver record, which close_driver may have deleted by then.
    std::lock_guard lock(s.driver_lock);
    if (s.driver) set_mode = s.driver->set_window_mode;
  }
  return set_mode ? set_mode(style, size) : 0;
}

int mpeg_getpicnum() {
  psvideo_state_rec& s = psv();
  // Held through the call as well: close_driver needs this lock to take the driver away, so the
  // record cannot be deleted while it is in use.
  std::lock_guard lock(s.driver_lock);
  display_driver_rec* d = s.driver;
  return d && d->picture_count ? d->picture_count() : 0;
}

// Replaces the decoder with a new one and drops held pictures and gathered sound, while the
// display driver stays open. Play mode returns to 0.
void reset_video() {
  psvideo_state_rec& s = psv();
  video_decode_clear();
  video_decoder_close(s.decoder);
  s.play_mode = 0;
  s.decoder = video_decoder_create();
  // The driver's current window takes the place of the handle given to mpeg_setwinhandle.
  if (s.driver && s.driver->get_window) s.host_wnd = s.driver->get_window();
  audio_split_clear();
  demux_clear_audio_gathering();
}

// Posts the request by storing cap in grab_request, then polls up to 100 times 10 ms until the
// decoding side sets it to 0. It has to run on another thread than the one feeding mpeg_readdata,
// which could not decode a picture during these sleeps. A cap of 0 looks served at once and ends
// in -2.
int mpeg_getpicdata(unsigned char* dst, unsigned cap) {
  psvideo_state_rec& s = psv();
  s.grab_request = cap;
  bool served = false;
  for (int i = 0; i < 100; ++i) {
    if (s.grab_request == 0) {
      served = true;
      break;
    }
    Sleep(10);
  }
  if (!served) {
    s.grab_request = 0;  // a late picture must not write into a caller that has gone
    return -1;
  }
  const int size = s.grab_size;
  if (size == 0 || cap < static_cast<unsigned>(size)) return -2;
  std::memcpy(dst, s.grab_buf.data(), static_cast<size_t>(size));
  return s.bytes_per_pixel;
}

int mpeg_picdo(int type, int a, int b, int c) {
  psvideo_state_rec& s = psv();
  s.picdo_type = type;
  s.picdo_a = a;
  s.picdo_b = b;
  s.picdo_c = c;
  return 0;
}

// Hands out captured sound from the front of the buffer and returns the bytes copied, 0 when there
// are none. With 5000 bytes held and a cap of 4096, it returns 4096 and keeps 904 for the next
// call. capture_taken adds up what has been handed out since mpeg_init.
int mpeg_get_audiodata(unsigned char* dst, int cap) {
  psvideo_state_rec& s = psv();
  if (!s.capture || s.capture_fill == 0 || cap <= 0) return 0;
  if (cap >= s.capture_fill) {
    const int n = s.capture_fill;
    std::memcpy(dst, s.capture_buf.data(), static_cast<size_t>(n));
    s.capture_fill = 0;
    s.capture_taken += n;
    return n;
  }
  std::memcpy(dst, s.capture_buf.data(), static_cast<size_t>(cap));
  // The rest moves to the front so that the next read starts at offset 0; the two ranges can
  // overlap, which memcpy does not allow.
  std::memmove(s.capture_buf.data(), s.capture_buf.data() + cap, static_cast<size_t>(s.capture_fill - cap));
  s.capture_fill -= cap;
  s.capture_taken += cap;
  return cap;
}

int mpeg_get_audiotime() { return audio_out_time_ms(); }

int mpeg_set_picture_clock(int (*due)(int ms)) {
  psv().picture_clock = due;
  return 0;
}

int mpeg_show_pictures() { return video_decode_show_due() ? 1 : 0; }
