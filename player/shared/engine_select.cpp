/*
 * Picks an engine in two steps: ranges of the type code decide first, and a file left at
 * stream_probe is then sorted by the main stream and audio mode the probe found.
 */
#include "shared/engine_select.h"

#include "splitter/splitter.h"

player_engine engine_for_type_code(int code) {
  if (code == 3993 || code == 3994) return player_engine::mtv_amv;
  if (code >= 3995 && code <= 3999) return player_engine::swf;
  if (code >= 4000 && code <= 4998) return player_engine::flv;
  if (code >= 5000 && code <= 8998) return player_engine::dshow;
  if (code >= 9000 && code <= 9999) return player_engine::mp4;
  if (code > 10000) return player_engine::audio_cd;
  // Codes below 3993 end here, and so do 4999, 8999 and 10000, which lie between the ranges.
  return player_engine::stream_probe;
}

player_engine engine_for_stream(int main_stream, int audio_mode) {
  if (main_stream < 0) return player_engine::none;
  if (main_stream == SPLITTER_AVI) return player_engine::avi;
  if (main_stream == SPLITTER_WAVE) return player_engine::wav;
  if (main_stream == SPLITTER_MIDI) return player_engine::midi;
  if (main_stream == SPLITTER_ES && audio_mode == SPLITTER_AUDIO_MPEG) return player_engine::mp3;
  // Every other kind lands here, including SPLITTER_ES with an audio mode other than
  // SPLITTER_AUDIO_MPEG.
  return player_engine::mpeg;
}

bool engine_takes_window(player_engine engine) {
  switch (engine) {
    case player_engine::mtv_amv:
    case player_engine::swf:
    case player_engine::flv:
    case player_engine::dshow:
    case player_engine::mp4: return true;
    // audio_cd and all engines chosen by engine_for_stream get no window.
    default: return false;
  }
}
