// The one stream that zarvpsvideo plays per process: module-level state
// shared by the exports, the demultiplexer, the decode loop, the audio
// splitters and the audio output.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"

struct mpeg2dec_s;
struct display_driver_rec;

// Values of mpeg_setstreammode.
enum PSVIDEO_STREAM_MODE {
  PSVIDEO_TS_KNOWN_PIDS = 0,
  PSVIDEO_PROGRAM = 1,
  PSVIDEO_VIDEO_ES = 2,
  PSVIDEO_TS_FIND_PAT = 3,
  PSVIDEO_TS_FIND_PMT = 4,
  PSVIDEO_PROGRAM_AC3 = 5,
  PSVIDEO_PES = 6,
  PSVIDEO_MPA_ES = 10,
  PSVIDEO_AC3_ES = 11,
};

// Codes of message 0x1000 to the status window.
enum PSVIDEO_STATUS {
  PSVIDEO_STATUS_DISPLAY_SETUP = 1,
  PSVIDEO_STATUS_TS_ANALYSIS = 2,
  PSVIDEO_STATUS_PACK_HEADER = 3,
  PSVIDEO_STATUS_NO_PIXCONV = 5,
  PSVIDEO_STATUS_NO_DRIVER = 6,
  PSVIDEO_STATUS_DRIVER_OPEN = 7,
  PSVIDEO_STATUS_NO_DECODER = 8,
  PSVIDEO_STATUS_AC3_INIT = 10,
  PSVIDEO_STATUS_WAVEOUT = 11,
};
constexpr UINT PSVIDEO_STATUS_MESSAGE = 0x1000;

// Values of mpeg_setplaymode: 0 all pictures, 1/2/3 only I/P/B, -99 no video.
constexpr int PSVIDEO_PLAY_NO_VIDEO = -99;

constexpr int PSVIDEO_CHUNK_MAX = 4096;
constexpr int PSVIDEO_CAPTURE_BYTES = 120000;
constexpr int PSVIDEO_MAX_PROGRAMS = 44;
constexpr int PSVIDEO_PES_HEADER_MAX = 264;
constexpr int PSVIDEO_TS_AUDIO_BYTES = 9000;
constexpr int PSVIDEO_CLASS_NAME_BYTES = 80;
constexpr int PSVIDEO_OVERLAY_BYTES = 256;
// The largest picture the library shows: MPEG-2 at its high level, which
// covers VCD, DVD and broadcast streams. A larger sequence header is
// refused before any frame buffer is sized from it.
constexpr int PSVIDEO_MAX_WIDTH = 1920;
constexpr int PSVIDEO_MAX_HEIGHT = 1152;

// An MPEG audio frame waiting in a slot. A slot holds the largest legal
// frame (Layer II at 384 kbit/s and 32 kHz with padding: 1729 bytes).
constexpr int MPA_SLOT_BYTES = 1792;
constexpr int MPA_SLOTS = 32;
constexpr int MPA_BATCH_MAX = 21;
struct mpa_slot_rec {
  unsigned char frame[MPA_SLOT_BYTES];
  int32_t length;
  bool timed;    // the first frame of a PES with a time stamp...
  uint32_t pts;  // ...this one (90 kHz)
};

constexpr int SPLIT_CARRY_BYTES = 3000;
constexpr int AC3_PES_BYTES = 9000;

// PES demultiplexer states.
enum PES_STATE { PES_HEADER = 0, PES_VIDEO_DATA = 1, PES_SKIP = 2, PES_AUDIO_DATA = 3, PES_AC3_DATA = 4 };

// The host's clock for the pictures (mpeg_set_picture_clock): nonzero when
// the picture of time `ms` (the stream's time stamps in milliseconds) is
// to be shown now.
using picture_clock_fn = int (*)(int ms);

using zarvpic_init_fn = int (*)(int, int, int);
using zarvpic_close_fn = int (*)();
using zarvpic_change_fn = int (*)(unsigned char*, int, int, int, int, int);
using ac3buf_init_fn = int (*)(int, int);
using ac3buf_close_fn = int (*)();
using ac3buf_readdata_fn = int (*)(const unsigned char*, int, unsigned char*, int, int*);
using ac3buf_get_handle_fn = HANDLE (*)();

struct psvideo_state_rec {
  // stream
  int stream_mode = 0;
  int audio_kind = 1;
  int video_pid = 0, audio_pid = 0, pmt_pid = 0;
  int programs[PSVIDEO_MAX_PROGRAMS] = {};
  int program_count = 0, program_try = 0;
  // set after a fatal stream error: later chunks are refused
  bool stream_failed = false;

