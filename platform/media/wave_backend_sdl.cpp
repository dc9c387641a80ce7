// waveOut devices on the sound card, through SDL2's audio (ALSA, PulseAudio,
// PipeWire, or SDL's dummy driver, which consumes at real-time pace).
#include "wave_backend.h"

#include <SDL.h>

namespace platform_detail {
namespace {

// SDL's audio subsystem, started once per process at the first need and
// kept to its end: a driver's start-up (a sound server's, a desktop bus's)
// is paid once, not for every playback.
bool sdl_audio_started() {
  static const bool ok = [] {
    // SDL would turn SIGINT and SIGTERM into quit events nobody reads: a
    // program playing sound would no longer end when asked to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }();
  return ok;
}

class sdl_backend : public wave_backend {
public:
  explicit sdl_backend(wave_pull pull) : pull_(std::move(pull)) {}
  ~sdl_backend() override { stop(); }

  bool open(const WAVEFORMATEX& format) {
    if (!sdl_audio_started()) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = 512;  // about 10 ms at 48 kHz: completions stay close to what was heard
    want.callback = &sdl_backend::fill;
    want.userdata = this;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);  // SDL converts to what the card takes
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void stop() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // returns after the last fill
    device_ = 0;
  }

private:
  static void fill(void* self, Uint8* stream, int len) {
    static_cast<sdl_backend*>(self)->pull_(stream, static_cast<std::size_t>(len));
  }

  wave_pull pull_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

UINT sdl_output_device_count() {
  if (!sdl_audio_started()) return 0;
  const int count = SDL_GetNumAudioDevices(0);
  // Drivers that cannot list their devices (the dummy one among them) still
  // have a default device.
  return count < 0 ? 1u : static_cast<UINT>(count);
}

std::unique_ptr<wave_backend> open_sdl_backend(const WAVEFORMATEX& format, wave_pull pull) {
  auto backend = std::make_unique<sdl_backend>(std::move(pull));
  if (!backend->open(format)) return nullptr;
  return backend;
}

}  // namespace platform_detail
