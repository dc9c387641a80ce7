// The SWF engine: the whole movie is loaded and indexed once (its sound
// stream blocks and video frames), then played tag by tag like an FLV:
// sh263dec for the pictures, PCM, Flash ADPCM or MP3 for the sound. The
// tags are read from the loaded image, which also holds a compressed
// movie's inflated body. The seek slider counts seconds.
#include "swf_playback.h"

#include "shared/player_bindings.h"
#include "engine_frame.h"
#include "engines.h"
#include "flash_sound.h"
#include "flv_playback.h"
#include "pcm_queue.h"
#include "picture_clock.h"
#include "shared/playback_state.h"

#include "flash/swf_loader.h"
#include "platform/kernel.h"
#include "video/preview_window.h"
#include "video/video_output.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int H263_FRAME_BYTES = 320000;
constexpr int PCM_BYTES = 80000;

// What one SWF tag carries for the engine: its body in the loaded image.
struct tag_body {
  const unsigned char* data = nullptr;
  int length = 0;
};

// A video frame's picture follows its stream id and frame number; an MP3
// sound block's frames follow its sample count and seek samples.
tag_body body_of(const swftag_rec& tag, int skip) {
  if (tag.body == nullptr || tag.length < std::uint32_t(skip)) return {};
  return {tag.body + skip, int(tag.length) - skip};
}

// A seek restarts at the last intra picture at or before tag `at`: an
// inter picture decoded without its references shows garbage. The tag
// itself when no intra picture comes before it.
int key_tag_at_or_before(int at) {
  for (int t = at; t >= 0; --t) {
    const swftag_rec& tag = g_swf_tag_index[t];
    if (tag.code != SWFTAG_VIDEO_FRAME) continue;
    const tag_body b = body_of(tag, 4);
    int width = 0, height = 0, type = -1;
    if (b.data != nullptr && sorenson_picture_head(b.data, b.length, width, height, type) && type == 0) return t;
  }
  return at;
}

}  // namespace

int swf_load_file(swfparse_rec* parser, const char* path) {
  if (bind_zirezo() != 0) return -1;
  const int result = swf_load_image(parser, path, g_zirezo.uncompress);
  unbind_zirezo();
  return result;
}

UINT swf_play_thread(LPVOID) {
  const playback_run_end run_end;
  if (bind_sh263dec() != 0) return 0;
  const player_file_rec& rec = playback_record();
  // A movie without a sound stream has its sound format at -1.
  const int sound = rec.audio_mode < 0 ? FLASH_SOUND_NONE : std::int8_t(rec.type - PLAYER_TYPE_SWF);
  if (sound > FLASH_SOUND_MP3) {
    player_message("暂不支持这种音频编码类型的FLV文件 无法播放");
    unbind_sh263dec();
    g_play_running = 0;
    return 0;
  }
  g_play_seconds = rec.seconds;
  g_play_length = unsigned(std::max(rec.file_size, 0));
  g_main_stream = SPLITTER_NONE;
  g_swf_tag_count = 0;
  swfparse_rec* parser = swf_parser_new();
  if (parser != nullptr) swf_load_file(parser, g_play_path);
  const double frame_rate = parser != nullptr && parser->frame_rate > 0 ? parser->frame_rate : 12.0;
  swf_parser_free(parser);
  const int count = g_swf_tag_count;
  if (count == 0 ||
      (sound >= 0 && !flash_sound_open(sound, rec.channels, int(rec.sample_rate), rec.audio_figure, PCM_BYTES))) {
    swf_free_image();
    g_swf_tag_count = 0;
    unbind_sh263dec();
    g_play_running = 0;
    return 0;
  }
  playback_loop_begin(g_play_seconds);
  int last_second = -1;
  g_sh263dec.sh263de_init();
  std::vector<unsigned char> frame(H263_FRAME_BYTES);
  g_sh263dec.sh263de_setdispmode(1);
  bool window_open = false;
  const DWORD frame_ms = DWORD(1000 / frame_rate);
  DWORD paced = GetTickCount();
  // With sound a picture is shown when the sound of its frame has played.
  int pictures_read = 0, blocks_read = 0;
  sound_clock clock;
  timed_pictures pictures(clock, present_held_frame);
  if (sound >= 0) pcm_queue_while_waiting([&pictures] { pictures.show_due(); });
  for (int i = 0; g_play_running == 1;) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    const unsigned request = g_seek_request.load();
    if (request > 0 && request < unsigned(std::max(g_play_seconds.load(), 0))) {
      i = key_tag_at_or_before(std::min(int(double(request) / g_play_seconds * count), count - 1));
      g_seek_request = 0;
      g_seek_dragging = 0;
      pictures.clear();
      clock.reset();
      // The tags before the new one are counted for the times that follow.
      pictures_read = blocks_read = 0;
      for (int t = 0; t < i; ++t) {
        pictures_read += g_swf_tag_index[t].code == SWFTAG_VIDEO_FRAME;
        blocks_read += g_swf_tag_index[t].code == SWFTAG_SOUND_STREAM_BLOCK;
      }
    }
    if (i >= count) break;
    report_play_second(int(clock.played_ms(long(double(i) / count * g_play_seconds * 1000)) / 1000), last_second);
    const swftag_rec& tag = g_swf_tag_index[i];
    if (tag.code == SWFTAG_VIDEO_FRAME) {
      const tag_body b = body_of(tag, 4);
      if (b.data == nullptr) break;
      const int r = sorenson_picture(b.data, b.length, frame, window_open);
      if (r < 0) break;
      const bool picture = r > 0;
      const long ms = long(pictures_read++ * 1000.0 / frame_rate);
      if (picture && (sound >= 0 ? !pictures.push(ms, frame.data(), shown_frame_bytes(frame.size()))
                                 : video_present_frame(frame.data()) != 0))
        break;
      // Without sound the movie's frame rate paces the pictures.
      if (sound < 0) {
        const DWORD spent = GetTickCount() - paced;
        if (spent < frame_ms) Sleep(frame_ms - spent);
        paced = GetTickCount();
      }
    } else if (tag.code == SWFTAG_SOUND_STREAM_BLOCK && sound >= 0) {
      const tag_body b = body_of(tag, sound == FLASH_SOUND_MP3 ? 4 : 0);
      if (b.data == nullptr) break;
      clock.sound_at(long(blocks_read * 1000.0 / frame_rate));
      ++blocks_read;
      flash_sound_play(sound, b.data, b.length, rec.channels);
    }
    ++i;
  }
  pictures.drain();
  pcm_queue_while_waiting(nullptr);
  video_window_close();
  if (sound >= 0) flash_sound_close(sound);
  g_sh263dec.sh263de_exit();
  swf_free_image();
  g_swf_tag_count = 0;
  g_play_running = 0;
  g_play_paused = 0;
  player_status_ended();
  unbind_sh263dec();
  return 0;
}
