// Fuzz target of the player's probe and engines: any bytes, named as the
// file kind their signature suggests, through the probe as the file list
// adds a file; a file it takes is played by the engine the dispatcher would
// choose, headless, its sound into the recording sink at many times real
// time, until a few pictures or a little sound came out (or a second
// passed), then stopped as the stop button stops it.
#include "shared/engine_select.h"
#include "shared/player_bindings.h"
#include "playback/engines.h"
#include "shared/player_file.h"
#include "shared/playback_state.h"
#include "video/video_output.h"
#include "engine_stand_in.h"

#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// fontconfig and SDL keep their caches until exit on purpose.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libSDL2\n"; }

namespace {

constexpr int PLAY_MS = 1000;
constexpr double SINK_SPEED = 64.0;
constexpr long PICTURES = 4;
constexpr std::size_t SOUND_BYTES = 32768;

bool at(const std::uint8_t* data, std::size_t size, std::size_t offset, const char* text) {
  const std::size_t n = std::strlen(text);
  return size >= offset + n && std::memcmp(data + offset, text, n) == 0;
}

// The probe chooses its branch by the file's extension.
const char* extension_of(const std::uint8_t* data, std::size_t size) {
  if (at(data, size, 0, "FLV")) return ".flv";
  if (at(data, size, 0, "FWS") || at(data, size, 0, "CWS")) return ".swf";
  if (at(data, size, 0, "RIFF") && at(data, size, 8, "AMV ")) return ".amv";
  if (at(data, size, 0, "AMV")) return ".mtv";
  if (at(data, size, 4, "ftyp")) return size % 2 ? ".3gp" : ".mp4";
  if (at(data, size, 0, "RIFF") && at(data, size, 8, "AVI ")) return ".avi";
  if (at(data, size, 0, "RIFF")) return ".wav";
  if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1) return ".mpg";
  return ".mp3";
}

engine_thread_proc engine_of(const player_file_rec& rec) {
  player_engine engine = engine_for_type_code(rec.type);
  if (engine == player_engine::stream_probe) {
    g_zarvsplitter.mux_init();
    if (g_zarvsplitter.open_stream(g_play_path) < 0) return nullptr;
    engine = engine_for_stream(g_zarvsplitter.mux_get_main_stream(), g_zarvsplitter.mux_get_audio_mode());
  }
  switch (engine) {
    case player_engine::mtv_amv: return mtv_amv_play_thread;
    case player_engine::swf: return swf_play_thread;
    case player_engine::flv: return flv_play_thread;
    case player_engine::mp4: return mp4_play_thread;
    case player_engine::avi: return avi_play_thread;
    case player_engine::wav: return wav_play_thread;
    case player_engine::mp3: return mp3_play_thread;
    case player_engine::mpeg: return mpeg_play_thread;
    default: return nullptr;  // the platform's filter graphs, CD tracks, MIDI on the UI thread
  }
}

// The engines load and release their libraries at every playback; the
// coverage counters of a library unloaded would be read after it is gone.
// Held for the whole run, each stays loaded between playbacks.
bool hold_libraries() {
  static const char* const NAMES[] = {
      "zarvsplitter.dll",  "zarvaudiofx.dll",    "zarvnibble.dll",     "zarvpsvideo.dll",
      "zarva52.dll",       "zarvpixconv.dll",    "zarvm4v.dll",        "zarvpmp.dll",
      "zarvmp4decode.dll", "zarvaac_decode.dll", "zarvamr_decode.dll", "h263decode.dll",
      "sh263dec.dll",      "xvidcore.dll",       "zarvx264decode.dll", "zirezo.dll"};
  for (const char* name : NAMES) LoadLibraryA(name);
  return engine_stand_in::start(SINK_SPEED);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = hold_libraries();
  if (!started) return 0;
  static zarvtest::temp_dir dir;
  const std::string path = dir.file(std::string("input") + extension_of(data, size));
  zarvtest::write_file(path, zarvtest::bytes(data, data + size));
  player_file_rec rec{};
  if (probe_media_file(path.c_str(), &rec) == 0) {
    g_file_table[0] = rec;
    g_file_count = 1;
    g_play_index = 0;
    std::snprintf(g_play_path, sizeof g_play_path, "%s", path.c_str());
    if (const engine_thread_proc engine = engine_of(rec)) {
      engine_stand_in::restart_sink(SINK_SPEED);
      const long pictures = video_frames_presented();
      engine_thread_start(engine, g_player_hwnd);
      engine_stand_in::pump_until(
          [&] {
            return engine_thread_join(0) || video_frames_presented() - pictures >= PICTURES ||
                   waveout_test::played().size() >= SOUND_BYTES;
          },
          PLAY_MS);
      g_play_running = 0;
      engine_thread_join();
    }
  }
  std::remove(path.c_str());
  msgbox_record::clear();
  return 0;
}
