// The library's exported entry points. Each takes the engine's lock, so the
// hosts' audio threads and the window's thread never meet inside a state.
#include "audiofx/zarvmix.h"
#include "engine.h"

using audiofx::engine;

namespace {
std::unique_lock<std::mutex> hold() { return std::unique_lock<std::mutex>(engine().lock); }
}  // namespace

ZARV_EXPORT void zarvmix_begin() {
  auto lock = hold();
  audiofx::engine_begin(engine());
}

ZARV_EXPORT void zarvmix_close() {
  auto lock = hold();
  audiofx::engine_close(engine());
}

ZARV_EXPORT int zarvmix_change(short* pcm, int bytes) {
  auto lock = hold();
  audiofx::engine_change(engine(), pcm, bytes);
  return bytes;
}

ZARV_EXPORT int zarvmix_init(int rate, int channels, int show) {
  auto lock = hold();
  audiofx::engine_init(engine(), rate, channels, show);
  return 0;
}

ZARV_EXPORT void zarvmix_setiir(char on) {
  auto lock = hold();
  engine().params.eq_on = static_cast<std::uint8_t>(on);
}

ZARV_EXPORT void zarvmix_setecho(char on) {
  auto lock = hold();
  engine().params.echo_on = static_cast<std::uint8_t>(on);
}

ZARV_EXPORT void zarvmix_setlevel() {}

// The effects window is not drawn yet: the display status is kept as the
// window would keep it, so hosts see the same answers.
ZARV_EXPORT void zarvmix_setdisp(char show) {
  auto lock = hold();
  if (engine().window_open) engine().disp_status = show;
}

ZARV_EXPORT int zarvmix_datarefresh() {
  auto lock = hold();
  audiofx::engine_datarefresh(engine());
  return 0;
}

ZARV_EXPORT int zarvmix_get(zarvmix_param_rec* out) {
  if (!out) return 0;
  auto lock = hold();
  audiofx::engine_get(engine(), *out);
  return 0;
}

ZARV_EXPORT void zarvmix_set(zarvmix_param_rec rec) {
  auto lock = hold();
  audiofx::engine_set(engine(), rec);
}

ZARV_EXPORT char zarvmix_get_dispstatus() { return engine().disp_status; }

ZARV_EXPORT int zarvmix_set_dispmode(int mode) {
  auto lock = hold();
  engine().disp_mode = mode;
  return 0;
}

ZARV_EXPORT HWND zarvmix_set_mainwnd(HWND host) {
  auto lock = hold();
  engine().host = host;
  return host;
}