  // capture
  int capture = 0;
  std::vector<unsigned char> capture_buf;
  int capture_cap = 0, capture_fill = 0;
  // Captured sound bytes stored and handed out since mpeg_init, and where a
  // frame of known time begins among them.
  int64_t capture_stored = 0, capture_taken = 0;
  bool audio_anchored = false;
  uint32_t anchor_pts = 0;
  int64_t anchor_bytes = 0;
  int ac3_bytes_per_second = 0;  // the AC-3 decoder's sound, for its time...
  int ac3_pcm_held = 0;          // ...and the bytes of it the decoder still holds

  // Set by the host on its decoding thread; none: pictures show as decoded.
  std::atomic<picture_clock_fn> picture_clock{nullptr};

  // status
  HWND status_wnd = nullptr;
  int status_msg = 0;

  // display settings
  int disp_x = 10, disp_y = 10, disp_w = 200, disp_h = 160;
  char class_name[PSVIDEO_CLASS_NAME_BYTES] = "TarnoQuvel";
  int disp_mode = 0;
  HWND host_wnd = nullptr;
  char overlay_text[PSVIDEO_OVERLAY_BYTES] = {};
  int overlay_len = 0, blink_period = 0, overlay_packed = 0;

  // picture grab, shared with the grabbing thread
  std::atomic<unsigned> grab_request{0};
  int bytes_per_pixel = -1;
  std::vector<unsigned char> grab_buf;
  std::atomic<int> grab_size{0};

  std::atomic<int> play_mode{0};
  // The last picture request: written by the caller's thread, read by the decoding one.
  std::atomic<int> picdo_type{0}, picdo_a{0}, picdo_b{0}, picdo_c{0};

  // volume
  std::atomic<DWORD> volume{0xFFFFFFFFu};
  DWORD saved_volume = 0xFFFFFFFFu;

  // bound libraries
  HMODULE pixconv_module = nullptr, a52_module = nullptr;
  zarvpic_init_fn zarvpic_init = nullptr;
  zarvpic_close_fn zarvpic_close = nullptr;
  zarvpic_change_fn zarvpic_change = nullptr;
  ac3buf_init_fn ac3buf_init = nullptr;
  ac3buf_close_fn ac3buf_close = nullptr;
  ac3buf_readdata_fn ac3buf_readdata = nullptr;
  ac3buf_get_handle_fn ac3buf_get_handle = nullptr;

  // engines
  mpeg2dec_s* decoder = nullptr;
  // Set and freed by the decoding thread under driver_lock; the window
  // queries of other threads (mpeg_getpicnum, mpeg_setwindispmode) read it
  // under the lock too.
  display_driver_rec* driver = nullptr;
  std::mutex driver_lock;

  // demultiplexer
  unsigned char chunk[PSVIDEO_CHUNK_MAX] = {};
  int pes_state = PES_SKIP;
  int pending_bytes = 0;
  // A stream of packs (a program stream) that has lost its step (a jump in
  // the file, damaged bytes) takes it up again at the next pack header: a
  // start code met inside a payload is no header.
  bool packs_seen = false;
  bool seek_pack = false;
  unsigned char header_store[PSVIDEO_PES_HEADER_MAX] = {};
  unsigned char ts_audio_buf[PSVIDEO_TS_AUDIO_BYTES] = {};
  int ts_audio_fill = 0;
  int ts_audio_active = 0;
  int audio_available = 1;

  // audio splitters
  std::atomic<int> sync_state{0};
  unsigned char pattern[4] = {};
  unsigned char carry[SPLIT_CARRY_BYTES] = {};
  int carry_len = 0;
  mpa_slot_rec mpa_slots[MPA_SLOTS] = {};
  int mpa_batch = 0;
  int mpa_out_opened = 0, mpa_out_ok = 0;
  // The time stamp of the last audio PES header, for the first frame that
  // starts at or after `audio_pts_at` (audio elementary-stream bytes).
  bool audio_pts_pending = false;
  uint32_t audio_pts = 0;
  int64_t audio_pts_at = 0, audio_es_bytes = 0;
  unsigned char ac3_pes_buf[AC3_PES_BYTES] = {};
  int ac3_pending = 0;
};

psvideo_state_rec& psv();

// SendMessage(status_wnd, 0x1000, 0, code) when a status window is set.
void psvideo_status(int code);
// A message box with no owner and an empty caption.
void psvideo_error_box(const char* text);
