// zarvpsvideo: plays one MPEG-1/2 stream (program, transport, PES or
// elementary) pushed in chunks of at most 4096 bytes. Video is decoded and
// shown on the caller's thread; MPEG audio plays through waveOut or, in
// capture mode, is handed back with mpeg_get_audiodata, as is AC-3 sound.
#pragma once
#include "platform/wintypes.h"
#include "platform/winuser.h"

ZARV_EXPORT int WEP(int);
// 0, or -1 (driver), -2 (decoder), -3 (zarvpixconv / zarva52 / driver
// missing), -4 / -5 (a library entry missing).
ZARV_EXPORT int mpeg_init(int ignored, int capture);
ZARV_EXPORT int mpeg_close();
ZARV_EXPORT int mpeg_setvideopid(int pid);
// 0, -1 (bad length, unknown mode, no PMT PID, stopped stream), -2 (bad sync).
ZARV_EXPORT int mpeg_readdata(const unsigned char* data, int len);
ZARV_EXPORT int mpeg_setdisp(int x, int y, int w, int h);
ZARV_EXPORT int mpeg_setclassname(const char* name);
ZARV_EXPORT int mpeg_setdispmode(int mode);
ZARV_EXPORT int mpeg_getdispmode();
ZARV_EXPORT int mpeg_setaudiopid(int pid);
ZARV_EXPORT int mpeg_setstreammode(int mode);
ZARV_EXPORT int mpeg_addvol();
ZARV_EXPORT int mpeg_decvol();
ZARV_EXPORT int mpeg_recovevol();
ZARV_EXPORT int mpeg_cancel_left_vol();
ZARV_EXPORT int mpeg_cancel_right_vol();
ZARV_EXPORT int mpeg_novol();
ZARV_EXPORT int mpeg_get_leftvol();
ZARV_EXPORT int mpeg_set_leftvol(int v);
ZARV_EXPORT int mpeg_get_rightvol();
ZARV_EXPORT int mpeg_set_rightvol(int v);
ZARV_EXPORT int mpeg_setdispstr(const char* text);
ZARV_EXPORT int mpeg_setdispstr_time(int period);
ZARV_EXPORT int mpeg_setwinhandle(HWND wnd);
ZARV_EXPORT int mpeg_setmsghandle(HWND wnd, int msg);
ZARV_EXPORT void reset_audio();
ZARV_EXPORT int mpeg_setplaymode(int mode);
ZARV_EXPORT int mpeg_setwindispmode(int style, int size);
ZARV_EXPORT int mpeg_getpicnum();
ZARV_EXPORT void reset_video();
// Bytes per pixel of the grabbed picture, -1 (no picture within about a
// second), -2 (nothing grabbed or cap too small).
ZARV_EXPORT int mpeg_getpicdata(unsigned char* dst, unsigned cap);
ZARV_EXPORT int mpeg_picdo(int type, int a, int b, int c);
ZARV_EXPORT int mpeg_get_audiodata(unsigned char* dst, int cap);
// Pictures in step with a host that plays the captured sound itself: the
// time stamp (ms) of the next byte mpeg_get_audiodata hands out, -1 while
// unknown (a repositioning's reset_audio forgets it).
ZARV_EXPORT int mpeg_get_audiotime();
// Each decoded picture waits, on the thread that decodes, until `due` with
// its time stamp (ms, the same clock) answers nonzero; null (the default
// after mpeg_init) shows pictures as they are decoded.
ZARV_EXPORT int mpeg_set_picture_clock(int (*due)(int ms));
// Shows the waiting pictures whose time has come and decodes on through
// the bytes held; 1 while a picture or bytes are still held, else 0.
ZARV_EXPORT int mpeg_show_pictures();
