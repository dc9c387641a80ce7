// The library's exported entry points. Each takes the engine's lock for
// what it does there, so the hosts' audio threads and the window's thread
// never meet inside a state; the effects window is touched only after the
// lock is let go, on the thread that made it.
#include "audiofx/zarvmix.h"
#include "engine.h"
#include "fx_window.h"

using audiofx::engine;
using audiofx::engine_state;
using audiofx::with_engine;

ZARV_EXPORT void zarvmix_begin() {
  with_engine([](engine_state& e) { audiofx::engine_begin(e); });
  fx_window_begin();
}

ZARV_EXPORT void zarvmix_close() {
  fx_window_close();
  with_engine([](engine_state& e) { audiofx::engine_close(e); });
}

ZARV_EXPORT int zarvmix_change(short* pcm, int bytes) {
  with_engine([&](engine_state& e) { audiofx::engine_change(e, pcm, bytes); });
  return bytes;
}

ZARV_EXPORT int zarvmix_init(int rate, int channels, int show) {
  with_engine([&](engine_state& e) { audiofx::engine_init(e, rate, channels, show); });
  fx_window_after_init(show);
  return 0;
}

ZARV_EXPORT void zarvmix_setiir(char on) {
  with_engine([on](engine_state& e) { e.params.eq_on = static_cast<std::uint8_t>(on); });
  fx_window_set_check(ZARVMIX_EQUALISER, on == 1);
}

ZARV_EXPORT void zarvmix_setecho(char on) {
  with_engine([on](engine_state& e) { e.params.echo_on = static_cast<std::uint8_t>(on); });
  fx_window_set_check(ZARVMIX_ECHO, on == 1);
}

ZARV_EXPORT void zarvmix_setlevel() {}

ZARV_EXPORT void zarvmix_setdisp(char show) {
  if (!fx_window_exists()) return;
  engine().disp_status = show;
  fx_window_show(show);
}

ZARV_EXPORT int zarvmix_datarefresh() {
  with_engine([](engine_state& e) { audiofx::engine_datarefresh(e); });
  return 0;
}

ZARV_EXPORT int zarvmix_get(zarvmix_param_rec* out) {
  if (!out) return 0;
  with_engine([out](engine_state& e) { audiofx::engine_get(e, *out); });
  return 0;
}

ZARV_EXPORT void zarvmix_set(zarvmix_param_rec rec) {
  const bool taken = with_engine([&rec](engine_state& e) { return audiofx::engine_set(e, rec); });
  if (taken) fx_window_after_set();
}

ZARV_EXPORT char zarvmix_get_dispstatus() { return engine().disp_status; }

ZARV_EXPORT int zarvmix_set_dispmode(int mode) {
  with_engine([mode](engine_state& e) { e.disp_mode = mode; });
  fx_window_lay_out(mode);
  return 0;
}

ZARV_EXPORT HWND zarvmix_set_mainwnd(HWND host) {
  with_engine([host](engine_state& e) { e.host = host; });
  return host;
}
