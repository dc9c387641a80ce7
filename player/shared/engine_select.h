// Which playback engine plays a file: first by the type code of its file
// record, then, for the codes no engine claims, by what the stream probe
// library reports of the file itself.
#pragma once

enum class player_engine {
  none,          // nothing starts
  stream_probe,  // ask the stream probe library (engine_for_stream)
  mtv_amv,
  swf,
  flv,
  dshow,  // the platform's filter graphs
  mp4,
  audio_cd,
  avi,
  wav,
  midi,  // plays on the UI thread
  mp3,
  mpeg,
};

// The engine a type code selects; stream_probe for codes no engine claims.
player_engine engine_for_type_code(int type_code);
// The engine of the stream-probe path from the probe's main stream kind and
// audio mode; none for a negative kind.
player_engine engine_for_stream(int main_stream, int audio_mode);
// Whether the engine's thread gets the main window object as its parameter.
bool engine_takes_window(player_engine engine);
