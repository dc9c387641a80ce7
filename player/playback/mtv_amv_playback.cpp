// The MTV and AMV engine: zarvpmp reads the file index by index; AMV
// pictures are JPEG with IMA ADPCM sound, MTV pictures raw 16-bit pixels
// with MP3 sound. Both formats store their pictures bottom row first, the
// order in which the overlay converter reads them. The seek slider counts
// seconds.
#include "mtv_amv_playback.h"

#include "shared/player_bindings.h"
#include "engine_frame.h"
#include "engines.h"
#include "mp3_playback.h"
#include "pcm_queue.h"
#include "picture_clock.h"
#include "shared/playback_state.h"

#include "bytes/byte_order.h"
#include "ima_block.h"
#include "jpeg/jpeg_managers.h"
#include "platform/kernel.h"
#include "yuv/yuv_convert.h"
#include "video/video_output.h"

#include <csetjmp>
#include <cstdint>
#include <iterator>
#include <algorithm>
#include <vector>

namespace {

constexpr int SOUND_BYTES = 15360;
constexpr int PCM_BYTES = 30000;
// The length of a pass without sound, about 12 pictures a second whatever rate the file gives.
constexpr DWORD SILENT_PASS_MS = 83;
constexpr int MTV_MAX_PIXEL_BITS = 32;

// manager has to stay the first member: jpeg_failed gets only the pointer to it and casts that
// back to the whole struct to reach the jump buffer.
struct jpeg_failure {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

// The pictures of AMV files are JPEG scans without the headers of a JPEG
// file: the standard quantisation tables, a baseline frame of the file's
// size in 4:2:0 and the scan header go in front (the standard Huffman
// tables stand in for the missing ones).
constexpr unsigned char LUMA_QUANT[64] = {16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
                                          26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
                                          56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
                                          95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr unsigned char CHROMA_QUANT[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                                            99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                            99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                            99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

std::vector<unsigned char> with_jpeg_headers(const unsigned char* scan, int len, int width, int height) {
  // The segment length 132 counts its own two bytes and two tables of an id byte and 64 values
  // each: 2 + 65 + 65.
  std::vector<unsigned char> j = {0xFF, 0xD8, 0xFF, 0xDB, 0, 132, 0};
  j.insert(j.end(), LUMA_QUANT, LUMA_QUANT + 64);
  j.push_back(1);
  j.insert(j.end(), CHROMA_QUANT, CHROMA_QUANT + 64);
  // Height comes before width, high byte first. The length 17 is 8 bytes and 3 for each of the
  // three components; 0x22 against 0x11 halves the colour in both directions.
  const unsigned char frame[] = {0xFF,
                                 0xC0,
                                 0,
                                 17,
                                 8,
                                 std::uint8_t(height >> 8),
                                 std::uint8_t(height),
                                 std::uint8_t(width >> 8),
                                 std::uint8_t(width),
                                 3,
                                 1,
                                 0x22,
                                 0,
                                 2,
                                 0x11,
                                 1,
                                 3,
                                 0x11,
                                 1};
  const unsigned char scan_header[] = {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  j.insert(j.end(), std::begin(frame), std::end(frame));
  j.insert(j.end(), std::begin(scan_header), std::end(scan_header));
  // The start marker is already written above, so one in the data is left out; a missing end
  // marker is added below.
  const int from = len >= 2 && scan[0] == 0xFF && scan[1] == 0xD8 ? 2 : 0;
  j.insert(j.end(), scan + from, scan + len);
  if (j.size() < 2 || j[j.size() - 2] != 0xFF || j.back() != 0xD9) j.insert(j.end(), {0xFF, 0xD9});
  return j;
}

// libjpeg does not expect error_exit to return, so the jump leads back to the setjmp in
// amv_decode_picture.
void jpeg_failed(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<jpeg_failure*>(cinfo->err)->back, 1); }
void jpeg_quiet(j_common_ptr, int) {}

// The file's figures.
struct pmp_file {
  bool amv = false;
  int width = 0, height = 0, count = 0, sample_rate = 0, channels = 0, mode = 0, bits = 16;
  double duration = 0;
  bool sound() const { return sample_rate * channels >= 1; }
};

// The caller sets amv first, as it chooses the library calls. For AMV the library's bits go into a
// local and f.bits keeps its 16. False can also mean that the library opened the file but its
// figures were refused, so the caller closes the file in that case too.
bool open_file(pmp_file& f) {
  const zarvpmp_bindings& p = g_zarvpmp;
  double fps = 0;
  int rate = 0, value = 0;
  if (f.amv) {
    if (p.amv_init(g_play_path) < 0) return false;
    int bits = 0;
    p.amv_getaudio(&f.sample_rate, &f.channels, &bits);
    f.count = p.amv_getvideo(&f.width, &f.height, &fps, &value, &f.duration);
  } else {
    if (p.mtv_init(g_play_path) < 0) return false;
    p.mtv_getaudio(&f.sample_rate, &f.channels, &value);
    f.count = p.mtv_getvideo(&f.width, &f.height, &fps, &rate, &f.duration);
    p.mtv_getpicinfo(&f.mode, &f.bits);
  }
  // The picture buffer is sized from these figures: a damaged header's are refused.
  return stream_picture_fits(f.width, f.height) && (f.amv || (f.bits > 0 && f.bits <= MTV_MAX_PIXEL_BITS));
}

void close_file(const pmp_file& f) {
  if (f.amv)
    g_zarvpmp.amv_close();
  else
    g_zarvpmp.mtv_close();
}

}  // namespace

// Returns 1 for a picture written, 0 for one of another size (picture is left untouched) and -1
// when the decoder gives up, possibly with some rows already written. picture needs height rows of
// the padded stride.
int amv_decode_picture(const unsigned char* data, int len, int width, int height, unsigned char* picture) {
  // A complete JPEG file (a marker right after its start) is taken as it is.
  const bool whole = len >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  const std::vector<unsigned char> built =
      whole ? std::vector<unsigned char>() : with_jpeg_headers(data, len, width, height);
  const unsigned char* jpeg = whole ? data : built.data();
  len = whole ? len : int(built.size());
  jpeg_decompress_struct cinfo;
  jpeg_failure failure;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_failed;
  failure.manager.emit_message = jpeg_quiet;
  // Decoder errors come back here, so calls that can fail have to follow it. The vector above is
  // built before it and is still destroyed on this return.
  if (setjmp(failure.back) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_memory_source(&cinfo, jpeg, len, width, height);
  jpeg_read_header(&cinfo, TRUE);
  // Reading the header sets the default output colours, so the change to BGR has to stand between
  // it and the start of decompression.
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  // A picture of another size than the file's is not shown.
  const bool fits = int(cinfo.output_width) == width && int(cinfo.output_height) == height;
  // Rows are padded to a multiple of four bytes: a width of 130 takes 390 bytes and a stride of
  // 392.
  const std::size_t stride = std::size_t((width * 3 + 3) & ~3);
  // The row comes from the decoder's own pool: a damaged picture leaves
  // through the longjmp above, which would skip a destructor here, and
  // jpeg_destroy_decompress frees the pool either way.
  const JDIMENSION row_bytes = cinfo.output_width * 3;
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, row_bytes, 1);
  // The rows of a picture that does not fit are read as well, because jpeg_finish_decompress
  // raises an error when rows are left over.
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, row, 1);
    if (fits) std::copy(row[0], row[0] + row_bytes, picture + std::size_t(y) * stride);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return fits ? 1 : 0;
}

// Each pixel is two bytes, high byte first: 5-5-5 bits in mode 1, otherwise 5-6-5. The colours
// move to the top of their bytes and the low bits stay zero, so 5-6-5 white becomes 248, 252, 248.
// The bytes 07 E0 give red 0, green (E0 | 1C) & FC = 252 and blue 0. raw must hold width * height
// * 2 bytes.
void mtv_convert_picture(const unsigned char* raw, int width, int height, int mode, unsigned char* picture) {
  const std::size_t stride = std::size_t((width * 3 + 3) & ~3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned first = raw[(std::size_t(y) * width + x) * 2], second = raw[(std::size_t(y) * width + x) * 2 + 1];
      unsigned char* p = picture + std::size_t(y) * stride + std::size_t(x) * 3;
      unsigned red, green;
      if (mode == 1) {
        red = (first >> 2 & 0x1F) * 8;
        green = (first << 6 | second >> 2) & 0xF8;
      } else {
        red = first & 0xF8;
        green = (first << 5 | second >> 3) & 0xFC;
      }
      p[0] = static_cast<unsigned char>(second << 3);
      p[1] = static_cast<unsigned char>(green);
      p[2] = static_cast<unsigned char>(red);
    }
}

// Each pass of the loop handles one index k: the coded picture becomes BGR in picture, then YUY2
// in frame, and is queued against the sound clock or, without sound, presented at once; the
// index's sound follows. A seek only moves k. The loop ends at the last index, on a stop or when a
// picture fails, and all three go through the same teardown.
UINT mtv_amv_play_thread(LPVOID) {
  const playback_run_end run_end;
  if (bind_zarvpmp() != 0) return 0;
  const player_file_rec& rec = playback_record();
  // A negative size would turn into a huge unsigned length.
  g_play_length = unsigned(std::max(rec.file_size, 0));
  g_play_seconds = rec.seconds;
  g_main_stream = SPLITTER_NONE;
  pmp_file file;
  file.amv = rec.type == PLAYER_TYPE_AMV;
  if (!open_file(file)) {
    close_file(file);
    unbind_zarvpmp();
    g_play_running = 0;
    player_status_ended();
    return 0;
  }
  if (video_window_open(0, 0, file.width, file.height, g_play_path) != 0) {
    g_play_running = 0;
    g_video_hwnd = nullptr;
    close_file(file);
    unbind_zarvpmp();
    return 0;
  }
  const std::size_t stride = std::size_t((file.width * 3 + 3) & ~3);
  std::vector<unsigned char> picture(stride * std::size_t(file.height), 0);
  // The picture part of an index: JPEG data or raw pixels rounded up to 512 bytes.
  const std::size_t raw = std::size_t(file.width) * file.height * std::size_t(std::max(file.bits, 16)) / 8;
  // AMV gets six bytes a pixel, MTV twice the rounded raw size: 130 x 130 at 16 bits is 33800
  // bytes, rounded to 34304, so 68608.
  std::vector<unsigned char> coded(file.amv ? std::size_t(file.width) * file.height * 6
                                            : 2 * ((raw + 511) / 512 * 512));
  std::vector<unsigned char> sound_block(SOUND_BYTES);
  std::vector<unsigned char> frame(std::size_t(file.width) * file.height * 3, 0);
  pvw_yuv_tables_init();
  // The picture size tells a frame grab what the video window hands over.
  g_video_desc.width = file.width;
  g_video_desc.height = file.height;
  g_grab_kind = 3;
  playback_loop_begin(int(file.duration));
  bool sound = false;
  if (file.count > 0 && file.sound()) {
    const int ch = std::clamp(file.channels, 1, 2);
    const WAVEFORMATEX fmt{
        WAVE_FORMAT_PCM, WORD(ch), DWORD(file.sample_rate), DWORD(file.sample_rate * ch * 2), WORD(ch * 2), 16, 0};
    // When the queue or the buffer cannot be had, the file plays on silently at the fixed pass
    // length.
    sound = pcm_queue_open(fmt) == 0 && pcm_buffer_alloc(PCM_BYTES);
    if (sound) {
      pcm_queue_set_volume();
      effects_begin(file.sample_rate, ch);
      if (!file.amv) mpa_kit_create(&g_mpa_kit, 0, 0, 0, 1);
    }
    if (file.amv) ima_block_reset();
  }
  int last_second = -1;
  // With sound a picture is shown when the sound of its time has played.
  const std::size_t frame_bytes = std::size_t(file.width) * file.height * 2;
  // 120 pictures in 10 seconds are 83.3 ms apart; a count of 0 must not reach the division.
  const double frame_ms = file.count > 0 ? file.duration * 1000.0 / file.count : 0;
  sound_clock clock;
  timed_pictures pictures(clock, present_held_frame);
  if (sound) pcm_queue_while_waiting([&pictures] { pictures.show_due(); });
  for (int k = 0; g_play_running == 1;) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    const DWORD pass_start = GetTickCount();
    const unsigned request = g_seek_request.load();
    // Requests are in seconds and 0 means none: second 30 of 120 with 1440 pictures gives index
    // 360. The pictures held and the clock belong to the old place, so both are emptied.
    if (request > 0 && request < file.duration) {
      k = int(double(request) / file.duration * file.count);
      g_seek_request = 0;
      g_seek_dragging = 0;
      pictures.clear();
      clock.reset();
    }
    // Stands before the division by count below, which a file without pictures must not reach.
    if (k >= file.count) break;
    int picture_len = 0;
    const int sound_bytes = file.amv
                                ? g_zarvpmp.amv_getdata(k, sound_block.data(), SOUND_BYTES, coded.data(), &picture_len)
                                : g_zarvpmp.mtv_getdata(k, sound_block.data(), SOUND_BYTES, coded.data(), &picture_len);
    report_play_second(int(clock.played_ms(long(double(k) / file.count * file.duration * 1000)) / 1000), last_second);
    if (picture_len > 10 && std::size_t(picture_len) <= coded.size()) {
      if (file.amv) {
        // Only a decoder failure ends playback. A picture of another size, like an MTV picture
        // that is too short, leaves the previous one in the buffer, and that is shown again.
        if (amv_decode_picture(coded.data(), picture_len, file.width, file.height, picture.data()) < 0) break;
      } else if (std::size_t(picture_len) >= std::size_t(file.width) * file.height * 2) {
        mtv_convert_picture(coded.data(), file.width, file.height, file.mode, picture.data());
      }
      pvw_bgr_to_yuy2(file.width, file.height, picture.data(), frame.data(), 0);
      // Queued before the index's sound, so the picture is already held if handing over the sound
      // has to wait.
      if (sound ? !pictures.push(long(k * frame_ms), frame.data(), frame_bytes)
                : video_present_frame(frame.data()) != 0)
        break;
    }
    if (sound && sound_bytes > 0) {
      clock.sound_at(long(k * frame_ms));
      if (file.amv) {
        // Two samples a byte after the block's 8-byte header.
        if (pcm_buffer_reserve(4 * sound_bytes + 64)) {
          // Two 16-bit samples for each coded byte make four PCM bytes, which is the size reserved
          // above.
          int samples =
              ima_block_decode(sound_block.data(), sound_bytes, file.channels, reinterpret_cast<short*>(g_pcm_buf));
          // The header's sample count leaves out the padding nibble of an
          // odd count.
          const long count = long(read_le32(sound_block.data() + 4));
          // The header's count can only shorten the block; zero or a larger count leaves the
          // decoder's figure.
          if (sound_bytes > 8 && count > 0 && count < samples) samples = int(count);
          play_pcm(g_pcm_buf, samples * 2);
        }
      } else {
        kit_decode_to_pcm(sound_block.data(), sound_bytes);
        play_pcm(g_pcm_buf, g_pcm_len);
      }
    }
    if (!sound) {
      // The time spent reading and converting counts: after 30 ms the pass sleeps 53. A pass that
      // takes longer does not sleep, and the delay is not made up.
      const DWORD spent = GetTickCount() - pass_start;
      if (spent < SILENT_PASS_MS) Sleep(SILENT_PASS_MS - spent);
    }
    ++k;
  }
  // The pictures still held are timed by the sound played, so this comes before the queue is
  // closed.
  pictures.drain();
  // The callback refers to pictures, a local, and must be gone before this function returns.
  pcm_queue_while_waiting(nullptr);
  if (sound) {
    if (!file.amv) {
      // Mirrors the creation above, which was for MTV sound only. A kit that could not be made is
      // null here, which destroy accepts.
      mpa_kit_destroy(g_mpa_kit);
      g_mpa_kit = nullptr;
    }
    pcm_queue_close();
  }
  close_file(file);
  unbind_zarvpmp();
  video_window_close();
  effects_end();
  mp3_splitter_reset(true);
  pcm_buffer_free();
  g_play_running = 0;
  g_play_paused = 0;
  player_status_ended();
  return 0;
}
