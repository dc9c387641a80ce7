// The interface of the sound effects library zarvaudiofx: sixteen effects in
// a user-ordered chain, applied in place to 16-bit interleaved PCM.
// Hosts load the library by name and bind these entry points by name.
#pragma once

#include "platform/wintypes.h"

struct HWND__;
using HWND = HWND__*;  // the same window handle type as the platform's

// The whole effect configuration: a 528-byte little-endian block whose byte
// layout is stored in the editor's project files, so it is kept as bytes and
// read and written field by field inside the library.
constexpr int ZARVMIX_PARAM_BYTES = 528;
struct zarvmix_param_rec {
  BYTE bytes[ZARVMIX_PARAM_BYTES];
};
static_assert(sizeof(zarvmix_param_rec) == ZARVMIX_PARAM_BYTES);

// Effect numbers: the values of the order bytes and of the effect list rows.
enum ZARVMIX_EFFECT {
  ZARVMIX_EQUALISER = 1,
  ZARVMIX_COMPRESSOR = 2,
  ZARVMIX_PITCH_SHIFTER = 3,
  ZARVMIX_DISTORTION = 4,
  ZARVMIX_OVERDRIVE = 5,
  ZARVMIX_AMPLITUDE_MODULATION = 6,
  ZARVMIX_ECHO = 7,
  ZARVMIX_FLANGER = 8,
  ZARVMIX_PHASER = 9,
  ZARVMIX_NOISE_GATE = 10,
  ZARVMIX_CHORUS = 11,
  ZARVMIX_REVERB = 12,
  ZARVMIX_WAH_WAH = 13,
  ZARVMIX_SUPER_BASS = 14,
  ZARVMIX_INVERT = 15,
  ZARVMIX_VIBRATO = 16,
};
constexpr int ZARVMIX_EFFECT_COUNT = 16;

// The notice that the effects window sends to the host window in display
// mode 1: message 0x2009, wparam 9999, lparam one of these.
constexpr UINT ZARVMIX_NOTIFY_MESSAGE = 0x2009;
constexpr WPARAM ZARVMIX_NOTIFY_WPARAM = 9999;
enum ZARVMIX_NOTIFY {
  ZARVMIX_NOTIFY_LOAD = 1,
  ZARVMIX_NOTIFY_SAVE = 2,
  ZARVMIX_NOTIFY_PLAY = 3,
  ZARVMIX_NOTIFY_STOP = 4,
};

ZARV_EXPORT void zarvmix_begin();
ZARV_EXPORT void zarvmix_close();
ZARV_EXPORT int zarvmix_change(short* pcm, int bytes);
ZARV_EXPORT int zarvmix_init(int rate, int channels, int show);
ZARV_EXPORT void zarvmix_setiir(char on);
ZARV_EXPORT void zarvmix_setecho(char on);
ZARV_EXPORT void zarvmix_setlevel();
ZARV_EXPORT void zarvmix_setdisp(char show);
ZARV_EXPORT int zarvmix_datarefresh();
ZARV_EXPORT int zarvmix_get(zarvmix_param_rec* out);
ZARV_EXPORT void zarvmix_set(zarvmix_param_rec rec);
ZARV_EXPORT char zarvmix_get_dispstatus();
ZARV_EXPORT int zarvmix_set_dispmode(int mode);
ZARV_EXPORT HWND zarvmix_set_mainwnd(HWND host);
