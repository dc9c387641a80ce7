/*
 * Holds the state shared across the process, built on the first psv() call, and sends status codes
 * and error texts.
 */
#include "psvideo_state.h"

#include "platform/msgbox.h"
#include "platform/winuser.h"

psvideo_state_rec& psv() {
  static psvideo_state_rec state;
  return state;
}

void psvideo_status(int code) {
  psvideo_state_rec& s = psv();
  if (s.status_wnd) SendMessageA(s.status_wnd, PSVIDEO_STATUS_MESSAGE, 0, code);
}

void psvideo_error_box(const char* text) { MessageBoxA(nullptr, text, "", MB_OK); }
