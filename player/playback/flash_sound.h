// The sound of FLV and SWF files (their sound format index: 0 PCM, 1 Flash
// ADPCM, 2 MP3) decoded into g_pcm_buf, and the sound output they open.
#pragma once

constexpr int FLASH_SOUND_NONE = -1;
constexpr int FLASH_SOUND_PCM = 0;
constexpr int FLASH_SOUND_ADPCM = 1;
constexpr int FLASH_SOUND_MP3 = 2;

// Opens the PCM output queue for the record's sound (channels, rate, bits),
// the kit for MP3, the decoded-PCM buffer and the sound effects. false
// after "音频接口打开失败 无法播放".
bool flash_sound_open(int kind, int channels, int rate, int bits, int pcm_bytes);
void flash_sound_close(int kind);
// One block of the sound stream to the queue, decoded; the output buffer
// grows with the block.
void flash_sound_play(int kind, const unsigned char* data, int len, int channels);
