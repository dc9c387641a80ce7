// The FLV engine: tag by tag, Sorenson H.263 pictures through sh263dec,
// screen video decoded here (zlib blocks into an RGB canvas), sound that is
// PCM, Flash ADPCM or MP3. Pictures go to the player's video window, sound
// to the PCM output queue, which paces the loop; without sound the tags'
// timestamps do. The seek slider counts seconds.
#include "flv_playback.h"

#include "shared/player_bindings.h"
#include "engine_frame.h"
#include "engines.h"
#include "flash_sound.h"
#include "pcm_queue.h"
#include "picture_clock.h"
#include "shared/playback_state.h"

#include "bytes/byte_order.h"
#include "platform/kernel.h"
#include "yuv/yuv_convert.h"
#include "video/preview_window.h"
#include "video/video_output.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Bounds the index for a huge or damaged file. Tags past this count still play, but no seek can
// land on them.
constexpr int MAX_VIDEO_TAGS = 524288;
constexpr int H263_FRAME_BYTES = 320000;
constexpr const char* CAPTION = "TarnoQuvel";

// The screen-video state of one playback.
struct screen_video {
  screen_video_header head;
  std::vector<unsigned char> canvas;  // width x height x 3, rows from the bottom up
};

// A short read counts as failure, so the callers treat a tag cut off by the end of the file as the
// end of the stream.
bool read_exact(std::FILE* f, unsigned char* to, std::size_t n) { return std::fread(to, 1, n, f) == n; }

}  // namespace

int sorenson_picture(const unsigned char* data, int len, std::vector<unsigned char>& frame, bool& window_open) {
  // The picture's size from its header: a frame buffer it fits in before
  // the first decode. A header claiming more than a picture can be is
  // damaged: that picture is not decoded.
  int w = 0, h = 0;
  if (sorenson_picture_size(data, len, w, h)) {
    if (!stream_picture_fits(w, h)) return 0;
    if (!window_open && frame.size() < std::size_t(w) * h * 2) frame.resize(std::size_t(w) * h * 2);
  }
  // A result of 10 or less means no picture came out. It is not an error for the caller: playback
  // goes on with the next tag.
  if (g_sh263dec.sh263de_frame(data, len, frame.data(), int(frame.size())) <= 10) return 0;
  if (window_open) return 1;
  // The window takes the size the decoder reports after decoding, so it is checked again here,
  // apart from the size read from the header.
  w = g_sh263dec.sh263de_getwidth();
  h = g_sh263dec.sh263de_getheight();
  if (!stream_picture_fits(w, h)) return 0;
  if (video_window_open(0, 0, w, h, g_play_path) != 0) {
    g_play_running = 0;
    g_video_hwnd = nullptr;
    return -1;
  }
  window_open = true;
  g_video_desc.width = w;
  g_video_desc.height = h;
  g_grab_kind = 3;
  if (frame.size() >= std::size_t(w) * h * 2) return 1;
  frame.resize(std::size_t(w) * h * 2);
  return 0;  // the first picture did not fit the buffer
}

bool sorenson_picture_size(const unsigned char* p, int len, int& width, int& height) {
  int type = 0;
  return sorenson_picture_head(p, len, width, height, type);
}

