/*
 * Opens, feeds and closes the PCM output for one Flash sound stream. A block is turned into PCM in
 * the shared g_pcm_buf, then handed to play_pcm. Close needs the kind that open was given, since
 * the kind decides whether the MP3 kit is made and destroyed.
 */
#include "flash_sound.h"

#include "engine_frame.h"
#include "mp3_playback.h"
#include "pcm_queue.h"
#include "shared/playback_state.h"

#include "flash/flash_adpcm.h"

#include <algorithm>
#include <cstring>

bool flash_sound_open(int kind, int channels, int rate, int bits, int pcm_bytes) {
  // Bits other than 8 count as 16. Stereo at 44100 Hz and 16 bits gives 4 bytes a frame and 176400
  // a second.
  const int ch = std::clamp(channels, 1, 2), b = bits == 8 ? 8 : 16;
  const WAVEFORMATEX fmt{WAVE_FORMAT_PCM, WORD(ch), DWORD(rate), DWORD(b * ch * rate / 8), WORD(ch * b / 8),
                         WORD(b),         0};
  if (rate <= 0 || pcm_queue_open(fmt) != 0 || !pcm_buffer_alloc(pcm_bytes)) {
    pcm_queue_close();
    player_message("音频接口打开失败 无法播放");
    return false;
  }
  if (kind == FLASH_SOUND_MP3) mpa_kit_create(&g_mpa_kit, 0, 0, 0, 1);
  pcm_queue_set_volume();
  mp3_splitter_reset(true);
  effects_begin(rate, ch);
  flvadpcm_reset();
  return true;
}

void flash_sound_close(int kind) {
  effects_end();
  pcm_queue_close();
  if (kind == FLASH_SOUND_MP3) {
    mpa_kit_destroy(g_mpa_kit);
    g_mpa_kit = nullptr;
  }
  mp3_splitter_reset(true);
  pcm_buffer_free();
}

void flash_sound_play(int kind, const unsigned char* data, int len, int channels) {
  if (len <= 0) return;
  int bytes = 0;
  if (kind == FLASH_SOUND_MP3) {
    kit_decode_to_pcm(data, len);
    bytes = g_pcm_len;
  } else if (kind == FLASH_SOUND_ADPCM) {
    // At most four 2-bit codes a byte: eight bytes of PCM for each.
    if (!pcm_buffer_reserve(8 * len + 64)) return;
    // The decoder counts 16-bit samples, play_pcm takes bytes: hence the doubling.
    bytes = flvadpcm_decode(data, len, channels, reinterpret_cast<short*>(g_pcm_buf)) * 2;
  } else {
    bytes = std::min(len, g_pcm_buf_size);
    std::memcpy(g_pcm_buf, data, std::size_t(bytes));
  }
  play_pcm(g_pcm_buf, bytes);
}
