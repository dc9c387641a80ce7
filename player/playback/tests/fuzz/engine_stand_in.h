// What a player engine needs of the main window, for programs that run the
// engines without it (the engine fuzz target, the replay benchmark): the UI
// started headless, a hidden stand-in with the seek slider, the volume
// sliders at full and the status line, the video window, the libraries the
// main window binds at start, and the sound device replaced by the
// recording sink.
#pragma once

#include <functional>

namespace engine_stand_in {

// Once per process, on the thread that becomes the UI thread; false when
// a library the engines need does not bind.
bool start(double sink_speed);
// The recording sink anew (what it kept is dropped), at `sink_speed`.
void restart_sink(double sink_speed);
// Serves the windows until `done` or `ms` have passed; false on the time.
bool pump_until(const std::function<bool()>& done, int ms);

}  // namespace engine_stand_in
