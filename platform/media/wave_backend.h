// Where a waveOut device's sound goes: the sound card through SDL2, or the
// recording sink of the tests. A backend asks its device for sound at the
// pace of playback; the device fills what it has and pads with silence.
#pragma once

#include "platform/mmsystem.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform_detail {

// Fills `bytes` bytes at `out`; returns how many of them are queued sound
// (the rest is silence).
using wave_pull = std::function<std::size_t(BYTE* out, std::size_t bytes)>;

class wave_backend {
public:
  virtual ~wave_backend() = default;
  // Stops pulling; no pull runs once stop has returned.
  virtual void stop() = 0;
};

// Counts of the sound card's devices, 0 when SDL's audio cannot start.
UINT sdl_output_device_count();
// Null when the device cannot be opened for the format.
std::unique_ptr<wave_backend> open_sdl_backend(const WAVEFORMATEX& format, wave_pull pull);

bool recording_sink_on();
std::unique_ptr<wave_backend> open_recording_backend(const WAVEFORMATEX& format, wave_pull pull);

}  // namespace platform_detail
