/*
 * Posts the MIDI player's stream events to the main window as messages, so the window handles them
 * on its own thread.
 */
#include "app/player_midi.h"

#include "app/player_state.h"

#include "platform/afxwin.h"

#include <algorithm>

Cplayermidi::~Cplayermidi() {
  // Stopped here, while this class's notifications still reach the window.
  stop(FALSE);
}

unsigned Cplayermidi::slider_percent(DWORD sliders) {
  // With the louder half at 32500 the result is 32500 * 100 / 65000 = 50.
  const unsigned louder = std::max(sliders & 0xFFFF, sliders >> 16);
  return std::min(100u, louder * 100 / 65000);
}

void Cplayermidi::on_stream_close() {
  if (window_ != nullptr && IsWindow(window_->m_hWnd)) PostMessageA(window_->m_hWnd, rwm_playedoff, 0, 0);
}

void Cplayermidi::on_buffer_done(MIDIHDR* header) {
  Cmidiplayer::on_buffer_done(header);
  if (window_ != nullptr && IsWindow(window_->m_hWnd))
    PostMessageA(window_->m_hWnd, rwm_positionchanged, WPARAM(progress.load()), 0);
}