bool sorenson_picture_head(const unsigned char* p, int len, int& width, int& height, int& type) {
  int at = 0;  // bit position
  const auto take = [&](int n) {
    int v = 0;
    // Bits are taken from the high end of each byte. Positions past len read as 0, so the reader
    // never touches memory behind the data.
    for (int k = 0; k < n; ++k, ++at) v = v << 1 | ((at / 8 < len) ? (p[at / 8] >> (7 - at % 8)) & 1 : 0);
    return v;
  };
  // The longest header read here has 17 + 5 + 8 + 3 + 32 + 2 = 67 bits, which takes 9 bytes. That
  // is where the minimum length comes from.
  if (len < 9 || take(17) != 1) return false;  // the picture start code
  take(5);                                     // version
  take(8);                                     // temporal reference
  // Entries 0 and 1 are placeholders: those codes carry their own width and height, in 8 or 16
  // bits each. Code 7 has no entry and is refused below.
  static const int SIZES[7][2] = {{0, 0}, {0, 0}, {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
  const int code = take(3);
  if (code == 0 || code == 1) {
    const int n = code == 0 ? 8 : 16;
    width = take(n);
    height = take(n);
  } else if (code < 7) {
    width = SIZES[code][0];
    height = SIZES[code][1];
  } else {
    return false;
  }
  type = take(2);
  return width > 0 && height > 0;
}

// Each pair of bytes holds 4 bits of block size and 12 bits of picture size. Bytes 31 40 30 F0
// (hex) give blocks of 64 x 64 and a picture of 320 x 240, so 5 columns and 4 rows. The rows are
// rounded up because 240 is not a multiple of 64.
bool screen_video_parse_header(const unsigned char* p, int len, screen_video_header& h) {
  if (len < 4) return false;
  h.block_width = ((p[0] >> 4) + 1) * 16;
  h.width = ((p[0] & 0x0F) << 8) | p[1];
  h.block_height = ((p[2] >> 4) + 1) * 16;
  h.height = ((p[2] & 0x0F) << 8) | p[3];
  if (h.width == 0 || h.height == 0) return false;
  h.columns = (h.width + h.block_width - 1) / h.block_width;
  h.rows = (h.height + h.block_height - 1) / h.block_height;
  h.canvas_width = (h.width + 3) & ~3;
  h.canvas_height = (h.height + 1) & ~1;
  return true;
}

void screen_video_decode(const screen_video_header& h, const unsigned char* data, int len, unsigned char* canvas) {
  const std::size_t canvas_row = std::size_t(h.canvas_width) * 3;
  // The most one block can inflate to, with its row length rounded up to 4 bytes: 64 x 64 gives
  // 192 x 64 = 12288 bytes. uncompress fails rather than write past it.
  const uLong capacity = uLong(((h.block_width * 3 + 3) & ~3) * h.block_height);
  std::vector<unsigned char> block(capacity);
  // Skips the 4-byte header that screen_video_parse_header reads; the blocks follow, each behind a
  // 2-byte size.
  int at = 4;
  for (int row = 0; row < h.rows; ++row)
    for (int col = 0; col < h.columns && at + 2 <= len; ++col) {
      const int size = (data[at] << 8) | data[at + 1];
      at += 2;
      if (size == 0) continue;  // unchanged since the last picture
      // A block that runs past the data ends the picture. The blocks before it are already in the
      // canvas and the rest keep their old pixels.
      if (at + size > len) return;
      // uncompress reads the room from out and writes the inflated length back, so it has to be
      // set anew for each block.
      uLongf out = capacity;
      const bool ok = uncompress(block.data(), &out, data + at, uLong(size)) == Z_OK && out > 1;
      // Moves on before the result is looked at, so that a block that fails to inflate does not
      // hide the size field of the next one.
      at += size;
      if (!ok) continue;  // the block keeps what it showed
      // The last column and row hold what remains of the picture. A width of 330 with 64-pixel
      // blocks makes 6 columns, the last one 10 pixels wide.
      const int bw = (col == h.columns - 1 && h.width % h.block_width) ? h.width % h.block_width : h.block_width;
      const int bh = (row == h.rows - 1 && h.height % h.block_height) ? h.height % h.block_height : h.block_height;
      // Copies whole rows only, and no more of them than were inflated: a short block leaves its
      // remaining rows unchanged.
      for (int k = 0; k < bh && std::size_t(k + 1) * std::size_t(bw) * 3 <= out; ++k) {
        unsigned char* to =
            canvas + std::size_t(row * h.block_height + k) * canvas_row + std::size_t(col) * h.block_width * 3;
        std::memcpy(to, block.data() + std::size_t(k) * bw * 3, std::size_t(bw) * 3);
      }
    }
}

std::vector<flv_video_entry> flv_index_video_tags(std::FILE* f) {
  std::vector<flv_video_entry> index;
  unsigned char head[9];
  if (std::fseek(f, 0, SEEK_SET) != 0 || !read_exact(f, head, 9) || std::memcmp(head, "FLV", 3) != 0 || head[3] != 1)
    return index;
  // The header gives the offset of the first tag. From there 15 bytes are read at a time: the
  // 4-byte size of the previous tag, then the 11-byte tag header. So the type is at 4, the data
  // size at 5 and the timestamp at 8, with its high byte at 11.
  long at = long(read_be32(head + 5));
  while (int(index.size()) < MAX_VIDEO_TAGS && std::fseek(f, at, SEEK_SET) == 0) {
    unsigned char tag[15];
    if (!read_exact(f, tag, 15)) break;
    const long size = long(read_be24(tag + 5));
    unsigned char video_head = 0;
    if (tag[4] == 9 && size > 0 && read_exact(f, &video_head, 1))
      index.push_back(
          {at + 15, int(size - 1), int(read_be24(tag + 8) | (std::uint32_t(tag[11]) << 24)), (video_head >> 4) == 1});
    // Steps over tags of every type. A tag at 9 with 1000 bytes of data puts the next one at 9 +
    // 15 + 1000 = 1024.
    at += 15 + size;
  }
  return index;
}

std::size_t flv_seek_entry(const std::vector<flv_video_entry>& index, long ms) {
  std::size_t chosen = 0;
  // Stops at the first later timestamp, so it relies on the index being in time order. With key
  // frames at 0, 4000 and 8000 ms, a seek to 5000 gives the one at 4000.
  for (std::size_t k = 0; k < index.size() && index[k].timestamp <= ms; ++k)
    if (index[k].key) chosen = k;
  return chosen;
}

UINT flv_play_thread(LPVOID) {
  const playback_run_end run_end;
  if (bind_sh263dec() != 0) return 0;
  const player_file_rec& rec = playback_record();
  const int code = rec.type - PLAYER_TYPE_FLV;
  // Undoes the type code built by probe_flv. 515 is 2 x 256 + 3: codec 2 and sound 2 (MP3). A
  // remainder of 0 becomes -1, no sound.
  const int sound = code % 256 - 1, codec = code / 256;
  if (sound > FLASH_SOUND_MP3) {
    player_message("暂不支持这种音频编码类型的FLV文件 无法播放");
    unbind_sh263dec();
    g_play_running = 0;
    return 0;
  }
  g_play_length = unsigned(std::max(rec.file_size, 0));
  g_play_seconds = rec.seconds;
  g_main_stream = SPLITTER_NONE;
  std::FILE* f = std::fopen(g_play_path, "rb");
  const std::vector<flv_video_entry> index = f != nullptr ? flv_index_video_tags(f) : std::vector<flv_video_entry>{};
  unsigned char head[9] = {};
  const bool valid = f != nullptr && std::fseek(f, 0, SEEK_SET) == 0 && read_exact(f, head, 9) &&
                     std::memcmp(head, "FLV", 3) == 0 && head[3] == 1;
  if (valid && sound >= 0 && !flash_sound_open(sound, rec.channels, int(rec.sample_rate), rec.audio_figure, 30000)) {
    std::fclose(f);
    unbind_sh263dec();
    g_play_running = 0;
    return 0;
  }
  playback_loop_begin(g_play_seconds);
  int last_second = -1;
  long at = valid ? long(read_be32(head + 5)) : 0;
  std::vector<unsigned char> frame;
  screen_video screen;
  bool screen_known = false;
  if (codec == 2) {
    g_sh263dec.sh263de_init();
    frame.assign(H263_FRAME_BYTES, 0);
    g_sh263dec.sh263de_setdispmode(1);
  } else {
    bind_zirezo();
    // A token size: show_picture allocates the real buffer once the first screen-video header has
    // given the canvas size.
    frame.assign(10, 0);
  }
  pvw_yuv_tables_init();
  bool window_open = false;
  const video_present_options present{true, CAPTION};
  long previous_timestamp = -1;
  std::vector<unsigned char> payload;
  // Decodes and presents one video tag's data; false ends the playback.
  const auto show_picture = [&](const std::vector<unsigned char>& data) {
    bool picture = false;
    if (codec == 2) {
      const int r = sorenson_picture(data.data(), int(data.size()), frame, window_open);
      if (r < 0) return false;
      picture = r > 0;
    } else {
      if (!screen_known && screen_video_parse_header(data.data(), int(data.size()), screen.head)) {
        const screen_video_header& s = screen.head;
        if (video_window_open(0, 0, s.canvas_width, s.canvas_height, g_play_path) != 0) {
          g_play_running = 0;
          g_video_hwnd = nullptr;
          return false;
        }
        window_open = true;
        screen_known = true;
        g_video_desc.width = s.canvas_width;
        g_video_desc.height = s.canvas_height;
        frame.assign(std::size_t(s.canvas_width) * s.canvas_height * 2, 0);
        // The canvas lives as long as the playback, because a block of size 0 means that its old
        // pixels still hold. It is cleared once, here.
        screen.canvas.assign(std::size_t(s.canvas_width) * s.canvas_height * 3, 0);
        g_grab_kind = 3;
      }
      if (screen_known) {
        screen_video_decode(screen.head, data.data(), int(data.size()), screen.canvas.data());
        pvw_bgr_to_yuy2(screen.head.canvas_width, screen.head.canvas_height, screen.canvas.data(), frame.data(), 0);
        picture = true;
      }
    }
    if (picture && window_open) {
      if (video_present_frame(frame.data(), &present) != 0) return false;
      message_pump();
    }
    return true;
  };
  sound_clock clock;
  timed_pictures pictures(clock, show_picture);
  // The callback refers to a local object, so it must be taken out of the queue before this
  // function returns; that happens after the drain.
  if (sound >= 0) pcm_queue_while_waiting([&pictures] { pictures.show_due(); });
  while (valid && g_play_running == 1) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    const unsigned request = g_seek_request.load();
    if (request > 0 && request < unsigned(std::max(g_play_seconds.load(), 0)) && !index.empty()) {
      // The index points at the tag's data. 15 bytes back is where the loop expects to start
      // reading a tag.
      at = index[flv_seek_entry(index, long(request) * 1000)].offset - 15;
      g_seek_request = 0;
      g_seek_dragging = 0;
      // Queued pictures, the sound clock and the last timestamp belong to the old position. Kept,
      // they would time the new pictures wrongly.
      previous_timestamp = -1;
      pictures.clear();
      clock.reset();
    }
    if (std::fseek(f, at, SEEK_SET) != 0) break;
    const DWORD pass_start = GetTickCount();
    unsigned char tag[15];
    if (!read_exact(f, tag, 15)) break;
    const long size = long(read_be24(tag + 5));
    const long timestamp = long(read_be24(tag + 8) | (std::uint32_t(tag[11]) << 24));
    const int type = tag[4];
    // Moved on before the data is read. The next pass seeks to this place, so skipped tags and
    // partly read ones need no care of their own.
    at += 15 + size;
    report_play_second(int(clock.played_ms(timestamp) / 1000), last_second);
    if ((type == 9 || type == 8) && size > 0) {
      unsigned char first = 0;
      // The first data byte is the sound or video header and is kept out of the payload; the
      // decoders get what follows it.
      payload.resize(std::size_t(size - 1));
      if (!read_exact(f, &first, 1) || (size > 1 && !read_exact(f, payload.data(), payload.size()))) break;
      if (type == 9) {
        // With sound the picture waits for the sound of its time.
        if (sound >= 0 ? !pictures.push(timestamp, payload.data(), payload.size()) : !show_picture(payload)) break;
      } else if (sound >= 0) {
        clock.sound_stamped(timestamp);
        flash_sound_play(sound, payload.data(), int(payload.size()), rec.channels);
      }
    }
    // Without sound the tags' own times pace the playback.
    if (sound < 0 && previous_timestamp >= 0 && timestamp > previous_timestamp) {
      const long spent = long(GetTickCount() - pass_start), due = timestamp - previous_timestamp;
      // Sleeps for what decoding left of the gap: 40 ms due and 15 spent leaves 25. The limit of
      // one second keeps a jump in the timestamps from holding up a stop or a seek.
      if (spent < due) Sleep(DWORD(std::min(due - spent, 1000L)));
    }
    previous_timestamp = timestamp;
  }
  // The pictures of the last sound are shown at its pace.
  if (valid) pictures.drain();
  // Must follow the drain and come before the return, since the callback refers to the local
  // pictures object.
  pcm_queue_while_waiting(nullptr);
  if (codec > 0) video_window_close();
  if (codec == 3) unbind_zirezo();
  g_grab_kind = 0;
  if (valid && sound >= 0) flash_sound_close(sound);
  if (codec == 2) g_sh263dec.sh263de_exit();
  g_play_running = 0;
  g_play_paused = 0;
  if (f != nullptr) std::fclose(f);
  player_status_ended();
  unbind_sh263dec();
  return 0;
}
