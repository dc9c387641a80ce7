// The sound of MPEG-4 AVI files, chosen alike by the engine with pictures
// and by the sound-only engine: PCM as it is, MPEG audio through the kit,
// the ADPCM codings through zarvnibble (bound for the playback).
#pragma once

#include "splitter/splitter.h"

enum AVI_SOUND_KIND { AVI_SOUND_NONE = -1, AVI_SOUND_PCM = 0, AVI_SOUND_MPEG = 1, AVI_SOUND_ADPCM = 2 };

// By the stream's format: a tag above 255 (its high byte in the record's
// format field) or no tag has no sound the player decodes; 1 PCM; 0x55 and
// 0x50 MPEG audio; any other tag goes to zarvnibble.
int avi_audio_kind(const avi_audio_rec& audio);

struct avi_sound {
  int kind = AVI_SOUND_NONE;
  int channels = 0;
};
// Opens the PCM output queue, the decoder and the sound effects; false
// (kind none) when the sound cannot be played.
bool avi_sound_open(avi_sound& s, int kind, int rate, int channels);
// One audio chunk decoded to the queue; the output grows with the chunk.
void avi_sound_play(const avi_sound& s, const unsigned char* chunk, int len);
void avi_sound_close(avi_sound& s);
